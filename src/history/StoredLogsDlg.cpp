/*
 * Lets the user browse the logs kept in the history store without a panel. ReadLogs fills the
 * upper list from the store, and selecting a row runs ShowLog. ShowLog loads that log's records
 * into a QStandardItemModel seen through THistoryRowFilter. Every change to a filter field runs
 * ApplyFilter, which rebuilds the THistoryFilter and re-runs the proxy. Sorting uses kSortRole
 * data set on each cell rather than the shown text. Each method opens its own THistoryStore on
 * m_storePath; deleting takes the store's lock file first and then rereads the list.
 */
#include "history/StoredLogsDlg.h"

#include "history/HistoryRecord.h"
#include "pages/MsgFileU.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Role holding the value a column sorts by, kept apart from the text shown.
constexpr int kSortRole = Qt::UserRole + 1;
constexpr int kNumberColumn = 0;
constexpr int kTimeColumn = kHistoryTimeColumn;
constexpr int kCodeColumn = 3;
constexpr int kQualifierColumn = 4;

// Local time to the minute; an invalid value shows as a dash.
QString Shown(const QDateTime& utc) {
    return utc.isValid() ? utc.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"))
                         : QStringLiteral("—");
}

} // namespace

// Keeps the rows the dialog's filter keeps, judged on the row's cells as the view shows them.
class THistoryRowFilter : public QSortFilterProxyModel {
  public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // invalidateFilter makes the proxy test every source row again against the new filter.
    void SetFilter(THistoryFilter filter) {
        m_filter = std::move(filter);
        invalidateFilter();
    }

  protected:
    // Matches on display texts, so the filter sees the same strings as the view, one per source
    // column.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        QStringList cells;
        for (int c = 0; c < sourceModel()->columnCount(); ++c)
            cells << sourceModel()->index(row, c, parent).data().toString();
        return HistoryRowMatches(cells, m_filter);
    }

  private:
    THistoryFilter m_filter;
};

TdlgStoredLogs::TdlgStoredLogs(const QString& storePath, const TMsgFile* catalogue, QWidget* parent)
    : QDialog(parent), m_storePath(storePath), m_catalogue(catalogue) {
    setObjectName(QStringLiteral("dlgStoredLogs"));
    setWindowTitle(QStringLiteral("Журналы событий в файле истории"));

    lsLogs = new QTableWidget(0, 4, this);
    lsLogs->setObjectName(QStringLiteral("lsLogs"));
    lsLogs->setHorizontalHeaderLabels({QStringLiteral("Объект"), QStringLiteral("Впервые сохранён"),
                                       QStringLiteral("Последний раз"), QStringLiteral("Записей")});
    lsLogs->setSelectionBehavior(QAbstractItemView::SelectRows);
    lsLogs->setSelectionMode(QAbstractItemView::SingleSelection);
    lsLogs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lsLogs->verticalHeader()->hide();
    lsLogs->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lsLogs->setMaximumHeight(130);
    btnDelete = new QPushButton(QStringLiteral("Удалить журнал…"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));

    auto* filters = new QGridLayout;
    const auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
    cbDateFrom = new QCheckBox(QStringLiteral("С"), this);
    // The dates default to the last month, but they only filter once their check boxes are ticked
    // (see Filter).
    deDateFrom = new QDateEdit(QDate::currentDate().addMonths(-1), this);
    cbDateTo = new QCheckBox(QStringLiteral("по"), this);
    deDateTo = new QDateEdit(QDate::currentDate(), this);
    for (QDateEdit* date : {deDateFrom, deDateTo}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    etPartition = new QLineEdit(this);
    etZone = new QLineEdit(this);
    etCodes = new QLineEdit(this);
    etCodes->setPlaceholderText(QStringLiteral("130 401"));
    etCodes->setToolTip(QStringLiteral("Коды событий через пробел или запятую"));
    for (QLineEdit* edit : {etPartition, etZone})
        edit->setMaximumWidth(50);
    cbCategory = new QComboBox(this);
    // The item order must match THistoryCategory's values, because Filter casts the current index
    // straight to it.
    cbCategory->addItems({QStringLiteral("Все события"), QStringLiteral("Тревоги"),
                          QStringLiteral("Восстановления"), QStringLiteral("Неисправности"),
                          QStringLiteral("Постановки и снятия")});
    cbUndelivered = new QCheckBox(QStringLiteral("Только непереданные"), this);
    etSearch = new QLineEdit(this);
    etSearch->setPlaceholderText(QStringLiteral("Поиск в тексте события"));
    etSearch->setClearButtonEnabled(true);
    filters->addWidget(cbDateFrom, 0, 0);
    filters->addWidget(deDateFrom, 0, 1);
    filters->addWidget(cbDateTo, 0, 2);
    filters->addWidget(deDateTo, 0, 3);
    filters->addWidget(label("Раздел"), 0, 4);
    filters->addWidget(etPartition, 0, 5);
    filters->addWidget(label("Шлейф"), 0, 6);
    filters->addWidget(etZone, 0, 7);
    filters->addWidget(label("Коды"), 1, 0);
    filters->addWidget(etCodes, 1, 1);
    filters->addWidget(cbCategory, 1, 2, 1, 2);
    filters->addWidget(cbUndelivered, 1, 4, 1, 4);
    filters->addWidget(etSearch, 2, 0, 1, 8);
    filters->setColumnStretch(8, 1);

    // One model column per exported column, headed as the CSV export is; ShowLog fills the cells
    // with HistoryCsvRow.
    m_rows = new QStandardItemModel(0, kHistoryColumns, this);
    m_rows->setHorizontalHeaderLabels(HistoryCsvHeader());
    m_filter = new THistoryRowFilter(this);
    m_filter->setSourceModel(m_rows);
    m_filter->setSortRole(kSortRole);
    tvRecords = new QTableView(this);
    tvRecords->setObjectName(QStringLiteral("tvRecords"));
    tvRecords->setModel(m_filter);
    tvRecords->setSortingEnabled(true);
    // Ascending on kSortRole, which for this column is the record's index in what the store
    // returned.
    tvRecords->sortByColumn(kNumberColumn, Qt::AscendingOrder); // newest first, as the store gives them
    tvRecords->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvRecords->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvRecords->verticalHeader()->hide();
    tvRecords->verticalHeader()->setDefaultSectionSize(tvRecords->fontMetrics().height() + 4);
    lbShown = new QLabel(this);
    lbShown->setObjectName(QStringLiteral("lbShown"));
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);

    auto* top = new QHBoxLayout;
    top->addWidget(lsLogs, 1);
    top->addWidget(btnDelete, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(filters);
    layout->addWidget(tvRecords, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lbShown, 1);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    resize(900, 600);

    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Any change of the chosen log, including losing the selection, reloads the records view.
    connect(lsLogs, &QTableWidget::itemSelectionChanged, this, &TdlgStoredLogs::ShowLog);
    connect(btnDelete, &QPushButton::clicked, this, &TdlgStoredLogs::btnDeleteClick);
    for (QCheckBox* box : {cbDateFrom, cbDateTo, cbUndelivered})
        connect(box, &QCheckBox::toggled, this, &TdlgStoredLogs::ApplyFilter);
    for (QDateEdit* date : {deDateFrom, deDateTo})
        connect(date, &QDateEdit::dateChanged, this, &TdlgStoredLogs::ApplyFilter);
    for (QLineEdit* edit : {etPartition, etZone, etCodes, etSearch})
        connect(edit, &QLineEdit::textChanged, this, &TdlgStoredLogs::ApplyFilter);
    connect(cbCategory, &QComboBox::currentIndexChanged, this, &TdlgStoredLogs::ApplyFilter);

    // Runs last, after the connections, so that selecting the first log in ReadLogs already runs
    // ShowLog.
    ReadLogs();
}

// Unticked dates leave from and to unset. Codes split on runs of spaces, commas or semicolons,
// e.g. "130, 401;602" gives 130, 401 and 602, and an empty field gives none.
THistoryFilter TdlgStoredLogs::Filter() const {
    THistoryFilter filter;
    if (cbDateFrom->isChecked())
        filter.from = deDateFrom->date();
    if (cbDateTo->isChecked())
        filter.to = deDateTo->date();
    filter.partition = HistoryNumber(etPartition->text());
    filter.zone = HistoryNumber(etZone->text());
    filter.codes = etCodes->text().split(QRegularExpression(QStringLiteral("[\\s,;]+")), Qt::SkipEmptyParts);
    filter.category = THistoryCategory(cbCategory->currentIndex());
    filter.undeliveredOnly = cbUndelivered->isChecked();
    filter.search = etSearch->text().trimmed();
    return filter;
}

// currentRow can stay set after the selection is cleared, so the row's item must also be selected;
// the bound check guards a list row that has no matching entry in m_logs.
QString TdlgStoredLogs::ChosenKey() const {
    const int row = lsLogs->currentRow();
    return row >= 0 && size_t(row) < m_logs.size() && lsLogs->item(row, 0)->isSelected()
               ? m_logs[size_t(row)].key
               : QString();
}

// Rebuilds the list from the store. The delete button stays off until ShowLog sees a chosen log,
// and selecting row 0 fires itemSelectionChanged and so ShowLog. An unreadable or empty store puts
// its message in lbShown instead.
void TdlgStoredLogs::ReadLogs() {
    THistoryStore store(m_storePath);
    m_logs = store.StoredLogs();
    lsLogs->setRowCount(int(m_logs.size()));
    for (size_t i = 0; i < m_logs.size(); ++i) {
        // E.g. object "1234" with key "1234~2" shows as "1234 (журнал 2)"; a key equal to its
        // object shows the object alone.
        const THistoryLogInfo& log = m_logs[i];
        // Another log of the same object number (another panel, or the panel before an erase) says so.
        const QString object =
            log.key == log.object
                ? log.object
                : QStringLiteral("%1 (журнал %2)").arg(log.object, log.key.section(u'~', 1));
        const QStringList cells{object, Shown(log.firstSeen), Shown(log.lastSeen),
                                QString::number(log.records)};
        for (int c = 0; c < cells.size(); ++c)
            lsLogs->setItem(int(i), c, new QTableWidgetItem(cells[c]));
    }
    btnDelete->setEnabled(false);
    if (!store.Error().isEmpty())
        lbShown->setText(QStringLiteral("Файл истории недоступен: ") + store.Error());
    else if (m_logs.empty())
        lbShown->setText(QStringLiteral("В файле истории нет журналов."));
    else
        lsLogs->selectRow(0);
}

// Clears the records and then loads the chosen log's records; with no log chosen it only reapplies
// the filter. Event texts come from the catalogue when there is one; otherwise the event-text
// callback returns empty.
void TdlgStoredLogs::ShowLog() {
    const QString key = ChosenKey();
    btnDelete->setEnabled(!key.isEmpty());
    m_rows->removeRows(0, m_rows->rowCount());
    if (key.isEmpty()) {
        ApplyFilter();
        return;
    }
    THistoryStore store(m_storePath);
    const auto eventText = [this](const QString& code) {
        return m_catalogue ? m_catalogue->TextOfCode(code) : QString();
    };
    const std::vector<THistoryRecord> records = store.Records(key);
    m_rows->setRowCount(int(records.size()));
    for (size_t r = 0; r < records.size(); ++r) {
        const QStringList cells = HistoryCsvRow(records[r], eventText);
        // The row in the catalogue's colours, as the history page paints it.
        std::optional<TMsgColours> colours;
        // The catalogue keys colours by code plus '3' for a restore and '1' otherwise, e.g. code
        // 130 restored looks up "1303". Without a catalogue or a code, the row keeps the default
        // colours.
        if (m_catalogue && !cells[kCodeColumn].isEmpty())
            colours = m_catalogue->ColoursOfCode(cells[kCodeColumn] +
                                                 (cells[kQualifierColumn] == kHistoryRestore ? u'3' : u'1'));
        for (int c = 0; c < cells.size(); ++c) {
            // The time's two-digit year parses into the 1900s in Qt, so addYears(100) moves it to
            // the 2000s, e.g. "05/03/24 10:00:00" sorts as 2024.
            auto* item = new QStandardItem(cells[c]);
            // The number by the log's order (the numbers wrap at 65535), times as times, the rest
            // as its text.
            if (c == kNumberColumn)
                item->setData(int(r), kSortRole);
            else if (c == kTimeColumn)
                item->setData(
                    QDateTime::fromString(cells[c], QStringLiteral("dd/MM/yy HH:mm:ss")).addYears(100),
                    kSortRole);
            else
                item->setData(cells[c], kSortRole);
            if (colours) {
                item->setBackground(WindowsColourToQColor(colours->m_background));
                item->setForeground(WindowsColourToQColor(colours->m_text));
            }
            m_rows->setItem(int(r), c, item);
        }
    }
    // Sized to the loaded texts before filtering, so widths do not jump as the filter changes.
    tvRecords->resizeColumnsToContents();
    ApplyFilter();
}

// The count goes to lbShown only when a log is chosen, so the error or empty message from ReadLogs
// stays in place.
void TdlgStoredLogs::ApplyFilter() {
    m_filter->SetFilter(Filter());
    if (!ChosenKey().isEmpty())
        lbShown->setText(
            QStringLiteral("Показано записей: %1 из %2").arg(m_filter->rowCount()).arg(m_rows->rowCount()));
}

void TdlgStoredLogs::btnDeleteClick() {
    const QString key = ChosenKey();
    if (key.isEmpty())
        return;
    // ChosenKey has just checked that this row is selected and within m_logs, so both indexes
    // below are valid.
    const int row = lsLogs->currentRow();
    const QString question =
        QStringLiteral(
            "Удалить из файла истории журнал объекта %1 (записей: %2)?\nЕго невозможно будет восстановить.")
            .arg(lsLogs->item(row, 0)->text())
            .arg(m_logs[size_t(row)].records);
    // Enter keeps the log.
    if (QMessageBox::question(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) != QMessageBox::Yes)
        return;
    // Not under a download that keeps records in the store right now.
    QLockFile lock(m_storePath + QStringLiteral(".lock"));
    // A stale time of 0 means a lock held elsewhere is never treated as stale; tryLock then waits
    // up to a second for it to be freed.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(1000)) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("Файл истории занят: идёт чтение истории. Повторите позже."));
        return;
    }
    THistoryStore store(m_storePath);
    // The lock is held through Drop and the reread, and QLockFile's destructor releases it on
    // every return.
    if (!store.Drop(key)) {
        QMessageBox::critical(this, windowTitle(),
                              QStringLiteral("Не удалось удалить журнал: ") + store.LastError());
        return;
    }
    ReadLogs();
}

#include "history/f_history.h"

#include "history/HistoryCsvDlg.h"
#include "history/HistoryDownload.h"
#include "history/HistoryStore.h"
#include "pages/ContactID.h"
#include "pages/MsgFileU.h"
#include "pages/f_common.h"
#include "protocol/DevOrvel.h"
#include "settings/PanelSettings.h"
#include "settings/SettingsCodec.h"
#include "text/Cp1251.h"
#include "text/HexDigit.h"
#include "text/IniFile.h"
#include "ui_queue/OutArray.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtEndian>

namespace {

struct TColumn {
    const char* header;
    int width;
};
constexpr TColumn kColumnTable[kHistoryColumns] = {
    {"№", 50},      {"Время", 105}, {"№ объекта", 60}, {"Код", 25}, {"Т\\В", 95},     {"Событие", 140},
    {"Раздел", 40}, {"Шлейф", 40},  {"Посылка", 210},  {"КС", 40},  {"Передано", 40},
};

const QString kError = QStringLiteral("Ошибка");
const QString kAlarm = QStringLiteral("Тревога");
const QString kRestore = QStringLiteral("Восстановление");
const QString kYes = QStringLiteral("Да");
const QString kNo = QStringLiteral("Нет");
const QString kErasedMark = QStringLiteral("31:63:63 31/15/63");
constexpr int kColumnCode = 3;
constexpr int kColumnQualifier = 4;
constexpr int kColumnEvent = 5;
// Set on an item whose row the catalogue coloured; its colours then win over the selection's.
constexpr int kPaintedRole = Qt::UserRole + 1;

// Text cut at every blank: consecutive blanks give empty parts, an empty text none.
QStringList SplitAtBlanks(const QString& text) {
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char(' '));
}

bool AllF(const QString& message) {
    return !message.isEmpty() &&
           std::all_of(message.begin(), message.end(), [](QChar c) { return c == u'F'; });
}

QString QualifierWord(const QString& qualifier) {
    return qualifier == u"1" ? kAlarm : qualifier == u"3" ? kRestore : QString();
}

// The partition of a message in decimal; empty unless its two characters are hexadecimal.
QString PartitionText(const TContactID& message) {
    const QString group = message.group();
    if (group.size() != 2 || HexDigitValue(group[0]) < 0 || HexDigitValue(group[1]) < 0)
        return {};
    return QString::number(HexDigitValue(group[0]) * 16 + HexDigitValue(group[1]));
}

QString Number(quint16 number) {
    return QString::number(number);
}

// Paints rows the catalogue coloured in their own colours even when selected.
class THistoryDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!index.data(kPaintedRole).toBool()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->save();
        painter->fillRect(option.rect, index.data(Qt::BackgroundRole).value<QBrush>());
        painter->setPen(index.data(Qt::ForegroundRole).value<QBrush>().color());
        painter->drawText(option.rect.adjusted(2, 2, -1, 0), Qt::AlignLeft | Qt::AlignTop,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
};

} // namespace

// ---- Conversions ------------------------------------------------------------------------------

bool HistoryRecordCharactersOk(const QString& raw) {
    return std::all_of(raw.begin(), raw.end(), [](QChar c) {
        return c == u' ' || c == u'/' || c == u':' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
    });
}

THistoryCells DecodeHistoryRecord(quint16 number, const THistoryFetch& fetch) {
    THistoryCells cells;
    if (fetch.kind == THistoryFetch::Undecodable)
        return {{2, kError}};
    cells[0] = Number(number);
    if (fetch.kind == THistoryFetch::NoReply) {
        cells[2] = kError;
        return cells;
    }
    const QString& raw = fetch.raw;
    if (raw.contains(kErasedMark))
        return cells;
    const QString dateTime = FormatPanelDateTime(raw);
    // What follows the date: the status, then the message.
    const qsizetype dateStart = raw.indexOf(QLatin1Char(' '));
    const qsizetype afterDate = dateStart < 0 ? -1 : raw.indexOf(QLatin1Char(' '), dateStart + 1);
    const QStringList parts = SplitAtBlanks(afterDate < 0 ? QString() : raw.mid(afterDate + 1).trimmed());
    if (parts.size() < 2) {
        cells[2] = kError;
        return cells;
    }
    const QString& status = parts[0];
    const TContactID message(parts[1]);
    if (!TContactID::ValidCharacters(message.text())) {
        cells[2] = kError;
        return cells;
    }
    if (AllF(message.text())) {
        cells[2] = QString();
        cells[9] = QString();
        return cells;
    }
    const TChecksum checksum = message.ChecksumOk();
    if (checksum == TChecksum::Undecodable) {
        cells[2] = kError; // a record that cannot be taken apart is an error row
        return cells;
    }
    cells[1] = dateTime;
    cells[8] = message.text();
    cells[2] = message.account();
    cells[3] = message.eventCode();
    cells[kColumnQualifier] = QualifierWord(message.qualifier());
    cells[6] = PartitionText(message);
    cells[7] = message.zone();
    cells[9] = checksum == TChecksum::Ok ? kYes : kNo;
    cells[10] = status.startsWith(QLatin1Char('0')) ? kYes : kNo;
    return cells;
}

QString HistoryExportLine(quint16 number, const THistoryFetch& fetch) {
    QString line = Number(number) + QLatin1Char(' ');
    if (fetch.kind != THistoryFetch::Text)
        return line + kError + QLatin1Char(' ');
    const QString& raw = fetch.raw;
    if (raw.contains(kErasedMark + QStringLiteral(" FFFF")))
        return line + Number(number) + QLatin1Char(' ');
    const QStringList parts = SplitAtBlanks(raw);
    if (parts.size() < 4)
        return line + kError + QLatin1Char(' ');
    const TContactID message(parts[3]);
    bool decoded = TContactID::ValidCharacters(message.text()) && !AllF(message.text());
    const TChecksum checksum = decoded ? message.ChecksumOk() : TChecksum::Wrong;
    if (decoded && checksum == TChecksum::Undecodable)
        decoded = false; // written as an error, as the view shows it
    if (TContactID::ValidCharacters(message.text()) && AllF(message.text())) {
        line += QLatin1Char(' ');
    } else if (!decoded) {
        line += kError + QLatin1Char(' ');
    } else {
        const QString dateTime = FormatPanelDateTime(raw);
        const QString word = QualifierWord(message.qualifier());
        const QString partition = PartitionText(message);
        line += dateTime + QLatin1Char(' ') + message.text() + QLatin1Char(' ') + message.account() +
                QLatin1Char(' ') + message.eventCode() + QLatin1Char(' ') +
                (word.isEmpty() ? QStringLiteral(" ") : word + QLatin1Char(' ')) +
                (partition.isEmpty() ? QString() : partition + QLatin1Char(' ')) + message.zone() +
                QLatin1Char(' ');
    }
    line += decoded ? (checksum == TChecksum::Ok ? kYes : kNo) + QLatin1Char(' ') : QStringLiteral(" ");
    return line;
}

QByteArray HistoryGridToXls(const std::array<std::array<QString, kHistoryColumns>, kHistoryRows>& cells) {
    QByteArray bytes;
    const auto word = [&bytes](quint16 value) {
        const quint16 little = qToLittleEndian(value);
        bytes.append(reinterpret_cast<const char*>(&little), 2);
    };
    for (quint16 value : {0x0809, 8, 0, 0x0010, 0, 0})
        word(value);
    for (int column = 0; column < kHistoryColumns; ++column) {
        for (int row = 0; row < kHistoryRows; ++row) {
            const QByteArray text = ToCp1251(cells[size_t(row)][size_t(column)]);
            const quint16 n = quint16(std::min<qsizetype>(text.size(), 0xFFFF - 8));
            word(0x0204);
            word(quint16(n + 8));
            word(quint16(row));
            word(quint16(column));
            word(0);
            word(n);
            bytes.append(text.left(n));
        }
    }
    word(0x000A);
    word(0);
    return bytes;
}

std::optional<QString> THistoryCache::Find(quint16 number) const {
    QMutexLocker lock(&m_mutex);
    const auto it = m_records.constFind(number);
    return it == m_records.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

void THistoryCache::Add(quint16 number, const QString& raw) {
    QMutexLocker lock(&m_mutex);
    m_records.insert(number, raw);
}

void THistoryCache::Clear() {
    QMutexLocker lock(&m_mutex);
    m_records.clear();
}

int THistoryCache::Size() const {
    QMutexLocker lock(&m_mutex);
    return int(m_records.size());
}

// ---- The page ---------------------------------------------------------------------------------

TformHistory::TformHistory(QWidget* parent) : TPageForm(QStringLiteral("formHistory"), parent) {
    auto* bar = new QWidget(this);
    bar->setFixedHeight(41);
    auto* barLayout = new QHBoxLayout(bar);
    btnBackward = AddButton(barLayout, QStringLiteral("btnBackward"), QStringLiteral("< Назад"));
    Button2 = AddButton(barLayout, QStringLiteral("Button2"), QStringLiteral("Вперед >"));
    Button1 = AddButton(barLayout, QStringLiteral("Button1"),
                        QStringLiteral("Экспорт в Excel открытой страницы истории"));
    btnClear = AddButton(barLayout, QStringLiteral("btnClear"), QStringLiteral("Очистить"));
    btnStart = AddButton(barLayout, QStringLiteral("btnStart"), QStringLiteral("Start"));
    btnCsv = AddButton(barLayout, QStringLiteral("btnCsv"), QStringLiteral("Экспорт в CSV"));
    btnCsv->setEnabled(false);
    // Shown while the whole log comes from the panel.
    pbHistory = new QProgressBar(bar);
    pbHistory->setObjectName(QStringLiteral("pbHistory"));
    pbHistory->setTextVisible(false);
    pbHistory->setMaximumWidth(160);
    barLayout->addWidget(pbHistory);
    lbHistoryProgress = new QLabel(bar);
    lbHistoryProgress->setObjectName(QStringLiteral("lbHistoryProgress"));
    barLayout->addWidget(lbHistoryProgress);
    btnHistoryStop = AddButton(barLayout, QStringLiteral("btnHistoryStop"), QStringLiteral("Остановить"));
    barLayout->addStretch();
    pbHistory->hide();
    btnHistoryStop->hide();
    btnBackward->setEnabled(false);
    Button2->setEnabled(false);
    btnClear->setEnabled(false);
    btnStart->hide();

    StringGrid1 = Own(new QTableWidget(kRows - 1, kColumns, this), QStringLiteral("StringGrid1"));
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(15);
    StringGrid1->verticalHeader()->setMinimumSectionSize(15);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    StringGrid1->setItemDelegate(new THistoryDelegate(StringGrid1));
    QFont small = StringGrid1->font();
    small.setPixelSize(11); // rows are 15 pixels high
    StringGrid1->setFont(small);
    ResetGrid();
    RestoreColumnWidths();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(StringGrid1, 1);

    connect(btnBackward, &QPushButton::clicked, this, &TformHistory::btnBackwardClick);
    connect(Button2, &QPushButton::clicked, this, &TformHistory::Button2Click);
    connect(btnStart, &QPushButton::clicked, this, &TformHistory::btnStartClick);
    connect(Button1, &QPushButton::clicked, this, &TformHistory::Button1Click);
    connect(btnClear, &QPushButton::clicked, this, &TformHistory::btnClearClick);
    connect(btnHistoryStop, &QPushButton::clicked, this, &TformHistory::btnHistoryStopClick);
    connect(btnCsv, &QPushButton::clicked, this, &TformHistory::btnCsvClick);
    m_progressTimer = new QTimer(this);
    connect(m_progressTimer, &QTimer::timeout, this, &TformHistory::ShowProgress);
    m_progressTimer->start(200);
}

void TformHistory::ShowProgress() {
    const THistoryProgress::TSnapshot now = Progress.Snapshot();
    if (now.running) {
        pbHistory->setMaximum(std::max(now.total, now.done));
        pbHistory->setValue(now.done);
        lbHistoryProgress->setText(HistoryProgressText(now.done, now.total, now.elapsedMs));
    } else if (m_progressShown) {
        lbHistoryProgress->setText(HistoryProgressText(now.done, 0, 0)); // what the last run got
    }
    if (now.running != m_progressShown) {
        m_progressShown = now.running;
        pbHistory->setVisible(now.running);
        btnHistoryStop->setVisible(now.running);
    }
}

void TformHistory::btnCsvClick() {
    if (!m_connected)
        return;
    TdlgHistoryCsv dialog(this);
    if (dialog.exec() != QDialog::Accepted || dialog.FilePath().isEmpty())
        return;
    ExportCsv(TCsvRequest{dialog.FilePath(), dialog.Filter()});
}

void TformHistory::ExportCsv(TCsvRequest request) {
    {
        QMutexLocker lock(&m_csvMutex);
        m_csvRequest = std::move(request);
    }
    RequestOperation(OpExportHistoryCsv);
}

void TformHistory::ExportText(const QString& path) {
    {
        QMutexLocker lock(&m_csvMutex);
        m_textPath = path;
    }
    ResetAndRequest(OpReadHistory);
}

std::optional<TformHistory::TCsvRequest> TformHistory::TakeCsvRequest() {
    QMutexLocker lock(&m_csvMutex);
    return std::exchange(m_csvRequest, std::nullopt);
}

std::optional<QString> TformHistory::TakeTextPath() {
    QMutexLocker lock(&m_csvMutex);
    return std::exchange(m_textPath, std::nullopt);
}

void TformHistory::btnHistoryStopClick() {
    if (m_device)
        m_device->Aborted.store(true);
}

void TformHistory::LinkPages(const TPageLinks& links) {
    m_catalogue = links.catalogue;
    m_storePath = HistoryStorePath(links.appDir);
}

void TformHistory::ResetGrid() {
    StringGrid1->clearContents();
    for (int c = 0; c < kColumns; ++c)
        StringGrid1->setHorizontalHeaderItem(c,
                                             new QTableWidgetItem(QString::fromUtf8(kColumnTable[c].header)));
}

int TformHistory::DefaultColumnWidth(int column) const {
    // The cell texts of fixed wording a column shows besides its header.
    QStringList texts;
    if (column == 1)
        texts << kErasedMark;
    else if (column == kColumnQualifier)
        texts << kAlarm << kRestore << kError;
    else if (column == kHistoryColumns - 1)
        texts << kYes << kNo;
    const int padding =
        2 * StringGrid1->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, StringGrid1) + 8;
    int width =
        std::max(kColumnTable[column].width, StringGrid1->horizontalHeader()->fontMetrics().horizontalAdvance(
                                                 QString::fromUtf8(kColumnTable[column].header)) +
                                                 padding);
    for (const QString& text : texts)
        width = std::max(width, StringGrid1->fontMetrics().horizontalAdvance(text) + padding);
    return width;
}

void TformHistory::RestoreColumnWidths() {
    for (int c = 0; c < kColumns; ++c)
        StringGrid1->setColumnWidth(c, DefaultColumnWidth(c));
}

QString TformHistory::Cell(int row, int column) const {
    if (row == 0) {
        const QTableWidgetItem* header = StringGrid1->horizontalHeaderItem(column);
        return header ? header->text() : QString();
    }
    const QTableWidgetItem* item = StringGrid1->item(row - 1, column);
    return item ? item->text() : QString();
}

void TformHistory::PaintRow(int row) {
    if (row < 1 || row >= kRows)
        return;
    const QString code = Cell(row, kColumnCode);
    const QString word = Cell(row, kColumnQualifier);
    if (code.isEmpty() || word.isEmpty())
        return;
    const QString key = code + (word == kRestore ? QLatin1Char('3') : QLatin1Char('1'));
    const TMsgColours colours = m_catalogue ? m_catalogue->ColoursOfCode(key) : TMsgColours{};
    for (int c = 0; c < kColumns; ++c) {
        QTableWidgetItem* item = StringGrid1->item(row - 1, c);
        if (!item) {
            item = new QTableWidgetItem;
            StringGrid1->setItem(row - 1, c, item);
        }
        item->setBackground(WindowsColourToQColor(colours.m_background));
        item->setForeground(WindowsColourToQColor(colours.m_text));
        item->setData(kPaintedRole, true);
    }
    if (Cell(row, kColumnEvent).isEmpty())
        StringGrid1->item(row - 1, kColumnEvent)
            ->setText(m_catalogue ? m_catalogue->TextOfCode(key) : QStringLiteral(" "));
}

void TformHistory::StoreValues(TPanelSettings& values) {
    values.Set(kHistorySection, QStringLiteral("HistoryInFile"),
               btnStart->isHidden() ? QStringLiteral("0") : QStringLiteral("1"), TOrigin::Typed);
    for (int c = 0; c < kColumns; ++c)
        values.Set(kHistorySection, QStringLiteral("width%1").arg(c),
                   QString::number(StringGrid1->columnWidth(c)), TOrigin::Typed);
}

void TformHistory::LoadSettings(TIniFile& ini) {
    btnStart->setVisible(ini.ReadString(kHistorySection, QStringLiteral("HistoryInFile"),
                                        QStringLiteral("0")) == QLatin1String("1"));
    // A stored width too narrow for what the column shows (the old defaults were) grows.
    for (int c = 0; c < kColumns; ++c)
        StringGrid1->setColumnWidth(
            c, std::max(
                   ini.ReadInteger(kHistorySection, QStringLiteral("width%1").arg(c), DefaultColumnWidth(c)),
                   DefaultColumnWidth(c)));
}

QList<QWidget*> TformHistory::OperationLockedControls() const {
    return {btnClear, btnCsv};
}

void TformHistory::ConnectionChanged(bool connected) {
    m_connected = connected;
    btnClear->setEnabled(connected);
    btnCsv->setEnabled(connected);
    // Paging needs a position, which only a read of this connection gives.
    if (!connected) {
        btnBackward->setEnabled(false);
        Button2->setEnabled(false);
    }
}

void TformHistory::ResetAndRequest(std::uint8_t code) {
    if (!m_connected)
        return;
    ResetGrid();
    RequestOperation(code);
}

void TformHistory::btnBackwardClick() {
    ResetAndRequest(OpHistoryBack);
}

void TformHistory::Button2Click() {
    ResetAndRequest(OpHistoryForward);
}

void TformHistory::btnStartClick() {
    ResetAndRequest(OpReadHistory);
}

QString TformHistory::ExportToXls(const QString& path) const {
    std::array<std::array<QString, kHistoryColumns>, kHistoryRows> cells;
    for (int row = 0; row < kRows; ++row) {
        for (int c = 0; c < kColumns; ++c)
            cells[size_t(row)][size_t(c)] = Cell(row, c);
    }
    // Written whole or not at all: a file in use keeps what it had.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(HistoryGridToXls(cells)) < 0 || !file.commit())
        return QStringLiteral("Не удалось записать файл %1: %2")
            .arg(QDir::toNativeSeparators(path), file.errorString());
    return {};
}

void TformHistory::Button1Click() {
    QFileDialog dialog(this);
    dialog.setNameFilter(QStringLiteral("Microsoft Excel(*.xls)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("xls"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    const QString error = ExportToXls(path);
    if (Actions().reportResult)
        Actions().reportResult(error.isEmpty() ? QStringLiteral("История записана в файл ") +
                                                     QDir::toNativeSeparators(path)
                                               : error);
    if (!error.isEmpty())
        QMessageBox::critical(this, window()->windowTitle(), error);
}

void TformHistory::btnClearClick() {
    if (!m_connected)
        return;
    // Enter at any of the three questions keeps the log.
    const auto buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    if (QMessageBox::question(this, window()->windowTitle(),
                              QStringLiteral("Вы уверены, что хотите стереть историю?"), buttons,
                              QMessageBox::No) != QMessageBox::Yes)
        return;
    if (QMessageBox::warning(this, window()->windowTitle(),
                             QStringLiteral("Её невозможно будет восстановить!"),
                             QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    if (QMessageBox::question(this, window()->windowTitle(), QStringLiteral("Точно?"), buttons,
                              QMessageBox::No) != QMessageBox::Yes)
        return;
    // The worker stops after "+FH"; the window connects anew once it has ended.
    if (Actions().requestAndReconnect)
        Actions().requestAndReconnect(OpEraseHistory);
    RecordCache.Clear();
    ResetGrid();
}

void TformHistory::RegisterRoutines(TDevOrvel& device, TPageRoutines& routines) {
    m_device = &device;
    device.BeforeEraseHistory = [&device, this] {
        TPanelStore store = OpenPanelStore(device, *this);
        if (!store.panel.isEmpty())
            store.store->Drop(store.panel);
    };
    routines.read.push_back({[&device, this] { ShowFirstHistoryPage(device, *this); }});
    device.RegisterOperation(OpHistoryBack, [&device, this] { HistoryBack(device, *this); });
    device.RegisterOperation(OpHistoryForward, [&device, this] { HistoryForward(device, *this); });
    device.RegisterOperation(OpReadHistory, [&device, this] { DownloadHistoryToText(device, *this); });
    device.RegisterOperation(OpExportHistoryCsv, [&device, this] { ExportHistoryCsv(device, *this); });
}

// ---- Worker routines --------------------------------------------------------------------------

namespace {

bool Stopped(TDevOrvel& device) {
    return device.Aborted.load() || device.StopRequested();
}

// Up to three fetches until the text passes the character check; texts that pass are kept for the
// connection. A fetch without reply is not kept, so the record is asked again on the next page load.
THistoryFetch FetchForView(TDevOrvel& device, TformHistory& page, quint16 number) {
    if (const auto cached = page.RecordCache.Find(number))
        return {THistoryFetch::Text, *cached};
    THistoryFetch fetch;
    for (int attempt = 0; attempt < 3 && !Stopped(device); ++attempt) {
        QString raw;
        if (!ReadHistoryRecord(device, number, raw)) {
            fetch = {THistoryFetch::NoReply, {}};
            continue;
        }
        if (HistoryRecordCharactersOk(raw)) {
            page.RecordCache.Add(number, raw);
            return {THistoryFetch::Text, raw};
        }
        fetch = {THistoryFetch::Undecodable, raw};
    }
    return fetch;
}

void SetPageButtons(TDevOrvel& device, TformHistory& page, bool enabled) {
    device.Queue().PostEnabled(page.btnBackward, enabled);
    device.Queue().PostEnabled(page.Button2, enabled);
}

} // namespace

void ShowFirstHistoryPage(TDevOrvel& device, TformHistory& page) {
    SetPageButtons(device, page, false);
    page.RecordCache.Clear();
    try {
        // Records the store holds (once it is known to be this panel's log) are not asked again.
        TPanelStore store = OpenPanelStore(device, page);
        if (!store.panel.isEmpty() && !VerifyHistoryStore(device, *store.store, store.panel)) {
            for (const THistoryRecord& record : store.store->Records(store.panel)) {
                if (record.fetch.kind == THistoryFetch::Text && HistoryRecordCharactersOk(record.fetch.raw))
                    page.RecordCache.Add(record.number, record.fetch.raw);
            }
        }
        quint16 position = 0;
        if (ReadHistoryPointer(device, position)) {
            device.HistoryPosition.store(position);
            const quint16 start = quint16(position - kHistoryPageRecords);
            page.PageStart.store(start);
            LoadHistoryPage(device, page, start, position);
        }
    } catch (const std::exception& e) {
        device.Log(QString::fromLocal8Bit(e.what()));
    }
    SetPageButtons(device, page, true);
}

namespace {

// A page move: commands locked, the page buttons off, and both back whatever happens.
void MovePage(TDevOrvel& device, TformHistory& page, int by) {
    device.Aborted.store(false);
    device.DisableControls();
    SetPageButtons(device, page, false);
    try {
        if (device.HistoryPosition.load() != -1) {
            const quint16 start = page.PageStart.load();
            const quint16 first = quint16(start + by);
            const quint16 end = by < 0 ? start : quint16(start + 2 * kHistoryPageRecords);
            LoadHistoryPage(device, page, first, end);
            page.PageStart.store(first);
        }
    } catch (const std::exception& e) {
        device.Log(QString::fromLocal8Bit(e.what()));
    }
    device.EnableControls();
    SetPageButtons(device, page, true);
}

} // namespace

void HistoryBack(TDevOrvel& device, TformHistory& page) {
    MovePage(device, page, -kHistoryPageRecords);
}

void HistoryForward(TDevOrvel& device, TformHistory& page) {
    MovePage(device, page, kHistoryPageRecords);
}

void LoadHistoryPage(TDevOrvel& device, TformHistory& page, quint16 first, quint16 end) {
    TOutArray& queue = device.Queue();
    device.Synchronize([&page] { page.StringGrid1->viewport()->update(); });
    int row = kHistoryPageRecords;
    for (quint16 j = first; j != end && row >= 1; ++j, --row) {
        const THistoryFetch fetch = FetchForView(device, page, j);
        for (const auto& [column, text] : DecodeHistoryRecord(j, fetch))
            queue.PostGridCell(page.StringGrid1, text, row, column);
        // The worker waits for the row to be painted, so the page fills record by record.
        device.Synchronize([&page, row] {
            page.PaintRow(row);
            page.StringGrid1->viewport()->repaint();
        });
        if (Stopped(device))
            break;
    }
}

namespace {

// A failure the user must hear of: in the log, the status bar and a message box.
void Report(TDevOrvel& device, const QString& text) {
    device.ReportResult(text);
    device.Queue().PostMessageBox(text);
}

QByteArray TextExport(const std::vector<THistoryRecord>& records) {
    QByteArray bytes;
    for (const THistoryRecord& record : records)
        bytes += ToCp1251(HistoryExportLine(record.number, record.fetch) + QStringLiteral("\r\n") +
                          record.fetch.raw + QStringLiteral("\r\n"));
    return bytes;
}

} // namespace

TPanelStore OpenPanelStore(TDevOrvel& device, const TformHistory& page) {
    TPanelStore opened;
    opened.panel = ReadPanelObject(device);
    if (!opened.panel.isEmpty()) {
        opened.store = std::make_unique<THistoryStore>(page.StorePath());
        if (opened.store->Error().isEmpty())
            return opened;
        device.Log(QStringLiteral("Не удалось открыть файл истории %1: %2")
                       .arg(QDir::toNativeSeparators(page.StorePath()), opened.store->Error()));
    }
    // Nothing to keep it by, or nowhere: this operation keeps the log in memory only.
    opened.panel.clear();
    opened.store = std::make_unique<THistoryStore>(QString());
    return opened;
}

void DownloadHistoryToText(TDevOrvel& device, TformHistory& page) {
    device.DisableControls();
    const QString path =
        page.TakeTextPath().value_or(QDir::current().filePath(QStringLiteral("История.txt")));
    const QString name = QFileInfo(path).fileName();
    try {
        TPanelStore store = OpenPanelStore(device, page);
        const THistoryDownload download = DownloadWholeLog(device, *store.store, store.panel, page.Progress);
        if (const QString failure = HistoryFailureText(download); !failure.isEmpty()) {
            // Whatever came stays out of the file: a good export is never replaced by a part.
            Report(device, failure + QStringLiteral(" Файл \"%1\" не изменён.").arg(name));
        } else {
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(TextExport(download.records)) < 0 ||
                !file.commit())
                Report(device, QStringLiteral("Не удалось записать файл %1: %2")
                                   .arg(QDir::toNativeSeparators(path), file.errorString()));
            else
                device.ReportResult(QStringLiteral("История записана в файл %1, записей: %2")
                                        .arg(QDir::toNativeSeparators(path))
                                        .arg(download.records.size()));
        }
    } catch (const std::exception& e) {
        Report(device, QString::fromLocal8Bit(e.what()));
    }
    device.EnableControls();
}

void ExportHistoryCsv(TDevOrvel& device, TformHistory& page) {
    const auto request = page.TakeCsvRequest();
    if (!request)
        return;
    const QString& path = request->path;
    try {
        TPanelStore store = OpenPanelStore(device, page);
        const THistoryDownload download = DownloadWholeLog(device, *store.store, store.panel, page.Progress);
        if (const QString failure = HistoryFailureText(download); !failure.isEmpty()) {
            Report(device,
                   failure + QStringLiteral(" Файл %1 не записан.").arg(QDir::toNativeSeparators(path)));
            return;
        }
        const TMsgFile* catalogue = page.Catalogue();
        const auto eventText = [catalogue](const QString& key) {
            return catalogue ? catalogue->TextOfCode(key) : QString();
        };
        std::vector<QStringList> rows;
        for (const THistoryRecord& record : download.records) {
            QStringList row = HistoryCsvRow(record, eventText);
            if (HistoryRowMatches(row, request->filter))
                rows.push_back(std::move(row));
        }
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(HistoryCsv(rows)) < 0 || !file.commit())
            Report(device, QStringLiteral("Не удалось записать файл %1: %2")
                               .arg(QDir::toNativeSeparators(path), file.errorString()));
        else
            device.ReportResult(QStringLiteral("История записана в файл %1, строк: %2")
                                    .arg(QDir::toNativeSeparators(path))
                                    .arg(rows.size()));
    } catch (const std::exception& e) {
        Report(device, QString::fromLocal8Bit(e.what()));
    }
}

/*
 * Runs the panel's history page: a grid showing one page of the panel's event log, with buttons to
 * page back and forward, save the shown page as an .xls file, erase the panel's log, and export
 * the whole log as text or CSV. Clicks on the GUI side only queue an operation code through
 * RequestOperation. The routines bound in RegisterRoutines run on the device's worker, read pages
 * through THistoryView callbacks that post cells to the grid, and take any pending export path or
 * CSV request from fields shared under m_csvMutex. A 200 ms timer polls the shared Progress, and
 * column widths and btnStart's visibility travel through the panel settings.
 */
#include "history/f_history.h"

#include "history/HistoryCsvDlg.h"
#include "history/HistoryDownload.h"
#include "history/HistoryExport.h"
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
#include "ui_queue/ApplyRecord.h"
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

// Grid columns that PaintRow reads and writes; the qualifier column holds the alarm, restore or
// error word.
constexpr int kColumnCode = 3;
constexpr int kColumnQualifier = 4;
constexpr int kColumnEvent = 5;
// Set on an item whose row the catalogue coloured; its colours then win over the selection's.
constexpr int kPaintedRole = Qt::UserRole + 1;

// Paints rows the catalogue coloured in their own colours even when selected.
class THistoryDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // A coloured item fills its whole cell with its own background and draws its text in its own
    // foreground, top-left with a 2-pixel inset, so neither the selection highlight nor the style
    // touches it. Any other item is drawn the normal way.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!index.data(kPaintedRole).toBool()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // save and restore keep the pen change from reaching the next cell drawn.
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

QByteArray HistoryGridToXls(const std::array<std::array<QString, kHistoryColumns>, kHistoryRows>& cells) {
    // Builds the grid as a stream of records, each a type word and a length word followed by that
    // many payload bytes, with all words little-endian. The stream holds one opening record, one
    // text record per cell (column by column), and a closing record with no payload. A text record
    // carries row, column, a zero word, the byte count and the CP1251 bytes, so its length is 8
    // plus the text: a 5-byte text gives 13.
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
            // The cap keeps n + 8 within 16 bits: a 70000-byte text is cut to 65527 bytes, giving
            // a length of 65535.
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

// ---- The page ---------------------------------------------------------------------------------

TformHistory::TformHistory(QWidget* parent) : TPageForm(QStringLiteral("formHistory"), parent) {
    buttonBar = new QWidget(this);
    buttonBar->setObjectName(QStringLiteral("buttonBar"));
    buttonBar->setFixedHeight(41);
    auto* barLayout = new QHBoxLayout(buttonBar);
    btnBackward = AddButton(barLayout, QStringLiteral("btnBackward"), QStringLiteral("< Назад"));
    Button2 = AddButton(barLayout, QStringLiteral("Button2"), QStringLiteral("Вперед >"));
    Button1 = AddButton(barLayout, QStringLiteral("Button1"),
                        QStringLiteral("Экспорт в Excel открытой страницы истории"));
    btnClear = AddButton(barLayout, QStringLiteral("btnClear"), QStringLiteral("Очистить"));
    btnStart = AddButton(barLayout, QStringLiteral("btnStart"), QStringLiteral("Start"));
    btnCsv = AddButton(barLayout, QStringLiteral("btnCsv"), QStringLiteral("Экспорт в CSV"));
    btnCsv->setEnabled(false);
    barLayout->addStretch();
    // Shown while the whole log comes from the panel, in a row of its own: the buttons above fill
    // the narrowest window already.
    progressRow = new QWidget(this);
    progressRow->setObjectName(QStringLiteral("progressRow"));
    auto* progressLayout = new QHBoxLayout(progressRow);
    progressLayout->setContentsMargins(barLayout->contentsMargins().left(), 0,
                                       barLayout->contentsMargins().right(), 0);
    pbHistory = new QProgressBar(progressRow);
    pbHistory->setObjectName(QStringLiteral("pbHistory"));
    pbHistory->setTextVisible(false);
    pbHistory->setMaximumWidth(160);
    progressLayout->addWidget(pbHistory);
    lbHistoryProgress = new TElidedLabel(progressRow);
    lbHistoryProgress->setObjectName(QStringLiteral("lbHistoryProgress"));
    progressLayout->addWidget(lbHistoryProgress, 1);
    btnHistoryStop =
        AddButton(progressLayout, QStringLiteral("btnHistoryStop"), QStringLiteral("Остановить"));
    progressRow->hide();
    // Paging waits for a read on this connection and erasing waits for a connection (see
    // ConnectionChanged); btnStart only appears when the settings ask for it (see LoadSettings).
    btnBackward->setEnabled(false);
    Button2->setEnabled(false);
    btnClear->setEnabled(false);
    btnStart->hide();

    // One table row fewer than kRows, because Cell treats row 0 as the header, so grid row r - 1
    // holds the page's row r.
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
    // The font is set before RestoreColumnWidths, whose widths are measured with the grid's font
    // metrics.
    StringGrid1->setFont(small);
    ResetGrid();
    RestoreColumnWidths();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buttonBar);
    layout->addWidget(progressRow);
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
    // Polled every 200 ms: ShowProgress reads a snapshot of Progress, the object handed to
    // ExportWholeLog.
    m_progressTimer->start(200);
}

void TformHistory::ShowProgress() {
    const THistoryProgress::TSnapshot now = Progress.Snapshot();
    if (now.running) {
        // When done passes total, e.g. total 1000 and done 1200, the maximum becomes 1200 and the
        // bar shows full.
        pbHistory->setMaximum(std::max(now.total, now.done));
        pbHistory->setValue(now.done);
        lbHistoryProgress->setText(HistoryProgressText(now.done, now.total, now.elapsedMs));
    } else if (m_progressShown) {
        lbHistoryProgress->setText(HistoryProgressText(now.done, 0, 0)); // what the last run got
    }
    // Visibility changes only when a run starts or ends, so the row stays shown from the first run
    // on, while the bar and the stop button appear only during a run.
    if (now.running != m_progressShown) {
        m_progressShown = now.running;
        // What the last run got stays in view until the next one.
        progressRow->show();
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

// The request goes into m_csvRequest under the mutex before the operation is queued, because
// ExportHistoryCsv takes it from there on the worker; a newer request replaces one not yet taken.
void TformHistory::ExportCsv(TCsvRequest request) {
    {
        QMutexLocker lock(&m_csvMutex);
        m_csvRequest = std::move(request);
    }
    RequestOperation(OpExportHistoryCsv);
}

// The same hand-over serves the text export. ResetAndRequest then clears the grid first, and it
// clears and queues nothing while disconnected.
void TformHistory::ExportText(const QString& path) {
    {
        QMutexLocker lock(&m_csvMutex);
        m_textPath = path;
    }
    ResetAndRequest(OpReadHistory);
}

std::optional<TformHistory::TCsvRequest> TformHistory::TakeCsvRequest() {
    QMutexLocker lock(&m_csvMutex);
    // exchange takes the request and leaves nullopt behind, so each request is served once and a
    // second take returns nullopt.
    return std::exchange(m_csvRequest, std::nullopt);
}

std::optional<QString> TformHistory::TakeTextPath() {
    QMutexLocker lock(&m_csvMutex);
    return std::exchange(m_textPath, std::nullopt);
}

void TformHistory::btnHistoryStopClick() {
    // Only raises the device's Aborted flag; MovePage clears it again when a page move starts.
    if (m_device)
        m_device->Aborted.store(true);
}

void TformHistory::LinkPages(const TPageLinks& links) {
    m_catalogue = links.catalogue;
    m_storePath = HistoryStorePath(links.appDir);
}

void TformHistory::ResetGrid() {
    // clearContents deletes the items, which also drops their colours and painted flags; the
    // headers are rebuilt from kHistoryColumnTable.
    StringGrid1->clearContents();
    for (int c = 0; c < kColumns; ++c)
        StringGrid1->setHorizontalHeaderItem(
            c, new QTableWidgetItem(QString::fromUtf8(kHistoryColumnTable[c].header)));
}

// The width is the largest of the table's width, the header text and each fixed text. Texts are
// measured in their own fonts, plus twice the header margin and 8 pixels.
int TformHistory::DefaultColumnWidth(int column) const {
    // The cell texts of fixed wording a column shows besides its header.
    QStringList texts;
    if (column == 1)
        texts << kHistoryErasedMark;
    else if (column == kColumnQualifier)
        texts << kHistoryAlarm << kHistoryRestore << kHistoryError;
    else if (column == kHistoryColumns - 1)
        texts << kHistoryYes << kHistoryNo;
    const int padding =
        2 * StringGrid1->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, StringGrid1) + 8;
    int width = std::max(kHistoryColumnTable[column].width,
                         StringGrid1->horizontalHeader()->fontMetrics().horizontalAdvance(
                             QString::fromUtf8(kHistoryColumnTable[column].header)) +
                             padding);
    for (const QString& text : texts)
        width = std::max(width, StringGrid1->fontMetrics().horizontalAdvance(text) + padding);
    return width;
}

void TformHistory::RestoreColumnWidths() {
    for (int c = 0; c < kColumns; ++c)
        StringGrid1->setColumnWidth(c, DefaultColumnWidth(c));
}

// Row 0 is the header; rows 1 and up map to grid rows one lower. A cell without an item reads as
// empty.
QString TformHistory::Cell(int row, int column) const {
    if (row == 0) {
        const QTableWidgetItem* header = StringGrid1->horizontalHeaderItem(column);
        return header ? header->text() : QString();
    }
    const QTableWidgetItem* item = StringGrid1->item(row - 1, column);
    return item ? item->text() : QString();
}

void TformHistory::PaintRow(int row) {
    // Only the page's rows, 1 to kRows - 1, get painted, and only those that have both a code and
    // a qualifier.
    if (row < 1 || row >= kRows)
        return;
    const QString code = Cell(row, kColumnCode);
    const QString word = Cell(row, kColumnQualifier);
    if (code.isEmpty() || word.isEmpty())
        return;
    // Restores look up code plus '3' and everything else code plus '1', e.g. code 130 in an alarm
    // gives "1301". Without a catalogue the colours are the TMsgColours defaults.
    const QString key = code + (word == kHistoryRestore ? QLatin1Char('3') : QLatin1Char('1'));
    const TMsgColours colours = m_catalogue ? m_catalogue->ColoursOfCode(key) : TMsgColours{};
    for (int c = 0; c < kColumns; ++c) {
        QTableWidgetItem* item = StringGrid1->item(row - 1, c);
        // Empty cells get an item so that the whole row takes the colours and the painted flag the
        // delegate checks.
        if (!item) {
            item = new QTableWidgetItem;
            StringGrid1->setItem(row - 1, c, item);
        }
        item->setBackground(WindowsColourToQColor(colours.m_background));
        item->setForeground(WindowsColourToQColor(colours.m_text));
        item->setData(kPaintedRole, true);
    }
    // A blank event cell takes the catalogue's text for the key; every column has an item by now,
    // so item() is not null.
    if (Cell(row, kColumnEvent).isEmpty())
        StringGrid1->item(row - 1, kColumnEvent)
            ->setText(m_catalogue ? m_catalogue->TextOfCode(key) : QStringLiteral(" "));
}

void TformHistory::StoreValues(TPanelSettings& values) {
    // HistoryInFile is 1 exactly when btnStart is shown; widths are saved per column as width0,
    // width1 and so on.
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
    // The whole bar: paging, the exports and the erase would each start a second operation. Locked
    // through their parent, the page buttons keep their own state for when it is free again; the
    // download's stop is in a row of its own.
    return {buttonBar, btnClear, btnCsv};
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

// Clears the grid before queuing, so the next page fills an empty grid; while disconnected nothing
// is cleared or queued.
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

// Copies rows 0 to kRows - 1 through Cell, so the header row comes first and blank cells become
// empty strings.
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
    // The result line is reported only when the host provides reportResult; an error is also shown
    // in a message box.
    if (Actions().reportResult)
        Actions().reportResult(error.isEmpty()
                                   ? QStringLiteral("Страница истории записана в файл «%1». Папка: %2")
                                         .arg(QFileInfo(path).fileName(),
                                              QDir::toNativeSeparators(QFileInfo(path).absolutePath()))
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
    // The cache and grid are cleared right after the erase is requested, without waiting for the
    // worker.
    RecordCache.Clear();
    ResetGrid();
}

// m_device is kept for the stop button. Every routine captures device and this by reference, so
// both must outlive the registration.
void TformHistory::RegisterRoutines(TDevOrvel& device, TPageRoutines& routines) {
    m_device = &device;
    // Runs before the panel's log is erased. It drops only the stored log that IdentifyHistoryLog
    // matches to this panel, and only when the store opened (notKept is empty) and identification
    // neither failed nor came back unusable. A failed drop is logged, not thrown.
    device.BeforeEraseHistory = [&device, this] {
        // The panel's own kept log only: another panel's with the same object number stays.
        TPanelStore store = OpenPanelStore(device, m_storePath);
        if (!store.notKept.isEmpty())
            return;
        const THistoryIdentity identity = IdentifyHistoryLog(device, *store.store, store.panel);
        if (!identity.failed && identity.usable && !store.store->Drop(identity.key))
            device.Log(QStringLiteral("Не удалось удалить сохранённую историю панели %1: %2")
                           .arg(store.panel, store.store->LastError()));
    };
    // The first page of the log goes to the grid, not only to the cache.
    routines.read = {{[&device, this] { ShowFirstHistoryPage(device, View(device)); }}};
    // Each operation code the page requests is bound here to its worker routine, and each call
    // builds a fresh View.
    device.RegisterOperation(OpHistoryBack, [&device, this] { HistoryBack(device, *this); });
    device.RegisterOperation(OpHistoryForward, [&device, this] { HistoryForward(device, *this); });
    device.RegisterOperation(OpReadHistory, [&device, this] { DownloadHistoryToText(device, *this); });
    device.RegisterOperation(OpExportHistoryCsv, [&device, this] { ExportHistoryCsv(device, *this); });
}

// ---- Worker routines --------------------------------------------------------------------------

THistoryView TformHistory::View(TDevOrvel& device) {
    // Bundles what the page loader needs: the store path, the record cache, the shared page start
    // and the callbacks. Cell texts go through the device's queue; painting and repaints go
    // through Synchronize.
    THistoryView view;
    view.storePath = m_storePath;
    view.cache = &RecordCache;
    view.pageStart = &PageStart;
    view.pageStarts = [&device, this] { device.Synchronize([this] { StringGrid1->viewport()->update(); }); };
    view.record = [&device, this, grid = ViewTargetOf(StringGrid1)](int row, quint16 number,
                                                                    const THistoryFetch& fetch) {
        for (const auto& [column, text] : DecodeHistoryRecord(number, fetch))
            device.Queue().PostGridCell(grid, text, row, column);
        // The worker waits for the row to be painted, so the page fills record by record.
        device.Synchronize([this, row] {
            PaintRow(row);
            StringGrid1->viewport()->repaint();
        });
    };
    // Both page buttons always change together.
    view.pageButtons = [&device, backward = ViewTargetOf(btnBackward),
                        forward = ViewTargetOf(Button2)](bool enabled) {
        device.Queue().PostEnabled(backward, enabled);
        device.Queue().PostEnabled(forward, enabled);
    };
    return view;
}

namespace {

// A page move: commands locked, the page buttons off, and both back whatever happens.
void MovePage(TDevOrvel& device, const THistoryView& view, int by) {
    // Clears any earlier stop request before the move.
    device.Aborted.store(false);
    device.DisableControls();
    view.pageButtons(false);
    try {
        // With HistoryPosition at -1 nothing is loaded, but the controls and buttons are still
        // restored below.
        if (device.HistoryPosition.load() != -1) {
            const quint16 start = view.pageStart->load();
            // quint16 arithmetic wraps: going back from start 0 gives 65536 minus the page size.
            const quint16 first = quint16(start + by);
            // Backward loads up to the old start, and forward loads two pages from the old start,
            // so the new page is covered either way.
            const quint16 end = by < 0 ? start : quint16(start + 2 * kHistoryPageRecords);
            LoadHistoryPage(device, view, first, end);
            // Stored only after the load returns; an exception leaves the old start in place.
            view.pageStart->store(first);
            // The grid's numbers, so the installer knows where in the log the page is.
            device.ReportStatus(QStringLiteral("Журнал событий: записи с %1 по %2.")
                                    .arg(first)
                                    .arg(quint16(first + kHistoryPageRecords - 1)));
        }
    } catch (const std::exception& e) {
        device.Log(QString::fromLocal8Bit(e.what()));
    }
    // Reached after success or a caught exception, so commands and page buttons come back either
    // way.
    device.EnableControls();
    view.pageButtons(true);
}

} // namespace

void HistoryBack(TDevOrvel& device, TformHistory& page) {
    MovePage(device, page.View(device), -kHistoryPageRecords);
}

void HistoryForward(TDevOrvel& device, TformHistory& page) {
    MovePage(device, page.View(device), kHistoryPageRecords);
}

void DownloadHistoryToText(TDevOrvel& device, TformHistory& page) {
    THistoryExport request;
    // Uses the path ExportText left; otherwise История.txt in the current directory, as when
    // btnStart queues the read.
    request.path = page.TakeTextPath().value_or(QDir::current().filePath(QStringLiteral("История.txt")));
    ExportWholeLog(device, page.StorePath(), request, page.Progress, page.Catalogue());
}

void ExportHistoryCsv(TDevOrvel& device, TformHistory& page) {
    const auto request = page.TakeCsvRequest();
    // No pending request, e.g. one already taken, means there is nothing to export.
    if (!request)
        return;
    THistoryExport csv;
    csv.path = request->path;
    // The table format is chosen by TableFormatOf from the path the dialog returned.
    csv.format = TableFormatOf(request->path);
    csv.filter = request->filter;
    ExportWholeLog(device, page.StorePath(), csv, page.Progress, page.Catalogue());
}

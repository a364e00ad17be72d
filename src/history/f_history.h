#pragma once

#include "history/HistoryCsv.h"
#include "history/HistoryFetch.h"
#include "history/HistoryProgress.h"
#include "link/Modem.h"
#include "pages/framework/fIn.h"

#include <QHash>
#include <QMutex>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QTableWidget;
class TDevOrvel;
class TMsgFile;
class THistoryStore;

inline constexpr int kHistoryColumns = 11;
inline constexpr int kHistoryRows = 33; // row 0 is the header row
inline constexpr int kHistoryPageRecords = 32;

// A fetched record may hold only blanks, "/", digits, ":" and "A" to "F".
bool HistoryRecordCharactersOk(const QString& raw);

// The cells a record fills in its grid row, by column; columns not in the map are left as they are.
using THistoryCells = std::map<int, QString>;
THistoryCells DecodeHistoryRecord(quint16 number, const THistoryFetch& fetch);
// The decoded line of the text export (without its line end); the raw text follows it as its own line.
QString HistoryExportLine(quint16 number, const THistoryFetch& fetch);

// The spreadsheet file of a grid: every cell, header row included, column by column.
QByteArray HistoryGridToXls(const std::array<std::array<QString, kHistoryColumns>, kHistoryRows>& cells);

// Record texts fetched in this connection, by record number. The worker fills it, the erase command
// on the main thread empties it: a mutex guards it.
class THistoryCache {
  public:
    std::optional<QString> Find(quint16 number) const;
    void Add(quint16 number, const QString& raw);
    void Clear();
    int Size() const;

  private:
    mutable QMutex m_mutex;
    QHash<quint16, QString> m_records;
};

// "История": one page of the panel's event log in a grid, newest first, coloured by the event
// message catalogue, with page buttons, spreadsheet export, erase and (when enabled) the text file.
class TformHistory : public TPageForm {
    Q_OBJECT
  public:
    static constexpr int kColumns = kHistoryColumns;
    static constexpr int kRows = kHistoryRows;

    explicit TformHistory(QWidget* parent = nullptr);

    void PrepareForRead() override {
        TPageForm::PrepareForRead();
        ResetGrid();
    }
    void PrepareForReadAll() override { ResetGrid(); }
    void RestoreDefaults() override { RestoreColumnWidths(); }
    void StoreValues(TPanelSettings& values) override;
    void LoadSettings(TIniFile& ini) override;
    void LinkPages(const TPageLinks& links) override;
    void RegisterRoutines(TDevOrvel& device, TPageRoutines& routines) override;
    QList<QWidget*> OperationLockedControls() const override;
    void ConnectionChanged(bool connected) override;

    // Empties the grid and writes the headers, before the worker fills it.
    void ResetGrid();
    // The default column widths.
    void RestoreColumnWidths();
    // A column's factory width, grown where its header or its longest fixed cell text would not fit.
    int DefaultColumnWidth(int column) const;
    // Colours a grid row (1 to 32) by its event and fills in its event text.
    void PaintRow(int row);
    // The grid as a spreadsheet file; an error text, empty on success.
    QString ExportToXls(const QString& path) const;
    // Grid cell text; row 0 is the header.
    QString Cell(int row, int column) const;

    void btnBackwardClick();
    void Button2Click();
    void btnStartClick();
    void Button1Click();
    void btnClearClick();
    // Stops a whole-log download; what came so far is kept where it is kept.
    void btnHistoryStopClick();
    // "Экспорт в CSV": the file and filters, then the worker exports.
    void btnCsvClick();
    // The file of the stored logs, beside current.ini.
    QString StorePath() const { return m_storePath; }

    QPushButton* btnBackward = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnCsv = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    QProgressBar* pbHistory = nullptr;
    QLabel* lbHistoryProgress = nullptr;
    QPushButton* btnHistoryStop = nullptr;

    // Number of the oldest record of the page on show. Worker only, but read by tests afterwards.
    std::atomic<quint16> PageStart{0};
    THistoryCache RecordCache;
    // How far a whole-log download has come.
    THistoryProgress Progress;

    // What the CSV button asked for; the worker takes it.
    struct TCsvRequest {
        QString path;
        THistoryFilter filter;
    };
    std::optional<TCsvRequest> TakeCsvRequest();
    // The whole log into a file without the dialogs (the command line): as CSV with a filter, or as
    // the text the "Start" button writes, into path instead of "История.txt".
    void ExportCsv(TCsvRequest request);
    void ExportText(const QString& path);
    // The text export's file when one was asked for; the worker takes it.
    std::optional<QString> TakeTextPath();
    const TMsgFile* Catalogue() const { return m_catalogue; }

  private:
    // Resets the grid and asks the worker for an operation, when there is a connection.
    void ResetAndRequest(std::uint8_t code);

    // Shows the download's progress; a timer on the main thread reads what the worker wrote.
    void ShowProgress();

    const TMsgFile* m_catalogue = nullptr;
    bool m_connected = false; // main thread
    TDevOrvel* m_device = nullptr;
    QString m_storePath;
    QMutex m_csvMutex; // the CSV request: set on the main thread, taken on the worker
    std::optional<TCsvRequest> m_csvRequest;
    std::optional<QString> m_textPath; // guarded by m_csvMutex too
    QTimer* m_progressTimer = nullptr;
    bool m_progressShown = false; // main thread
};

// The history routines, run on the worker.
void ShowFirstHistoryPage(TDevOrvel& device, TformHistory& page);
void HistoryBack(TDevOrvel& device, TformHistory& page);
void HistoryForward(TDevOrvel& device, TformHistory& page);
void LoadHistoryPage(TDevOrvel& device, TformHistory& page, quint16 first, quint16 end);
void DownloadHistoryToText(TDevOrvel& device, TformHistory& page);
void ExportHistoryCsv(TDevOrvel& device, TformHistory& page);

// The store of the connected panel's log, by its object number; an empty panel and a store in
// memory when the panel gives no object number or the file cannot be opened.
struct TPanelStore {
    QString panel;
    std::unique_ptr<THistoryStore> store;
};
TPanelStore OpenPanelStore(TDevOrvel& device, const TformHistory& page);

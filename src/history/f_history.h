#pragma once

#include "history/HistoryCsv.h"
#include "history/HistoryExport.h"
#include "history/HistoryFetch.h"
#include "history/HistoryProgress.h"
#include "history/HistoryRecord.h"
#include "link/Modem.h"
#include "pages/framework/fIn.h"
#include "widgets/ElidedLabel.h"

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

// The spreadsheet file of a grid: every cell, header row included, column by column.
QByteArray HistoryGridToXls(const std::array<std::array<QString, kHistoryColumns>, kHistoryRows>& cells);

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

    // The buttons' row, locked as one while an operation runs.
    QWidget* buttonBar = nullptr;
    QPushButton* btnBackward = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnCsv = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    QProgressBar* pbHistory = nullptr;
    TElidedLabel* lbHistoryProgress = nullptr;
    // The row of the whole log's download under the buttons, shown while it runs: its words
    // never widen the window.
    QWidget* progressRow = nullptr;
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
    // The page's grid and buttons as the log's routines fill them (worker thread).
    THistoryView View(TDevOrvel& device);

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
void HistoryBack(TDevOrvel& device, TformHistory& page);
void HistoryForward(TDevOrvel& device, TformHistory& page);
void DownloadHistoryToText(TDevOrvel& device, TformHistory& page);
void ExportHistoryCsv(TDevOrvel& device, TformHistory& page);

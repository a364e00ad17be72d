#pragma once

#include "pages/framework/fIn.h"

#include <QHash>
#include <QMutex>

#include <array>
#include <atomic>
#include <map>
#include <optional>

class QPushButton;
class QTableWidget;
class TDevOrvel;
class TMsgFile;

inline constexpr int kHistoryColumns = 11;
inline constexpr int kHistoryRows = 33; // row 0 is the header row
inline constexpr int kHistoryPageRecords = 32;

// The panel's log position in a "+FP" value: the 4 characters after the first "C"; none unless the
// value holds a "C", is at least 10 characters long and those characters read as hexadecimal.
std::optional<quint16> ParseHistoryPointer(const QString& value);
// A fetched record may hold only blanks, "/", digits, ":" and "A" to "F".
bool HistoryRecordCharactersOk(const QString& raw);

// One record as the panel gave it: its raw text, or why there is none.
struct THistoryFetch {
    enum Kind { Text, NoReply, Undecodable };
    Kind kind = NoReply;
    QString raw;
};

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
    void SaveSettings(TIniFile& ini) override;
    void LoadSettings(TIniFile& ini) override;
    void LinkPages(const TPageLinks& links) override;
    void RegisterRoutines(TDevOrvel& device, TPageRoutines& routines) override;
    QList<QWidget*> OperationLockedControls() const override;
    void ConnectionChanged(bool connected) override;

    // Empties the grid and writes the headers, before the worker fills it.
    void ResetGrid();
    // The default column widths.
    void RestoreColumnWidths();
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

    QPushButton* btnBackward = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnStart = nullptr;
    QTableWidget* StringGrid1 = nullptr;

    // Number of the oldest record of the page on show. Worker only, but read by tests afterwards.
    std::atomic<quint16> PageStart{0};
    THistoryCache RecordCache;

  private:
    // Resets the grid and asks the worker for an operation, when there is a connection.
    void ResetAndRequest(std::uint8_t code);

    const TMsgFile* m_catalogue = nullptr;
    bool m_connected = false; // main thread
};

// The history routines, run on the worker.
bool ReadHistoryPointer(TDevOrvel& device, quint16& position);
bool ReadHistoryRecord(TDevOrvel& device, quint16 number, QString& raw);
void ShowFirstHistoryPage(TDevOrvel& device, TformHistory& page);
void HistoryBack(TDevOrvel& device, TformHistory& page);
void HistoryForward(TDevOrvel& device, TformHistory& page);
void LoadHistoryPage(TDevOrvel& device, TformHistory& page, quint16 first, quint16 end);
void DownloadHistoryToText(TDevOrvel& device, TformHistory& page);

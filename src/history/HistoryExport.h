#pragma once

#include "history/HistoryCsv.h"
#include "history/HistoryFetch.h"

#include <QLockFile>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class TDevOrvel;
class THistoryCache;
class THistoryProgress;
class THistoryStore;
class TMsgFile;

// The store of the connected panel's log, by its object number; a store in memory when the panel
// gives no object number or no file can be used, and then notKept says why.
// The file is held by this operation alone: a second instance of the program, or a second
// operation, finds it taken and keeps its log in memory rather than mix two panels' logs.
struct TPanelStore {
    QString panel; // the key of the panel's log in the store
    std::unique_ptr<QLockFile> lock;
    std::unique_ptr<THistoryStore> store;
    QString notKept; // empty while the store is the file
};
TPanelStore OpenPanelStore(TDevOrvel& device, const QString& storePath);

// What the routines of the log's pages work with besides the protocol object; whoever shows the
// records gives them. Worker thread.
struct THistoryView {
    QString storePath;                         // the file of the stored logs
    THistoryCache* cache = nullptr;            // records fetched in this connection
    std::atomic<quint16>* pageStart = nullptr; // the oldest record of the page on show
    // The page is about to fill, and each record as it comes, at its row (32 down to 1).
    std::function<void()> pageStarts;
    std::function<void(int row, quint16 number, const THistoryFetch& fetch)> record;
    // The page buttons: off while a page loads.
    std::function<void(bool enabled)> pageButtons;
};

// The newest page of the log: the records the store holds for this panel are not asked again.
void ShowFirstHistoryPage(TDevOrvel& device, const THistoryView& view);
// The records from first up to end (not included), newest at row 32 downwards; stops when asked.
void LoadHistoryPage(TDevOrvel& device, const THistoryView& view, quint16 first, quint16 end);

// A whole-log export: the store brought up to date with the panel, then the file.
enum class THistoryFileFormat {
    Text, // the file of the "Start" button
    Csv,
    Xlsx, // the CSV's rows as an Excel workbook
};
struct THistoryExport {
    QString path;
    THistoryFileFormat format = THistoryFileFormat::Text;
    THistoryFilter filter; // CSV and workbook only
};
// A workbook for a path ending in .xlsx, CSV otherwise: the filtered export's two forms.
THistoryFileFormat TableFormatOf(const QString& path);
// Runs on the worker. The text export locks the commands while it runs. A failure goes to the log,
// the status bar and a message box; the file is then left as it was.
void ExportWholeLog(TDevOrvel& device, const QString& storePath, const THistoryExport& request,
                    THistoryProgress& progress, const TMsgFile* catalogue);

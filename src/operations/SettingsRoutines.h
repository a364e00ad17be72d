#pragma once

#include "protocol/PageRoutines.h"
#include "settings/PanelSettings.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class TDevOrvel;
class TEventCodes;
class THistoryCache;
class TMsgFile;

// Every page's settings while a connection reads and writes them without any view: the page
// routines the protocol walks take their values from here and put what the panel answers here.
// Shared by the worker (during an operation) and the main thread (between operations): a mutex
// guards it.
class TSharedSettings {
  public:
    TSharedSettings();
    ~TSharedSettings();

    TPanelSettings Values() const;
    void SetValues(const TPanelSettings& values);
    // The zones' partition digits the panel gave that their lists cannot show, by the partition
    // field's key; a write sends them back for a field that holds no list item.
    TPanelSettings Kept() const;

    // Worker side: a value the panel answered or took, and a digit kept.
    void Take(const QString& section, const QString& key, const QString& value);
    void Keep(const QString& key, const QString& value);

    // The event log's first page, read by a read of every page: its records are cached and stored,
    // shown nowhere.
    THistoryCache& HistoryCache() { return *m_historyCache; }
    std::atomic<quint16>& HistoryPageStart() { return m_historyPageStart; }

  private:
    mutable QMutex m_mutex;
    TPanelSettings m_values; // written by the worker during an operation, the main thread between
    TPanelSettings m_kept;   // the same
    std::unique_ptr<THistoryCache> m_historyCache;
    std::atomic<quint16> m_historyPageStart{0}; // written by the worker
};

class TTransferEvents;
enum class TPageId;

// Who shows the pages while their reads and writes run (the window): told on the worker thread.
class TSettingsView {
  public:
    virtual ~TSettingsView() = default;
    // The view's events of one read or write of a page; what the panel says reaches the settings
    // whatever the view does with it.
    virtual std::unique_ptr<TTransferEvents> Events(TPageId page, bool read) = 0;
    // A page's read ended; reached: it got through the whole page.
    virtual void ReadEnded(TPageId page, bool reached) = 0;
    // A read stopped before it reached this page.
    virtual void ReadSkipped(TPageId page) = 0;
};

// Every page's read and write on settings, in the order of the page tree: a page read alone reads
// the pages it depends on too, a walk each page once. catalogue: the zones' code lists;
// historyStore: the file of the stored logs; view: who shows them, when anybody does (it outlives
// the routines).
std::vector<TPageRoutines> SettingsRoutines(TDevOrvel& device, TSharedSettings& settings,
                                            const TMsgFile* catalogue, const QString& historyStore,
                                            TSettingsView* view = nullptr);
// Registers them with device as its pages, with the writing of the event texts.
void RegisterSettingsRoutines(TDevOrvel& device, TSharedSettings& settings, const TMsgFile* catalogue,
                              const QString& historyStore);

class TConnection;

// Reads every page of the connected panel into settings, starting from start, as a read for a
// backup does (a read-all without its closing message), and waits for it: the values with the rules
// of a read when the worker is still there and the panel confirmed every field. Main thread.
std::optional<TPanelSettings> ReadEveryPage(TConnection& connection, TSharedSettings& settings,
                                            const TPanelSettings& start, const TEventCodes* catalogue);

// The values a write sends: a zone whose partition field holds no list item gets the digit the
// panel gave it back (none: the first partition), as the window's zones page sends it.
TPanelSettings ValuesToWrite(const TPanelSettings& values, const TPanelSettings& kept);

#pragma once

#include "operations/SettingsRoutines.h"
#include "settings/PanelSettings.h"

#include "link/Modem.h"
#include "protocol/Connection.h"
#include "protocol/Timings.h"
#include "shell/PageTable.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QPlainTextEdit;
class QWidget;
class TDevOrvel;
class TMsgFile;
class TOutArray;
class TPageForm;
class TSynchronizer;
struct TApplyContext;
struct TPageActions;
struct TSettingsTargets;

// What the window and the command line both drive: the update queue, the protocol object, the
// pages with their routines and, while connected, the worker. Main thread only.
class TPanelSession {
  public:
    explicit TPanelSession(const TTimings& timings);
    ~TPanelSession();
    TPanelSession(const TPanelSession&) = delete;
    TPanelSession& operator=(const TPanelSession&) = delete;

    TOutArray& Queue() { return m_connection.Queue(); }
    TSynchronizer& Sync() { return m_connection.Sync(); }
    TDevOrvel& Device() { return m_connection.Device(); }
    TModem* Worker() const { return m_connection.Worker(); }

    // Makes every page as a child of parent (creation order, named by its section, given actions),
    // then lets each find the others, the catalogue and the folder of current.ini. The catalogue is
    // loaded before and outlives the session.
    void CreatePages(QWidget* parent, const TPageActions& actions, const TMsgFile& catalogue,
                     const QString& appDir);
    // The pages' panel routines and the operations living with them, after the device's links are set.
    void RegisterRoutines(const TMsgFile& catalogue);
    // The pages in the order of the page tree.
    const std::array<TPageForm*, kPageCount>& Pages() const { return m_pages; }
    TPageForm* Page(TPageId id) const { return m_pages[size_t(TreePosition(id))]; }
    // The pages in the order they write their sections of a settings file and read them back.
    void AddPageTargets(TSettingsTargets& targets) const;

    // A new worker on port (any earlier one ended first) that opens it and logs in.
    void StartWorker(const QString& port, TModemLinks links);
    // Ends the worker, serving its synchronous calls meanwhile; returns the operation it was handed
    // and never ran (OpIdle for none).
    std::uint8_t StopWorker() { return m_connection.StopWorker(); }
    // Ends the worker and applies what it posted last; pages cleared for a read it never ran get
    // their values back. dropBoxes: message boxes it posted are dropped.
    void EndWorkerKeepingPages(bool dropBoxes);
    // A worker that still takes requests: one told to stop (a lost link) ends without running more.
    bool WorkerTakesRequests() const { return m_connection.WorkerTakesRequests(); }
    // Hands the worker an operation; a cancel counts from here on (but a reboot keeps it).
    void HandOver(std::uint8_t code);

    // The update queue applies its records with: log lines into memo, message boxes over
    // dialogParent (or to messageBox when given), slider records to the page of their slider.
    void SetApplyContext(QPlainTextEdit* memo, QWidget* dialogParent,
                         std::function<void(const QString&)> messageBox = {},
                         std::function<void(const QString& caption, const QString& text)> refusal = {});

    // Applies what the worker posted and serves its synchronous calls: whoever drives the session
    // calls it from a timer of the main thread.
    void Serve() { m_connection.Serve(); }
    // Serves the main thread's events until the worker is idle again or has stopped, then applies
    // what it posted. The session's driver keeps serving it meanwhile (its timer).
    void WaitUntilIdle() { m_connection.WaitUntilIdle(); }
    // Reads pages for a backup (a read-all of them without its closing message) on values of its
    // own, starting from shown, and waits for it: what the pages show stays as it is. The values (the
    // pages not read as shown) with the rules of a read when the worker is still there and the panel
    // confirmed every field; what the panel gave is then among the panel's values.
    std::optional<TPanelSettings> ReadPagesForBackup(const TPanelSettings& shown,
                                                     const QList<TPageForm*>& pages);

    // What the panel answered or took in this connection, field by field, as a settings file holds
    // it: values typed or loaded meanwhile are not among them. Cleared when a worker starts.
    const TPanelSettings& PanelValues() const { return m_panelValues; }
    // The object number the panel gave in this connection; empty before it gave one.
    QString PanelObjectNumber() const;

    // What a write of pages sends, taken from them now: typing while it runs changes nothing sent.
    void TakeValuesToWrite(const QList<TPageForm*>& pages);
    // What pages show just before a read of them, for a read that keeps what the panel leaves unsaid.
    void TakeValuesShown(const QList<TPageForm*>& pages);

    // The pages made ready for a read of them all, and for a write of them all.
    void PrepareReadAll();
    void PrepareWriteAll();

  private:
    void TakeValues(const QList<TPageForm*>& pages,
                    const std::function<TPanelSettings(TPageForm&)>& valuesOf);

    TConnection m_connection;
    std::array<TPageForm*, kPageCount> m_pages{}; // in tree order; owned by their parent widget
    TPanelSettings m_panelValues;                 // main thread only
    TSharedSettings m_backupSettings;             // what a backup read fills
    TSharedSettings m_settings;                   // what the window's reads and writes run on
    class TPagesView;
    std::unique_ptr<TPagesView> m_view; // the pages, shown what the panel says
    const TMsgFile* m_catalogue = nullptr;
    QString m_appDir;
    // The reads begun when the last read was handed over; none since a worker ended.
    std::optional<unsigned> m_readsBegunAtHandOver;
};

#pragma once

#include "link/Modem.h"
#include "protocol/FieldState.h"
#include "protocol/OpCodes.h"
#include "protocol/PageRoutines.h"
#include "protocol/Timings.h"
#include "protocol/device.h"
#include "text/Digits.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class TOutArray;
class TSynchronizer;

// Blanks and control characters off both ends.
QString TrimBlanksAndControls(const QString& text);
// The value of a reply: the last line before the first "OK", trimmed.
QString StripReply(const QString& raw);

// The two numbers of a firmware version text: the three characters after the first "." (the first
// three when there is none) and the last three. Empty when either is not a decimal number.
struct TVersionNumbers {
    quint16 major = 0;
    quint16 minor = 0;
};
std::optional<TVersionNumbers> ParseVersionNumbers(const QString& version);

// How one command is exchanged with the panel. Every request routine is a named set of these.
struct TExchange {
    int attempts = 3;
    // Each attempt its own exchange, and a reply holding "ERROR" tries again; otherwise one exchange
    // of the link with its attempts inside (each logged), whose error reply is final.
    bool separateAttempts = true;
    // Passed to the link: a reply without its terminator fails the attempt even on the last one.
    // Success itself always needs the terminator.
    bool strict = true;
    int timeoutMs = 4500;
    QString terminator = QStringLiteral("OK");
    bool log = true;
    int delayMs = 0;
    // A reply holding "ERROR" sets Aborted.
    bool abortOnError = false;
    // A field with a status label of its own: told it is asked as the exchange starts, then whether
    // the panel confirmed it. The status bar names it by the label's caption (the command when that
    // is empty) while a silent panel's attempts run.
    std::function<void(TFieldState state)> marked;
    QString caption;
};

struct TExchangeResult {
    bool ok = false; // the terminator came and the reply is clean
    QString value;   // the stripped reply; empty unless ok
    TReplyCheck check = ReplyClean;
};

// The panel protocol object: request routines, worker operations and page orchestration. Everything
// but the set-up calls runs on the worker thread (or, for the three long-wait requests, on whoever
// holds the port while the worker is held).
class TDevOrvel : public TDevice {
  public:
    // What the protocol tells whoever runs the connection, and the controls of the main window it
    // touches, through the update queue or Synchronize.
    struct TWindowLinks {
        // The connection's steps, on the worker thread: its progress and how it ended (the
        // connection dialog's status line), the panel's firmware version, and that it is made.
        std::function<void(const QString& text)> connectionStatus;
        std::function<void(const QString& version)> versionRead;
        std::function<void()> connected;
        // The master key the login sends, asked on the main thread as the connection starts.
        std::function<QString()> masterKey;
        // The running operation and its result, for the status bar (worker thread).
        std::function<void(const QString& text)> operationStatus;
        // Part of the work failed or was left undone: the log's line of it, for whoever shows
        // problems apart from the log (the command line; worker thread).
        std::function<void(const QString& text)> problem;
        // The walk of read-all and write-all has reached the page at this position of the tree, and
        // shows it (worker thread).
        std::function<void(int position)> pageReached;
        // An operation locks the window's commands as it starts and unlocks them as it ends
        // (worker thread).
        std::function<void(bool locked)> lockCommands;
        // Synchronous calls into the main thread.
        std::function<void()> resetUpdateState;
        std::function<void(quint16 major, quint16 minor)> offerUpdate;
        std::function<void(bool show)> showWaiting;
    };

    TDevOrvel(TOutArray& queue, TSynchronizer& sync, TTimings timings = {});

    // Set-up, main thread, before a worker starts.
    void SetLinks(TWindowLinks links) { m_links = std::move(links); }
    void SetWorker(TModem* worker) { m_worker.store(worker); }
    TModem* Worker() const { return m_worker.load(); }
    // Pages in the order of the page tree; the walk of read-all and write-all follows it.
    void RegisterPage(TPageRoutines routines);
    // The pages as a read for a backup walks them, in the same order; without them it walks the
    // registered ones. A backup read on values of its own leaves what the pages show alone.
    void SetBackupPages(std::vector<TPageRoutines> pages);
    // Operations whose bodies live with their pages (history, event texts).
    void RegisterOperation(std::uint8_t code, std::function<void()> body) {
        m_operations[code] = std::move(body);
    }

    TOutArray& Queue() { return m_queue; }
    TSynchronizer& Sync() { return m_sync; }
    const TWindowLinks& Links() const { return m_links; }
    const TTimings& Timings() const { return m_timings; }

    // TDevice
    void ReadPage() override;
    void WritePage() override;
    void ReadAll() override;
    void WriteAll() override;
    void RunOperation(std::uint8_t code) override;
    // Read-all without its closing message box; LastRunSound then tells whether it read every page.
    void ReadAllForBackup();

    // The one exchange behind every request routine.
    TExchangeResult Exchange(const QString& command, const TExchange& how);
    // The standard request: separate attempts, an error reply sets Aborted.
    TExchange StandardRequest() const;
    // The single-number fields: one exchange with its attempts inside, judged by its terminator.
    TExchange NumberFieldRequest() const;

    // Request routines.
    bool Request(const QString& command, QString& reply);
    bool Request(const QString& command, QString& reply, int delayMs, bool log, const QString& terminator,
                 int timeoutMs, int attempts);
    // The single-attempt waits and AbortAndStop wait for the flashing procedure. A page's own requests
    // (fields with their labels, number fields) are its transfer's.
    bool RequestShortWait(const QString& command, QString& reply, bool log = true);
    bool RequestMidWait(const QString& command, QString& reply, bool log = true);
    bool RequestLongWait(const QString& command, QString& reply, bool log = true);
    bool RequestQuiet(const QString& command, QString& reply);
    bool Command(const QString& command);
    void AbortAndStop();

    // Reading controls from the worker: through the main thread.
    void Synchronize(const std::function<void()>& fn);
    bool StopRequested() const;
    // A pause of the page routines; none once the worker is asked to stop.
    void Pause(int ms);
    // A shown, stamped line of the debug log; the pages' way to the log.
    void Log(const QString& text);
    // The panel's refusal of part of the work: counted as a routine that gave up, logged, and posted
    // as a result for whoever runs the operation to show; the routine goes on without waiting.
    void Refuse(const QString& caption, const QString& text, const QString& logLine);
    // Part of the work left undone on purpose: counted as a routine that gave up, and logged.
    void LogShortfall(const QString& text);
    // The status bar's word on the running operation (any thread).
    void ReportStatus(const QString& text);
    // How an operation ended: in the status bar and in the log (any thread).
    void ReportResult(const QString& text);

    // Worker operations.
    void ConnectPanel();
    bool Authorize(const QString& key, QString& message);
    void StopPanel();
    void StartPanel();
    void RebootPanel();
    void LampTest();
    void EraseHistory();
    void Idle();
    void PollLiveReadings();
    // DisableControls / EnableControls: the commands that could start another operation.
    void SetCommandsLocked(bool locked);
    void DisableControls() { SetCommandsLocked(true); }
    void EnableControls() { SetCommandsLocked(false); }

    // Shared with the main thread. CurrentPage: written by the main thread (page change) and by the
    // worker (read-all, write-all). Aborted: the window's cancel and the worker. BulkMode: the worker.
    // IdleSuspended: the firmware update. HistoryPosition: the worker, and the window at disconnect.
    // The page's position in the tree; -1 for none.
    std::atomic<int> CurrentPage{-1};
    std::atomic<bool> Aborted{false};
    // The window's cancel, kept until the window hands over the next operation, so that an operation
    // that starts after the click still sees it. Written by the main thread only.
    std::atomic<bool> CancelRequested{false};
    // Asked from outside the window (the command line, on a signal): a walk of the pages ends before
    // its next page, never inside one. Written by the main thread.
    std::atomic<bool> StopBeforeNextPage{false};
    std::atomic<bool> BulkMode{false};
    std::atomic<bool> IdleSuspended{false};
    std::atomic<int> HistoryPosition{-1}; // read and moved by the history routines
    // The pages a read for a backup walks, a bit per position in the page tree. Written by the main
    // thread before it hands such a read over, read by the worker's walk.
    static constexpr std::uint32_t kEveryPage = 0xFFFFFFFFu;
    std::atomic<std::uint32_t> BackupReadPages{kEveryPage};
    // Reads of a page or of every page that have begun; written by the worker as one begins, so the
    // window can tell a read it handed over that another request replaced before it ran.
    std::atomic<unsigned> ReadsBegun{0};
    // A read-all went through every page and the panel confirmed every field. Written by the
    // worker at the end of a read-all, read by the main thread once it has ended.
    std::atomic<bool> LastReadSound{false};
    // The same of a write-all: every page written and every field confirmed.
    std::atomic<bool> LastWriteSound{false};
    // The panel refused the master key at the last connection (or ignores the tool after wrong
    // ones). Written by the worker while connecting, read once it has stopped.
    std::atomic<bool> LoginRefused{false};
    // Written by the worker: the last "+sp" was answered with "OK" and nothing else.
    std::atomic<bool> PanelStopped{false};
    // The last read or write of a page, or of all of them, went through and the panel confirmed
    // every field. Written by the worker as such an operation ends, read by the main thread once it
    // has ended.
    std::atomic<bool> LastRunSound{false};
    // Idle passes that found IdleSuspended set and left the port alone: whoever set the flag waits
    // for the next one before using the port. Written by the worker.
    std::atomic<unsigned> IdleHeldPasses{0};
    // Runs on the worker just before "+FH" (the history page forgets its copy of the log). Set up
    // before a worker starts.
    std::function<void()> BeforeEraseHistory;

    // Written by the worker while connecting; the main thread reads them inside the synchronous
    // calls that follow, or once the worker has ended.
    QString VersionText;
    quint16 VersionMajor = 0;
    quint16 VersionMinor = 0;

  private:
    struct TOperationRow {
        std::uint8_t code;
        void (TDevOrvel::*run)();
        bool backToIdle;   // the operation hands the worker back to idle when it returns
        bool lockCommands; // the commands stay locked while it runs (page operations lock their own)
    };
    static const TOperationRow kOperations[];

    void PostStatusLine(const QString& text);
    void ConnectSteps();
    // Runs the body a page registered for the code being run.
    void RunRegistered();
    // True when every step ran and nothing stopped them.
    bool RunPage(bool write, const TPageRoutines* routines);
    // What has failed so far; an operation compares it before and after itself.
    struct TFailureCounts {
        int labelled = 0;
        int unlabelled = 0;
        int routines = 0;
        bool operator==(const TFailureCounts&) const = default;
    };
    TFailureCounts FailureCounts() const;
    // Runs the routines of a page; a read that stops puts back what its remaining steps would fill.
    bool RunSteps(bool write, const TPageRoutines* routines);
    // Reads or writes the page shown and says how it ended.
    void RunShownPage(bool write);
    void PutBackSteps(const std::vector<TPageStep>& steps, size_t from);
    void TakeCancel();
    void Walk(bool write, bool quiet, const std::vector<TPageRoutines>& pages);
    static QString WalkFailureText(bool write, int labelled, int unlabelled, int undecoded);
    const TPageRoutines* RoutinesOf(int position) const;
    // The position of the page that shows live readings; -1 for none.
    int LivePage() const;
    void LogHidden(const QString& text);
    // The word on a read or write of pages that stopped before its end: why it stopped.
    QString StopReason() const;

    // The panel's answer to the last "+sp" was "IGN". The worker only.
    bool m_panelIgnores = false;
    TOutArray& m_queue;
    TSynchronizer& m_sync;
    const TTimings m_timings;
    TWindowLinks m_links;
    std::atomic<TModem*> m_worker{nullptr};   // written by the main thread between connections
    std::vector<TPageRoutines> m_pages;       // set up before the first worker starts
    std::vector<TPageRoutines> m_backupPages; // the same
    std::map<std::uint8_t, std::function<void()>> m_operations;
    std::uint8_t m_runningCode = OpIdle;  // worker only: the code RunOperation is running
    int m_failedLabelled = 0;             // worker only: exchanges the panel did not confirm, with a
    int m_failedUnlabelled = 0;           // status label and without one
    std::atomic<int> m_failedRoutines{0}; // page routines that gave up; written by whoever logs
    QElapsedTimer m_lastPoll;             // worker only
};

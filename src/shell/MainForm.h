#pragma once

#include "protocol/Timings.h"
#include "shell/PageTable.h"
#include "shell/PanelSession.h"
#include "widgets/ElidedLabel.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDevOrvel;
class TIniFile;
class TModem;
class TComboBoxPatch;
class TMsgFile;
class TOutArray;
class TPageForm;
class TSafeWrite;
class TSynchronizer;
class TdlgConnect;
class TdlgSplash;
struct TFileFlashReport;
class TfWaiting;
class TformUpdateIns;
class TformUpdateInsertion;
struct TSettingsTargets;

// The tool's only main window: owns the update queue, the protocol object, the catalogue, the
// eight pages and, while connected, the worker; offers the window's commands.
class TForm1 : public QMainWindow {
    Q_OBJECT
  public:
    struct TOptions {
        QString appDir;  // folder of current.ini, windows.ini, backups/ and the history store
        QString dataDir; // folder of Messages.txt; appDir when empty
        bool connectOnFirstShow = true;
        TTimings timings;               // the panel's own; tests shorten them
        QString firmwareImage;          // the carried firmware image; the program's resource when empty
        bool compareBeforeWrite = true; // current.ini may turn it off as well
    };

    explicit TForm1(TOptions options, QWidget* parent = nullptr);
    ~TForm1() override;

    // Commands.
    void mnuConnectClick();
    void tbtnDisconnectClick();
    void tbtnReadClick();
    void tbtnWriteClick();
    void tbtnReadAllClick();
    void tbtnWriteAllClick();
    void tbtnCalcelClick();
    void N1Click();
    void N2Click();
    void Button1Click();
    void RzBitBtn2Click();
    void mnuExitClick() { close(); }
    void mnuAboutClick();
    // The logs the history store keeps, browsed without a panel.
    void mnuStoredLogsClick();
    void mnuSaveClick();
    void mnuLoadClick();
    void mnuUpdateClick();
    void SaveLogTo(const QString& path);

    void ShowPage(TPageForm* page);
    // The window's own lock of its commands (the update dialog uses it; the worker posts records).
    void SetCommandsEnabled(bool enabled);
    // Whether a worker exists (connected or connecting).
    bool Connected() const { return Worker() != nullptr; }
    // Hands the worker an operation code; nothing without a worker that still takes requests.
    void RequestOperation(std::uint8_t code);
    bool WorkerTakesRequests() const;
    // Ends the worker, serving its synchronous calls meanwhile; returns the operation it was handed
    // and never ran (OpIdle for none).
    std::uint8_t StopWorker();
    // The common page's reboot: a running operation is cancelled, the panel reboots, the worker ends,
    // and once it has ended the window connects anew. Returns at once.
    void RebootAndReconnect();

    // Parts other modules and the tests reach.
    TOutArray& Queue() { return m_session->Queue(); }
    TDevOrvel& Device() { return m_session->Device(); }
    TModem* Worker() const { return m_session->Worker(); }
    TSynchronizer& Sync() { return m_session->Sync(); }
    TdlgConnect& ConnectDialog() { return *m_connectDlg; }
    TdlgSplash& SplashDialog() { return *m_splash; }
    TformUpdateIns& UpdateDialog() { return *m_updateDlg; }
    TformUpdateInsertion& UpdateInsertionDialog() { return *m_updateInsertion; }
    TMsgFile& Catalogue() { return *m_catalogue; }
    TIniFile& CurrentIni() { return *m_currentIni; }
    QPlainTextEdit* Memo1 = nullptr;
    QTreeWidget* tv1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QTimer* Timer1 = nullptr;
    std::array<QLabel*, 5> StatusPanels{};
    QProgressBar* RzProgressBar1 = nullptr;
    // The running operation's progress and how the last one ended.
    TElidedLabel* lbOperation = nullptr; // the last result; its tip holds the whole text

    QToolButton* tbtnConnect = nullptr;
    QToolButton* tbtnDisconnect = nullptr;
    QToolButton* tbtnRead = nullptr;
    QToolButton* tbtnReadAll = nullptr;
    QToolButton* tbtnWrite = nullptr;
    QToolButton* tbtnWriteAll = nullptr;
    QToolButton* tbtnDefault = nullptr;
    QToolButton* tbtnDefaultAll = nullptr;
    QToolButton* tbtnCalcel = nullptr;

    QMenu* mnuFile = nullptr;
    QMenu* mnuConnection = nullptr;
    QMenu* mnuPanel = nullptr;
    QMenu* mnuSettings = nullptr;
    QMenu* mnuDebug = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuStoredLogs = nullptr;
    QAction* mnuConnect = nullptr;
    QAction* mnuDisconnect = nullptr;
    QAction* mnuRead = nullptr;
    QAction* mnuWrite = nullptr;
    QAction* mnuReadAll = nullptr;
    QAction* mnuWriteAll = nullptr;
    QAction* mnuUpdate = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuLoad = nullptr;
    QAction* N1 = nullptr; // defaults of this page
    QAction* N2 = nullptr; // all defaults
    QAction* mnuMemo = nullptr;
    QAction* mnuLog = nullptr;
    QAction* mnuAbout = nullptr;

    TPageForm* ShownPage() const { return m_shownPage; }
    TPageForm* Page(TPageId id) const { return m_pages[size_t(TreePosition(id))]; }
    template <class TPage> TPage* PageAs(TPageId id) const { return qobject_cast<TPage*>(Page(id)); }
    // The pages in the order of the page tree.
    const std::array<TPageForm*, kPageCount>& Pages() const { return m_pages; }
    TSettingsTargets SettingsTargets();
    // An operation has been handed over whose end the window still has to act on.
    bool AwaitingOperationEnd() const { return bool(m_afterOperation); }

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void OpenCurrentIni();
    void LoadCatalogue();
    void CreateComboBoxPatch();
    void ApplyServiceSetting();
    void CreateProtocol();
    void LinkProtocolToWindow();
    void SelectFirstPage();
    void StartQueueTimer();
    void BuildActions();
    void BuildToolBar();
    void BuildMenus();
    void BuildCentre();
    void BuildStatusBar();
    void CreatePages();
    void RegisterPageRoutines();
    void Timer1Timer();
    void tv1Change(QTreeWidgetItem* node);
    void FormActivate();
    void SetConnectedCommands(bool connected);
    // The pages made ready for a read of them all.
    void PrepareReadAll();
    // While a flash from a file runs: every control that could start an operation locked, and the
    // status bar saying so.
    void SetFlashLock(bool locked);
    // A flash from a file reported into the progress bar, a box and the log.
    TFileFlashReport FileFlashReport();
    // Hands the worker an operation and, once it has ended, calls then with whether it went
    // through with every field confirmed.
    void RequestOperationThen(std::uint8_t code, std::function<void(bool sound)> then);
    // The same with nothing to do after it but notice its end.
    void RequestAwaited(std::uint8_t code);
    void LogLine(const QString& text);
    // How a command that ran on the main thread ended: status bar and log.
    void ReportResult(const QString& text);
    // The page as the page tree names it.
    QString PageTitle(const TPageForm* page) const;
    // Once the rebooted panel's worker has ended: disconnect and connect anew (outside the tick).
    void ReconnectAfterReboot();
    // The tool buttons and menus an operation locks; the connection also enables the buttons.
    // The connection dialog's status line, set from the worker through the queue.
    std::function<void(const QString&)> ConnectionStatusLine();
    std::vector<QWidget*> LockedToolButtons() const;
    std::vector<QAction*> LockedMenus() const;
    // The tool buttons and the pages' buttons an operation locks.
    std::vector<QWidget*> m_lockedControls;
    void Shutdown();
    // Ends the worker and applies what it posted last; pages cleared for a read it never ran get
    // their values back. Closing: message boxes it posted are dropped.
    void EndWorkerKeepingPages(bool closing);

    TOptions m_options;
    std::unique_ptr<TIniFile> m_currentIni;
    std::unique_ptr<TMsgFile> m_catalogue;
    std::unique_ptr<TComboBoxPatch> m_comboPatch;     // hints for long list items, all combo boxes
    std::unique_ptr<TPanelSession> m_session;         // the queue, the protocol, the pages and the worker
    std::unique_ptr<TSafeWrite> m_safeWrite;          // backups and checks before a write or a flash
    std::function<void(bool sound)> m_afterOperation; // called once m_awaitedOperation has ended
    std::uint8_t m_awaitedOperation = 0;
    TdlgSplash* m_splash = nullptr;
    TdlgConnect* m_connectDlg = nullptr;
    TformUpdateIns* m_updateDlg = nullptr;
    TformUpdateInsertion* m_updateInsertion = nullptr;
    TfWaiting* m_waiting = nullptr;
    QWidget* m_pageArea = nullptr;
    std::array<TPageForm*, kPageCount> m_pages{}; // the session's, in tree order; children of the page area
    TPageForm* m_shownPage = nullptr;
    bool m_activated = false;
    bool m_shutDown = false;
    bool m_inDisconnect = false;
    bool m_reconnectWhenEnded = false; // a reboot asked for: connect anew once the worker has ended
    // What the word after that reconnection names as its cause; empty: the ended operation's result.
    QString m_reconnectReason;
    bool m_flashingFromFile = false; // the firmware-from-file command holds the port
};

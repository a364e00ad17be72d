#include "shell/MainForm.h"

#include "firmware/UpdateFromFile.h"
#include "firmware/fUpdateIns.h"
#include "firmware/fUpdateInsertion.h"
#include "history/HistoryStore.h"
#include "history/StoredLogsDlg.h"
#include "link/Modem.h"
#include "operations/AppFolders.h"
#include "operations/Backups.h"
#include "operations/SettingsFiles.h"
#include "pages/MsgFileU.h"
#include "pages/f_common.h"
#include "pages/framework/fIn.h"
#include "protocol/DevOrvel.h"
#include "settings/Common.h"
#include "shell/Compare.h"
#include "shell/ConnectDlg.h"
#include "shell/SafeWrite.h"
#include "shell/SettingsFile.h"
#include "shell/SplashDlg.h"
#include "shell/Version.h"
#include "shell/WindowGeometry.h"
#include "shell/fWaiting.h"
#include "text/Cp1251.h"
#include "text/IniFile.h"
#include "ui_queue/ApplyRecord.h"
#include "ui_queue/OutArray.h"
#include "ui_queue/Synchronize.h"
#include "widgets/ComboBoxPatch.h"
#include "widgets/FieldAccess.h"
#include "widgets/FieldMark.h"
#include "widgets/Keyboard.h"
#include "widgets/MaskEdit.h"
#include "widgets/Panel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <thread>

namespace {

QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback, const QWidget* widget) {
    return QIcon::fromTheme(QLatin1String(name), widget->style()->standardIcon(fallback));
}

// The text with its Alt letter marked: the letter at that index, underlined in the menu.
QString WithMnemonic(QString text, int letter = 0) {
    return text.insert(letter, u'&');
}

} // namespace

TForm1::TForm1(TOptions options, QWidget* parent) : QMainWindow(parent), m_options(std::move(options)) {
    if (m_options.appDir.isEmpty()) {
        const TAppFolders folders = AppFolders();
        m_options.appDir = folders.settings;
        if (m_options.dataDir.isEmpty())
            m_options.dataDir = folders.data;
    }
    if (m_options.dataDir.isEmpty())
        m_options.dataDir = m_options.appDir;
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Настройка \"Орвел 11\" v ") + QLatin1String(kProgramVersionText));

    OpenCurrentIni();
    BuildActions();
    BuildToolBar();
    BuildMenus();
    BuildCentre();
    BuildStatusBar();
    LoadCatalogue(); // before any page exists
    CreateComboBoxPatch();
    ApplyServiceSetting();
    resize(983, 728);
    CreateProtocol();
    m_splash = new TdlgSplash(this);
    m_updateDlg = new TformUpdateIns(this, m_options.firmwareImage);
    setWindowTitle(windowTitle() + m_updateDlg->CaptionSuffix());
    m_updateInsertion = new TformUpdateInsertion(this);
    CreatePages();
    m_connectDlg = new TdlgConnect(this);
    LinkProtocolToWindow();
    RegisterPageRoutines();
    SelectFirstPage();
    LoadAllSettings(*m_currentIni, SettingsTargets()); // everything the user had last time
    // Once every page is there: the widest page sets the window's minimum, which the placing on the
    // screen must know.
    RestoreWindowGeometry(*this, m_options.appDir + QStringLiteral("windows.ini"));
    StartQueueTimer();
}

TFileFlashReport TForm1::FileFlashReport() {
    TFileFlashReport report;
    report.progress = [this](int done, int total) {
        RzProgressBar1->setMaximum(total);
        RzProgressBar1->setValue(done);
    };
    report.refused = [this](const QString& fault) {
        QMessageBox::critical(this, QStringLiteral("Обновление версии прошивки"), fault);
    };
    report.failed = [this](const QString& line) { Memo1->appendPlainText(line); };
    return report;
}

void TForm1::OpenCurrentIni() {
    // Held open until exit. A file that exists but cannot be read is said once here and left as it
    // is at exit.
    m_currentIni = std::make_unique<TIniFile>();
    if (const QString error = m_currentIni->Open(m_options.appDir + QStringLiteral("current.ini"));
        !error.isEmpty()) {
        QTimer::singleShot(0, this, [this, error] {
            QMessageBox::critical(
                this, windowTitle(),
                error + QStringLiteral("\nНастройки при выходе в этот файл записаны не будут."));
        });
    }
}

void TForm1::CreateComboBoxPatch() {
    try {
        m_comboPatch = std::make_unique<TComboBoxPatch>();
        m_comboPatch->AlwaysShowHint = true;
    } catch (const EComboBoxPatchException&) {
        // Another window of this process shows the hints already.
    }
}

void TForm1::LoadCatalogue() {
    m_catalogue = std::make_unique<TMsgFile>();
    const QString messages = m_options.dataDir + QStringLiteral("Messages.txt");
    if (!m_catalogue->load(messages)) {
        QTimer::singleShot(0, this, [this, messages, error = m_catalogue->errorString()] {
            QMessageBox::critical(this, windowTitle(),
                                  QStringLiteral("Не удалось прочитать файл %1: %2").arg(messages, error));
        });
    }
}

void TForm1::ApplyServiceSetting() {
    const bool service = ServiceModeEnabled(*m_currentIni);
    mnuUpdate->setVisible(service);
    RzProgressBar1->setVisible(service);
}

void TForm1::CreateProtocol() {
    m_session = std::make_unique<TPanelSession>(m_options.timings);
}

std::function<void(const QString&)> TForm1::ConnectionStatusLine() {
    return [&queue = m_session->Device().Queue(), line = ViewTargetOf(m_splash->StatusLine)](
               const QString& text) { queue.PostControl(line, text); };
}

void TForm1::LinkProtocolToWindow() {
    m_session->SetApplyContext(Memo1, this);
    TOutArray& queue = m_session->Device().Queue();
    TDevOrvel::TWindowLinks links;
    links.connectionStatus = ConnectionStatusLine();
    links.connected = [&queue, ok = ViewTargetOf(m_splash->HiddenOk)] { queue.PostClick(ok); };
    links.versionRead = [&queue, panel = ViewTargetOf(StatusPanels[2])](const QString& version) {
        queue.PostStatus(version, panel);
    };
    links.masterKey = [key = m_connectDlg->meMasterKey] { return FieldText(key); };
    links.operationStatus = [&queue, panel = ViewTargetOf(lbOperation)](const QString& text) {
        queue.PostStatus(text, panel);
    };
    std::vector<TViewTarget> pages;
    for (TPageForm* page : m_pages)
        pages.push_back(ViewTargetOf(page));
    links.pageReached = [&queue, pages, tree = ViewTargetOf(tv1)](int position) {
        queue.PostShow(pages[size_t(position)]);
        queue.PostSelectNode(tree, position);
    };
    m_lockedControls = LockedToolButtons();
    for (TPageForm* page : m_pages) {
        for (QWidget* control : page->OperationLockedControls())
            m_lockedControls.push_back(control);
    }
    std::vector<TViewTarget> locked;
    for (QWidget* control : m_lockedControls)
        locked.push_back(ViewTargetOf(control));
    std::vector<TViewTarget> menus;
    for (QAction* menu : LockedMenus())
        menus.push_back(ViewTargetOf(menu));
    links.lockCommands = [&queue, tree = ViewTargetOf(tv1), locked, menus](bool lock) {
        queue.PostEnabled(tree, !lock);
        for (const TViewTarget& control : locked)
            queue.PostEnabled(control, !lock);
        for (const TViewTarget& menu : menus)
            queue.PostMenuItem(menu, !lock);
    };
    links.resetUpdateState = [this] { m_updateDlg->SetState(TformUpdateIns::StateIdle); };
    links.offerUpdate = [this](quint16 major, quint16 minor) { m_updateDlg->OfferUpdate(major, minor); };
    links.showWaiting = [this](bool show) {
        if (show) {
            m_waiting = new TfWaiting(this);
            m_waiting->show();
        } else if (m_waiting) {
            m_waiting->deleteLater();
            m_waiting = nullptr;
        }
    };
    m_session->Device().SetLinks(std::move(links));

    TformUpdateIns::TLinks updateLinks;
    updateLinks.device = &m_session->Device();
    updateLinks.versionPanel = StatusPanels[2];
    updateLinks.setWindowCommandsEnabled = [this](bool enabled) { SetCommandsEnabled(enabled); };
    updateLinks.keepSettings = [this](QWidget* parent) {
        return m_safeWrite->KeepSettingsBeforeFlash(parent);
    };
    // Leaving the dialog after a flash ends the parked worker and connects anew.
    updateLinks.reconnect = [this] {
        if (m_shutDown)
            return;
        tbtnDisconnectClick();
        mnuConnectClick();
    };
    m_updateDlg->SetLinks(std::move(updateLinks));
}

void TForm1::SelectFirstPage() {
    tv1->setCurrentItem(tv1->topLevelItem(0));
    tv1->expandAll();
}

void TForm1::StartQueueTimer() {
    Timer1 = new QTimer(this);
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer1->start();
}

TForm1::~TForm1() {
    Shutdown();
}

// ---- Building the window ----------------------------------------------------------------------

void TForm1::BuildActions() {
    // Each entry's Alt letter (its index in the text) is one no other entry of its menu has.
    auto action = [this](const char* text, const char* name, QKeySequence shortcut = {}, int letter = 0) {
        auto* a = new QAction(WithMnemonic(QString::fromUtf8(text), letter), this);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(shortcut);
        return a;
    };
    mnuExit = action("Выход", "mnuExit", QKeySequence(Qt::CTRL | Qt::Key_X));
    mnuStoredLogs = action("Журналы событий в файле истории…", "mnuStoredLogs");
    mnuConnect = action("Подключиться", "mnuConnect", QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuDisconnect = action("Отключиться", "mnuDisconnect", QKeySequence(Qt::CTRL | Qt::Key_D));
    mnuRead = action("Прочитать настройки с данной страницы", "mnuRead", QKeySequence(Qt::CTRL | Qt::Key_R));
    mnuWrite = action("Записать настройки с данной страницы", "mnuWrite", QKeySequence(Qt::CTRL | Qt::Key_W));
    mnuReadAll =
        action("Прочитать все настройки", "mnuReadAll", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), 10);
    mnuWriteAll =
        action("Записать все настройки", "mnuWriteAll", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W), 11);
    mnuUpdate = action("Обновление версии прошивки из файла", "mnuUpdate");
    mnuSave = action("Сохранить", "mnuSave", QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuLoad = action("Загрузить", "mnuLoad", QKeySequence(Qt::CTRL | Qt::Key_L));
    N1 = action("Настройки по умолчанию на данной странице", "N1");
    N2 = action("Все настройки по умолчанию", "N2");
    mnuMemo = action("Показать отладочные сообщения", "mnuMemo");
    mnuLog = action("Записывать информацию в лог файл", "mnuLog");
    mnuAbout = action("О программе", "mnuAbout", QKeySequence(Qt::Key_F1));
    mnuMemo->setCheckable(true);
    mnuLog->setCheckable(true);
    mnuLog->setVisible(false);

    for (QAction* a : {mnuDisconnect, mnuRead, mnuWrite, mnuReadAll, mnuWriteAll, N1, N2})
        a->setEnabled(false);
}

void TForm1::BuildToolBar() {
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setIconSize(QSize(24, 24));
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    auto button = [this](const char* name, const char* hint, QIcon icon, void (TForm1::*handler)()) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(QString::fromUtf8(hint));
        b->setIcon(icon);
        b->setAutoRaise(true);
        b->setEnabled(false);
        connect(b, &QToolButton::clicked, this, handler);
        return b;
    };
    tbtnConnect = button("tbtnConnect", "Подключиться", QIcon(QStringLiteral(":/icons/connect.svg")),
                         &TForm1::mnuConnectClick);
    tbtnDisconnect = button("tbtnDisconnect", "Отключиться", QIcon(QStringLiteral(":/icons/disconnect.svg")),
                            &TForm1::tbtnDisconnectClick);
    tbtnRead = button("tbtnRead", "Прочитать настройки с данной страницы",
                      QIcon(QStringLiteral(":/icons/read-page.svg")), &TForm1::tbtnReadClick);
    tbtnReadAll = button("tbtnReadAll", "Прочитать все настройки",
                         QIcon(QStringLiteral(":/icons/read-all.svg")), &TForm1::tbtnReadAllClick);
    tbtnWrite = button("tbtnWrite", "Записать настройки с данной страницы",
                       QIcon(QStringLiteral(":/icons/write-page.svg")), &TForm1::tbtnWriteClick);
    tbtnWriteAll = button("tbtnWriteAll", "Записать все настройки",
                          QIcon(QStringLiteral(":/icons/write-all.svg")), &TForm1::tbtnWriteAllClick);
    tbtnDefault = button("tbtnDefault", "Настройки по умолчанию на данной странице",
                         ThemeIcon("edit-undo", QStyle::SP_DialogResetButton, this), &TForm1::N1Click);
    tbtnDefaultAll =
        button("tbtnDefaultAll", "Все настройки по умолчанию",
               ThemeIcon("document-revert", QStyle::SP_DialogResetButton, this), &TForm1::N2Click);
    tbtnCalcel =
        button("tbtnCalcel", "Остановить чтение/запись настроек",
               ThemeIcon("process-stop", QStyle::SP_DialogCancelButton, this), &TForm1::tbtnCalcelClick);
    tbtnConnect->setEnabled(true);
    tbtnCalcel->setEnabled(true);

    ToolBar1->addWidget(tbtnConnect);
    ToolBar1->addWidget(tbtnDisconnect);
    ToolBar1->addSeparator();
    ToolBar1->addWidget(tbtnRead);
    ToolBar1->addWidget(tbtnReadAll);
    ToolBar1->addSeparator();
    ToolBar1->addWidget(tbtnWrite);
    ToolBar1->addWidget(tbtnWriteAll);
    ToolBar1->addSeparator();
    ToolBar1->addWidget(tbtnDefault)->setVisible(false);
    ToolBar1->addWidget(tbtnDefaultAll);
    ToolBar1->addSeparator();
    ToolBar1->addWidget(tbtnCalcel);
    ToolBar1->addSeparator();
}

void TForm1::BuildMenus() {
    mnuFile = menuBar()->addMenu(WithMnemonic(QStringLiteral("Файл")));
    mnuFile->addAction(mnuStoredLogs);
    mnuFile->addSeparator();
    mnuFile->addAction(mnuExit);

    mnuConnection = menuBar()->addMenu(WithMnemonic(QStringLiteral("Соединение")));
    mnuConnection->addAction(mnuConnect);
    mnuConnection->addAction(mnuDisconnect);

    mnuPanel = menuBar()->addMenu(WithMnemonic(QStringLiteral("Панель")));
    mnuPanel->addAction(mnuRead);
    mnuPanel->addAction(mnuWrite);
    mnuPanel->addSeparator();
    mnuPanel->addAction(mnuReadAll);
    mnuPanel->addAction(mnuWriteAll);
    mnuPanel->addSeparator();
    mnuPanel->addAction(mnuUpdate);

    mnuSettings = menuBar()->addMenu(WithMnemonic(QStringLiteral("Настройки")));
    mnuSettings->addAction(mnuSave);
    mnuSettings->addAction(mnuLoad);
    mnuSettings->addSeparator();
    mnuSettings->addAction(N1);
    mnuSettings->addAction(N2);

    mnuDebug = menuBar()->addMenu(WithMnemonic(QStringLiteral("Отладка")));
    mnuDebug->addAction(mnuMemo);
    mnuDebug->addAction(mnuLog);
    mnuDebug->menuAction()->setVisible(false);

    mnuHelp = menuBar()->addMenu(WithMnemonic(QStringLiteral("Помощь"), 2));
    mnuHelp->addAction(mnuAbout);

    // Named, as the update queue names what it locks and unlocks.
    for (const auto& [menu, name] : {std::pair{mnuFile, "mnuFile"},
                                     {mnuConnection, "mnuConnection"},
                                     {mnuPanel, "mnuPanel"},
                                     {mnuSettings, "mnuSettings"},
                                     {mnuDebug, "mnuDebug"},
                                     {mnuHelp, "mnuHelp"}})
        menu->menuAction()->setObjectName(QLatin1String(name));

    // Entries act only while their menu is enabled: Qt lets the short-cut of an entry fire even
    // when its menu is locked, and a locked menu must keep Ctrl+L from loading pages mid-read.
    auto entry = [this](QAction* action, QMenu* menu, std::function<void()> handler) {
        connect(action, &QAction::triggered, this, [menu, handler = std::move(handler)] {
            if (menu->menuAction()->isEnabled())
                handler();
        });
    };
    entry(mnuExit, mnuFile, [this] { mnuExitClick(); });
    entry(mnuStoredLogs, mnuFile, [this] { mnuStoredLogsClick(); });
    entry(mnuConnect, mnuConnection, [this] { mnuConnectClick(); });
    entry(mnuDisconnect, mnuConnection, [this] { tbtnDisconnectClick(); });
    // The entries of this menu click the matching tool buttons.
    entry(mnuRead, mnuPanel, [this] { tbtnRead->click(); });
    entry(mnuWrite, mnuPanel, [this] { tbtnWrite->click(); });
    entry(mnuReadAll, mnuPanel, [this] { tbtnReadAll->click(); });
    entry(mnuWriteAll, mnuPanel, [this] { tbtnWriteAll->click(); });
    entry(mnuUpdate, mnuPanel, [this] { mnuUpdateClick(); });
    entry(mnuSave, mnuSettings, [this] { mnuSaveClick(); });
    entry(mnuLoad, mnuSettings, [this] { mnuLoadClick(); });
    entry(N1, mnuSettings, [this] { N1Click(); });
    entry(N2, mnuSettings, [this] { N2Click(); });
    entry(mnuAbout, mnuHelp, [this] { mnuAboutClick(); });
}

void TForm1::BuildCentre() {
    tv1 = new QTreeWidget(this);
    tv1->setObjectName(QStringLiteral("tv1"));
    tv1->setProperty("storesGeometry", false); // only the tool bar keeps its size in windows.ini
    tv1->setHeaderHidden(true);
    tv1->setRootIsDecorated(false);
    tv1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (const TPageRow& row : kPageTable) {
        auto* item = new QTreeWidgetItem(tv1, QStringList{QString::fromUtf8(row.treeText)});
        item->setData(0, Qt::UserRole, row.identifier);
    }
    connect(tv1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node, QTreeWidgetItem*) { tv1Change(node); });
    // One width whatever page is shown, wide enough for the longest item: the splitter would
    // otherwise give the tree whatever the page leaves over.
    int widest = 0;
    for (const TPageRow& row : kPageTable)
        widest = std::max(widest, tv1->fontMetrics().horizontalAdvance(QString::fromUtf8(row.treeText)));
    tv1->setFixedWidth(std::max(180, widest + 2 * tv1->frameWidth() + 24));

    m_pageArea = new QWidget(this);
    m_pageArea->setObjectName(QStringLiteral("pPages"));
    auto* pageLayout = new QGridLayout(m_pageArea);
    pageLayout->setContentsMargins(0, 0, 0, 0);

    auto* upper = new QSplitter(Qt::Horizontal, this);
    upper->addWidget(tv1);
    upper->addWidget(m_pageArea);
    upper->setStretchFactor(1, 1);
    upper->setSizes({180, 800});
    upper->setChildrenCollapsible(false);

    auto* logPanel = new QWidget(this);
    Memo1 = new QPlainTextEdit(logPanel);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette info = Memo1->palette();
    info.setColor(QPalette::Base, info.color(QPalette::ToolTipBase));
    info.setColor(QPalette::Text, info.color(QPalette::ToolTipText));
    Memo1->setPalette(info);
    auto* clear = new QPushButton(QStringLiteral("Очистить"), logPanel);
    clear->setObjectName(QStringLiteral("RzBitBtn1"));
    auto* save = new QPushButton(QStringLiteral("Сохранить"), logPanel);
    save->setObjectName(QStringLiteral("RzBitBtn2"));
    connect(clear, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(save, &QPushButton::clicked, this, &TForm1::RzBitBtn2Click);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(clear);
    buttons->addWidget(save);
    buttons->addStretch();
    auto* logLayout = new QHBoxLayout(logPanel);
    logLayout->setContentsMargins(0, 0, 0, 0);
    logLayout->addWidget(Memo1, 1);
    logLayout->addLayout(buttons);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(upper);
    split->addWidget(logPanel);
    split->setStretchFactor(0, 9);
    split->setStretchFactor(1, 1);
    split->setSizes({600, 67});
    split->setChildrenCollapsible(false);
    setCentralWidget(split);
}

void TForm1::BuildStatusBar() {
    constexpr std::array<int, 5> kWidths{55, 100, 100, 100, 200};
    const std::array<QString, 5> texts{QStringLiteral("Com-порт:"), QStringLiteral("Телефон:"),
                                       QStringLiteral("Версия прошивки:"), QString(), QString()};
    for (int i = 0; i < 5; ++i) {
        auto* panel = new QLabel(texts[i], statusBar());
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setMinimumWidth(kWidths[i]);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        if (i < 3)
            panel->setAlignment(Qt::AlignCenter);
        statusBar()->addWidget(panel, i == 4 ? 1 : 0);
        StatusPanels[i] = panel;
    }
    // The firmware progress bar sits inside the last panel.
    RzProgressBar1 = new QProgressBar(StatusPanels[4]);
    RzProgressBar1->setObjectName(QStringLiteral("RzProgressBar1"));
    RzProgressBar1->setTextVisible(false);
    auto* inner = new QHBoxLayout(StatusPanels[4]);
    inner->setContentsMargins(2, 1, 2, 1);
    inner->addWidget(RzProgressBar1);
    lbOperation = new TElidedLabel(statusBar());
    lbOperation->setObjectName(QStringLiteral("lbOperation"));
    lbOperation->setFrameShape(QFrame::Panel);
    lbOperation->setFrameShadow(QFrame::Sunken);
    // A long result ends with "…" rather than widening the window; its tip and the log hold it whole.
    statusBar()->addWidget(lbOperation, 3);
}

void TForm1::CreatePages() {
    auto* layout = static_cast<QGridLayout*>(m_pageArea->layout());
    TPageActions actions;
    actions.requestOperation = [this](std::uint8_t code) { RequestOperation(code); };
    actions.rebootAndReconnect = [this] { RebootAndReconnect(); };
    actions.reportResult = [this](const QString& text) { ReportResult(text); };
    actions.requestAndReconnect = [this](std::uint8_t code) {
        if (!WorkerTakesRequests())
            return;
        m_reconnectWhenEnded = true;
        m_reconnectReason.clear(); // the operation says its own result
        RequestOperation(code);
    };
    m_session->CreatePages(m_pageArea, actions, *m_catalogue, m_options.appDir);
    m_pages = m_session->Pages();
    for (TPageForm* page : m_pages)
        layout->addWidget(page, 0, 0);
    TSafeWrite::TLinks links;
    links.parent = this;
    links.log = [this](const QString& text) { LogLine(text); };
    links.report = [this](const QString& text) { ReportResult(text); };
    links.lockCommands = [this](bool locked) {
        SetCommandsEnabled(!locked);
        if (!locked && !Connected()) // the link was lost meanwhile
            SetConnectedCommands(false);
    };
    links.settingsTargets = [this] { return SettingsTargets(); };
    links.compareEnabled = [this] {
        return m_options.compareBeforeWrite && CompareBeforeWriteEnabled(*m_currentIni);
    };
    m_safeWrite = std::make_unique<TSafeWrite>(*m_session, m_pages, m_options.appDir, std::move(links));
}

void TForm1::RegisterPageRoutines() {
    m_session->RegisterRoutines(*m_catalogue);
}

void TForm1::RebootAndReconnect() {
    if (!WorkerTakesRequests())
        return;
    // A running operation is cancelled and hands over to the reboot when it ends: the worker only
    // sets idle over the code it ran.
    m_reconnectWhenEnded = true;
    m_reconnectReason = QStringLiteral("Панель перезагружена.");
    ReportResult(QStringLiteral("Перезагрузка панели…"));
    m_session->Device().Aborted.store(true);
    RequestOperation(OpReboot);
}

void TForm1::ReconnectAfterReboot() {
    if (!m_reconnectWhenEnded || m_shutDown)
        return;
    // What ended the connection (a reboot, or the erase's own result) stays in the word that
    // follows, with whether the tool is connected again.
    const QString reason = m_reconnectReason.isEmpty() ? lbOperation->text() : m_reconnectReason;
    m_reconnectReason.clear();
    // The ended worker's queued disconnect click then finds the button disabled. Still flagged
    // during it, the disconnect leaves the word to the one below.
    tbtnDisconnectClick();
    m_reconnectWhenEnded = false;
    mnuConnectClick();
    ReportResult((reason.isEmpty() ? QString() : reason + u' ') +
                 (mnuDisconnect->isEnabled() ? QStringLiteral("Соединение с панелью восстановлено.")
                                             : QStringLiteral("Соединение с панелью не восстановлено.")));
}

// ---- Timer and page tree ----------------------------------------------------------------------

void TForm1::Timer1Timer() {
    Timer1->stop();
    // Judged before the drain, so that everything the operation posted is applied before its end.
    const bool awaitedEnded =
        m_afterOperation && (!Worker() || Worker()->CurrentOperation() != m_awaitedOperation);
    m_session->Serve();
    if (awaitedEnded && m_afterOperation)
        std::exchange(m_afterOperation, {})(m_session->Device().LastRunSound.load());
    // After a reboot the worker ends by itself; the new connection starts outside the tick, whose
    // timer must run while the connect dialogs are open.
    if (m_reconnectWhenEnded && (!Worker() || Worker()->isFinished()))
        QTimer::singleShot(0, this, &TForm1::ReconnectAfterReboot);
    else if (Worker() && Worker()->isFinished() && !m_flashingFromFile && !m_splash->isVisible())
        // A worker that ended by itself may have found the disconnect command locked by an
        // operation it never ran: the window disconnects anyway.
        QTimer::singleShot(0, this, &TForm1::tbtnDisconnectClick);
    QCoreApplication::processEvents();
    if (!m_shutDown)
        Timer1->start();
}

void TForm1::tv1Change(QTreeWidgetItem* node) {
    if (!node)
        return;
    if (const auto id = PageOfIdentifier(node->data(0, Qt::UserRole).toInt()))
        ShowPage(Page(*id));
}

void TForm1::ShowPage(TPageForm* page) {
    for (TPageForm* other : Pages()) {
        if (other != page)
            other->hide();
    }
    page->show();
    m_shownPage = page;
    const auto& pages = Pages();
    m_session->Device().CurrentPage.store(int(std::find(pages.begin(), pages.end(), page) - pages.begin()));
}

void TForm1::EndWorkerKeepingPages(bool closing) {
    m_session->EndWorkerKeepingPages(closing);
}

// ---- Connection -------------------------------------------------------------------------------

bool TForm1::event(QEvent* e) {
    // Ctrl+C and Ctrl+X copy and cut selected text; elsewhere they stay the window's short-cuts.
    if (e->type() == QEvent::ShortcutOverride &&
        SelectionTakesKey(QApplication::focusWidget(), static_cast<QKeyEvent*>(e))) {
        e->accept();
        return true;
    }
    // The first activation; a desktop without a window manager never activates the window, so
    // the first showing counts as well.
    if ((e->type() == QEvent::WindowActivate || e->type() == QEvent::Show) && !m_activated) {
        m_activated = true;
        if (m_options.connectOnFirstShow)
            QTimer::singleShot(0, this, &TForm1::FormActivate);
    }
    return QMainWindow::event(e);
}

void TForm1::FormActivate() {
    mnuConnectClick();
}

std::uint8_t TForm1::StopWorker() {
    return m_session->StopWorker();
}

void TForm1::mnuConnectClick() {
    if (m_flashingFromFile)
        return;
    if (m_updateDlg->State() == TformUpdateIns::StateFinished) {
        // Taken once: a reconnect that fails leaves the window as any failed connection does.
        m_updateDlg->SetState(TformUpdateIns::StateIdle);
        std::this_thread::sleep_for(std::chrono::milliseconds(m_options.timings.reconnectAfterUpdateMs));
        QCoreApplication::processEvents();
    } else if (m_connectDlg->exec() != QDialog::Accepted) {
        return;
    }
    StopWorker();
    m_afterOperation = {};
    const QString port = m_connectDlg->PortName();
    m_reconnectWhenEnded = false;
    StatusPanels[0]->setText(port);
    StatusPanels[1]->clear();
    // A version shown belongs to the panel of the last connection, not to this one.
    StatusPanels[2]->clear();
    m_splash->StatusLine->clear();
    TOutArray& queue = m_session->Device().Queue();
    TModemLinks links;
    links.status = ConnectionStatusLine();
    // A worker that ends by itself (the link lost) disconnects the window.
    links.ended = [&queue, &sync = m_session->Device().Sync(), button = tbtnDisconnect,
                   target = ViewTargetOf(tbtnDisconnect)] {
        bool enabled = false;
        sync.Synchronize([&] { enabled = button->isEnabled(); });
        if (enabled)
            queue.PostClick(target);
    };
    m_session->StartWorker(port, std::move(links));
    if (m_splash->exec() == QDialog::Accepted && Worker() && !Worker()->StopRequested()) {
        SetConnectedCommands(true);
        // The update dialog may have been offered while the connection dialog was closing.
        if (m_updateDlg->isVisible())
            SetCommandsEnabled(false);
    } else {
        StopWorker();
        SetConnectedCommands(false);
        ReportResult(QStringLiteral("Соединение с панелью не установлено."));
    }
}

void TForm1::SetConnectedCommands(bool connected) {
    mnuConnect->setEnabled(!connected);
    tbtnConnect->setEnabled(!connected);
    mnuDisconnect->setEnabled(connected);
    for (QWidget* control : LockedToolButtons())
        control->setEnabled(connected);
    for (QAction* entry : {mnuRead, mnuWrite, mnuReadAll, mnuWriteAll, N1, N2})
        entry->setEnabled(connected);
    for (TPageForm* page : m_pages)
        page->ConnectionChanged(connected);
}

void TForm1::tbtnDisconnectClick() {
    // A click queued by the ending worker may arrive while a disconnect already runs.
    if (m_inDisconnect || m_flashingFromFile)
        return;
    m_inDisconnect = true;
    // A worker that was told to stop before this click lost its link; one that ran is let go of.
    const bool lost = Worker() && Worker()->StopRequested();
    m_session->Device().HistoryPosition.store(-1);
    EndWorkerKeepingPages(false);
    // Whatever was locked for an operation that ended with the worker is free again.
    SetCommandsEnabled(true);
    SetConnectedCommands(false);
    m_inDisconnect = false;
    // Before a reconnection the word that follows says what ended the connection.
    if (m_reconnectWhenEnded)
        return;
    ReportResult(lost ? QStringLiteral("Связь с панелью потеряна, соединение закрыто.")
                      : QStringLiteral("Соединение с панелью закрыто."));
}

bool TForm1::WorkerTakesRequests() const {
    // A worker told to stop (a lost link) ends without running anything more; the window hears of
    // it a moment later through the disconnect click.
    // Nor one while a flash from a file holds the line.
    return m_session->WorkerTakesRequests() && !m_flashingFromFile;
}

void TForm1::RequestOperation(std::uint8_t code) {
    if (!WorkerTakesRequests())
        return;
    // Locked at once, not only when the worker's records arrive: a second command clicked meanwhile
    // would overwrite this one. The worker unlocks when the operation ends.
    if (code != OpReboot)
        SetCommandsEnabled(false);
    m_session->HandOver(code);
}

// ---- Page commands ----------------------------------------------------------------------------

void TForm1::tbtnReadClick() {
    if (!WorkerTakesRequests() || !m_shownPage)
        return;
    // Every page: reading the partitions or zones page reads its neighbours too, and their
    // memories from an earlier read must not come back.
    for (TPageForm* page : m_pages)
        page->RememberValuesBeforeRead();
    m_shownPage->PrepareForRead();
    for (TPageForm* page : m_shownPage->PagesTransferredAlone())
        ClearInvalidValues(page);
    m_session->TakeValuesShown(m_safeWrite->PanelPages(m_shownPage->PagesTransferredAlone()));
    RequestAwaited(OpReadPage);
}

void TForm1::tbtnWriteClick() {
    if (!WorkerTakesRequests() || !m_shownPage)
        return;
    m_shownPage->PrepareForWrite();
    const QList<TPageForm*> pages = m_safeWrite->PanelPages(m_shownPage->PagesTransferredAlone());
    if (!m_safeWrite->SendableAsShown(pages, QStringLiteral("Запись страницы")))
        return;
    if (m_safeWrite->CompareEnabled()) {
        const TSafeWrite::TBaseline baseline = m_safeWrite->ReadBeforeWrite(pages, false);
        if (!baseline.go || !m_safeWrite->WriteConfirmed(pages, baseline.panel)) {
            ReportResult(QStringLiteral("Запись страницы «%1» отменена, в панель ничего не записано.")
                             .arg(PageTitle(m_shownPage)));
            return;
        }
    }
    m_session->TakeValuesToWrite(pages);
    RequestAwaited(OpWritePage);
}

void TForm1::tbtnReadAllClick() {
    if (!WorkerTakesRequests())
        return;
    PrepareReadAll();
    RequestOperationThen(OpReadAll, [this](bool sound) {
        if (!sound)
            return;
        if (const QString error = m_safeWrite->SaveBackup(); !error.isEmpty())
            LogLine(TSafeWrite::kBackupNotSaved + error);
    });
}

void TForm1::RequestOperationThen(std::uint8_t code, std::function<void(bool sound)> then) {
    if (!WorkerTakesRequests())
        return;
    m_session->Device().LastRunSound.store(false);
    m_awaitedOperation = code;
    m_afterOperation = std::move(then);
    RequestOperation(code);
}

void TForm1::RequestAwaited(std::uint8_t code) {
    RequestOperationThen(code, [](bool) {});
}

void TForm1::PrepareReadAll() {
    for (TPageForm* page : m_pages)
        ClearInvalidValues(page);
    m_session->PrepareReadAll();
}

void TForm1::tbtnWriteAllClick() {
    if (!WorkerTakesRequests())
        return;
    const QList<TPageForm*> pages =
        m_safeWrite->PanelPages(QList<TPageForm*>(m_pages.begin(), m_pages.end()));
    if (!m_safeWrite->SendableAsShown(pages, QStringLiteral("Запись всех настроек")))
        return;
    const QString cancelled = QStringLiteral("Запись всех параметров отменена, в панель ничего не записано.");
    const TSafeWrite::TBaseline baseline = m_safeWrite->ReadBeforeWrite(pages, true);
    if (!baseline.go) {
        ReportResult(cancelled);
        return;
    }
    for (TPageForm* page : m_pages)
        page->PrepareForWriteAll();
    if (!m_safeWrite->WriteConfirmed(pages, baseline.panel)) {
        ReportResult(cancelled);
        return;
    }
    m_session->TakeValuesToWrite(pages);
    RequestAwaited(OpWriteAll);
}

void TForm1::tbtnCalcelClick() {
    m_session->Device().CancelRequested.store(true);
    m_session->Device().Aborted.store(true);
}

void TForm1::N1Click() {
    if (!m_shownPage)
        return;
    m_shownPage->RestoreDefaults();
    ApplyMarkReset(*m_shownPage); // the defaults did not come from the panel
    ClearInvalidValues(m_shownPage);
    ReportResult(
        QStringLiteral("Значения по умолчанию установлены на странице «%1», в панель они не записаны.")
            .arg(PageTitle(m_shownPage)));
}

void TForm1::N2Click() {
    // Every page's edits would go: asked first, and Enter keeps them.
    if (QMessageBox::question(this, windowTitle(),
                              QStringLiteral("Установить значения по умолчанию на всех страницах?\n"
                                             "Изменения, не записанные в панель, будут потеряны."),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    for (TPageId id : kDefaultsOrder) {
        Page(id)->RestoreDefaults();
        ApplyMarkReset(*Page(id));
        ClearInvalidValues(Page(id));
    }
    ReportResult(
        QStringLiteral("Значения по умолчанию установлены на всех страницах, в панель они не записаны."));
}

void TForm1::SetCommandsEnabled(bool enabled) {
    tv1->setEnabled(enabled);
    for (QWidget* control : m_lockedControls)
        control->setEnabled(enabled);
    for (QAction* menu : LockedMenus())
        menu->setEnabled(enabled);
}

std::vector<QWidget*> TForm1::LockedToolButtons() const {
    return {tbtnDisconnect, tbtnRead, tbtnWrite, tbtnReadAll, tbtnWriteAll, tbtnDefault, tbtnDefaultAll};
}

std::vector<QAction*> TForm1::LockedMenus() const {
    return {mnuFile->menuAction(), mnuConnection->menuAction(), mnuSettings->menuAction(),
            mnuHelp->menuAction(), mnuPanel->menuAction(),      mnuUpdate};
}

// ---- Log, settings files, about ---------------------------------------------------------------

void TForm1::Button1Click() {
    Memo1->clear();
}

void TForm1::SaveLogTo(const QString& path) {
    // The memo's lines in the ANSI code page, CR LF after each.
    QByteArray bytes = ToCp1251(Memo1->toPlainText());
    bytes.replace("\n", "\r\n");
    if (!bytes.isEmpty())
        bytes.append("\r\n");
    if (const QString error = WriteFileAtomically(path, bytes); !error.isEmpty())
        QMessageBox::critical(this, windowTitle(), error);
}

void TForm1::RzBitBtn2Click() {
    QFileDialog dialog(this);
    dialog.setNameFilters(FileDialogFilters(u"Text Files|*.txt"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        SaveLogTo(dialog.selectedFiles().first());
}

TSettingsTargets TForm1::SettingsTargets() {
    TSettingsTargets targets;
    targets.comPort = m_connectDlg->ComPorts;
    targets.masterKey = m_connectDlg->meMasterKey;
    targets.debugMemo = mnuMemo;
    targets.debugLog = mnuLog;
    m_session->AddPageTargets(targets);
    return targets;
}

void TForm1::mnuSaveClick() {
    SaveSettingsCommand(this, SettingsTargets(), m_options.appDir);
}

void TForm1::mnuLoadClick() {
    LoadSettingsCommand(this, SettingsTargets(), m_options.appDir,
                        [this](const QString& text) { LogLine(text); });
}

void TForm1::mnuStoredLogsClick() {
    TdlgStoredLogs dialog(HistoryStorePath(m_options.appDir), m_catalogue.get(), this);
    dialog.exec();
}

void TForm1::mnuAboutClick() {
    QMessageBox about(this);
    about.setWindowTitle(QStringLiteral("О программе"));
    about.setIconPixmap(windowIcon().pixmap(48, 48));
    about.setText(QStringLiteral("<b>Настройка \"Орвел 11\"</b><br>Версия ") +
                  QLatin1String(kProgramVersionText));
    about.setInformativeText(QStringLiteral("Настройка охранно-пожарной панели \"Орвел 11\" через COM порт: "
                                            "параметры, журнал событий, прошивка."));
    about.setStandardButtons(QMessageBox::Ok);
    // Room for the description on few lines rather than a narrow column.
    about.setStyleSheet(QStringLiteral("QLabel { min-width: 360px; }"));
    about.exec();
}

// ---- Firmware from a file --------------------------------------------------------------------

void TForm1::mnuUpdateClick() {
    if (m_flashingFromFile)
        return;
    if (!WorkerTakesRequests()) {
        QMessageBox::warning(this, QStringLiteral("Обновление версии прошивки"),
                             QStringLiteral("Нет соединения с панелью. Подключитесь к панели и повторите."));
        return;
    }
    if (m_updateInsertion->exec() != QDialog::Accepted)
        return;
    RzProgressBar1->setValue(0);
    // The link may have been lost while the dialog was open.
    if (!WorkerTakesRequests() || m_updateInsertion->Path().isEmpty())
        return;
    // From here on nothing but the backup read and the flash uses the line.
    m_flashingFromFile = true;
    SetFlashLock(true);
    const bool flash = m_safeWrite->KeepSettingsBeforeFlash(this);
    SetFlashLock(true);
    // The file's name first, which a narrow status bar still shows; its folder last.
    const QFileInfo hex(m_updateInsertion->Path());
    const QString file =
        QStringLiteral("«%1» (папка %2)").arg(hex.fileName(), QDir::toNativeSeparators(hex.absolutePath()));
    TFileFlashReport report = FileFlashReport();
    // A flash that failed on its way is said in a box, as a refusal before it is; the panel may now
    // be without its firmware.
    QString failure;
    report.failed = [this, &failure, logged = report.failed](const QString& line) {
        failure = line;
        logged(line);
    };
    if (!flash) {
        ReportResult(QStringLiteral("Перепрошивка из файла %1 не начата.").arg(file));
    } else if (FlashFromFile(m_session->Device(), m_updateInsertion->Preview(), report)) {
        ReportResult(QStringLiteral("Панель перепрошита из файла %1.").arg(file));
    } else {
        ReportResult(
            QStringLiteral("Перепрошивка из файла %1 не удалась, подробности в отладочных сообщениях.")
                .arg(file));
        if (!failure.isEmpty())
            QMessageBox::critical(this, QStringLiteral("Обновление версии прошивки"),
                                  failure + u'\n' + lbOperation->text());
    }
    // The bar showed this flash; a full bar left standing would claim the next one done.
    RzProgressBar1->setValue(0);
    SetFlashLock(false);
    m_flashingFromFile = false;
    // A worker that ended meanwhile found the disconnect command locked.
    if (Worker() && Worker()->StopRequested())
        tbtnDisconnectClick();
}

void TForm1::SetFlashLock(bool locked) {
    SetCommandsEnabled(!locked);
    // Every page's controls, whatever state an earlier operation left them in; it comes back with
    // the page area.
    m_pageArea->setEnabled(!locked);
    StatusPanels[3]->setText(locked ? QStringLiteral("Идет перепрошивка панели, не отключайте её")
                                    : QString());
}

void TForm1::LogLine(const QString& text) {
    Memo1->appendPlainText(TOutArray::Stamp() + text);
}

QString TForm1::PageTitle(const TPageForm* page) const {
    const auto at = std::find(m_pages.begin(), m_pages.end(), page);
    return at == m_pages.end() ? QString()
                               : QString::fromUtf8(kPageTable[size_t(at - m_pages.begin())].treeText);
}

void TForm1::ReportResult(const QString& text) {
    LogLine(text);
    lbOperation->setText(text);
}

// ---- Shut-down --------------------------------------------------------------------------------

void TForm1::closeEvent(QCloseEvent* e) {
    // Leaving in the middle of a flash would leave the panel without its firmware.
    if (m_flashingFromFile || m_safeWrite->Busy() || m_updateDlg->Flashing()) {
        e->ignore();
        return;
    }
    Shutdown();
    e->accept();
}

void TForm1::Shutdown() {
    if (m_shutDown)
        return;
    m_shutDown = true;
    QStringList errors;
    if (const QString error = SaveWindowGeometry(*this, m_options.appDir + QStringLiteral("windows.ini"));
        !error.isEmpty())
        errors << error;
    if (Timer1)
        Timer1->stop();
    m_updateDlg->EndFlashing();
    EndWorkerKeepingPages(true);
    // A current.ini that could not be read at start is not overwritten with what this run knows.
    if (m_currentIni->Readable()) {
        SaveAllSettings(*m_currentIni, SettingsTargets());
        if (const QString error = m_currentIni->Save(); !error.isEmpty())
            errors << error;
    }
    if (!errors.isEmpty())
        QMessageBox::critical(this, windowTitle(), errors.join(u'\n'));
}

#include "firmware/fUpdateIns.h"
#include "history/f_history.h"
#include "link/Modem.h"
#include "pages/f_ACP.h"
#include "pages/f_Keys.h"
#include "pages/f_common.h"
#include "pages/f_razd.h"
#include "protocol/DevOrvel.h"
#include "shell/ConnectDlg.h"
#include "shell/SplashDlg.h"
#include "support/Files.h"
#include "support/Typing.h"
#include "support/WindowFixture.h"
#include "text/Cp1251.h"
#include "ui_queue/ApplyRecord.h"
#include "widgets/MaskEdit.h"
#include "widgets/Panel.h"
#include "widgets/Trislider.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>

namespace {

// The commands the connect command enables and the disconnect command disables.
std::vector<QWidget*> ConnectedControls(TForm1& f) {
    return {f.tbtnDisconnect,
            f.tbtnRead,
            f.tbtnWrite,
            f.tbtnReadAll,
            f.tbtnWriteAll,
            f.tbtnDefault,
            f.tbtnDefaultAll,
            f.PageAs<TformHistory>(TPageId::History)->btnClear,
            f.PageAs<TformCommon>(TPageId::Common)->btnStop,
            f.PageAs<TformCommon>(TPageId::Common)->btnStart,
            f.PageAs<TformCommon>(TPageId::Common)->btnReboot,
            f.PageAs<TformCommon>(TPageId::Common)->btLamptest,
            f.PageAs<TformCommon>(TPageId::Common)->btnWriteText};
}
std::vector<QAction*> ConnectedEntries(TForm1& f) {
    return {f.mnuDisconnect, f.mnuRead, f.mnuWrite, f.mnuReadAll, f.mnuWriteAll, f.N1, f.N2};
}

void ExpectConnectedState(TForm1& f, bool connected) {
    EXPECT_EQ(f.Connected(), connected);
    EXPECT_EQ(f.tbtnConnect->isEnabled(), !connected);
    EXPECT_EQ(f.mnuConnect->isEnabled(), !connected);
    for (QWidget* control : ConnectedControls(f))
        EXPECT_EQ(control->isEnabled(), connected) << control->objectName().toStdString();
    for (QAction* entry : ConnectedEntries(f))
        EXPECT_EQ(entry->isEnabled(), connected) << entry->objectName().toStdString();
}

class MainWindow : public WindowFixture {
  protected:
    // Parks the worker between two passes of its loop, once it has reached its idle pass (past the
    // calls into the window that follow connecting, which a parked wait would block).
    void HoldWorker() {
        const unsigned held = form->Device().IdleHeldPasses.load();
        form->Device().IdleSuspended.store(true);
        ASSERT_TRUE(WaitUntil([&] { return form->Device().IdleHeldPasses.load() > held; }));
        form->Worker()->Suspend();
        form->Worker()->WaitUntilParked();
        form->Device().IdleSuspended.store(false);
    }
    // "+v" lines the panel received: one more for each connection made (a new worker may well
    // take the old one's address, so its pointer tells nothing).
    int VersionQueries() const {
        int count = 0;
        for (const std::string& command : Commands())
            count += command == "+v";
        return count;
    }
};

} // namespace

TEST_F(MainWindow, StartsDisconnectedWithTheLayoutOfTheTool) {
    EXPECT_EQ(form->windowTitle(), "Настройка \"Орвел 11\" v 1.0.017");
    ExpectConnectedState(*form, false);
    EXPECT_TRUE(form->tbtnCalcel->isEnabled());
    EXPECT_EQ(form->ConnectDialog().meMasterKey->text(), "6183"); // no current.ini yet
    QStringList nodes;
    for (int i = 0; i < form->tv1->topLevelItemCount(); ++i)
        nodes << form->tv1->topLevelItem(i)->text(0);
    EXPECT_EQ(nodes,
              (QStringList{"Общие настройки", "Системные события", "Настройка связи", "Параметры шлейфов",
                           "Настройка разделов", "Настройка шлейфов", "Коды", "История"}));
    EXPECT_EQ(form->ShownPage(), form->PageAs<TformCommon>(TPageId::Common));
    EXPECT_EQ(form->Device().CurrentPage.load(), TreePosition(TPageId::Common));
    EXPECT_EQ(form->StatusPanels[0]->text(), "Com-порт:");
    EXPECT_EQ(form->StatusPanels[2]->text(), "Версия прошивки:");
    EXPECT_FALSE(form->mnuUpdate->isVisible());
    // Hidden in a tool bar whose other buttons show.
    form->show();
    EXPECT_FALSE(form->tbtnDefault->isVisible());
    EXPECT_TRUE(form->tbtnDefaultAll->isVisible());
}

// The worker names the controls it updates; each name leads the window back to that control, and
// to no other of the same name.
// A first start (no windows.ini) places the window at the size it will show with, every page made:
// centred and wholly on the screen, not centred at a smaller size and then grown past its edge.
TEST_F(MainWindow, AFirstStartIsCentredAtTheSizeTheWindowShowsWith) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QByteArray& file :
         {QByteArray(), QByteArray("[Form1]\r\nxForm.Width=100\r\nxForm.Height=100\r\n")}) {
        CloseWindow();
        QFile::remove(dir.filePath("windows.ini"));
        if (!file.isEmpty())
            WriteBytes(dir.filePath("windows.ini"), file);
        OpenWindow();
        EXPECT_GE(form->width(), form->minimumSizeHint().width()) << file.toStdString();
        EXPECT_GE(form->height(), form->minimumSizeHint().height()) << file.toStdString();
        EXPECT_EQ(form->x(), area.x() + (area.width() - form->width()) / 2) << file.toStdString();
        form->show();
        Pump(50);
        EXPECT_TRUE(area.contains(form->geometry()))
            << form->geometry().x() << "+" << form->geometry().width();
    }
}

TEST_F(MainWindow, EveryControlTheWorkerUpdatesIsFoundByItsName) {
    auto* common = form->PageAs<TformCommon>(TPageId::Common);
    auto* history = form->PageAs<TformHistory>(TPageId::History);
    auto* adc = form->PageAs<TformACP>(TPageId::ACP);
    std::vector<QObject*> controls{form->tv1,
                                   form->StatusPanels[2],
                                   form->lbOperation,
                                   form->tbtnDisconnect,
                                   form->tbtnRead,
                                   form->tbtnWriteAll,
                                   form->mnuUpdate,
                                   common->btnStop,
                                   common->lbO,
                                   common->etO,
                                   history->btnBackward,
                                   history->Button2,
                                   history->StringGrid1,
                                   adc->tsn[0],
                                   adc->ts2n[3]};
    for (QMenu* menu : {form->mnuFile, form->mnuConnection, form->mnuPanel, form->mnuSettings, form->mnuHelp})
        controls.push_back(menu->menuAction());
    for (TPageForm* page : form->Pages())
        controls.push_back(page);
    for (QObject* control : controls) {
        const TViewTarget target = ViewTargetOf(control);
        EXPECT_FALSE(target.name.isEmpty() && target.scope.isEmpty()) << control->metaObject()->className();
        EXPECT_EQ(FindViewTarget(form.get(), target), control)
            << target.scope.toStdString() << "/" << target.name.toStdString();
    }
}

TEST_F(MainWindow, SelectingANodeShowsItsPageAndMakesItCurrent) {
    form->tv1->setCurrentItem(form->tv1->topLevelItem(6));
    EXPECT_EQ(form->ShownPage(), form->Page(TPageId::Keys));
    EXPECT_EQ(form->Device().CurrentPage.load(), TreePosition(TPageId::Keys));
    EXPECT_FALSE(form->PageAs<TformCommon>(TPageId::Common)->isVisibleTo(form.get()));
    EXPECT_TRUE(form->Page(TPageId::Keys)->isVisibleTo(form.get()));
}

TEST_F(MainWindow, ConnectWithTheFactoryKeySendsNoLoginAndShowsTheVersion) {
    EXPECT_EQ(Connect("6183"), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    ASSERT_TRUE(form->Connected());
    EXPECT_EQ(panel->ReceivedBytes().substr(0, 1), "[");
    for (const std::string& line : panel->Received())
        EXPECT_NE(line.rfind("+id=", 0), 0u) << line;
    EXPECT_EQ(form->StatusPanels[0]->text(), Port());
    EXPECT_EQ(form->StatusPanels[1]->text(), "");
    EXPECT_EQ(form->StatusPanels[2]->text(), "ORVEL11 v.002.005");
    EXPECT_EQ(form->Device().VersionMajor, 2);
    EXPECT_EQ(form->Device().VersionMinor, 5);
    ExpectConnectedState(*form, true);
    EXPECT_TRUE(panel->WithState([](const sim::PanelState& s) { return s.stopped; }));
}

TEST_F(MainWindow, ConnectWithTheRightKeyLogsIn) {
    panel->WithState([](sim::PanelState& s) { s.masterKey = "1234"; });
    EXPECT_EQ(Connect("1234"), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    EXPECT_TRUE(panel->WithState([](const sim::PanelState& s) { return s.loggedIn; }));
    const auto commands = Commands();
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands[0], "+id=1234");
    EXPECT_EQ(commands[1], "+sp");
}

TEST_F(MainWindow, RefusedLoginsShowTheirTextAndCancelReturnsToDisconnected) {
    struct Case {
        bool ignoring;
        const char* status;
    };
    for (const Case& c :
         {Case{false, "Ошибка авторизации! Неправильно введен мастер-код!"},
          Case{true, "Ошибка авторизации! Панель будет игнорировать команды на протяжении минуты!"}}) {
        panel->WithState([&](sim::PanelState& s) {
            s.masterKey = "1234";
            s.wrongKeys = c.ignoring ? sim::kWrongKeysBeforeIgnore : 0;
            s.ignoreUntil = c.ignoring ? std::chrono::steady_clock::now() + std::chrono::minutes(1)
                                       : std::chrono::steady_clock::time_point{};
        });
        panel->ClearReceived();
        EXPECT_EQ(Connect("4321", c.status), c.status);
        ExpectConnectedState(*form, false);
        EXPECT_EQ(form->Worker(), nullptr);
        ASSERT_TRUE(WaitForCommand("+rb"));
        const auto commands = Commands();
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ(commands.front(), "+id=4321");
        EXPECT_EQ(commands.back(), "+rb");
    }
}

TEST_F(MainWindow, PortThatDoesNotExistShowsItsNameAndSendsNothing) {
    const QString missing = dir.filePath("no-such-port");
    EXPECT_EQ(Connect("6183", "Ошибка при открытии COM порта: " + missing, missing),
              "Ошибка при открытии COM порта: " + missing);
    ExpectConnectedState(*form, false);
    EXPECT_TRUE(panel->ReceivedBytes().empty());
    EXPECT_TRUE(form->Memo1->toPlainText().contains(" # !!! Ошибка открытия COM порта: "));
}

TEST_F(MainWindow, VersionTextsDecideWhetherTheConnectionIsMade) {
    struct Case {
        const char* version;
        bool connects;
        int major;
        int minor;
    };
    for (const Case& c : {Case{"ORVEL11 v.003.142", true, 3, 142}, Case{"1234567", true, 123, 567},
                          Case{"ORVEL11 v.0x3.142", false, 0, 0}, Case{"ORVEL11 v.003.1a2", false, 0, 0}}) {
        panel->WithState([&](sim::PanelState& s) { s.version = c.version; });
        const QString expected = c.connects ? "СОЕДИНЕНИЕ УСТАНОВЛЕНО" : "ОШИБКА при проверки версии!";
        EXPECT_EQ(Connect("6183", c.connects ? QString() : expected), expected) << c.version;
        EXPECT_EQ(form->Connected(), c.connects) << c.version;
        if (c.connects) {
            EXPECT_EQ(form->StatusPanels[2]->text(), c.version);
            EXPECT_EQ(form->Device().VersionMajor, c.major);
            EXPECT_EQ(form->Device().VersionMinor, c.minor);
            form->tbtnDisconnectClick();
        }
        panel->WaitForClients(0, 2000);
    }
}

TEST_F(MainWindow, SilentPanelAfterLoginStillConnects) {
    panel->WithState([](sim::PanelState& s) { s.masterKey = "1234"; });
    panel->SetFault("+id", sim::Fault::Silence);
    EXPECT_EQ(Connect("1234"), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    EXPECT_TRUE(form->Connected());
    const auto commands = Commands();
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(commands[0], "+id=1234");
    EXPECT_EQ(commands[1], "+sp");
}

TEST_F(MainWindow, SilentPanelFailsTheVersionCheck) {
    panel->SetFault("+v", sim::Fault::Silence);
    EXPECT_EQ(Connect("6183", "ОШИБКА! Устройство не ответило!"), "ОШИБКА! Устройство не ответило!");
    ExpectConnectedState(*form, false);
    int versionQueries = 0;
    for (const std::string& command : Commands())
        versionQueries += command == "+v";
    EXPECT_EQ(versionQueries, 6);
}

TEST_F(MainWindow, PendingEventTextMakesTheStopCommandRepeat) {
    panel->WithState([](sim::PanelState& s) { s.pendingEvent = "1301 ALARM"; });
    EXPECT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    const auto commands = Commands();
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(commands[0], "+sp");
    EXPECT_EQ(commands[1], "+sp");
    EXPECT_EQ(commands[2], "+v");
}

TEST_F(MainWindow, DisconnectWhileIdleRebootsThePanel) {
    ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    form->tbtnDisconnectClick();
    ExpectConnectedState(*form, false);
    EXPECT_EQ(form->Device().HistoryPosition.load(), -1);
    ASSERT_TRUE(WaitForCommand("+rb"));
    EXPECT_EQ(Commands().back(), "+rb");
    Pump(100);
    EXPECT_TRUE(form->Memo1->toPlainText().contains(" # Успешно закрыли COM порт: " + Port()));
    EXPECT_TRUE(form->Memo1->toPlainText().contains(" # Поток завершил работу"));
}

TEST_F(MainWindow, LinkLossWhileIdleDisconnectsTheWindowByItself) {
    ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    panel->SendUnsolicited("NO CARRIER\r");
    EXPECT_TRUE(WaitUntil([&] { return !form->Connected(); }, 5000));
    ExpectConnectedState(*form, false);
    EXPECT_TRUE(form->Memo1->toPlainText().contains("ОШИБКА! Цифровое соединение разорвано!"));
}

TEST_F(MainWindow, LiveReadingsArePolledOnlyWhileTheAdcPageIsShown) {
    ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    auto polls = [&] {
        return panel->WithState([](const sim::PanelState& s) {
            return s.commandCounts.count("c2") ? s.commandCounts.at("c2") : 0;
        });
    };
    Pump(3 * form->Device().Timings().livePollPeriodMs);
    EXPECT_EQ(polls(), 0);
    form->ShowPage(form->Page(TPageId::ACP));
    EXPECT_TRUE(WaitUntil([&] { return polls() >= 1; }, 5000));
    form->ShowPage(form->PageAs<TformCommon>(TPageId::Common));
    Pump(200);
    const int before = polls();
    Pump(3 * form->Device().Timings().livePollPeriodMs);
    EXPECT_EQ(polls(), before);
}

TEST_F(MainWindow, EraseHistoryEndsTheConnectionEvenWithoutConfirmation) {
    ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    panel->SetFault("+FH", sim::Fault::Silence);
    form->RequestOperation(OpEraseHistory);
    EXPECT_TRUE(WaitUntil([&] { return !form->Connected(); }, 90000));
    ExpectConnectedState(*form, false);
    EXPECT_TRUE(form->tv1->isEnabled()); // the commands were unlocked again
    int erases = 0;
    for (const std::string& command : Commands())
        erases += command == "+FH";
    EXPECT_EQ(erases, 3);
    EXPECT_EQ(Commands().back(), "+rb");
}

TEST_F(MainWindow, ServiceButtonsSendTheirCommands) {
    ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    TformCommon* page = form->PageAs<TformCommon>(TPageId::Common);
    // Each button is clicked once the one before has let the commands go again.
    page->btLamptest->click();
    ASSERT_TRUE(WaitForCommand("+t"));
    ASSERT_TRUE(WaitUntil([&] { return page->btnStart->isEnabled(); }));
    page->btnStart->click();
    ASSERT_TRUE(WaitForCommand("+qt"));
    ASSERT_TRUE(WaitUntil([&] { return page->btnStop->isEnabled(); }));
    page->btnStop->click();
    EXPECT_TRUE(WaitUntil(
        [&] { return panel->WithState([](const sim::PanelState& s) { return s.stopCount >= 2; }); }));
    EXPECT_EQ(panel->WithState([](const sim::PanelState& s) { return s.lampTestCount; }), 1);
    EXPECT_EQ(panel->WithState([](const sim::PanelState& s) { return s.startCount; }), 1);
}

TEST_F(MainWindow, RebootButtonReconnects) {
    ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    ModalScript script;
    script.Then([](QWidget* modal) { return qobject_cast<TdlgConnect*>(modal) != nullptr; },
                [](QWidget* modal) { static_cast<TdlgConnect*>(modal)->OKBtn->click(); });
    const int versionQueries = VersionQueries();
    form->PageAs<TformCommon>(TPageId::Common)->btnReboot->click();
    // The window goes on while the worker ends; then it connects anew.
    ASSERT_TRUE(WaitUntil(
        [&] { return script.Finished() && form->Connected() && VersionQueries() > versionQueries; }));
    EXPECT_FALSE(script.TimedOut());
    ExpectConnectedState(*form, true);
    // The reboot command, then the one every ending worker sends.
    EXPECT_EQ(panel->WithState([](const sim::PanelState& s) { return s.rebootCount; }), 2);
    Pump(200); // the ended worker's disconnect click must not end the new connection
    EXPECT_TRUE(form->Connected());
}

// A reboot clicked before the worker took the read-all replaces it: the read never runs, and the
// pages it cleared get their values back.
TEST_F(MainWindow, ARebootThatReplacesAReadNotYetBegunLeavesThePagesAsTheyWere) {
    ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    auto* common = form->PageAs<TformCommon>(TPageId::Common);
    common->etO->setText("0ABC");
    ModalScript script;
    script.Then([](QWidget* modal) { return qobject_cast<TdlgConnect*>(modal) != nullptr; },
                [](QWidget* modal) { static_cast<TdlgConnect*>(modal)->OKBtn->click(); });
    const int versionQueries = VersionQueries();
    HoldWorker();
    form->tbtnReadAll->click();
    EXPECT_EQ(common->etO->text(), ""); // cleared for the read
    common->btnReboot->click();
    form->Worker()->Resume();
    ASSERT_TRUE(WaitUntil(
        [&] { return script.Finished() && form->Connected() && VersionQueries() > versionQueries; }));
    EXPECT_EQ(common->etO->text(), "0ABC");
}

// A reboot asked for while a slow read runs cancels the read and takes effect when it ends; the
// window keeps serving events meanwhile and connects anew.
TEST_F(MainWindow, RebootDuringASlowReadRebootsAndReconnects) {
    ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    for (const char* prefix : {"+o", "+AC", "+FMR", "+C", "+yt"})
        panel->SetFault(prefix, sim::Fault::Trickle);
    TModem* before = form->Worker();
    const int versionQueries = VersionQueries();
    form->tbtnReadClick();
    ASSERT_TRUE(WaitForCommand("+o"));
    ModalScript script;
    script.Then([](QWidget* modal) { return qobject_cast<TdlgConnect*>(modal) != nullptr; },
                [this](QWidget* modal) {
                    panel->ClearFaults();
                    static_cast<TdlgConnect*>(modal)->OKBtn->click();
                });
    form->PageAs<TformCommon>(TPageId::Common)->btnReboot->click();
    bool served = false;
    bool workerStillBusy = false;
    QTimer::singleShot(0, form.get(), [&] {
        served = true;
        workerStillBusy = form->Worker() == before;
    });
    ASSERT_TRUE(WaitUntil([&] { return served; }));
    EXPECT_TRUE(workerStillBusy); // the window answered while the old worker was still ending
    ASSERT_TRUE(WaitForCommand("+rb"));
    ASSERT_TRUE(WaitUntil(
        [&] { return script.Finished() && form->Connected() && VersionQueries() > versionQueries; }));
    ExpectConnectedState(*form, true);
    // The read was cancelled: not every field of the page was asked for.
    int asked = 0;
    for (const std::string& command : Commands())
        asked += command == "+yt";
    EXPECT_EQ(asked, 0);
}

// "Прочитать" pressed while the event texts are written is not taken: the page is not cleared and
// no read is left waiting to run over the write.
TEST_F(MainWindow, CommandsAreLockedWhileAServiceOperationRuns) {
    ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    panel->SetFault("+AD00", sim::Fault::Trickle);
    TformCommon* common = form->PageAs<TformCommon>(TPageId::Common);
    common->etO->setText("0ABC");
    common->btnWriteText->click();
    EXPECT_FALSE(form->tbtnRead->isEnabled());
    EXPECT_FALSE(common->btLamptest->isEnabled());
    form->tbtnRead->click();
    common->btLamptest->click();
    EXPECT_EQ(common->etO->text(), "0ABC");
    WaitForIdle();
    ASSERT_TRUE(WaitUntil([&] { return form->tbtnRead->isEnabled(); }));
    for (const std::string& command : Commands()) {
        EXPECT_NE(command, "+o") << "a read ran";
        EXPECT_NE(command, "+t") << "a lamp test ran";
    }
}

// A long pending event text makes the first answer to "+sp" slower than its wait; the answer that
// arrives late is not taken for the version.
TEST_F(MainWindow, LongPendingTextAtConnectOnThePacedPanel) {
    sim::Options options;
    options.pace = true;
    panel = std::make_unique<sim::Panel>(options);
    panel->WithState([](sim::PanelState& s) { s.pendingEvent = std::string(420, 'E'); });
    ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    const std::string version = panel->WithState([](const sim::PanelState& s) { return s.version; });
    EXPECT_EQ(form->StatusPanels[2]->text().toStdString(), version);
}

// Between a lost link and the window hearing of it, a read is not taken: the page is not cleared
// and nothing waits for a worker that will not run it.
TEST_F(MainWindow, ReadIsNotTakenByAWorkerThatIsStopping) {
    ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    TformCommon* common = form->PageAs<TformCommon>(TPageId::Common);
    common->etO->setText("0ABC");
    form->Worker()->RequestStop(); // as a link loss does
    form->tbtnReadClick();
    EXPECT_EQ(common->etO->text(), "0ABC");
    EXPECT_TRUE(form->tv1->isEnabled());
    EXPECT_TRUE(WaitUntil([&] { return !form->Connected(); }));
}

TEST_F(MainWindow, CommandsWithoutAWorkerDoNothing) {
    form->ShowPage(form->PageAs<TformHistory>(TPageId::History));
    form->tbtnReadClick();
    form->tbtnWriteClick();
    form->tbtnReadAllClick();
    // Enabled as if connected, so the click reaches the page's handler, which finds no worker.
    TformCommon* common = form->PageAs<TformCommon>(TPageId::Common);
    common->SetServiceButtonsEnabled(true);
    ASSERT_TRUE(common->btnStop->isEnabled());
    common->btnStop->click();
    form->tbtnCalcelClick();
    Pump(100);
    EXPECT_TRUE(panel->ReceivedBytes().empty());
    EXPECT_EQ(form->ShownPage(), form->PageAs<TformHistory>(TPageId::History));
}

// Typed keys, as an installer types them: digits enter from the right, so what is typed is what is
// stored, in both master key fields.
TEST_F(MainWindow, MasterKeyFieldsStoreWhatIsTyped) {
    struct Case {
        const char* name;
        std::function<void(TMaskEdit*)> type;
        const char* shown;
    };
    const auto keys = [](const char* text) {
        return [text](TMaskEdit* key) { QTest::keyClicks(key, text); };
    };
    const std::vector<Case> cases = {
        {"over a selection", [&](TMaskEdit* key) { key->selectAll(), QTest::keyClicks(key, "1234"); },
         "1234"},
        {"one digit into an empty field",
         [&](TMaskEdit* key) { key->setText(""), QTest::keyClicks(key, "1"); }, "0001"},
        {"digits into an empty field", [&](TMaskEdit* key) { key->setText(""), keys("1234")(key); }, "1234"},
        {"a digit shifts the number left", keys("5"), "1835"},
        {"letters are not taken", keys("a-z"), "6183"},
        {"Backspace removes the last digit", [](TMaskEdit* key) { QTest::keyClick(key, Qt::Key_Backspace); },
         "0618"},
        {"Backspace over a selection empties the number",
         [](TMaskEdit* key) { key->selectAll(), QTest::keyClick(key, Qt::Key_Backspace); }, "0000"},
        {"a paste enters its digits",
         [](TMaskEdit* key) {
             QGuiApplication::clipboard()->setText("12-34x");
             key->selectAll();
             QTest::keyClick(key, Qt::Key_V, Qt::ControlModifier);
         },
         "1234"},
    };
    for (TMaskEdit* key :
         {form->ConnectDialog().meMasterKey, form->PageAs<TformCommon>(TPageId::Common)->meMasterKey}) {
        for (const Case& c : cases) {
            key->setText("6183");
            key->setCursorPosition(4);
            c.type(key);
            EXPECT_EQ(key->text(), c.shown)
                << key->parentWidget()->objectName().toStdString() << ": " << c.name;
        }
    }
}

// Both master key fields, the connect dialog's and the common page's, hold four digits.
TEST_F(MainWindow, MasterKeyFieldsAlwaysHoldFourDigits) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    for (TMaskEdit* key :
         {form->ConnectDialog().meMasterKey, form->PageAs<TformCommon>(TPageId::Common)->meMasterKey}) {
        for (const Case& c : {Case{"", "0000"}, Case{"5", "0005"}, Case{"42", "0042"}, Case{"987", "0987"},
                              Case{"1234", "1234"}}) {
            key->setText(c.typed);
            EXPECT_EQ(key->text(), c.shown)
                << key->parentWidget()->objectName().toStdString() << " " << c.typed;
        }
    }
}

TEST_F(MainWindow, AfterASuccessfulFlashConnectSkipsTheConnectDialog) {
    form->ConnectDialog().ComPorts->setEditText(Port());
    form->UpdateDialog().SetState(TformUpdateIns::StateFinished);
    bool connectDialogShown = false;
    ModalScript script(5000);
    script.Then([](QWidget* modal) { return qobject_cast<TdlgConnect*>(modal) != nullptr; },
                [&](QWidget* modal) {
                    connectDialogShown = true;
                    static_cast<TdlgConnect*>(modal)->reject();
                });
    form->mnuConnectClick();
    EXPECT_FALSE(connectDialogShown);
    EXPECT_TRUE(form->Connected());
    // The new connection resets the state.
    EXPECT_TRUE(WaitUntil([&] { return form->UpdateDialog().State() == TformUpdateIns::StateIdle; }));
}

TEST_F(MainWindow, LogIsSavedInTheAnsiCodePageWithWindowsLineEnds) {
    form->Memo1->appendPlainText("первая строка");
    form->Memo1->appendPlainText("second");
    const QString path = dir.filePath("log.txt");
    form->SaveLogTo(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), ToCp1251(u"первая строка") + "\r\nsecond\r\n");
    form->Button1Click();
    EXPECT_TRUE(form->Memo1->toPlainText().isEmpty());
}

// An installed program's own folder is a system one: a settings file named alone goes beside
// current.ini and the backups, and is found there again.
TEST_F(MainWindow, SettingsFileNamedAloneIsKeptInTheSettingsFolder) {
    auto* common = form->PageAs<TformCommon>(TPageId::Common);
    common->etO->setText("1234");
    ModalScript save;
    save.ThenFileName(QStringLiteral("site.ini"));
    form->mnuSave->trigger();
    ASSERT_TRUE(WaitUntil([&] { return save.Finished(); }));
    EXPECT_TRUE(QFile::exists(dir.filePath("site.ini")));

    common->etO->setText("0077");
    ModalScript load;
    load.ThenFileName(QStringLiteral("site.ini"));
    form->mnuLoad->trigger();
    ASSERT_TRUE(WaitUntil([&] { return load.Finished(); }));
    EXPECT_EQ(common->etO->text(), "1234");
}

TEST_F(MainWindow, DefaultsOfThisPageRestoreTheCommonPage) {
    form->PageAs<TformCommon>(TPageId::Common)->etO->setText("1234");
    form->PageAs<TformCommon>(TPageId::Common)->rbAlarmBtnOff->click();
    form->PageAs<TformCommon>(TPageId::Common)->cbSyr->setChecked(true);
    form->ShowPage(form->PageAs<TformCommon>(TPageId::Common));
    form->N1Click();
    EXPECT_EQ(form->PageAs<TformCommon>(TPageId::Common)->etO->text(), "0050");
    EXPECT_EQ(form->PageAs<TformCommon>(TPageId::Common)->meMasterKey->text(), "6183");
    EXPECT_TRUE(form->PageAs<TformCommon>(TPageId::Common)->rbAlarmBtnOn->isChecked());
    EXPECT_FALSE(form->PageAs<TformCommon>(TPageId::Common)->cbSyr->isChecked());
    EXPECT_TRUE(panel->ReceivedBytes().empty()); // nothing goes to the panel
}

TEST_F(MainWindow, LockedMenusKeepTheirEntriesFromActing) {
    form->PageAs<TformCommon>(TPageId::Common)->etO->setText("1234");
    form->N2->setEnabled(true);      // as while connected
    form->SetCommandsEnabled(false); // as while an operation runs
    bool dialogShown = false;
    auto script = std::make_unique<ModalScript>(2000);
    script->Then([](QWidget*) { return true; },
                 [&](QWidget* modal) {
                     dialogShown = true;
                     if (auto* dialog = qobject_cast<QDialog*>(modal))
                         dialog->reject();
                 });
    for (QAction* entry : {form->N2, form->mnuAbout, form->mnuConnect, form->mnuLoad})
        entry->trigger(); // what a short-cut does
    Pump(100);
    EXPECT_FALSE(dialogShown);
    script.reset();
    EXPECT_EQ(form->PageAs<TformCommon>(TPageId::Common)->etO->text(), "1234"); // all defaults did not run
    form->SetCommandsEnabled(true);
    ModalScript confirm;
    confirm.Then([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                 [](QWidget* modal) { static_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click(); });
    form->N2->trigger();
    EXPECT_EQ(form->PageAs<TformCommon>(TPageId::Common)->etO->text(), "0050");
}

// Every way an operation ends unlocks the window; a worker that ends first disconnects it cleanly.
TEST_F(MainWindow, ReadHandedToAWorkerThatEndsFirstUnlocksAndKeepsThePage) {
    ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    auto* common = form->PageAs<TformCommon>(TPageId::Common);
    common->etO->setText("0ABC");
    // The worker is held between two passes, so it ends without taking the read.
    HoldWorker();
    form->tbtnRead->click();
    EXPECT_EQ(common->etO->text(), ""); // cleared for the read
    EXPECT_FALSE(form->tv1->isEnabled());
    form->Worker()->RequestStop();
    form->Worker()->Resume();
    ASSERT_TRUE(WaitUntil([&] { return !form->Connected(); }));
    ExpectConnectedState(*form, false);
    EXPECT_TRUE(form->tv1->isEnabled());
    EXPECT_TRUE(form->mnuFile->menuAction()->isEnabled());
    EXPECT_EQ(common->etO->text(), "0ABC");
}

// A write sends what the page held when it was handed over: what is typed while it waits or runs
// stays on the page and reaches no panel.
TEST_F(MainWindow, TypingWhileAWriteRunsChangesNothingItSends) {
    ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    auto* razd = form->PageAs<TformRazd>(TPageId::Razd);
    form->ShowPage(razd);
    TypeNumber(razd->etSyr, "045");
    HoldWorker();
    form->tbtnWrite->click();
    TypeNumber(razd->etSyr, "099");
    form->Worker()->Resume();
    WaitForIdle();
    ASSERT_TRUE(WaitUntil([&] { return !form->AwaitingOperationEnd(); }));
    EXPECT_EQ(panel->WithState([](const sim::PanelState& s) { return s.sirenSeconds; }), 45);
}

TEST_F(MainWindow, WriteFailureInsideStopPanelUnlocksTheWindow) {
    ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    // The worker held between two passes, so the line's end is first met by the stop command's write.
    HoldWorker();
    panel->Hangup();
    form->PageAs<TformCommon>(TPageId::Common)->btnStop->click();
    form->Worker()->Resume();
    ASSERT_TRUE(WaitUntil([&] { return !form->Connected(); }));
    ExpectConnectedState(*form, false);
    EXPECT_TRUE(form->tv1->isEnabled());
    EXPECT_TRUE(form->mnuFile->menuAction()->isEnabled());
}

// A line that fails while connecting is shown as a failed connection, not as an open port: here the
// line ends while the log-in waits for its answer, and the stop command's write is the first to fail.
TEST_F(MainWindow, LineFailingWhileConnectingIsShownAsAFailure) {
    panel->SetFault("+id", sim::Fault::Silence);
    QString status;
    ModalScript script;
    script
        .Then([](QWidget* modal) { return qobject_cast<TdlgConnect*>(modal) != nullptr; },
              [&](QWidget* modal) {
                  auto* dialog = static_cast<TdlgConnect*>(modal);
                  dialog->ComPorts->setEditText(Port());
                  dialog->meMasterKey->setText("1234");
                  dialog->OKBtn->click();
              })
        .Then(
            [&](QWidget* modal) {
                const auto lines = panel->Received();
                return qobject_cast<TdlgSplash*>(modal) && !lines.empty() && lines.back() == "+id=1234";
            },
            [&](QWidget*) { panel->Hangup(); })
        .Then(
            [](QWidget* modal) {
                auto* splash = qobject_cast<TdlgSplash*>(modal);
                return splash && splash->StatusLine->text().startsWith("ОШИБКА");
            },
            [&](QWidget* modal) {
                status = static_cast<TdlgSplash*>(modal)->StatusLine->text();
                static_cast<TdlgSplash*>(modal)->CancelBtn->click();
            });
    form->tbtnConnect->click();
    EXPECT_TRUE(script.Finished());
    EXPECT_FALSE(script.TimedOut()) << form->SplashDialog().StatusLine->text().toStdString();
    EXPECT_TRUE(status.startsWith("ОШИБКА! Сбой соединения")) << status.toStdString();
    ExpectConnectedState(*form, false);
}

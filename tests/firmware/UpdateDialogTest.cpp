/*
 * Drives the main window's update dialog against the simulated panel. The program's carried image
 * is written before the window is set up, and after each Connect the dialog is offered only when
 * the panel reports an older version. While shown, the dialog blocks the window behind it. A flash
 * ends in a result text and a dialog state. Leaving afterwards sends one "+rb" and reconnects:
 * silently after a success, through the connect dialog after a failure or abort. ModalScript
 * answers modal dialogs as they appear, and tests count the panel's received commands.
 */
#include "HexText.h"

#include "firmware/fUpdateIns.h"
#include "link/Modem.h"
#include "protocol/DevOrvel.h"
#include "shell/ConnectDlg.h"
#include "shell/SplashDlg.h"
#include "support/Files.h"
#include "support/WindowFixture.h"
#include "widgets/Panel.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>

namespace {

// Twelve 64-byte blocks make 768 image bytes and twelve "+W" block lines per flash.
constexpr int kImageBlocks = 12;

// The program carries an image "ORVEL11 v.1.5" of twelve blocks; the panel starts at 1.4.
class UpdateDialog : public WindowFixture {
  protected:
    void SetUp() override {
        // The image file is written before the fixture's own SetUp runs, so it is already in place
        // there. The panel's version is set afterwards.
        firmwareImage = dir.filePath("image");
        WriteImage(firmwareImage, QStringLiteral("ORVEL11 v.1.5"));
        WindowFixture::SetUp();
        panel->WithState([](sim::PanelState& s) { s.version = "ORVEL11 v.001.004"; });
    }

    static QByteArray Image() { return Pattern(kImageBlocks * 64, 3, 7); }

    static void WriteImage(const QString& path, const QString& version) {
        QStringList lines{version};
        lines += ImageRecords(Image());
        WriteBytes(path, FileText(lines));
    }

    TformUpdateIns& Dialog() { return form->UpdateDialog(); }

    // Counting "+v" counts version queries; a rise in it marks a fresh connection.
    int Received(const std::string& prefix) const {
        int count = 0;
        for (const std::string& line : Commands())
            count += line.rfind(prefix, 0) == 0;
        return count;
    }
    // "+W" block lines, not the system events page's "+WI".
    int BlocksSent() const {
        // A block line has a four-digit label, so character 6 is the colon, as in "+W0004:".
        int count = 0;
        for (const std::string& line : Commands())
            count += line.rfind("+W", 0) == 0 && line.size() > 6 && line[6] == ':';
        return count;
    }
    bool Offered() {
        // Waits up to three seconds for the dialog to show.
        return WaitUntil([&] { return Dialog().isVisible(); }, 3000);
    }
    sim::BootLoaderState Loader() const {
        return panel->WithState([](const sim::PanelState& s) { return s.bootLoader; });
    }
    // Flashes the carried image from the offered dialog and waits for its result.
    void FlashFromTheDialog(const QString& result) {
        Connect();
        ASSERT_TRUE(Offered());
        Dialog().btnUpdateVer->click();
        // Waiting until Flashing() is false as well as for the text makes sure the flash has fully
        // ended before the test goes on.
        ASSERT_TRUE(WaitUntil([&] { return Dialog().lbError->text() == result && !Dialog().Flashing(); }));
    }
    // Connected again after the dialog was left: a new "+v" has come and the connection dialog
    // has closed.
    bool Reconnected(int versionQueriesBefore) {
        // All four conditions must hold together. A new "+v" proves a fresh connection, and no
        // modal widget means the connection dialog has closed.
        return WaitUntil([&] {
            return Received("+v") > versionQueriesBefore && form->Connected() &&
                   form->tbtnRead->isEnabled() && !QApplication::activeModalWidget();
        });
    }
};

} // namespace

// The title carries the carried image's version. Versions compare numerically, major then minor:
// 0.9 and 1.4 are older than 1.5 and offered, while 1.5, 1.6 and 2.0 are not. The panel's zero
// padding does not matter.
TEST_F(UpdateDialog, OfferedOnlyWhenThePanelIsOlderThanTheImage) {
    EXPECT_EQ(form->windowTitle(), "Настройка \"Орвел 11\" v 1.0.017 (ORVEL11 v.1.5)");
    const struct {
        const char* panelVersion;
        bool offered;
    } cases[] = {
        {"ORVEL11 v.001.004", true}, {"ORVEL11 v.001.005", false}, {"ORVEL11 v.002.000", false},
        {"ORVEL11 v.000.009", true}, {"ORVEL11 v.001.006", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panelVersion);
        panel->WithState([&](sim::PanelState& s) { s.version = c.panelVersion; });
        Connect();
        if (c.offered) {
            ASSERT_TRUE(Offered());
            EXPECT_EQ(Dialog().lbOldName->text(), c.panelVersion);
            EXPECT_EQ(Dialog().lbNewName->text(), "ORVEL11 v.1.5");
            EXPECT_TRUE(Dialog().btnUpdateVer->isEnabled());
            EXPECT_EQ(Dialog().btnExit->text(), "Выйти без перепрошивки");
            EXPECT_FALSE(Dialog().lbTimeAfter->isVisible());
            // The window waits behind it.
            EXPECT_FALSE(form->tv1->isEnabled());
            EXPECT_FALSE(form->tbtnRead->isEnabled());
            EXPECT_EQ(QApplication::activeModalWidget(), &Dialog());
            Dialog().btnExit->click();
        } else {
            // With nothing offered, pumping events for 150 ms gives a late offer time to appear
            // before the check.
            Pump(150);
            EXPECT_FALSE(Dialog().isVisible());
        }
        EXPECT_EQ(Dialog().State(), TformUpdateIns::StateIdle);
        // Each case disconnects, so the next Connect starts from scratch.
        form->tbtnDisconnectClick();
    }
}

TEST_F(UpdateDialog, VersionLineWithoutNumbersIsNeverOffered) {
    // The window is closed and opened again around the rewrite. With "v15" the version is unknown,
    // so the title shows none and no offer follows.
    CloseWindow();
    WriteImage(firmwareImage, QStringLiteral("ORVEL11 v15"));
    OpenWindow();
    EXPECT_EQ(form->windowTitle(), "Настройка \"Орвел 11\" v 1.0.017");
    Connect();
    Pump(150);
    EXPECT_FALSE(Dialog().isVisible());
}

TEST_F(UpdateDialog, LeavingTheIdleDialogKeepsTheConnection) {
    // The exit button, and Esc, which leaves it the same way.
    const std::function<void()> ways[] = {[&] { Dialog().btnExit->click(); },
                                          [&] { QTest::keyClick(&Dialog(), Qt::Key_Escape); }};
    for (const auto& leave : ways) {
        Connect();
        ASSERT_TRUE(Offered());
        // Leaving must keep the same connection: no new "+v" query and no "+rb".
        const int queries = Received("+v");
        leave();
        EXPECT_FALSE(Dialog().isVisible());
        EXPECT_TRUE(form->tv1->isEnabled());
        EXPECT_TRUE(form->tbtnRead->isEnabled());
        EXPECT_TRUE(form->mnuPanel->menuAction()->isEnabled());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        Pump(100);
        EXPECT_TRUE(form->Connected());
        EXPECT_EQ(Received("+v"), queries);
        EXPECT_EQ(Received("+rb"), 0);
        form->tbtnDisconnectClick();
        panel->ClearReceived();
    }
}

TEST_F(UpdateDialog, SuccessfulFlashReconnectsWithoutTheConnectDialog) {
    Connect();
    ASSERT_TRUE(Offered());
    // The log is cleared so the later check sees only lines written during the flash.
    form->Memo1->clear();
    Dialog().btnUpdateVer->click();
    // During the flash, the update button is off and the remaining-time label shows.
    EXPECT_FALSE(Dialog().btnUpdateVer->isEnabled());
    EXPECT_TRUE(Dialog().lbTimeAfter->isVisible());
    ASSERT_TRUE(WaitUntil([&] { return Dialog().lbError->text() == "Перепрошивка успешно завершена!"; }));

    const sim::BootLoaderState loader = Loader();
    EXPECT_EQ(loader.flashCount, 1);
    // The loader's flash must start with exactly the 768 image bytes.
    EXPECT_EQ(QByteArray::fromStdString(loader.flash.substr(0, size_t(Image().size()))), Image());
    EXPECT_EQ(BlocksSent(), kImageBlocks);
    EXPECT_EQ(Dialog().State(), TformUpdateIns::StateFinished);
    EXPECT_EQ(Dialog().btnExit->text(), "Завершить перепрошивку");
    EXPECT_TRUE(Dialog().btnExit->isEnabled());
    EXPECT_FALSE(Dialog().lbNewName->isVisible());
    // After success, the old-name label and the status panel show the image's version, not one
    // read back from the panel.
    EXPECT_EQ(Dialog().lbOldName->text(), "ORVEL11 v.1.5");
    EXPECT_EQ(form->StatusPanels[2]->text(), "ORVEL11 v.1.5");
    EXPECT_EQ(Dialog().RzProgressBar1->value(), Dialog().RzProgressBar1->maximum());
    EXPECT_EQ(Dialog().lbTimeLost->text(), "0 сек ");
    EXPECT_FALSE(
        form->Memo1->toPlainText().contains(QStringLiteral("-> com: +W0"))); // this driver logs no requests
    // The panel's settings were kept before the loader was entered.
    const QStringList backups = QDir(dir.filePath("backups")).entryList({"*.ini"}, QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(backups[0].startsWith(QStringLiteral("Объект 0050 "))) << backups[0].toStdString();
    const std::vector<std::string> commands = Commands();
    // find stops at the first "+BL" or at the end; a "+o" must appear somewhere before that point.
    const auto enter = std::find(commands.begin(), commands.end(), "+BL");
    EXPECT_NE(std::find(commands.begin(), enter, "+o"), enter);

    // The panel now runs the new firmware.
    panel->WithState([](sim::PanelState& s) { s.version = "ORVEL11 v.001.005"; });
    bool connectDialogShown = false;
    // The script rejects a connect dialog if one appears within five seconds; the test then
    // expects that none did.
    ModalScript script(5000);
    script.Then([](QWidget* modal) { return qobject_cast<TdlgConnect*>(modal) != nullptr; },
                [&](QWidget* modal) {
                    connectDialogShown = true;
                    static_cast<TdlgConnect*>(modal)->reject();
                });
    const int queries = Received("+v");
    Dialog().btnExit->click();
    EXPECT_FALSE(Dialog().isVisible());
    ASSERT_TRUE(Reconnected(queries));
    EXPECT_FALSE(connectDialogShown);
    EXPECT_EQ(Received("+rb"), 1); // the old worker's goodbye
    EXPECT_EQ(form->StatusPanels[2]->text(), "ORVEL11 v.001.005");
    // The dialog returns to idle after the reconnect and is not offered again, since the panel now
    // reports 1.5.
    EXPECT_TRUE(WaitUntil([&] { return Dialog().State() == TformUpdateIns::StateIdle; }));
    Pump(100);
    EXPECT_FALSE(Dialog().isVisible());
}

TEST_F(UpdateDialog, ExitWhileBlocksAreWrittenAbortsAndReconnectsThroughTheConnectDialog) {
    // Silence on the second block's "+W0008" stalls the flash there.
    panel->SetFault("+W0008", sim::Fault::Silence);
    Connect();
    ASSERT_TRUE(Offered());
    Dialog().btnUpdateVer->click();
    ASSERT_TRUE(WaitUntil([&] { return Received("+W0008") > 0; }));
    // While stalled, the dialog already reports StateFailed and lets the user leave.
    EXPECT_EQ(Dialog().State(), TformUpdateIns::StateFailed);
    EXPECT_TRUE(Dialog().btnExit->isEnabled());

    bool connectDialogShown = false;
    ModalScript script(5000);
    // The connect dialog is answered with the test port and OK, so the reconnect can complete.
    script.Then([](QWidget* modal) { return qobject_cast<TdlgConnect*>(modal) != nullptr; },
                [&](QWidget* modal) {
                    connectDialogShown = true;
                    auto* dialog = static_cast<TdlgConnect*>(modal);
                    dialog->ComPorts->setEditText(Port());
                    dialog->OKBtn->click();
                });
    const int queries = Received("+v");
    Dialog().btnExit->click();
    // Leaving mid-flash sets the failure text at once, turns the update button off and clears the
    // status version. The flash has stopped by the time the click returns.
    EXPECT_EQ(Dialog().lbError->text(), "В процессе перепрошивки возникли ошибки!");
    EXPECT_FALSE(Dialog().btnUpdateVer->isEnabled());
    EXPECT_EQ(form->StatusPanels[2]->text(), "");
    EXPECT_FALSE(Dialog().Flashing());
    ASSERT_TRUE(WaitUntil([&] { return connectDialogShown; }));
    ASSERT_TRUE(WaitUntil([&] { return Received("+v") > queries && form->Connected(); }));
    // The flash stopped at the block; the old worker rebooted the panel only after the flashing
    // thread had let go of the port.
    EXPECT_LE(Received("+W0008"), 1);
    // No later block and no "+EE" were sent, and the loader never completed a flash.
    EXPECT_EQ(Received("+W000C"), 0);
    EXPECT_EQ(Received("+EE"), 0);
    EXPECT_EQ(Loader().flashCount, 0);
    EXPECT_EQ(Received("+rb"), 1);
    // The panel is still older: the new connection offers the update again, from idle.
    ASSERT_TRUE(Offered());
    EXPECT_EQ(Dialog().State(), TformUpdateIns::StateIdle);
    EXPECT_EQ(Dialog().lbError->text(), "");
    EXPECT_TRUE(Dialog().btnUpdateVer->isEnabled());
    Dialog().btnExit->click();
}

// The reconnect after a successful flash fails: the window is then as after any failed connection,
// and the next "Подключиться" asks for the port and key again.
TEST_F(UpdateDialog, FailedReconnectAfterASuccessfulFlashLeavesTheConnectDialogToAsk) {
    // The flash itself succeeds; the reconnect after it is made to fail by answering every "+v"
    // with an error.
    FlashFromTheDialog(QStringLiteral("Перепрошивка успешно завершена!"));
    panel->SetFault("+v", sim::Fault::Error);
    bool connectDialogShown = false;
    {
        // A connect dialog, which should not come, or the connection dialog with the failure.
        ModalScript script(10000);
        // The predicate accepts the splash only once it shows the failure text, so the script
        // cancels it then rather than while it is still connecting.
        script.Then(
            [](QWidget* modal) {
                auto* splash = qobject_cast<TdlgSplash*>(modal);
                return qobject_cast<TdlgConnect*>(modal) ||
                       (splash && splash->StatusLine->text() == "ОШИБКА! Устройство не ответило!");
            },
            [&](QWidget* modal) {
                if (auto* connect = qobject_cast<TdlgConnect*>(modal)) {
                    connectDialogShown = true;
                    connect->reject();
                } else {
                    static_cast<TdlgSplash*>(modal)->CancelBtn->click();
                }
            });
        Dialog().btnExit->click();
        // The block scope ends this script before the later ones start.
        ASSERT_TRUE(WaitUntil([&] { return script.Finished() || script.TimedOut(); }, 15000));
    }
    EXPECT_FALSE(connectDialogShown); // the reconnect itself asks nothing
    // The failed reconnect leaves the window as any failed connection does: disconnected, no modal
    // widget left, the dialog idle, connect enabled and reading disabled.
    ASSERT_TRUE(WaitUntil([&] { return !form->Connected() && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(Dialog().State(), TformUpdateIns::StateIdle);
    EXPECT_TRUE(form->mnuConnect->isEnabled());
    EXPECT_FALSE(form->tbtnRead->isEnabled());

    // Every later connect asks for the port and key first.
    panel->ClearFaults();
    // With faults cleared, only the connect dialog decides. Each rejected attempt must have shown
    // it and must leave the window disconnected.
    for (int attempt = 0; attempt < 2; ++attempt) {
        connectDialogShown = false;
        ModalScript script(5000);
        script.Then([](QWidget* modal) { return qobject_cast<TdlgConnect*>(modal) != nullptr; },
                    [&](QWidget* modal) {
                        connectDialogShown = true;
                        static_cast<TdlgConnect*>(modal)->reject();
                    });
        form->mnuConnectClick();
        EXPECT_TRUE(connectDialogShown) << attempt;
        EXPECT_FALSE(form->Connected());
    }
}

// A flash that fails without an abort: "+EE" refused three times.
TEST_F(UpdateDialog, FinishRefusedThreeTimesEndsInTheFailureText) {
    // The third "+EE" error uses up the finish's tries after all blocks were sent.
    panel->SetFault("+EE", sim::Fault::Error, 3);
    FlashFromTheDialog(QStringLiteral("В процессе перепрошивки возникли ошибки!"));
    EXPECT_EQ(BlocksSent(), kImageBlocks);
    EXPECT_EQ(Received("+EE"), 3);
    EXPECT_EQ(Loader().flashCount, 0);
    EXPECT_EQ(Dialog().State(), TformUpdateIns::StateFailed);
    EXPECT_FALSE(Dialog().btnUpdateVer->isEnabled());
    EXPECT_TRUE(Dialog().btnExit->isEnabled()); // disabled before "+EE", enabled again to leave
    EXPECT_EQ(Dialog().btnExit->text(), "Выйти без перепрошивки");
    // The progress bar stops short of its maximum, unlike after a success.
    EXPECT_LT(Dialog().RzProgressBar1->value(), Dialog().RzProgressBar1->maximum());

    // Leaving it reconnects through the connect dialog.
    bool connectDialogShown = false;
    ModalScript script(5000);
    script.Then([](QWidget* modal) { return qobject_cast<TdlgConnect*>(modal) != nullptr; },
                [&](QWidget* modal) {
                    connectDialogShown = true;
                    static_cast<TdlgConnect*>(modal)->reject();
                });
    // Leaving after this failure goes through the connect dialog. Rejecting it leaves no
    // connection and an empty status version, with a single "+rb" sent.
    Dialog().btnExit->click();
    EXPECT_FALSE(Dialog().isVisible());
    ASSERT_TRUE(WaitUntil([&] { return connectDialogShown; }));
    EXPECT_EQ(form->StatusPanels[2]->text(), "");
    EXPECT_FALSE(form->Connected());
    EXPECT_EQ(Received("+rb"), 1);
}

#include "HexText.h"

#include "firmware/fUpdateInsertion.h"
#include "link/Modem.h"
#include "protocol/DevOrvel.h"
#include "support/Files.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <random>

namespace {

// The service setting makes the menu entry visible, as an installer's current.ini does.
class FlashFromFile : public WindowFixture {
  protected:
    void SetUp() override {
        WriteBytes(dir.filePath("current.ini"), "[Update]\r\nUpdatePanelVersion=qomzer\r\n");
        WindowFixture::SetUp();
    }

    static QByteArray RandomImage(int size) {
        std::mt19937 random(12345);
        QByteArray bytes(size, '\0');
        for (char& byte : bytes)
            byte = char(random() & 0xFF);
        return bytes;
    }

    // The image as objcopy writes it in Intel HEX.
    QString ObjcopyHex(const QByteArray& image) {
        const QString binary = dir.filePath("image.bin");
        const QString hex = dir.filePath("image.hex");
        WriteBytes(binary, image);
        QProcess objcopy;
        objcopy.start(QStringLiteral("objcopy"), {"-I", "binary", "-O", "ihex", binary, hex});
        EXPECT_TRUE(objcopy.waitForFinished(10000))
            << "objcopy (binutils) is needed: scripts/setup installs it";
        EXPECT_EQ(objcopy.exitCode(), 0) << objcopy.readAllStandardError().toStdString();
        return hex;
    }

    TformUpdateInsertion& Insertion() { return form->UpdateInsertionDialog(); }

    // The menu entry, then in its dialog either the browse button and the file dialog, or the path
    // typed, then OK. A refusal box is answered and its text kept; the dialog is then cancelled.
    // Clicks that open a dialog of their own are made from the event loop, not from the script's
    // step, whose timer does not fire again while a step runs.
    void RunCommand(const QString& path, bool typed = false) {
        ModalScript script;
        script.Then([](QWidget* modal) { return qobject_cast<TformUpdateInsertion*>(modal) != nullptr; },
                    [&](QWidget*) {
                        if (typed)
                            Insertion().etPath->setText(path);
                        else
                            QTimer::singleShot(0, Insertion().RzBitBtn1, &QToolButton::click);
                    });
        if (!typed) {
            script.Then([](QWidget* modal) { return qobject_cast<QFileDialog*>(modal) != nullptr; },
                        [&](QWidget* modal) {
                            // The path typed into the file name box, then the dialog's open button.
                            auto* name = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                            auto* buttons = modal->findChild<QDialogButtonBox*>();
                            ASSERT_TRUE(name && buttons);
                            name->setText(path);
                            buttons->button(QDialogButtonBox::Open)->click();
                        });
        }
        // The loading dialog is modal again before the browse button's handler has taken the path
        // from the file dialog: OK only once the path is there.
        script.Then(
            [&](QWidget* modal) {
                return qobject_cast<TformUpdateInsertion*>(modal) != nullptr &&
                       !Insertion().etPath->text().isEmpty();
            },
            [&](QWidget*) {
                QTimer::singleShot(0, Insertion().RzDialogButtons1->button(QDialogButtonBox::Ok),
                                   &QPushButton::click);
            });
        script.Then([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                    [&](QWidget* modal) {
                        refusal = static_cast<QMessageBox*>(modal)->text();
                        static_cast<QMessageBox*>(modal)->accept();
                    });
        script.Then([](QWidget* modal) { return qobject_cast<TformUpdateInsertion*>(modal) != nullptr; },
                    [&](QWidget*) { Insertion().reject(); });
        ASSERT_TRUE(form->mnuUpdate->isVisible());
        form->mnuUpdate->trigger();
        EXPECT_FALSE(script.TimedOut());
        Pump(0);
    }

    int Received(const std::string& prefix) const {
        int count = 0;
        for (const std::string& line : Commands())
            count += line.rfind(prefix, 0) == 0;
        return count;
    }
    QStringList ErrorLines() const {
        QStringList lines;
        for (const QString& line : form->Memo1->toPlainText().split(QLatin1Char('\n')))
            if (line.contains(QStringLiteral("ОШИБКА")))
                lines << line;
        return lines;
    }
    sim::BootLoaderState Loader() const {
        return panel->WithState([](const sim::PanelState& s) { return s.bootLoader; });
    }

    QString refusal;
};

} // namespace

TEST_F(FlashFromFile, ObjcopyImageArrivesByteForByte) {
    const QByteArray image = RandomImage(1000);
    const QString hex = ObjcopyHex(image);
    Connect();
    panel->ClearReceived();
    RunCommand(hex);
    EXPECT_EQ(refusal, "");

    const sim::BootLoaderState loader = Loader();
    EXPECT_EQ(loader.flashCount, 1);
    EXPECT_EQ(QByteArray::fromStdString(loader.flash.substr(0, 1000)), image);
    EXPECT_EQ(loader.flash.substr(1000, 24), std::string(24, '\xFF'));
    // 63 lines of the file in 16 blocks; the last one padded.
    EXPECT_EQ(Insertion().sgHex->model()->rowCount() + 1, 64);
    EXPECT_EQ(Received("+W"), 16);
    EXPECT_EQ(form->RzProgressBar1->maximum(), 16 + 3 + timings.fileFlashFinalWaitMs / timings.flashStepMs);
    EXPECT_EQ(form->RzProgressBar1->value(), form->RzProgressBar1->maximum());
    EXPECT_TRUE(ErrorLines().isEmpty()) << ErrorLines().join('\n').toStdString();
    EXPECT_TRUE(form->Memo1->toPlainText().contains(QStringLiteral("-> com: +BL"))); // requests are logged
    // The worker has the port back and the window its commands; the panel is not reconnected.
    EXPECT_FALSE(form->Device().IdleSuspended.load());
    EXPECT_TRUE(form->tbtnRead->isEnabled());
    EXPECT_TRUE(form->tv1->isEnabled());
    EXPECT_TRUE(form->Connected());
    EXPECT_EQ(Received("+v"), 0);
}

TEST_F(FlashFromFile, FailedStageLeavesItsOneLineAndSendsNothingAfterIt) {
    const QString hex = ObjcopyHex(RandomImage(640));
    const struct {
        const char* name;
        std::function<void(sim::Panel&)> fail;
        QString line;
        int blocks; // "+W" lines sent
        int finishes;
    } cases[] = {
        {"erase", [](sim::Panel& p) { p.SetFault("+BE", sim::Fault::Error, 3); },
         "ОШИБКА! Прошивка не обновлена! Не удалось активировать загрузчик.", 0, 0},
        {"block", [](sim::Panel& p) { p.WithState([](sim::PanelState& s) { s.bootLoader.failLabel = 4; }); },
         "ОШИБКА! Прошивка не обновлена! Не удалось стереть содержимое флэш.", 1 + 3, 0},
        {"finish", [](sim::Panel& p) { p.SetFault("+EE", sim::Fault::Error, 3); },
         "ОШИБКА! Прошивка не обновлена! Не удалось записать строку из файла прошивки.", 10, 3},
    };
    Connect();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form->Memo1->clear();
        panel->ClearReceived();
        panel->ClearFaults();
        panel->WithState([](sim::PanelState& s) { s.bootLoader.failLabel = -1; });
        c.fail(*panel);
        RunCommand(hex);
        EXPECT_EQ(ErrorLines(), QStringList{c.line}); // straight into the log, without a stamp
        EXPECT_EQ(Received("+W"), c.blocks);
        EXPECT_EQ(Received("+EE"), c.finishes);
        EXPECT_EQ(Loader().flashCount, 0);
        EXPECT_FALSE(form->Device().IdleSuspended.load());
        EXPECT_TRUE(form->tbtnRead->isEnabled());
    }
}

TEST_F(FlashFromFile, DamagedRecordIsRefusedBeforeAnythingIsSent) {
    QStringList lines = ImageRecords(RandomImage(320));
    lines[4].replace(9, 2,
                     lines[4].mid(9, 2) == QLatin1String("00") ? QStringLiteral("01") : QStringLiteral("00"));
    const QString path = dir.filePath("damaged.hex");
    WriteBytes(path, FileText(lines));
    Connect();
    panel->ClearReceived();
    for (const bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "typed path" : "chosen file");
        refusal.clear();
        RunCommand(path, typed);
        EXPECT_TRUE(refusal.contains(
            QStringLiteral("Строка 5 файла damaged.hex повреждена: неверная контрольная сумма")))
            << refusal.toStdString();
        EXPECT_TRUE(Insertion().lbCheck->text().startsWith(QStringLiteral("Строка 5 повреждена")));
        EXPECT_TRUE(Commands().empty());
        EXPECT_LE(form->RzProgressBar1->value(), 0); // not started
    }
}

TEST_F(FlashFromFile, WithoutAConnectionTheCommandSaysSoAndOpensNothing) {
    refusal.clear();
    ModalScript script(5000);
    script.Then([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                [&](QWidget* modal) {
                    refusal = static_cast<QMessageBox*>(modal)->text();
                    static_cast<QMessageBox*>(modal)->accept();
                });
    form->mnuUpdate->trigger();
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("Нет соединения с панелью")));
    EXPECT_FALSE(Insertion().isVisible());
    EXPECT_TRUE(panel->ReceivedBytes().empty());
}

// While a block's answer trickles in, the window goes on serving its events (a timer keeps
// firing), and closing it is refused until the flash is over.
class FlashFromFileTrickling : public FlashFromFile {
  protected:
    void SetUp() override {
        panelOptions.trickleMsPerByte = 1;
        FlashFromFile::SetUp();
    }
};

TEST_F(FlashFromFileTrickling, WindowIsServedDuringAnExchangeAndCannotBeClosed) {
    const QString hex = ObjcopyHex(RandomImage(640));
    Connect();
    panel->SetFault("+W0004", sim::Fault::Trickle, 1);
    int ticksDuringTheBlock = 0;
    bool closeRefused = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const bool inBlock = Received("+W0004") > 0 && Received("+W0008") == 0;
        if (!inBlock)
            return;
        ++ticksDuringTheBlock;
        if (!closeRefused)
            closeRefused = !form->close() && form->isVisible();
    });
    form->show();
    probe.start(10);
    RunCommand(hex);
    probe.stop();
    EXPECT_EQ(refusal, "");
    EXPECT_GT(ticksDuringTheBlock, 0);
    EXPECT_TRUE(closeRefused);
    EXPECT_EQ(Loader().flashCount, 1);
    EXPECT_TRUE(form->Connected());
}

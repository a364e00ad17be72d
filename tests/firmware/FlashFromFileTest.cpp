#include "HexText.h"

#include "firmware/fUpdateInsertion.h"
#include "history/f_history.h"
#include "link/Modem.h"
#include "pages/f_common.h"
#include "protocol/DevOrvel.h"
#include "shell/SettingsFile.h"
#include "support/Files.h"
#include "support/WindowFixture.h"
#include "text/IniFile.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <algorithm>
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

    // Pieces (address, bytes) as python3-intelhex writes them, in records of byteCount bytes; with a
    // start address record (type 05) when startAddress is not negative.
    QString PythonHex(const std::vector<std::pair<int, QByteArray>>& pieces, int byteCount,
                      int startAddress = -1) {
        const QString hex = dir.filePath("python.hex");
        QStringList arguments{"-c", QStringLiteral(R"(import sys
from intelhex import IntelHex
ih = IntelHex()
for piece in sys.argv[3:]:
    if piece.startswith('start='):
        ih.start_addr = {'EIP': int(piece[6:], 16)}
        continue
    address, path = piece.split('=', 1)
    with open(path, 'rb') as f:
        ih.frombytes(f.read(), offset=int(address, 16))
ih.write_hex_file(sys.argv[1], byte_count=int(sys.argv[2]))
)"),
                              hex, QString::number(byteCount)};
        for (size_t i = 0; i < pieces.size(); ++i) {
            const QString binary = dir.filePath(QStringLiteral("piece%1.bin").arg(i));
            WriteBytes(binary, pieces[i].second);
            arguments << QStringLiteral("%1=%2").arg(pieces[i].first, 0, 16).arg(binary);
        }
        if (startAddress >= 0)
            arguments << QStringLiteral("start=%1").arg(startAddress, 0, 16);
        // Debian's own interpreter, which the package installs for, before any other on the path.
        const QString interpreter = QFile::exists(QStringLiteral("/usr/bin/python3"))
                                        ? QStringLiteral("/usr/bin/python3")
                                        : QStringLiteral("python3");
        QProcess python;
        python.start(interpreter, arguments);
        EXPECT_TRUE(python.waitForFinished(10000)) << "python3-intelhex is needed: scripts/setup installs it";
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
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
                            // The file chosen last time stays selected in the list until something
                            // clears it, and a selection wins over a typed name.
                            static_cast<QFileDialog*>(modal)->selectFile(path);
                            name->setText(path);
                            buttons->button(QDialogButtonBox::Open)->click();
                        });
        }
        // The loading dialog is modal again before the browse button's handler has taken the path
        // from the file dialog: OK only once the path is there.
        script.Then(
            [&](QWidget* modal) {
                // This file's path: the box may still show the one an earlier command took.
                return qobject_cast<TformUpdateInsertion*>(modal) != nullptr &&
                       Insertion().etPath->text() == path;
            },
            [&](QWidget*) {
                QTimer::singleShot(0, Insertion().RzDialogButtons1->button(QDialogButtonBox::Ok),
                                   &QPushButton::click);
            });
        script.Then([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                    [&](QWidget* modal) {
                        auto* box = static_cast<QMessageBox*>(modal);
                        refusal = box->text();
                        if (QAbstractButton* button = box->button(answer))
                            button->click();
                        else
                            box->accept();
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
    // "+W" block lines, not the system events page's "+WI".
    int BlocksSent() const {
        int count = 0;
        for (const std::string& line : Commands())
            count += line.rfind("+W", 0) == 0 && line.size() > 6 && line[6] == ':';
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
    QMessageBox::StandardButton answer = QMessageBox::NoButton; // to a question box
};

} // namespace

TEST_F(FlashFromFile, ObjcopyImageArrivesByteForByte) {
    const QByteArray image = RandomImage(1000);
    const QString hex = ObjcopyHex(image);
    Connect();
    panel->ClearReceived();
    int fullest = 0;
    QObject::connect(form->RzProgressBar1, &QProgressBar::valueChanged,
                     [&](int value) { fullest = std::max(fullest, value); });
    RunCommand(hex);
    EXPECT_EQ(refusal, "");

    const sim::BootLoaderState loader = Loader();
    EXPECT_EQ(loader.flashCount, 1);
    EXPECT_EQ(QByteArray::fromStdString(loader.flash.substr(0, 1000)), image);
    EXPECT_EQ(loader.flash.substr(1000, 24), std::string(24, '\xFF'));
    // 63 lines of the file in 16 blocks; the last one padded.
    EXPECT_EQ(Insertion().sgHex->model()->rowCount() + 1, 64);
    EXPECT_EQ(BlocksSent(), 16);
    EXPECT_EQ(form->RzProgressBar1->maximum(), 16 + 3 + timings.fileFlashFinalWaitMs / timings.flashStepMs);
    // Full at the end of the flash, then empty again: a bar left full would claim the next flash done.
    EXPECT_EQ(fullest, form->RzProgressBar1->maximum());
    EXPECT_EQ(form->RzProgressBar1->value(), 0);
    EXPECT_TRUE(form->lbOperation->text().startsWith(QStringLiteral("Панель перепрошита из файла ")))
        << form->lbOperation->text().toStdString();
    EXPECT_TRUE(ErrorLines().isEmpty()) << ErrorLines().join('\n').toStdString();
    EXPECT_TRUE(form->Memo1->toPlainText().contains(QStringLiteral("-> com: +BL"))); // requests are logged
    // The worker has the port back and the window its commands; the panel is not reconnected.
    EXPECT_FALSE(form->Device().IdleSuspended.load());
    EXPECT_TRUE(form->tbtnRead->isEnabled());
    EXPECT_TRUE(form->tv1->isEnabled());
    EXPECT_TRUE(form->Connected());
    EXPECT_EQ(Received("+v"), 0);
}

// Files another writer makes in several record lengths, with gaps, start addresses and data that
// begins off a line's start: the panel ends up holding each piece at its address and "FF" elsewhere.
TEST_F(FlashFromFile, IndependentlyWrittenFilesArriveByteForByte) {
    const QByteArray bytes = RandomImage(1200);
    const struct {
        const char* name;
        int byteCount;
        std::vector<std::pair<int, QByteArray>> pieces;
        int startAddress;
    } cases[] = {
        {"8-byte records from 0040", 8, {{0x40, bytes.left(1000)}}, -1},
        {"32-byte records from 0008 with a start address", 32, {{8, bytes.left(900)}}, 0x1234},
        // Records of 255, 45, 255, 145 and 1 byte.
        {"255-byte records with gaps",
         255,
         {{0, bytes.left(300)}, {700, bytes.mid(300, 400)}, {1150, bytes.mid(700, 1)}},
         -1},
    };
    Connect();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString hex = PythonHex(c.pieces, c.byteCount, c.startAddress);
        std::string expected(sim::kFlashSize, '\xFF');
        int end = 0;
        for (const auto& [address, piece] : c.pieces) {
            expected.replace(size_t(address), size_t(piece.size()), piece.toStdString());
            end = std::max(end, int(address + piece.size()));
        }
        const int flashesBefore = Loader().flashCount;
        panel->ClearReceived();
        refusal.clear();
        RunCommand(hex);
        EXPECT_EQ(refusal, "");
        EXPECT_EQ(Loader().flashCount, flashesBefore + 1);
        EXPECT_TRUE(Loader().flash == expected);
        // Blocks of 64 bytes from address 0 up to the last one holding data.
        EXPECT_EQ(BlocksSent(), (end + 63) / 64);
        EXPECT_EQ(Insertion().sgHex->model()->rowCount(), std::max(8, (end + 15) / 16));
        EXPECT_TRUE(ErrorLines().isEmpty()) << ErrorLines().join('\n').toStdString();
    }
}

// A file that cannot be flashed is refused with its line named, before anything is sent.
TEST_F(FlashFromFile, FileThatCannotBeFlashedIsRefusedNamingItsLine) {
    const QString overlap = dir.filePath("overlap.hex");
    WriteBytes(overlap, FileText({HexRecord(0, 0, Pattern(16, 0)), HexRecord(0, 16, Pattern(16, 16)),
                                  HexRecord(0, 20, Pattern(4, 0x80)), EndOfFile()}));
    const QString beyond = dir.filePath("beyond.hex");
    WriteBytes(beyond,
               FileText({HexRecord(0, 0, Pattern(16, 0)), HexRecord(4, 0, QByteArray::fromHex("0002")),
                         HexRecord(0, 0, Pattern(16, 0)), EndOfFile()}));
    const QString empty = dir.filePath("empty.hex");
    WriteBytes(empty, FileText({HexRecord(5, 0, Pattern(4, 0)), EndOfFile()}));
    const struct {
        QString path;
        QString refusal;
    } cases[] = {
        {overlap,
         QStringLiteral(
             "Строка 3 файла overlap.hex задаёт байт по адресу 00014 (80) иначе, чем строка 2 (14)")},
        {beyond, QStringLiteral("Строка 3 файла beyond.hex выходит за пределы 128 КиБ памяти панели")},
        {empty, QStringLiteral("В файле empty.hex нет данных прошивки.")},
    };
    Connect();
    panel->ClearReceived();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        refusal.clear();
        RunCommand(c.path);
        EXPECT_TRUE(refusal.startsWith(c.refusal)) << refusal.toStdString();
        EXPECT_TRUE(Commands().empty());
    }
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
        refusal.clear();
        RunCommand(hex);
        EXPECT_EQ(ErrorLines(), QStringList{c.line}); // straight into the log, without a stamp
        // And in a box: the panel may be left without its firmware.
        EXPECT_TRUE(refusal.startsWith(c.line)) << refusal.toStdString();
        EXPECT_EQ(BlocksSent(), c.blocks);
        EXPECT_EQ(Received("+EE"), c.finishes);
        EXPECT_EQ(Loader().flashCount, 0);
        EXPECT_TRUE(form->lbOperation->text().contains(QStringLiteral("не удалась")))
            << form->lbOperation->text().toStdString();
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

// Before "+BL" every page is read from the panel and kept as a settings file among the backups
// beside current.ini, named by the object number and the time; the log says where.
TEST_F(FlashFromFile, PanelSettingsAreKeptBeforeTheFlash) {
    panel->WithState([](sim::PanelState& s) { s.objectNumber = "0A1B"; });
    const QString hex = ObjcopyHex(RandomImage(320));
    Connect();
    auto* common = form->PageAs<TformCommon>(TPageId::Common);
    common->etO->setText(QStringLiteral("1111")); // what the page showed is not what is kept
    panel->ClearReceived();
    RunCommand(hex);
    EXPECT_EQ(refusal, "");
    EXPECT_EQ(Loader().flashCount, 1);

    const QStringList files = QDir(dir.filePath("backups")).entryList({"*.ini"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    static const QRegularExpression name(
        QStringLiteral(R"(^Объект 0A1B \d{4}-\d\d-\d\d \d\d-\d\d-\d\d №1\.ini$)"));
    EXPECT_TRUE(name.match(files[0]).hasMatch()) << files[0].toStdString();
    const QString path = dir.filePath("backups/" + files[0]);
    EXPECT_TRUE(form->Memo1->toPlainText().contains(QStringLiteral("Настройки панели сохранены в файл ") +
                                                    QDir::toNativeSeparators(path)));
    // Every page was read before the loader was entered.
    const std::vector<std::string> commands = Commands();
    const auto loader = std::find(commands.begin(), commands.end(), "+BL");
    ASSERT_NE(loader, commands.end());
    EXPECT_NE(std::find(commands.begin(), loader, "+o"), loader);
    EXPECT_GT(loader - commands.begin(), 20);
    TIniFile backup;
    ASSERT_EQ(backup.Open(path, TIniOpen::MustExist), "");
    for (TPageForm* page : form->Pages())
        EXPECT_TRUE(backup.SectionExists(page->PageName())) << page->PageName().toStdString();
    EXPECT_EQ(backup.ReadString(common->PageName(), QStringLiteral("etO")), "0A1B");
    // "Загрузить" puts it back.
    common->etO->setText(QStringLiteral("2222"));
    EXPECT_EQ(LoadSettingsFile(path, form->SettingsTargets()), "");
    EXPECT_EQ(common->etO->text(), "0A1B");
}

// The read for the backup runs while every page is locked for the flash: the backup still holds the
// panel's choices, and the pages keep the installer's unsaved ones, every button usable, the page
// on show as it was.
TEST_F(FlashFromFile, TheBackupReadNeitherMissesAChoiceNorTakesTheInstallersEdits) {
    panel->WithState([](sim::PanelState& s) { s.alarmButtonMode = '2'; });
    const QString hex = ObjcopyHex(RandomImage(320));
    Connect();
    auto* common = form->PageAs<TformCommon>(TPageId::Common);
    common->rbAlarmBtnOff->click();
    common->etO->setText(QStringLiteral("1111"));
    TPageForm* shown = form->Page(TPageId::Keys);
    form->ShowPage(shown);
    RunCommand(hex);
    EXPECT_EQ(form->ShownPage(), shown);
    EXPECT_EQ(refusal, "");
    ASSERT_EQ(Loader().flashCount, 1);

    const QStringList files = QDir(dir.filePath("backups")).entryList({"*.ini"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    TIniFile backup;
    ASSERT_EQ(backup.Open(dir.filePath("backups/" + files[0]), TIniOpen::MustExist), "");
    EXPECT_EQ(backup.ReadString(common->PageName(), "rbAlarmBtnOn4"), "1");
    EXPECT_EQ(backup.ReadString(common->PageName(), "rbAlarmBtnOff"), "0");
    EXPECT_EQ(backup.ReadString(common->PageName(), "etO"), "0050");

    EXPECT_TRUE(common->rbAlarmBtnOff->isChecked());
    EXPECT_FALSE(common->rbAlarmBtnOn4->isChecked());
    EXPECT_EQ(common->etO->text(), "1111");
    for (QRadioButton* radio : {common->rbAlarmBtnOff, common->rbAlarmBtnOn4, common->rbAlarmBtnOn})
        EXPECT_TRUE(radio->isEnabled()) << radio->objectName().toStdString();
}

// A read that fails asks whether to flash all the same; nothing is kept either way.
TEST_F(FlashFromFile, FailedSettingsReadAsksWhetherToFlashAnyway) {
    const QString hex = ObjcopyHex(RandomImage(320));
    Connect();
    for (const bool anyway : {false, true}) {
        SCOPED_TRACE(anyway ? "flashed anyway" : "not flashed");
        panel->ClearReceived();
        panel->SetFault("+o", sim::Fault::Error);
        refusal.clear();
        answer = anyway ? QMessageBox::Yes : QMessageBox::No;
        RunCommand(hex);
        EXPECT_TRUE(refusal.startsWith(QStringLiteral("Не удалось прочитать все настройки панели")))
            << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral("Перепрошить панель без резервной копии настроек?")));
        EXPECT_EQ(Received("+BL"), anyway ? 1 : 0);
        EXPECT_EQ(Loader().flashCount, anyway ? 1 : 0);
        EXPECT_TRUE(QDir(dir.filePath("backups")).entryList({"*.ini"}, QDir::Files).isEmpty());
        EXPECT_TRUE(form->tbtnRead->isEnabled());
        EXPECT_TRUE(form->Connected());
        panel->ClearFaults();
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

// While the flash runs, every control that could start an operation is clicked, and the worker is
// handed an operation past the window: the panel hears only the flash and ends up with the image.
TEST_F(FlashFromFileTrickling, NothingButTheFlashReachesThePanelWhileItRuns) {
    // The history page's "Start" shows with this setting.
    CloseWindow();
    WriteBytes(dir.filePath("current.ini"),
               "[Update]\r\nUpdatePanelVersion=qomzer\r\n[formHistory]\r\nHistoryInFile=1\r\n");
    OpenWindow();
    const QByteArray image = RandomImage(640);
    const QString hex = ObjcopyHex(image);
    Connect();
    auto* history = form->PageAs<TformHistory>(TPageId::History);
    auto* common = form->PageAs<TformCommon>(TPageId::Common);
    // A read of the history page makes its paging buttons live.
    form->ShowPage(history);
    form->tbtnReadClick();
    WaitForIdle();
    ASSERT_TRUE(history->btnBackward->isEnabled());
    ASSERT_TRUE(history->btnStart->isEnabled());
    form->ShowPage(common);
    panel->ClearReceived();
    panel->SetFault("+W0004", sim::Fault::Trickle, 1);

    const std::vector<QAbstractButton*> buttons{
        common->btnStop,      common->btnStart,     common->btnReboot, common->btLamptest,
        common->btnWriteText, history->btnBackward, history->Button2,  history->btnStart,
        history->btnClear,    form->tbtnRead,       form->tbtnWrite,   form->tbtnReadAll,
        form->tbtnWriteAll,   form->tbtnDisconnect, form->tbtnConnect};
    const std::vector<QAction*> entries{form->mnuRead, form->mnuWrite, form->mnuReadAll, form->mnuWriteAll,
                                        form->mnuUpdate};
    bool clicked = false;
    QStringList live; // controls that could still be used
    QString status;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (clicked || Received("+W0004") == 0)
            return;
        clicked = true;
        status = form->StatusPanels[3]->text();
        for (QAbstractButton* button : buttons) {
            if (button->isEnabled())
                live << button->objectName();
            button->click();
        }
        for (QAction* entry : entries)
            entry->trigger();
        if (form->tv1->isEnabled())
            live << form->tv1->objectName();
        // Past the window, as a stale request would come.
        form->Worker()->SetOperation(OpReboot);
    });
    form->show();
    probe.start(5);
    RunCommand(hex);
    probe.stop();
    ASSERT_TRUE(clicked);
    EXPECT_EQ(refusal, "");
    EXPECT_EQ(live, QStringList{});
    EXPECT_TRUE(status.contains(QStringLiteral("Идет перепрошивка"))) << status.toStdString();
    EXPECT_EQ(form->StatusPanels[3]->text(), "");
    // From "+BL" on (before it the settings were read for their backup).
    const std::vector<std::string> commands = Commands();
    auto line = std::find(commands.begin(), commands.end(), "+BL");
    ASSERT_NE(line, commands.end());
    std::vector<std::string> others;
    for (; line != commands.end(); ++line) {
        const bool block = line->rfind("+W", 0) == 0 && line->size() > 6 && (*line)[6] == ':';
        if (*line != "+BL" && *line != "+BE" && !block && line->rfind("+EE", 0) != 0)
            others.push_back(*line);
    }
    EXPECT_EQ(others, std::vector<std::string>{});
    EXPECT_EQ(Loader().flashCount, 1);
    EXPECT_EQ(QByteArray::fromStdString(Loader().flash.substr(0, 640)), image);
    // Afterwards the window serves the panel again.
    EXPECT_TRUE(form->Connected());
    EXPECT_TRUE(common->btnReboot->isEnabled());
    EXPECT_TRUE(history->btnBackward->isEnabled());
    EXPECT_TRUE(form->tbtnRead->isEnabled());
}

#include "cli/BatchRun.h"
#include "firmware/HexText.h"
#include "history/HistoryCsv.h"
#include "shell/SettingsFile.h"
#include "sim/HistoryLog.h"
#include "support/Files.h"
#include "support/WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QToolButton>

#include <algorithm>

namespace {

// The command line run in this process, against the fixture's simulated panel, with the window's
// short timings; the window is disconnected first, as two programs cannot share the port.
class Batch : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // A clock that stands still, so two reads of the panel give the same time field.
        panel->WithState([](sim::PanelState& s) { s.clock = "12:30:05 01/05/24"; });
    }
    int Run(TBatchCommand command, const QString& file,
            const std::function<void(TBatchOptions&)>& adjust = {}) {
        form->tbtnDisconnectClick();
        // What the window leaves in current.ini as it closes: the command takes its view settings.
        EXPECT_EQ(SaveSettingsFile(dir.filePath("current.ini"), form->SettingsTargets()), "");
        TBatchOptions options;
        options.command = command;
        options.file = file;
        options.port = Port();
        options.masterKey = QStringLiteral("6183");
        if (adjust)
            adjust(options);
        TBatchEnvironment environment;
        environment.folders = {dir.path() + u'/', dir.path() + u'/'};
        environment.timings = timings;
        report.clear();
        environment.report = [this](const QString& line) { report << line; };
        return RunBatch(options, environment);
    }
    // Clicks a walk's tool button and accepts its closing message.
    void WindowWalk(QToolButton* button) {
        ModalScript script;
        script.Then([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                    [](QWidget* modal) { static_cast<QMessageBox*>(modal)->accept(); });
        button->click();
        WaitForIdle();
        ASSERT_TRUE(WaitUntil([&] { return script.Finished(); }));
    }
    QString Report() const { return report.join(u'\n'); }
    QStringList report;
};

} // namespace

TEST_F(Batch, ReadAllWritesTheFileTheWindowSavesAfterItsReadAll) {
    ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    WindowWalk(form->tbtnReadAll);
    ASSERT_EQ(SaveSettingsFile(dir.filePath("window.ini"), form->SettingsTargets()), "");

    ASSERT_EQ(Run(TBatchCommand::ReadAll, dir.filePath("batch.ini")), ExitSuccess) << Report().toStdString();
    const QByteArray written = ReadBytes(dir.filePath("batch.ini"));
    EXPECT_TRUE(written.contains("etO=0050"));
    EXPECT_EQ(written, ReadBytes(dir.filePath("window.ini")));
    // Progress and the log's lines were reported.
    EXPECT_TRUE(report.contains("СОЕДИНЕНИЕ УСТАНОВЛЕНО")) << Report().toStdString();
    EXPECT_TRUE(Report().contains("-> com: +o")) << Report().toStdString();
}

TEST_F(Batch, WriteAllKeepsABackupThenSendsWhatTheWindowSends) {
    ASSERT_EQ(Run(TBatchCommand::ReadAll, dir.filePath("panel.ini")), ExitSuccess) << Report().toStdString();
    QByteArray changed = ReadBytes(dir.filePath("panel.ini"));
    ASSERT_TRUE(changed.contains("etO=0050"));
    changed.replace("etO=0050", "etO=0123");
    WriteBytes(dir.filePath("changed.ini"), changed);

    // The window's write-all of the same file.
    ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    ASSERT_EQ(LoadSettingsFile(dir.filePath("changed.ini"), form->SettingsTargets()), "");
    panel->ClearReceived();
    WindowWalk(form->tbtnWriteAll);
    const std::vector<std::string> windowSent = Commands();
    ASSERT_GT(windowSent.size(), 20u);
    ASSERT_EQ(panel->WithState([](const sim::PanelState& s) { return s.objectNumber; }), "0123");
    panel->WithState([](sim::PanelState& s) { s.objectNumber = "0050"; });

    panel->ClearReceived();
    const QString backups = dir.filePath("kept");
    ASSERT_EQ(Run(TBatchCommand::WriteAll, dir.filePath("changed.ini"),
                  [&](TBatchOptions& o) { o.backups = backups; }),
              ExitSuccess)
        << Report().toStdString();
    EXPECT_EQ(panel->WithState([](const sim::PanelState& s) { return s.objectNumber; }), "0123");
    const std::vector<std::string> batchSent = Commands();
    EXPECT_NE(std::search(batchSent.begin(), batchSent.end(), windowSent.begin(), windowSent.end()),
              batchSent.end());
    // The backup holds the panel as it was, and came before the first write.
    const QStringList kept = QDir(backups).entryList(QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(kept.constFirst().startsWith("Объект 0050 ")) << kept.constFirst().toStdString();
    EXPECT_EQ(ReadBytes(QDir(backups).filePath(kept.constFirst())), ReadBytes(dir.filePath("panel.ini")));
}

TEST_F(Batch, ExportsTheEventLogAsTextAndAsCsv) {
    panel->WithState([](sim::PanelState& s) { sim::FillHistory(s, 120, 30, 5); });
    ASSERT_EQ(Run(TBatchCommand::ExportLog, dir.filePath("log.csv"),
                  [](TBatchOptions& o) { o.format = TLogFormat::Csv; }),
              ExitSuccess)
        << Report().toStdString();
    const QList<QByteArray> rows = ReadBytes(dir.filePath("log.csv")).split('\n');
    ASSERT_GT(rows.size(), 100);
    EXPECT_EQ(rows.constFirst(), HistoryCsv({}).trimmed() + '\r');
    ASSERT_EQ(Run(TBatchCommand::ExportLog, dir.filePath("log.txt")), ExitSuccess) << Report().toStdString();
    // Each record makes a decoded line and its raw line; the CSV one row after its header.
    const QList<QByteArray> lines = ReadBytes(dir.filePath("log.txt")).split('\n');
    EXPECT_EQ(lines.size() - 1, 2 * (rows.size() - 2));
    // The second export came from the store beside current.ini.
    EXPECT_TRUE(QFile::exists(dir.filePath("history.sqlite")));
}

TEST_F(Batch, FlashesAHexFileAfterKeepingTheSettings) {
    const QByteArray image = Pattern(320, 7, 3);
    WriteBytes(dir.filePath("image.hex"), FileText(ImageRecords(image)));
    ASSERT_EQ(Run(TBatchCommand::Flash, dir.filePath("image.hex")), ExitSuccess) << Report().toStdString();
    const sim::BootLoaderState loader =
        panel->WithState([](const sim::PanelState& s) { return s.bootLoader; });
    EXPECT_EQ(loader.flashCount, 1);
    EXPECT_EQ(QByteArray::fromStdString(loader.flash.substr(0, 320)), image);
    EXPECT_EQ(QDir(dir.filePath("backups")).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(report.contains("Перепрошивка: 100%")) << Report().toStdString();
}

TEST_F(Batch, EachFailureEndsWithItsOwnStatusAndLeavesThePanelAlone) {
    WriteBytes(dir.filePath("damaged.hex"), ":10000000FFFF\r\n");
    const QString missingFolder = dir.filePath("no such folder/out.ini");
    struct Case {
        const char* what;
        TBatchCommand command;
        QString file;
        std::function<void(TBatchOptions&)> adjust;
        std::function<void()> arrange;
        int status;
    };
    const Case cases[] = {
        {"wrong master key",
         TBatchCommand::ReadAll,
         dir.filePath("a.ini"),
         [](TBatchOptions& o) { o.masterKey = QStringLiteral("1111"); },
         {},
         ExitWrongKey},
        {"silent panel",
         TBatchCommand::ReadAll,
         dir.filePath("a.ini"),
         {},
         [&] { panel->SetFault("+", sim::Fault::Silence); },
         ExitNoConnection},
        {"no such port",
         TBatchCommand::ReadAll,
         dir.filePath("a.ini"),
         [&](TBatchOptions& o) { o.port = dir.filePath("no-port"); },
         {},
         ExitNoConnection},
        {"panel refuses a read",
         TBatchCommand::ReadAll,
         dir.filePath("a.ini"),
         {},
         [&] { panel->SetFault("+FMR", sim::Fault::Error); },
         ExitRefused},
        {"panel refuses the backup read",
         TBatchCommand::WriteAll,
         dir.filePath("panel.ini"),
         {},
         [&] { panel->SetFault("+FMR", sim::Fault::Error); },
         ExitRefused},
        {"settings file missing",
         TBatchCommand::WriteAll,
         dir.filePath("missing.ini"),
         {},
         {},
         ExitFileError},
        {"folder of the settings file missing", TBatchCommand::ReadAll, missingFolder, {}, {}, ExitFileError},
        {"folder of the export missing", TBatchCommand::ExportLog, missingFolder, {}, {}, ExitFileError},
        {"damaged HEX file", TBatchCommand::Flash, dir.filePath("damaged.hex"), {}, {}, ExitFileError},
    };
    // A whole file of the window's, the object number changed.
    ASSERT_EQ(SaveSettingsFile(dir.filePath("panel.ini"), form->SettingsTargets()), "");
    WriteBytes(dir.filePath("panel.ini"),
               ReadBytes(dir.filePath("panel.ini")).replace("etO=0050", "etO=0777"));
    for (const Case& c : cases) {
        panel->ClearFaults();
        panel->ClearReceived();
        if (c.arrange)
            c.arrange();
        EXPECT_EQ(Run(c.command, c.file, c.adjust), c.status) << c.what << "\n" << Report().toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath("a.ini"))) << c.what;
        EXPECT_FALSE(QFile::exists(missingFolder)) << c.what;
        // Nothing was written and nothing flashed.
        for (const std::string& line : Commands()) {
            EXPECT_FALSE(line.find('=') != std::string::npos && line.rfind("+id=", 0) != 0)
                << c.what << ": " << line;
            EXPECT_NE(line, "+BL") << c.what;
        }
        EXPECT_EQ(panel->WithState([](const sim::PanelState& s) { return s.objectNumber; }), "0050")
            << c.what;
    }
}

// Files that once went out and reset the object number, deleted codes and set every zone violated,
// or went out changed: refused before the port is opened.
TEST_F(Batch, AFileThatIsNoWholeSettingsFileOrHoldsAValueItsFieldCannotTakeIsNotWritten) {
    ASSERT_EQ(SaveSettingsFile(dir.filePath("whole.ini"), form->SettingsTargets()), "");
    const QByteArray whole = ReadBytes(dir.filePath("whole.ini"));
    const qsizetype code = whole.indexOf("\r\netCode1=");
    ASSERT_GE(code, 0);
    QByteArray lettered = whole;
    lettered.replace(code + 10, 4, "12a4");
    const struct {
        const char* what;
        QByteArray bytes;
        const char* named;
    } cases[] = {
        {"empty", QByteArray(), "нет раздела [formCommon]"},
        {"firmware image", ":100000000C9434000C9451000C9451000C94510061\r\n", "нет раздела [formCommon]"},
        {"cut in half", whole.left(whole.size() / 2), "нет раздела [formATests]"},
        {"code with a letter", lettered, "etCode1=12a4 — недопустимое значение"},
    };
    for (const auto& c : cases) {
        WriteBytes(dir.filePath("damaged.ini"), c.bytes);
        panel->ClearReceived();
        EXPECT_EQ(Run(TBatchCommand::WriteAll, dir.filePath("damaged.ini")), ExitFileError) << c.what;
        EXPECT_TRUE(Report().contains(QString::fromUtf8(c.named))) << c.what << "\n"
                                                                   << Report().toStdString();
        EXPECT_TRUE(Commands().empty()) << c.what;
    }
}

TEST_F(Batch, ACodeClashIsRefusedWithItsMessageAndThePanelRestarted) {
    ASSERT_EQ(Run(TBatchCommand::ReadAll, dir.filePath("panel.ini")), ExitSuccess) << Report().toStdString();
    // The programming code equals an empty row's "0000": the panel would refuse it.
    QByteArray clash = ReadBytes(dir.filePath("panel.ini"));
    ASSERT_TRUE(clash.contains("meMCode=9062"));
    clash.replace("meMCode=9062", "meMCode=0000");
    WriteBytes(dir.filePath("clash.ini"), clash);

    panel->ClearReceived();
    EXPECT_EQ(Run(TBatchCommand::WriteAll, dir.filePath("clash.ini")), ExitRefused) << Report().toStdString();
    EXPECT_TRUE(Report().contains("Код для программирования совпадает с кодом постановки/снятия."))
        << Report().toStdString();
    // Not written is no success.
    EXPECT_FALSE(Report().contains("Запись всех параметров завершена!")) << Report().toStdString();
    EXPECT_TRUE(Report().contains("Коды не записаны")) << Report().toStdString();
    const std::vector<std::string> sent = Commands();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "+rb");
    for (const std::string& line : sent)
        EXPECT_NE(line.rfind("+fmw=", 0), 0u) << line;
    EXPECT_EQ(panel->WithState([](const sim::PanelState& s) { return s.programmingCode; }), "9062");
}

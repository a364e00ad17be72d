// What must not change while the settings move out of the widgets: the settings-file bytes of the
// factory defaults, of loaded files whose values set off the page rules, and of panels read in
// several states, and the lines read-all and write-all send. The files beside this one were recorded
// from the program; ORVEL_GOLDEN_RECORD=1 records them anew (look at the diff before committing it).

#include "cli/BatchRun.h"
#include "operations/SettingsFiles.h"
#include "pages/MsgFileU.h"
#include "pages/framework/fIn.h"
#include "settings/AccessCodes.h"
#include "shell/PageTable.h"
#include "shell/SettingsFile.h"
#include "support/Files.h"
#include "support/GoldenPanels.h"
#include "support/WindowFixture.h"
#include "text/IniFile.h"

#include <QDir>
#include <QMessageBox>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

bool Recording() {
    return qEnvironmentVariableIsSet("ORVEL_GOLDEN_RECORD");
}

QString GoldenPath(const QString& name) {
    return QStringLiteral(ORVEL_GOLDEN_DIR "/") + name;
}

// Compares bytes with the golden file of that name, or records them.
void Hold(const QString& name, const QByteArray& bytes) {
    if (Recording()) {
        WriteBytes(GoldenPath(name), bytes);
        return;
    }
    const QByteArray golden = ReadBytes(GoldenPath(name));
    ASSERT_FALSE(golden.isEmpty()) << "no golden file " << name.toStdString();
    EXPECT_TRUE(SameLines(bytes, golden)) << name.toStdString();
}

// The port a file names is the pseudo-terminal of this run.
QByteArray WithoutPort(QByteArray file) {
    const qsizetype at = file.indexOf("\r\nComPort=");
    if (at >= 0) {
        const qsizetype start = at + qsizetype(sizeof("\r\nComPort=") - 1);
        file.replace(start, file.indexOf('\r', start) - start, "PORT");
    }
    return file;
}

class Golden : public WindowFixture {
  protected:
    void SetUp() override {
        // The simulated panel answers every line here: on a loaded machine a slow answer must not
        // become a second attempt, which would change the lines recorded.
        for (int* timeout : {&timings.requestTimeoutMs, &timings.versionTimeoutMs, &timings.loginTimeoutMs,
                             &timings.historyRecordTimeoutMs, &timings.serverAddressTimeoutMs})
            *timeout = 5000;
        WindowFixture::SetUp();
        // A clock that stands still, so the time field reads the same each run.
        panel->WithState([](sim::PanelState& s) { s.clock = "12:30:05 01/05/24"; });
    }
    // The factory defaults of every page as the window's all-defaults command sets them.
    QByteArray DefaultsFile() {
        for (TPageId id : kDefaultsOrder) {
            form->Page(id)->RestoreDefaults();
            ApplyMarkReset(*form->Page(id));
        }
        const QString path = dir.filePath("defaults.ini");
        EXPECT_EQ(SaveSettingsFile(path, form->SettingsTargets()), "");
        return ReadBytes(path);
    }
    // The command line run in this process beside the window, which lets go of the port first.
    int RunCli(TBatchCommand command, const QString& file,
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
        const qsizetype restarts = Restarts();
        const int status = RunBatch(options, environment);
        // The command's last line, the panel's restart, may still be on its way to the panel.
        EXPECT_TRUE(WaitUntil([&] { return Restarts() > restarts; }, 5000));
        return status;
    }
    qsizetype Restarts() const {
        const std::vector<std::string> received = panel->Received();
        return std::count(received.begin(), received.end(), std::string("+rb"));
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

TEST_F(Golden, DefaultsAndLoadedFilesKeepTheirBytes) {
    const QByteArray defaults = DefaultsFile();
    Hold(QStringLiteral("defaults.ini"), defaults);
    for (const TFileCase& file : FileCases()) {
        SCOPED_TRACE(file.name);
        const QString in = dir.filePath(QStringLiteral("in-%1.ini").arg(QLatin1String(file.name)));
        WriteBytes(in, Edited(defaults, file.edits));
        ASSERT_EQ(LoadSettingsFile(in, form->SettingsTargets()), "");
        const QString out = dir.filePath(QStringLiteral("out-%1.ini").arg(QLatin1String(file.name)));
        ASSERT_EQ(SaveSettingsFile(out, form->SettingsTargets()), "");
        Hold(QStringLiteral("loaded-%1.ini").arg(QLatin1String(file.name)), ReadBytes(out));
    }
}

// Each file loaded over the factory defaults, by the pages and on values: the same file saved.
TEST_F(Golden, AFileLoadedOnValuesIsTheFileThePagesLoad) {
    TMsgFile catalogue;
    ASSERT_TRUE(catalogue.load(QStringLiteral(ORVEL_DATA_DIR "/Messages.txt")));
    const QByteArray defaults = ReadBytes(GoldenPath(QStringLiteral("defaults.ini")));
    TIniFile defaultsIni;
    ASSERT_EQ(defaultsIni.Open(GoldenPath(QStringLiteral("defaults.ini")), TIniOpen::MustExist), "");
    const TPanelSettings starting = StartingSettings(&defaultsIni, &catalogue);
    for (const TFileCase& file : FileCases()) {
        SCOPED_TRACE(file.name);
        DefaultsFile();
        const QString in = dir.filePath(QStringLiteral("in.ini"));
        WriteBytes(in, Edited(defaults, file.edits));
        ASSERT_EQ(LoadSettingsFile(in, form->SettingsTargets()), "");
        const QString pages = dir.filePath(QStringLiteral("pages.ini"));
        QFile::remove(pages);
        ASSERT_EQ(SaveSettingsFile(pages, form->SettingsTargets()), "");

        TPanelSettings values = starting;
        ASSERT_EQ(LoadSettingsValues(in, values, &catalogue), "");
        TIniFile saved;
        ASSERT_EQ(saved.Open(pages, TIniOpen::MustExist), "");
        TConnectSettings connect;
        connect.comPort = saved.ReadString(QStringLiteral("Connect"), QStringLiteral("ComPort"));
        connect.masterKey = saved.ReadString(QStringLiteral("Connect"), QStringLiteral("MasterKey"));
        const QString model = dir.filePath(QStringLiteral("values.ini"));
        QFile::remove(model);
        ASSERT_EQ(SaveSettingsValues(model, connect, values), "");
        EXPECT_TRUE(SameLines(ReadBytes(model), ReadBytes(pages)));
    }
}

TEST_F(Golden, ReadAllAndWriteAllKeepTheirFilesAndLines) {
    form->tbtnDisconnectClick(); // the command line takes the port
    for (const TPanelCase& state : PanelCases()) {
        SCOPED_TRACE(state.name);
        const QString name = QLatin1String(state.name);
        panel->WithState([&](sim::PanelState& s) {
            s = sim::PanelState{};
            s.clock = "12:30:05 01/05/24";
            state.set(s);
        });
        panel->ClearReceived();
        const QString read = dir.filePath(QStringLiteral("read-%1.ini").arg(name));
        ASSERT_EQ(RunCli(TBatchCommand::ReadAll, read), ExitSuccess) << Report().toStdString();
        Hold(QStringLiteral("read-%1.ini").arg(name), WithoutPort(ReadBytes(read)));
        Hold(QStringLiteral("read-%1.wire").arg(name), Transcript(panel->Received()));

        // The same file written back with a value of each page changed.
        const QString written = dir.filePath(QStringLiteral("write-%1.ini").arg(name));
        WriteBytes(written, Edited(ReadBytes(read), WrittenEdits()));
        // A code ticked only in partitions this panel does not use is left out, and the run says so.
        TPanelSettings values;
        ASSERT_EQ(LoadSettingsValues(written, values, nullptr), "");
        const int status = CodesWithoutPartitions(values).isEmpty() ? ExitSuccess : ExitRefused;
        panel->ClearReceived();
        ASSERT_EQ(RunCli(TBatchCommand::WriteAll, written), status) << Report().toStdString();
        Hold(QStringLiteral("write-%1.wire").arg(name), Transcript(panel->Received()));
    }
}

// Both front ends on the same panel: what the command line reads and writes on values is what the
// window reads and writes with its pages.
TEST_F(Golden, ReadAllWritesTheFileTheWindowSavesAfterItsReadAll) {
    ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    WindowWalk(form->tbtnReadAll);
    ASSERT_EQ(SaveSettingsFile(dir.filePath("window.ini"), form->SettingsTargets()), "");

    ASSERT_EQ(RunCli(TBatchCommand::ReadAll, dir.filePath("batch.ini"),
                     [](TBatchOptions& o) { o.verbosity = TVerbosity::Verbose; }),
              ExitSuccess)
        << Report().toStdString();
    const QByteArray written = ReadBytes(dir.filePath("batch.ini"));
    EXPECT_TRUE(written.contains("etO=0050"));
    EXPECT_EQ(written, ReadBytes(dir.filePath("window.ini")));
    // Progress and, verbose, the log's lines were reported.
    EXPECT_TRUE(report.contains("СОЕДИНЕНИЕ УСТАНОВЛЕНО")) << Report().toStdString();
    EXPECT_TRUE(Report().contains("-> com: +o")) << Report().toStdString();
}

TEST_F(Golden, WriteAllKeepsABackupThenSendsWhatTheWindowSends) {
    ASSERT_EQ(RunCli(TBatchCommand::ReadAll, dir.filePath("panel.ini")), ExitSuccess)
        << Report().toStdString();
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
    ASSERT_EQ(RunCli(TBatchCommand::WriteAll, dir.filePath("changed.ini"),
                     [&](TBatchOptions& o) { o.backups = backups; }),
              ExitSuccess)
        << Report().toStdString();
    EXPECT_EQ(panel->WithState([](const sim::PanelState& s) { return s.objectNumber; }), "0123");
    const std::vector<std::string> batchSent = Commands();
    // The window reads the panel first too (for its comparison and backup); its write starts with the
    // first value sent.
    const auto windowWrite = std::find_if(windowSent.begin(), windowSent.end(), [](const std::string& line) {
        return line.find('=') != std::string::npos;
    });
    ASSERT_NE(windowWrite, windowSent.end());
    EXPECT_NE(std::search(batchSent.begin(), batchSent.end(), windowWrite, windowSent.end()),
              batchSent.end());
    // The backup holds the panel as it was, and came before the first write.
    const QStringList kept = QDir(backups).entryList(QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(kept.constFirst().startsWith("Объект 0050 ")) << kept.constFirst().toStdString();
    EXPECT_EQ(ReadBytes(QDir(backups).filePath(kept.constFirst())), ReadBytes(dir.filePath("panel.ini")));
}

// Panels whose settings set off the pages' rules in ways the golden states do not: the command
// line's read on values saves what the window saves after its read-all.
TEST_F(Golden, OddPanelsReadByEitherFrontEndSaveTheSameFile) {
    const struct {
        const char* name;
        std::function<void(sim::PanelState&)> set;
        std::vector<TEdit> made;
    } cases[] = {
        {"fire partition with an exit delay, an empty log and one zone of a pair",
         [](sim::PanelState& s) {
             s.partitions[1] = {'0', false, false, true, false, false, true, 45};
             s.zones[2].partition = '1';
             s.zones[2].entryDelay = 20;
         },
         {{"formRazd", "meIN2", "000"},
          {"formRazd", "cbEmpty2", "0"},
          {"formShleif", "cbRazdNum4", "1"},
          {"formShleif", "cbNorm3", "0"},
          {"formShleif", "meTO3", "000"}}},
        {"24-hour partition without quick arming, with an exit delay and a delayed zone",
         [](sim::PanelState& s) {
             s.partitions[0] = {'1', false, false, false, true, true, false, 60};
             s.zones[0].entryDelay = 255;
             s.codeCount = 2;
             s.codeEntries[0] = "1234030";
             s.codeEntries[1] = "5678010";
         },
         {{"formRazd", "cbQuick11", "1"}, {"formRazd", "meIN1", "060"}, {"formShleif", "meTO1", "000"}}},
        {"fire and 24 hours at once, dry loops",
         [](sim::PanelState& s) {
             s.partitions[2] = {'0', true, false, false, false, true, true, 10};
             s.zones[4].partition = '2';
             s.zones[5].partition = '2';
             s.loopType = '1';
         },
         {{"formRazd", "cbFire3", "1"}, {"formRazd", "cb24h3", "0"}, {"formShleif", "rzt1", "1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel->WithState([&](sim::PanelState& s) {
            s = sim::PanelState{};
            s.clock = "12:30:05 01/05/24";
            c.set(s);
        });
        ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
        WindowWalk(form->tbtnReadAll);
        const QString window = dir.filePath("window.ini");
        QFile::remove(window);
        ASSERT_EQ(SaveSettingsFile(window, form->SettingsTargets()), "");
        const QString cli = dir.filePath("cli.ini");
        QFile::remove(cli);
        ASSERT_EQ(RunCli(TBatchCommand::ReadAll, cli), ExitSuccess) << Report().toStdString();
        EXPECT_TRUE(SameLines(ReadBytes(cli), ReadBytes(window)));
        // What the rules made of the panel's values, so that the files agree on something.
        TIniFile read;
        ASSERT_EQ(read.Open(cli, TIniOpen::MustExist), "");
        for (const TEdit& made : c.made)
            EXPECT_EQ(read.ReadString(made.section, made.key), made.value) << made.key;
    }
}

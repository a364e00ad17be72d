// What must not change while the settings move out of the widgets: the settings-file bytes of the
// factory defaults, of loaded files whose values set off the page rules, and of panels read in
// several states, and the lines read-all and write-all send. The files beside this one were recorded
// from the program; ORVEL_GOLDEN_RECORD=1 records them anew (look at the diff before committing it).

#include "cli/BatchRun.h"
#include "pages/framework/fIn.h"
#include "shell/PageTable.h"
#include "shell/SettingsFile.h"
#include "support/Files.h"
#include "support/GoldenPanels.h"
#include "support/WindowFixture.h"

#include <QDir>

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
    if (golden == bytes)
        return;
    // The first line that differs, so a failure says where.
    const QList<QByteArray> want = golden.split('\n');
    const QList<QByteArray> got = bytes.split('\n');
    for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i) {
        const QByteArray a = i < want.size() ? want[i] : "<end>";
        const QByteArray b = i < got.size() ? got[i] : "<end>";
        if (a != b) {
            ADD_FAILURE() << name.toStdString() << " line " << i + 1 << ": want \"" << a.toStdString()
                          << "\", got \"" << b.toStdString() << "\"";
            return;
        }
    }
}

// The "+" lines a panel received, one a line.
QByteArray Transcript(const std::vector<std::string>& lines) {
    QByteArray text;
    for (const std::string& line : lines) {
        if (!line.empty() && line[0] == '+')
            text += QByteArray::fromStdString(line) + '\n';
    }
    return text;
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

// Loaded files whose values the page rules act on, across pages.
struct TFileCase {
    const char* name;
    std::vector<TEdit> edits;
};

const std::vector<TFileCase>& FileCases() {
    static const std::vector<TFileCase> cases{
        {"fire-partition",
         {{"formRazd", "cbFire1", "1"},
          {"formRazd", "cbQuick11", "1"},
          {"formRazd", "cbSiren1", "1"},
          {"formRazd", "meIN1", "040"},
          {"formShleif", "cbRazdNum1", "0"},
          {"formShleif", "meIN1", "015"},
          {"formShleif", "cbAdemco1", "3"}}},
        {"allday-partition",
         {{"formRazd", "cb24h2", "1"},
          {"formRazd", "cbQuick22", "1"},
          {"formRazd", "meIN2", "020"},
          {"formShleif", "cbRazdNum2", "1"},
          {"formShleif", "cbRazdNum3", "1"},
          {"formShleif", "meIN2", "030"},
          {"formShleif", "meIN3", "010"},
          {"formShleif", "cbNorm3", "1"}}},
        {"both-kinds",
         {{"formRazd", "cbFire3", "1"},
          {"formRazd", "cb24h3", "1"},
          {"formRazd", "cb24h4", "1"},
          {"formRazd", "CheckBox3", "1"},
          {"formRazd", "CheckBox4", "1"},
          {"formRazd", "cbWithoutLimit", "1"},
          {"formShleif", "cbRazdNum4", "2"},
          {"formShleif", "cbRazdNum5", "3"},
          {"formShleif", "meIN4", "100"},
          {"formShleif", "meIN5", "255"},
          {"formShleif", "cbCode", "1"},
          {"formShleif", "rzt0", "0"},
          {"formShleif", "rzt1", "1"}}},
        {"codes",
         {{"formKeys", "meMCode", "1357"},
          {"formKeys", "etCode1", "1111"},
          {"formKeys", "cbRazd11", "1"},
          {"formKeys", "cbRazd12", "1"},
          {"formKeys", "etCode2", "2222"},
          {"formKeys", "etCode3", "0000"},
          {"formKeys", "cbRazd33", "1"},
          {"formKeys", "etCode4", "4444"},
          {"formKeys", "cbRazd46", "1"},
          {"formKeys", "etCode7", "7777"},
          {"formKeys", "cbRazd71", "1"},
          {"formKeys", "cbRazd75", "1"}}},
    };
    return cases;
}

class Golden : public WindowFixture {
  protected:
    void SetUp() override {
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
    int RunCli(TBatchCommand command, const QString& file) {
        // What the window leaves in current.ini as it closes: the command takes its view settings.
        EXPECT_EQ(SaveSettingsFile(dir.filePath("current.ini"), form->SettingsTargets()), "");
        TBatchOptions options;
        options.command = command;
        options.file = file;
        options.port = Port();
        options.masterKey = QStringLiteral("6183");
        TBatchEnvironment environment;
        environment.folders = {dir.path() + u'/', dir.path() + u'/'};
        environment.timings = timings;
        environment.report = [this](const QString& line) { report << line; };
        return RunBatch(options, environment);
    }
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
        ASSERT_EQ(RunCli(TBatchCommand::ReadAll, read), ExitSuccess) << report.join(u'\n').toStdString();
        Hold(QStringLiteral("read-%1.ini").arg(name), WithoutPort(ReadBytes(read)));
        Hold(QStringLiteral("read-%1.wire").arg(name), Transcript(panel->Received()));

        // The same file written back with a value of each page changed.
        const QString written = dir.filePath(QStringLiteral("write-%1.ini").arg(name));
        WriteBytes(written, Edited(ReadBytes(read), WrittenEdits()));
        panel->ClearReceived();
        ASSERT_EQ(RunCli(TBatchCommand::WriteAll, written), ExitSuccess) << report.join(u'\n').toStdString();
        Hold(QStringLiteral("write-%1.wire").arg(name), Transcript(panel->Received()));
    }
}

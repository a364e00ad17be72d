// Both front ends on the same panel: what the command line reads and writes on values is what the
// window reads and writes with its pages.

#include "cli/BatchRun.h"
#include "shell/SettingsFile.h"
#include "support/Files.h"
#include "support/WindowFixture.h"

#include <QDir>
#include <QMessageBox>
#include <QToolButton>

#include <algorithm>

namespace {

// The command line run in this process beside the window, against the fixture's simulated panel,
// with the window's short timings; the window is disconnected first, as two programs cannot share
// the port.
class FrontEnds : public WindowFixture {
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

TEST_F(FrontEnds, ReadAllWritesTheFileTheWindowSavesAfterItsReadAll) {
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

TEST_F(FrontEnds, WriteAllKeepsABackupThenSendsWhatTheWindowSends) {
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

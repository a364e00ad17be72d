// Every page's read and write registered on shared settings, walked as read-all and write-all walk
// them, on the test's thread against the simulated panel.

#include "operations/SettingsRoutines.h"
#include "operations/SettingsFiles.h"
#include "pages/MsgFileU.h"
#include "settings/AccessCodes.h"
#include "settings/PageRules.h"
#include "settings/Zones.h"
#include "support/Files.h"
#include "support/GoldenPanels.h"
#include "support/TransferFixture.h"
#include "text/IniFile.h"

#include <QTemporaryDir>

namespace {

const QString kGolden = QStringLiteral(ORVEL_GOLDEN_DIR "/");

class SettingsRoutines : public TransferFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(catalogue.load(QStringLiteral(ORVEL_DATA_DIR "/Messages.txt")));
        // Nobody drains the queue while a walk runs on this thread: what does not fit is dropped.
        queue.SetStopCheck([] { return true; });
        RegisterSettingsRoutines(device, settings, &catalogue, dir.filePath("history.sqlite"));
        TIniFile defaults;
        ASSERT_EQ(defaults.Open(kGolden + "defaults.ini", TIniOpen::MustExist), "");
        starting = StartingSettings(&defaults, &catalogue);
    }
    void SetPanel(const std::function<void(sim::PanelState&)>& set) {
        panel.WithState([&](sim::PanelState& s) {
            s = sim::PanelState{};
            s.clock = "12:30:05 01/05/24";
            set(s);
        });
    }
    // A read of every page from the starting values, with the rules of a read.
    TPanelSettings ReadAll() {
        settings.SetValues(starting);
        device.ReadAllForBackup();
        EXPECT_TRUE(device.LastReadSound.load());
        TPanelSettings values = settings.Values();
        ApplyReadRules(values, &catalogue);
        return values;
    }
    TMsgFile catalogue;
    QTemporaryDir dir;
    TSharedSettings settings;
    TPanelSettings starting;
};

} // namespace

// The files a read-all saves and the lines a write-all of them sends, changed on every page, are
// the golden ones.
TEST_F(SettingsRoutines, AWalkReadsAndWritesAsTheGoldenFilesSay) {
    for (const TPanelCase& state : PanelCases()) {
        SCOPED_TRACE(state.name);
        SetPanel(state.set);
        const QString name = QLatin1String(state.name);
        const QString read = dir.filePath(name + ".ini");
        ASSERT_EQ(SaveSettingsValues(read, {QStringLiteral("PORT"), QStringLiteral("6183")}, ReadAll()), "");
        EXPECT_TRUE(SameLines(ReadBytes(read), ReadBytes(kGolden + "read-" + name + ".ini")));

        WriteBytes(read, Edited(ReadBytes(read), WrittenEdits()));
        TPanelSettings values = settings.Values();
        ASSERT_EQ(LoadSettingsValues(read, values, &catalogue), "");
        settings.SetValues(values);
        panel.ClearReceived();
        device.WriteAll();
        // A code ticked only in partitions the panel does not use is left out, and said.
        EXPECT_EQ(device.LastWriteSound.load(), CodesWithoutPartitions(values).isEmpty());
        EXPECT_TRUE(SameLines(Transcript(panel.Received()), WrittenLines(state.name)));
    }
}

// A zone in a partition its list cannot show keeps the panel's digit through a read and a write,
// even when a file in between says no item.
TEST_F(SettingsRoutines, APartitionDigitTheListCannotShowIsWrittenBack) {
    SetPanel([](sim::PanelState& s) { s.zones[2].partition = '7'; });
    TPanelSettings values = ReadAll();
    EXPECT_EQ(values.Field(kZonesSection, "cbRazdNum3")->value, "-1");
    values.Set(kZonesSection, "cbRazdNum2", "3", TOrigin::File);
    settings.SetValues(values);
    device.WriteAll();
    const auto zones = panel.WithState([](const sim::PanelState& s) { return s.zones; });
    EXPECT_EQ(zones[2].partition, '7');
    EXPECT_EQ(zones[1].partition, '3');
}

// What the panel answers is all a read changes: a read stopped part-way by the panel's error leaves
// what it did not reach, typed values and view settings among them, as it was.
TEST_F(SettingsRoutines, AStoppedReadSetsOnlyWhatThePanelAnswered) {
    SetPanel([](sim::PanelState& s) { s.objectNumber = "4321"; });
    panel.SetFault("+z", sim::Fault::Error);
    TPanelSettings typed = starting;
    typed.Set("formRazd", "showQuick1Empty", "1", TOrigin::Typed);
    typed.Set("formKeys", "etCode5", "5555", TOrigin::Typed);
    settings.SetValues(typed);
    device.ReadAllForBackup();
    EXPECT_FALSE(device.LastReadSound.load());
    const TPanelSettings values = settings.Values();
    EXPECT_EQ(values.Field("formCommon", "etO")->value, "4321");
    EXPECT_EQ(values.Field("formCommon", "etO")->origin, TOrigin::Panel);
    EXPECT_EQ(values.Field("formKeys", "etCode5")->value, "5555");
    EXPECT_EQ(values.Field("formKeys", "etCode5")->origin, TOrigin::Typed);
    EXPECT_EQ(values.Field("formRazd", "showQuick1Empty")->value, "1");
}

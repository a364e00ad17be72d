// The page rules on values, held to the golden files without a window: a read of every page with
// the rules of a read gives the file the window saves after its read-all, and that file loaded with
// the rules of a load and written gives the lines the window's write-all sends.

#include "settings/PageRules.h"
#include "pages/MsgFileU.h"
#include "settings/FieldTable.h"
#include "settings/Partitions.h"
#include "settings/SettingsCodec.h"
#include "support/Files.h"
#include "support/GoldenPanels.h"
#include "support/TransferFixture.h"
#include "text/IniFile.h"
#include "transfer/AccessCodes.h"
#include "transfer/CommonSettings.h"
#include "transfer/NetworkSettings.h"
#include "transfer/Partitions.h"
#include "transfer/SystemEvents.h"
#include "transfer/Thresholds.h"
#include "transfer/Zones.h"

#include <QTemporaryDir>

namespace {

// A page's read into the values of every page.
class TInto : public TTransferEvents {
  public:
    TInto(TPanelSettings& values, QString section) : m_values(values), m_section(std::move(section)) {}
    void Took(const QString& field, const QString& value) override {
        TakePanelValue(m_values, m_section, field, value);
    }
    void Shown(const QString&, const QString&) override {}
    void Marked(const QStringList&, TFieldState) override {}
    std::optional<QString> LabelCaption(const QString&) const override { return std::nullopt; }

  private:
    TPanelSettings& m_values;
    const QString m_section;
};

// The page sections of a settings file as values; the window's own sections are left out.
TPanelSettings PageSections(const TIniFile& ini) {
    TPanelSettings values;
    for (const QString& section : ini.Sections()) {
        if (SettingsFileSections().contains(section) && section != kHistorySection) {
            for (const QString& key : ini.Keys(section))
                values.Set(section, key, ini.ReadString(section, key), TOrigin::File);
        }
    }
    return values;
}

QByteArray FileOf(const TPanelSettings& values, const QString& path) {
    TIniFile ini;
    EXPECT_EQ(ini.Open(path), "");
    WriteSettings(ini, values);
    EXPECT_EQ(ini.Save(), "");
    return ReadBytes(path);
}

class ReadRules : public TransferFixture {
  protected:
    // Every page read in the order of a read-all's walk, from the factory settings.
    TPanelSettings ReadAll() {
        TIniFile defaults;
        EXPECT_EQ(defaults.Open(QStringLiteral(ORVEL_GOLDEN_DIR "/defaults.ini"), TIniOpen::MustExist), "");
        TPanelSettings values = PageSections(defaults);
        const auto read = [&](const QString& section, const std::function<void(TTransfer&)>& routine) {
            TInto into(values, section);
            TTransfer transfer(device, into);
            routine(transfer);
        };
        read(QStringLiteral("formCommon"), [](TTransfer& t) { ReadCommonSettings(t); });
        const TPanelSettings shown = values;
        read(QStringLiteral("formATests"), [&](TTransfer& t) { ReadSystemEvents(t, shown); });
        read(QStringLiteral("formLAN"), [](TTransfer& t) { ReadNetworkSettings(t); });
        read(QStringLiteral("formShleif"), [&](TTransfer& t) { ReadZones(t, &catalogue); });
        read(QStringLiteral("formRazd"), [](TTransfer& t) { ReadPartitions(t); });
        read(QStringLiteral("formACP"), [](TTransfer& t) { ReadLoopThresholds(t); });
        read(QStringLiteral("formKeys"), [](TTransfer& t) { ReadAccessCodes(t); });
        ApplyReadRules(values, &catalogue);
        return values;
    }
    // The page writes of a write-all's walk, with values as they stand; the lines the panel got.
    QByteArray WriteAll(const TPanelSettings& values) {
        panel.ClearReceived();
        TPanelSettings taken;
        const auto write = [&](const QString& section, const std::function<void(TTransfer&)>& routine) {
            TInto into(taken, section);
            TTransfer transfer(device, into);
            routine(transfer);
        };
        write(QStringLiteral("formCommon"), [&](TTransfer& t) { WriteCommonSettings(t, values); });
        write(QStringLiteral("formATests"), [&](TTransfer& t) { WriteSystemEvents(t, values); });
        write(QStringLiteral("formLAN"), [&](TTransfer& t) { WriteNetworkSettings(t, values); });
        write(QStringLiteral("formShleif"), [&](TTransfer& t) { WriteZones(t, values, &catalogue); });
        write(QStringLiteral("formRazd"), [&](TTransfer& t) { WritePartitions(t, values); });
        write(QStringLiteral("formACP"), [&](TTransfer& t) { WriteLoopThresholds(t, values); });
        write(QStringLiteral("formKeys"), [&](TTransfer& t) { WriteAccessCodes(t, values); });
        return Transcript(panel.Received());
    }
    void SetPanel(const TPanelCase& state) {
        panel.WithState([&](sim::PanelState& s) {
            s = sim::PanelState{};
            s.clock = "12:30:05 01/05/24";
            state.set(s);
        });
    }
    TMsgFile catalogue;
    QTemporaryDir dir;
};

} // namespace

TEST_F(ReadRules, AReadOnValuesGivesTheFileTheWindowSaves) {
    ASSERT_TRUE(catalogue.load(QStringLiteral(ORVEL_DATA_DIR "/Messages.txt")));
    for (const TPanelCase& state : PanelCases()) {
        SCOPED_TRACE(state.name);
        SetPanel(state);
        TIniFile golden;
        ASSERT_EQ(golden.Open(QStringLiteral(ORVEL_GOLDEN_DIR "/read-%1.ini").arg(QLatin1String(state.name)),
                              TIniOpen::MustExist),
                  "");
        const QString name = QLatin1String(state.name);
        EXPECT_EQ(FileOf(ReadAll(), dir.filePath(name + QStringLiteral("-model.ini"))),
                  FileOf(PageSections(golden), dir.filePath(name + QStringLiteral("-window.ini"))));
    }
}

// A write-all starts from the panel's settings read for its backup; the file loaded over them with
// the rules of a load, then the pages written in the walk's order, send what the window's write-all
// sent after the same read, line for line (the recorded lines after the read's last record, before
// the restart).
TEST_F(ReadRules, AFileLoadedAndWrittenOnValuesSendsTheWindowsLines) {
    ASSERT_TRUE(catalogue.load(QStringLiteral(ORVEL_DATA_DIR "/Messages.txt")));
    for (const TPanelCase& state : PanelCases()) {
        SCOPED_TRACE(state.name);
        SetPanel(state);
        TPanelSettings values = ReadAll();
        const QString path = dir.filePath(QStringLiteral("written.ini"));
        WriteBytes(
            path,
            Edited(ReadBytes(QStringLiteral(ORVEL_GOLDEN_DIR "/read-%1.ini").arg(QLatin1String(state.name))),
                   WrittenEdits()));
        TIniFile file;
        ASSERT_EQ(file.Open(path, TIniOpen::MustExist), "");
        const TPanelSettings loaded = PageSections(file);
        for (const TPanelSettings::TField& field : loaded.AllFields())
            values.Set(field.section, field.key, field.value, TOrigin::File);
        ApplyLoadRules(values, &catalogue);

        EXPECT_EQ(WriteAll(values), WrittenLines(state.name));
    }
}

// The rules alone, on values set by hand: what each decides.
TEST(ReadRulesAlone, NumberFieldsRadioGroupsAndPartitionKinds) {
    TPanelSettings values;
    TakePanelValue(values, "formATests", "ewi", "15");
    EXPECT_EQ(ValueOf(values, "formATests", "ewi"), "015");
    TakePanelValue(values, "formCommon", "rbAlarmBtnOn", "1");
    TakePanelValue(values, "formCommon", "rbAlarmBtnOn4", "1");
    EXPECT_EQ(ValueOf(values, "formCommon", "rbAlarmBtnOn"), "0");
    EXPECT_EQ(ValueOf(values, "formCommon", "rbAlarmBtnOff"), "0");
    EXPECT_EQ(ValueOf(values, "formCommon", "rbAlarmBtnOn4"), "1");

    // A 24-hour partition 2 with zone 3 in it; zone 1 and 2 in an ordinary partition 1.
    for (const auto& [key, value] : {std::pair{"cb24h2", "1"}, {"meIN2", "020"}, {"meIN1", "015"}})
        TakePanelValue(values, "formRazd", key, value);
    for (const auto& [key, value] : {std::pair{"cbRazdNum1", "0"},
                                     {"cbRazdNum2", "0"},
                                     {"cbRazdNum3", "1"},
                                     {"meTO1", "255"},
                                     {"meTO2", "000"},
                                     {"meTO3", "030"}})
        TakePanelValue(values, "formShleif", key, value);
    ApplyReadRules(values, nullptr);
    EXPECT_EQ(ValueOf(values, "formRazd", "etState2"), kArmed);
    EXPECT_EQ(ValueOf(values, "formRazd", "cbQuick12"), "1");
    EXPECT_EQ(ValueOf(values, "formRazd", "meIN2"), "020"); // a 24-hour partition keeps its delay
    EXPECT_EQ(ValueOf(values, "formShleif", "meTO1"), "254");
    EXPECT_EQ(ValueOf(values, "formShleif", "etType1"), "вход/выход");
    EXPECT_EQ(ValueOf(values, "formShleif", "etType2"), "выходной");
    EXPECT_EQ(ValueOf(values, "formShleif", "meTO3"), "000"); // no entry delay in a 24-hour partition
    EXPECT_EQ(ValueOf(values, "formShleif", "meIN3"), "020");

    // Partition 1 turns fire: both its zones open, their pair and its partner zone join, no delays.
    TakePanelValue(values, "formRazd", "cbFire1", "1");
    TakePanelValue(values, "formRazd", "cbEmpty1", "1");
    TakePanelValue(values, "formShleif", "cbRazdNum2", "3");
    ApplyReadRules(values, nullptr);
    EXPECT_EQ(ValueOf(values, "formRazd", "cbEmpty1"), "0");
    EXPECT_EQ(ValueOf(values, "formRazd", "meIN1"), "000");
    EXPECT_EQ(ValueOf(values, "formShleif", "cbRazdNum2"), "0");
    EXPECT_EQ(ValueOf(values, "formShleif", "cbNorm2"), "0");
    EXPECT_EQ(ValueOf(values, "formShleif", "etType2"), "пожарный");
    EXPECT_EQ(ValueOf(values, "formShleif", "meTO1"), "000");
}

// The factory settings on values are the window's all-defaults file, but for the partitions page's
// view setting, which is the window's and no setting of a panel.
TEST(FactorySettings, AreTheWindowsDefaultsFile) {
    TMsgFile catalogue;
    ASSERT_TRUE(catalogue.load(QStringLiteral(ORVEL_DATA_DIR "/Messages.txt")));
    QTemporaryDir dir;
    TIniFile golden;
    ASSERT_EQ(golden.Open(QStringLiteral(ORVEL_GOLDEN_DIR "/defaults.ini"), TIniOpen::MustExist), "");
    TPanelSettings window;
    const TPanelSettings file = PageSections(golden);
    for (const TPanelSettings::TField& field : file.AllFields()) {
        if (FindFieldInfo(field.section, field.key))
            window.Set(field.section, field.key, field.value, field.origin);
    }
    EXPECT_EQ(FileOf(FactorySettings(&catalogue), dir.filePath(QStringLiteral("model.ini"))),
              FileOf(window, dir.filePath(QStringLiteral("window.ini"))));
}

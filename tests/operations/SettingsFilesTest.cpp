// Settings files on values: loaded as the pages load them, saved as the window saves them.

#include "operations/SettingsFiles.h"
#include "pages/MsgFileU.h"
#include "settings/SettingsCodec.h"
#include "support/Files.h"
#include "support/GoldenPanels.h"
#include "support/QtPrint.h"
#include "text/IniFile.h"

#include <QTemporaryDir>

namespace {

const QString kGolden = QStringLiteral(ORVEL_GOLDEN_DIR "/");

// The connection and debug switches a golden file holds, so that a file saved with them compares
// whole.
TConnectSettings ConnectOf(const TIniFile& ini) {
    TConnectSettings connect;
    connect.comPort = ini.ReadString(QStringLiteral("Connect"), QStringLiteral("ComPort"));
    connect.masterKey = ini.ReadString(QStringLiteral("Connect"), QStringLiteral("MasterKey"));
    connect.debugMemo = ini.ReadBool(QStringLiteral("Debug"), QStringLiteral("Memo"), false);
    connect.debugLog = ini.ReadBool(QStringLiteral("Debug"), QStringLiteral("Log"), false);
    return connect;
}

class SettingsFiles : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(catalogue.load(QStringLiteral(ORVEL_DATA_DIR "/Messages.txt"))); }
    TMsgFile catalogue;
    QTemporaryDir dir;
};

} // namespace

// The window's defaults with a file loaded over them and saved: the golden file loaded first,
// whose values set off the page rules across pages (the later ones were each loaded over the one
// before).
TEST_F(SettingsFiles, AFileLoadedOverTheDefaultsSavesAsTheWindowSavesIt) {
    TIniFile defaults;
    ASSERT_EQ(defaults.Open(kGolden + "defaults.ini", TIniOpen::MustExist), "");
    const TPanelSettings starting = StartingSettings(&defaults, &catalogue);
    {
        const TFileCase& file = FileCases().front();
        const QString in = dir.filePath(QStringLiteral("in.ini"));
        WriteBytes(in, Edited(ReadBytes(kGolden + "defaults.ini"), file.edits));
        TPanelSettings values = starting;
        ASSERT_EQ(LoadSettingsValues(in, values, &catalogue), "");

        const QString golden = kGolden + QStringLiteral("loaded-%1.ini").arg(QLatin1String(file.name));
        TIniFile want;
        ASSERT_EQ(want.Open(golden, TIniOpen::MustExist), "");
        const QString out = dir.filePath(QStringLiteral("out-%1.ini").arg(QLatin1String(file.name)));
        ASSERT_EQ(SaveSettingsValues(out, ConnectOf(want), values), "");
        EXPECT_TRUE(SameLines(ReadBytes(out), ReadBytes(golden)));
    }
}

// A file that lacks keys: each kind keeps, clears or defaults as a page does; a value a field
// cannot hold leaves it as it was or selects nothing.
TEST_F(SettingsFiles, AKeyAFileLacksOrAValueAFieldCannotHoldTakesItsKindsRule) {
    TPanelSettings values = StartingSettings(nullptr, &catalogue);
    // Values other than the factory ones, to see which rule leaves which.
    values.Set("formCommon", "etO", "1234", TOrigin::Typed);       // edit box
    values.Set("formLAN", "mePort", "08080", TOrigin::Typed);      // masked
    values.Set("formCommon", "cbSyr", "1", TOrigin::Typed);        // check box
    values.Set("formATests", "ComboBox1", "2", TOrigin::Typed);    // list
    values.Set("formCommon", "rbAlarmBtnOn", "0", TOrigin::Typed); // radio buttons
    values.Set("formCommon", "rbAlarmBtnOff", "1", TOrigin::Typed);
    values.Set("formShleif", "cbAdemco1", "3", TOrigin::Typed); // a list of the catalogue
    const QString path = dir.filePath("partial.ini");
    WriteBytes(path, "[formShleif]\r\ncbAdemco1=9999\r\ncbRazdNum2=abc\r\nmyView=7\r\n");
    ASSERT_EQ(LoadSettingsValues(path, values, &catalogue), "");

    struct TCase {
        const char* section;
        const char* key;
        const char* value;
    };
    const TCase cases[] = {
        {"formCommon", "etO", "0050"},       // an edit box takes its factory default
        {"formLAN", "mePort", "08080"},      // a masked field keeps its value
        {"formCommon", "cbSyr", "0"},        // a check box is cleared
        {"formATests", "ComboBox1", "0"},    // a list selects its first item
        {"formCommon", "rbAlarmBtnOn", "1"}, // radio buttons go back to their factory choice
        {"formCommon", "rbAlarmBtnOff", "0"},
        {"formShleif", "cbAdemco1", "-1"}, // no such item: none selected
        {"formShleif", "cbRazdNum2", "0"}, // no number: the first item
        {"formShleif", "myView", "7"},     // a page's own key stays as the file has it
    };
    for (const TCase& c : cases) {
        const auto field = values.Field(c.section, c.key);
        ASSERT_TRUE(field.has_value()) << c.key;
        EXPECT_EQ(field->value, c.value) << c.key;
    }
}

TEST_F(SettingsFiles, AFileThatCannotBeReadLeavesTheValuesAndOneThatCannotBeWrittenSaysSo) {
    TPanelSettings values = StartingSettings(nullptr, &catalogue);
    const TPanelSettings before = values;
    EXPECT_NE(LoadSettingsValues(dir.filePath("missing.ini"), values, &catalogue), "");
    EXPECT_EQ(values.AllFields().size(), before.AllFields().size());
    EXPECT_EQ(values.Field("formCommon", "etO")->value, before.Field("formCommon", "etO")->value);

    WriteBytes(dir.filePath("blocked"), "x");
    EXPECT_NE(SaveSettingsValues(dir.filePath("blocked/out.ini"), {}, values), "");
}

// Without current.ini the event log's columns are at their narrowest; with one, as it says.
TEST_F(SettingsFiles, TheViewSettingsComeFromCurrentIni) {
    const TPanelSettings none = StartingSettings(nullptr, &catalogue);
    EXPECT_EQ(none.Field(kHistorySection, "width1")->value, "105");
    EXPECT_EQ(none.Field("formRazd", "showQuick1Empty")->value, "0");

    const QString path = dir.filePath("current.ini");
    WriteBytes(path, "[formHistory]\r\nwidth1=321\r\n[formRazd]\r\nshowQuick1Empty=1\r\n");
    TIniFile current;
    ASSERT_EQ(current.Open(path, TIniOpen::MustExist), "");
    const TPanelSettings given = StartingSettings(&current, &catalogue);
    EXPECT_EQ(given.Field(kHistorySection, "width1")->value, "321");
    EXPECT_EQ(given.Field(kHistorySection, "width2")->value, "60");
    EXPECT_EQ(given.Field("formRazd", "showQuick1Empty")->value, "1");
}

/*
 * Checks the store of panel field values: lookup by section and key ignores case, and the latest
 * value and origin win while the first key spelling stays. It also covers listing by origin and by
 * section, clearing, and writing one origin's values onto an INI file.
 */
#include "settings/PanelSettings.h"
#include "text/IniFile.h"

#include <gtest/gtest.h>

TEST(PanelSettings, AFieldIsFoundWithoutRegardToCaseAndKeepsItsLatestValueAndOrigin) {
    TPanelSettings settings;
    settings.Set("formCommon", "etO", "0050", TOrigin::File);
    settings.Set("formRazd", "etSyr", "030", TOrigin::Panel);
    settings.Set("FORMCOMMON", "ETO", "9999", TOrigin::Panel);

    const auto field = settings.Field("formcommon", "eto");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->value, "9999");
    EXPECT_EQ(field->origin, TOrigin::Panel);
    EXPECT_EQ(field->key, "etO"); // the spelling it was first set with
    EXPECT_FALSE(settings.Field("formCommon", "meMasterKey"));
    // Both Panel values count, including etO, which the later Panel write took over from File.
    EXPECT_EQ(settings.Fields(TOrigin::Panel).size(), 2);
    EXPECT_TRUE(settings.Fields(TOrigin::File).isEmpty());
    EXPECT_EQ(settings.SectionFields("FormRazd").size(), 1);

    settings.Clear();
    EXPECT_TRUE(settings.IsEmpty());
    EXPECT_FALSE(settings.Field("formCommon", "etO"));
}

// Only the values of the origin asked for go onto a file, each in its key's place.
TEST(PanelSettings, WritingOntoAFileReplacesValuesWhereTheyStand) {
    TIniFile ini; // in memory only
    ini.WriteString("formRazd", "etSyr", "045");
    ini.WriteString("formRazd", "eca", "010");
    ini.WriteString("formCommon", "etO", "7777");
    TPanelSettings settings;
    settings.Set("formCommon", "etO", "9999", TOrigin::Panel);
    settings.Set("formRazd", "etSyr", "077", TOrigin::Panel);
    settings.Set("formRazd", "eca", "020", TOrigin::Typed);
    // Only the Panel values go onto the file, so eca keeps its file value and the key order is
    // unchanged.
    settings.WriteOnto(ini, TOrigin::Panel);

    EXPECT_EQ(ini.ReadString("formCommon", "etO"), "9999");
    EXPECT_EQ(ini.ReadString("formRazd", "etSyr"), "077");
    EXPECT_EQ(ini.ReadString("formRazd", "eca"), "010");
    EXPECT_EQ(ini.Keys("formRazd"), (QStringList{"etSyr", "eca"}));
}

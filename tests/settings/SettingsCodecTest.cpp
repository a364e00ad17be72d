#include "settings/SettingsCodec.h"
#include "settings/FieldTable.h"
#include "settings/PanelSettings.h"
#include "support/Files.h"
#include "text/IniFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every field of the pages' sections of a file, as values that came from it.
TPanelSettings PageValuesOf(const TIniFile& ini) {
    TPanelSettings values;
    for (const QString& section : ini.Sections()) {
        if (SettingsFileSections().contains(section))
            for (const QString& key : ini.Keys(section))
                values.Set(section, key, ini.ReadString(section, key), TOrigin::File);
    }
    return values;
}

// The same fields, the pages' own view settings first and in their order, then the table's fields in
// the opposite order of sections and keys: the file's order must be the codec's.
TPanelSettings Shuffled(const TPanelSettings& values) {
    TPanelSettings shuffled;
    QList<TPanelSettings::TField> tableFields;
    for (const TPanelSettings::TField& field : values.AllFields()) {
        if (FindFieldInfo(field.section, field.key))
            tableFields.prepend(field);
        else
            shuffled.Set(field.section, field.key, field.value, field.origin);
    }
    for (const TPanelSettings::TField& field : tableFields)
        shuffled.Set(field.section, field.key, field.value, field.origin);
    return shuffled;
}

// The connection's sections come first in every file; the codec writes the pages' after them.
void WriteConnectionSections(const TIniFile& from, TIniFile& to) {
    for (const QString& section : {QStringLiteral("Connect"), QStringLiteral("Debug")})
        for (const QString& key : from.Keys(section))
            to.WriteString(section, key, from.ReadString(section, key));
}

} // namespace

// Each file the window saved (the factory state, loaded files, panels read) comes out of the codec
// byte for byte, whatever order its values were set in.
TEST(SettingsCodec, WritesTheWindowsFilesByteForByte) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name :
         {"defaults.ini", "loaded-allday-partition.ini", "loaded-both-kinds.ini", "loaded-codes.ini",
          "loaded-fire-partition.ini", "read-factory.ini", "read-fire.ini", "read-network.ini"}) {
        SCOPED_TRACE(name);
        const QString golden = QStringLiteral(ORVEL_GOLDEN_DIR "/") + QLatin1String(name);
        TIniFile original;
        ASSERT_EQ(original.Open(golden, TIniOpen::MustExist), "");
        const QString path = dir.filePath(QLatin1String(name));
        TIniFile written;
        ASSERT_EQ(written.Open(path), "");
        WriteConnectionSections(original, written);
        WriteSettings(written, Shuffled(PageValuesOf(original)));
        ASSERT_EQ(written.Save(), "");
        EXPECT_EQ(ReadBytes(path), ReadBytes(golden));
    }
}

TEST(SettingsCodec, WritesOnlyWhatValuesHoldAndSectionsOfNoPageLast) {
    TIniFile ini; // in memory only
    TPanelSettings values;
    values.Set("Notes", "line", "kept", TOrigin::Typed);
    values.Set("formRazd", "showQuick1Empty", "1", TOrigin::Typed); // a view setting of the page
    values.Set("formRazd", "etSyr", "045", TOrigin::Panel);
    values.Set("formCommon", "etO", "1234", TOrigin::File);
    WriteSettings(ini, values);

    EXPECT_EQ(ini.Sections(), QStringList({"formCommon", "formRazd", "Notes"}));
    EXPECT_EQ(ini.Keys("formCommon"), QStringList({"etO"}));
    EXPECT_EQ(ini.Keys("formRazd"), QStringList({"etSyr", "showQuick1Empty"}));
    EXPECT_EQ(ini.ReadString("formRazd", "etSyr"), "045");
}

// A file that holds a page's keys keeps them where they stand; new ones follow.
TEST(SettingsCodec, KeysAFileHoldsKeepTheirPlace) {
    TIniFile ini;
    ini.WriteString("formCommon", "cbSyr", "0");
    ini.WriteString("formCommon", "Remark", "by hand");
    TPanelSettings values;
    values.Set("formCommon", "etO", "0050", TOrigin::Typed);
    values.Set("formCommon", "cbSyr", "1", TOrigin::Typed);
    WriteSettings(ini, values);

    EXPECT_EQ(ini.Keys("formCommon"), QStringList({"cbSyr", "Remark", "etO"}));
    EXPECT_EQ(ini.ReadString("formCommon", "cbSyr"), "1");
    EXPECT_EQ(ini.ReadString("formCommon", "Remark"), "by hand");
}

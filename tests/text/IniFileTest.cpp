#include "text/IniFile.h"

#include "support/Files.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct IniFixture : ::testing::Test {
    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.filePath(name); }
};

} // namespace

TEST_F(IniFixture, IniFileNamesValuesAndOrder) {
    const QString path = Path("plain.ini");
    WriteBytes(path, "[B]\nz=1\na=2\n[A]\nk=  spaced value  \nn=12x\nb=7\n");
    TIniFile ini;
    ASSERT_EQ(ini.Open(path), "");
    EXPECT_EQ(ini.ReadString("a", "K"), "spaced value"); // blanks around a value do not count
    EXPECT_EQ(ini.ReadInteger("A", "n", -5), -5);
    EXPECT_TRUE(ini.ReadBool("A", "b", false));
    EXPECT_TRUE(ini.ReadBool("A", "n", true)); // not a number: the default
    EXPECT_FALSE(ini.ReadBool("A", "n", false));
    EXPECT_TRUE(ini.ValueExists("b", "Z"));
    EXPECT_FALSE(ini.ValueExists("B", "y"));
    EXPECT_TRUE(ini.SectionExists("a"));

    ini.WriteString("C", "line", "one\ntwo=2");
    ini.WriteInteger("b", "Z", 5);
    ini.WriteBool("B", "new", true);
    ASSERT_EQ(ini.Save(), "");
    TIniFile back;
    ASSERT_EQ(back.Open(path), "");
    EXPECT_EQ(back.Sections(), QStringList({"B", "A", "C"}));
    EXPECT_EQ(back.Keys("B"), QStringList({"z", "a", "new"}));
    EXPECT_EQ(back.ReadString("C", "line"), "one two=2"); // one value stays one line
    EXPECT_FALSE(back.ValueExists("C", "two"));
    EXPECT_EQ(back.ReadString("B", "new"), "1");
}

TEST_F(IniFixture, CyrillicIsStoredAsCp1251) {
    const QString path = Path("cyr.ini");
    TIniFile ini;
    ASSERT_EQ(ini.Open(path), "");
    ini.WriteString("formRazd", "etName", "Раздел №1 «Склад»");
    ASSERT_EQ(ini.Save(), "");
    const QByteArray bytes = ReadBytes(path);
    EXPECT_TRUE(bytes.contains("etName=\xD0\xE0\xE7\xE4\xE5\xEB \xB9"
                               "1 \xAB\xD1\xEA\xEB\xE0\xE4\xBB\r\n"))
        << bytes.toHex().constData();
    TIniFile back;
    ASSERT_EQ(back.Open(path), "");
    EXPECT_EQ(back.ReadString("FORMRAZD", "ETNAME"), "Раздел №1 «Склад»");
}

#include "text/IniFile.h"

#include "support/Files.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct IniFixture : ::testing::Test {
    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.filePath(name); }
};

unsigned ModeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

} // namespace

// Settings files hold the master key and the user codes: a saved file is its owner's alone, a new
// one and one that others could read before.
TEST_F(IniFixture, ASavedFileIsReadableByItsOwnerAlone) {
    for (const bool existed : {false, true}) {
        const QString path = Path(existed ? "existing.ini" : "new.ini");
        if (existed) {
            WriteBytes(path, "[A]\r\nk=1\r\n");
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther);
        }
        TIniFile ini;
        ASSERT_EQ(ini.Open(path), "");
        ini.WriteString("A", "k", "2");
        ASSERT_EQ(ini.Save(), "");
        EXPECT_EQ(ModeOf(path), 0600u) << existed;
    }
}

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

// Files written by hand or by other programs: quotes are part of a value (the format has none), an
// empty section name is a section like any other (a save leaves it
// out only when it holds no keys), a key that starts with the bytes of a UTF-8 byte order mark keeps
// them as part of its name (cp1251 "п»ї"), and lines that are neither are dropped, a "[" line
// without "]" too.
TEST_F(IniFixture, MalformedFilesLoadAsStated) {
    const QString path = Path("odd.ini");
    WriteBytes(path, "[]\nempty=1\n[s]\n[]\n[t]\n[s]\n\xEF\xBB\xBFkey=2\nq=\"  x \"\nn=\" 12 "
                     "\"\nhalf=\"open\n=novalue\nnoequals\n[\n");
    TIniFile ini;
    ASSERT_EQ(ini.Open(path), "");
    EXPECT_EQ(ini.Sections(), QStringList({"", "s", "t"})); // a section named again continues it
    EXPECT_EQ(ini.ReadString("", "empty"), "1");
    EXPECT_EQ(ini.Keys("s"), QStringList({"\u043F\u00BB\u0457key", "q", "n", "half"}));
    EXPECT_FALSE(ini.ValueExists("s", "key"));
    EXPECT_EQ(ini.ReadString("s", "q"), "\"  x \"");
    EXPECT_EQ(ini.ReadInteger("s", "n", -1), -1);
    EXPECT_EQ(ini.ReadString("s", "half"), "\"open");
    ASSERT_EQ(ini.Save(), "");
    TIniFile back;
    ASSERT_EQ(back.Open(path), "");
    EXPECT_EQ(back.Sections(), ini.Sections());
    EXPECT_EQ(back.Keys("s"), ini.Keys("s"));
    EXPECT_EQ(back.ReadString("", "empty"), "1");
    EXPECT_EQ(back.ReadString("s", "q"), "\"  x \"");

    // An unclosed section line is no section: the keys after it stay in the section before.
    WriteBytes(path, "[a]\nk=1\n[b\r\nx=2\r\n  [\ny=3\n");
    ASSERT_EQ(ini.Open(path), "");
    EXPECT_EQ(ini.Sections(), QStringList({"a"}));
    EXPECT_EQ(ini.Keys("a"), QStringList({"k", "x", "y"}));
    ASSERT_EQ(ini.Save(), "");
    ASSERT_EQ(back.Open(path), "");
    EXPECT_EQ(back.Keys("a"), QStringList({"k", "x", "y"}));

    // A nameless section with keys is written first, without its "[]" line.
    WriteBytes(path, "[a]\nk=1\n[]\nx=2\n");
    ASSERT_EQ(ini.Open(path), "");
    EXPECT_EQ(ini.Sections(), QStringList({"a", ""}));
    ASSERT_EQ(ini.Save(), "");
    EXPECT_TRUE(ReadBytes(path).startsWith("x=2\r\n")) << ReadBytes(path).constData();
    ASSERT_EQ(back.Open(path), "");
    EXPECT_EQ(back.Sections(), QStringList({"", "a"}));
    EXPECT_EQ(back.ReadString("", "x"), "2");

    WriteBytes(path, "[]\n[a]\nk=1\n");
    ASSERT_EQ(ini.Open(path), "");
    EXPECT_EQ(ini.Sections(), QStringList({"", "a"}));
    ASSERT_EQ(ini.Save(), "");
    ASSERT_EQ(back.Open(path), "");
    EXPECT_EQ(back.Sections(), QStringList({"a"}));
}

/*
 * Checks the vetting of a settings file before it is written to a panel. Each test writes bytes to
 * a temporary file and runs CheckSettingsForWrite on it. The window's saved files must pass, files
 * that are not whole settings files are refused, a single bad value gives one problem naming its
 * key and line, and a missing key is named. The page's tolerance for blanks in loaded port and MAC
 * values is checked separately.
 */
#include "settings/SettingsCheck.h"
#include "settings/FieldTable.h"
#include "support/Files.h"
#include "support/QtPrint.h"
#include "text/Cp1251.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The catalogue's lists hold this many items in the files the window saved.
constexpr int kCatalogueItems = 40;

// Reads a saved reference file from the directory the build passes in ORVEL_GOLDEN_DIR.
QByteArray Golden(const char* name) {
    return ReadBytes(QStringLiteral(ORVEL_GOLDEN_DIR "/") + QLatin1String(name));
}

// The file with one key's value (UTF-8 here, cp1251 in the file) replaced; the key must be there.
QByteArray WithValue(QByteArray file, const char* key, const char* utf8) {
    const QByteArray value = ToCp1251(QString::fromUtf8(utf8));
    // The key must start a line other than the first, and the value runs to the next carriage
    // return, so the file needs CRLF line ends.
    const QByteArray start = QByteArray("\n") + key + "=";
    const qsizetype at = file.indexOf(start);
    // A missing key fails the test here.
    EXPECT_GE(at, 0) << key;
    const qsizetype from = at + start.size();
    file.replace(from, file.indexOf('\r', from) - from, value);
    return file;
}

// The key's line is counted from one: the newlines up to and including the one before the key,
// plus one, so a key on the third line has two before it and gives 3.
int LineOf(const QByteArray& file, const char* key) {
    const qsizetype at = file.indexOf(QByteArray("\n") + key + "=");
    return int(file.left(at + 1).count('\n')) + 1;
}

class SettingsCheck : public ::testing::Test {
  protected:
    // Each call overwrites the same file in a temporary directory that lives as long as the
    // fixture.
    QList<TSettingsProblem> Check(const QByteArray& bytes) {
        const QString path = dir.filePath(QStringLiteral("file.ini"));
        WriteBytes(path, bytes);
        return CheckSettingsForWrite(path, kCatalogueItems);
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(SettingsCheck, FilesTheWindowSavedMayGoToAPanel) {
    for (const char* name :
         {"defaults.ini", "loaded-allday-partition.ini", "loaded-both-kinds.ini", "loaded-codes.ini",
          "loaded-fire-partition.ini", "read-factory.ini", "read-fire.ini", "read-network.ini"}) {
        SCOPED_TRACE(name);
        // Each problem becomes a failure carrying its own text.
        for (const TSettingsProblem& problem : Check(Golden(name)))
            ADD_FAILURE() << problem.text.toStdString();
    }
}

// Files that once reset the object number, deleted codes and set every zone violated.
TEST_F(SettingsCheck, FilesThatAreNoWholeSettingsFileAreRefused) {
    const QByteArray whole = Golden("read-network.ini");
    const struct {
        const char* name;
        QByteArray bytes;
        const char* firstProblem;
    } cases[] = {
        {"empty", QByteArray(), "нет раздела [formCommon]"},
        {"random bytes", QByteArray::fromHex("8f13c2a0ff00117e5d3b9a0c4e6f21d7"), "нет раздела [formCommon]"},
        {"firmware image", ":100000000C9434000C9451000C9451000C94510061\r\n:00000001FF\r\n",
         "нет раздела [formCommon]"},
        {"cut in half", whole.left(whole.size() / 2), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<TSettingsProblem> problems = Check(c.bytes);
        ASSERT_FALSE(problems.isEmpty());
        // For the cut file any problem will do; the first problem's text is compared only where a
        // case gives one.
        if (c.firstProblem) {
            EXPECT_EQ(problems.first().text, QString::fromUtf8(c.firstProblem));
        }
    }
    // The half names the keys it lost, and the pages that are gone.
    const QList<TSettingsProblem> half = Check(whole.left(whole.size() / 2));
    EXPECT_TRUE(std::any_of(half.begin(), half.end(), [](const TSettingsProblem& p) {
        return p.text == QStringLiteral("нет раздела [formATests]");
    }));
}

TEST_F(SettingsCheck, AValueItsFieldCannotTakeIsNamedWithItsLine) {
    const QByteArray whole = Golden("read-network.ini");
    const struct {
        const char* key;
        const char* value;
    } refused[] = {
        {"etCode1", "12a4"},
        {"meMIP", "300 . 400 . 1 . 1"},
        {"etO", "ZZZZ"},
        {"etO", "12345"},
        {"mePort", "70000"},
        {"meMac", "GG:00:00:00:00:00"},
        {"meGAT", "10.0.0.1"},
        {"etPswd", "Пароль"},
        {"etPswd", "ABCDEFGHIJK"},
        {"meTO3", "1x0"},
        {"meIN1", ""},
        {"meMCode", "12345"},
        {"cbAdemco1", "-1"},
        {"cbAdemco1", "40"},
        {"cbRazdNum1", "6"},
        {"cbH1", "24"},
        {"ComboBox1", "два"},
        {"cbSyr", "yes"},
        {"rb1", ""},
        {"caa", "300"},
        {"etZAMn1", "abc"},
        {"etNomZone11", "x"},
        {"etNomZone11", "255"},
    };
    // Every refused value must give exactly one problem, for that key, at the line WithValue left
    // it on, with its text prefixed by that line number.
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        const QByteArray file = WithValue(whole, c.key, c.value);
        const QList<TSettingsProblem> problems = Check(file);
        ASSERT_EQ(problems.size(), 1);
        EXPECT_EQ(problems[0].key, QLatin1String(c.key));
        EXPECT_EQ(problems[0].line, LineOf(file, c.key));
        EXPECT_TRUE(problems[0].text.startsWith(QStringLiteral("строка %1: ").arg(LineOf(file, c.key))));
    }
    // What the fields take besides the usual form.
    const struct {
        const char* key;
        const char* value;
    } taken[] = {
        {"etO", "00ab"}, {"etPswd", ""},       {"etNomZone11", ""},  {"meTO3", "300"},
        {"cbSyr", "2"},  {"etZAMn1", "обрыв"}, {"cbRazdNum1", "-1"}, // a partition its list cannot show: the
                                                                     // panel's digit goes back
    };
    // These values, though outside the usual form, must give no problem at all.
    for (const auto& c : taken) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        EXPECT_TRUE(Check(WithValue(whole, c.key, c.value)).isEmpty());
    }
}

TEST_F(SettingsCheck, AMissingKeyIsNamedAndAFileThatCannotBeReadIsAProblem) {
    QByteArray file = Golden("read-network.ini");
    const qsizetype at = file.indexOf("\nmeMASK=");
    // Removes everything from the start of the meMASK line through its closing newline.
    file.remove(at + 1, file.indexOf('\n', at + 1) - at);
    const QList<TSettingsProblem> problems = Check(file);
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems[0].text, QStringLiteral("[formLAN] нет ключа meMASK"));
    // A path with no file behind it gives exactly one problem.
    EXPECT_EQ(CheckSettingsForWrite(dir.filePath(QStringLiteral("none.ini")), kCatalogueItems).size(), 1);
}

// A file loaded into the window: the port's and MAC address's blanks are zeros there, as the page
// makes them; nothing else is let through.
TEST(SettingsCheckLoaded, BlanksCountAsZerosInThePortAndMacOnly) {
    const struct {
        const char* section;
        const char* key;
        const char* value;
        bool taken;
    } cases[] = {
        {"formLAN", "mePort", "1 443", true},
        {"formLAN", "meMac", "B:CD:EF:01:23:45", true}, // the file trimmed the leading blank
        {"formLAN", "meMac", "0B:CD: F:01:23:45", true},
        {"formLAN", "mePort", "70000", false},
        {"formLAN", "meMac", "GG:00:00:00:00:00", false},
        {"formLAN", "meMac", "B:CD:EF:01:23:4", false},
        {"formLAN", "meMIP", "300 . 400 . 1 . 1", false},
        {"formKeys", "etCode1", "12a4", false},
        {"formCommon", "etO", "ZZZZ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // FieldTakesLoaded judges one value of one field. A blank in the port or MAC counts as a
        // zero, as in "1 443", while a short MAC or any out-of-range or non-hex value is refused.
        const TFieldInfo* field = FindFieldInfo(QLatin1String(c.section), QLatin1String(c.key));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(FieldTakesLoaded(QLatin1String(c.section), *field, QString::fromUtf8(c.value), -1),
                  c.taken);
    }
}

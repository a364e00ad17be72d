/*
 * Tests settings backups: how a backup's file name is built from object number, time and sequence
 * number and recognised again, and how SaveSettingsBackup creates the folder, numbers each file
 * per object, prunes old ones and drops a copy that matches the newest. The file content comes
 * from a callback passed to SaveSettingsBackup. It is either a counter that makes every file
 * differ or an INI writer whose content depends only on object number and clock. BackupsOfObject
 * and BackupsBeyond are checked on plain name lists, and a final test checks the permission bits
 * of a backup and its folder.
 */
#include "operations/Backups.h"
#include "support/Files.h"
#include "support/QtPrint.h"
#include "text/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A settings file's stand-in that differs from the one before: what a backup holds is its writer's
// business.
QString Save(const QString& path) {
    // The static counter is shared across calls and tests, so each written file differs from the
    // one before and no save is ever judged unchanged. The empty return signals no error.
    static int saved = 0;
    WriteBytes(path, "[formCommon]\r\netO=" + QByteArray::number(++saved) + "\r\n");
    return {};
}

// A settings file written as the tool writes them, with the panel's clock.
std::function<QString(const QString&)> SaveSettings(const char* objectNumber, const char* clock) {
    // The object number and clock are written under formCommon, so two files differ only where
    // these two values differ.
    return [=](const QString& path) {
        TIniFile ini;
        ini.Open(path);
        ini.WriteString(QStringLiteral("formCommon"), QStringLiteral("etTime"), QString::fromLatin1(clock));
        ini.WriteString(QStringLiteral("formCommon"), QStringLiteral("etO"),
                        QString::fromLatin1(objectNumber));
        return ini.Save();
    };
}

// The file's permission bits as the system has them.
unsigned ModeOf(const QString& path) {
    struct stat info {};
    // The 0777 mask keeps only the permission bits and drops the file type. A failed stat gives 0,
    // which matches no expected mode.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

QStringList FilesIn(const QString& folder) {
    // Lists only files, sorted by name, so subfolders never appear.
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

TEST(Backups, NamedByObjectDateTimeAndNumber) {
    const QDateTime when(QDate(2024, 5, 1), QTime(9, 3, 7));
    const struct {
        const char* object;
        int sequence;
        const char* name;
    } cases[] = {
        {"0A1B", 7, "Объект 0A1B 2024-05-01 09-03-07 №7.ini"},
        {" 0a/1b\\:", 1, "Объект 0a1b 2024-05-01 09-03-07 №1.ini"}, // nothing that is no letter or digit
        {"", 12, "Объект без номера 2024-05-01 09-03-07 №12.ini"},
        {"..", 1, "Объект без номера 2024-05-01 09-03-07 №1.ini"},
        {"0050", 0, "Объект 0050 2024-05-01 09-03-07.ini"}, // as backups were named before numbers
    };
    // Characters that are not letters or digits are dropped, so " 0a/1b\\:" becomes "0a1b". An
    // empty result, as from "" or "..", gets the name for an object without a number. Sequence 0
    // adds no number suffix.
    for (const auto& c : cases) {
        const QString name = BackupFileName(QString::fromUtf8(c.object), when, c.sequence);
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.object;
        EXPECT_TRUE(IsBackupFile("/any/folder/" + name)) << c.object;
    }
    EXPECT_FALSE(IsBackupFile(QStringLiteral("/any/Объект 0050 заметки.ini")));
    EXPECT_FALSE(IsBackupFile(QStringLiteral("/any/current.ini")));
    // The folder name "backups/" is appended to the given folder.
    EXPECT_EQ(BackupFolder(QStringLiteral("/opt/orvel/")), "/opt/orvel/backups/");
}

TEST(Backups, FolderIsMadeAndEachBackupTakesTheNextNumber) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("app/backups/");
    const QDateTime when(QDate(2024, 5, 1), QTime(9, 3, 7));
    const TBackup first = SaveSettingsBackup(folder, QStringLiteral("0050"), when, Save);
    ASSERT_EQ(first.error, "");
    EXPECT_EQ(first.path, folder + "Объект 0050 2024-05-01 09-03-07 №1.ini");
    EXPECT_TRUE(QFile::exists(first.path));
    EXPECT_EQ(BackupSavedText(first), "Настройки панели сохранены в файл " + first.path);
    // Saved again at the same second, the next file for object 0050 gets №2 and the first stays.
    // Object 0051 starts again at №1, so numbering runs per object.
    const TBackup second = SaveSettingsBackup(folder, QStringLiteral("0050"), when, Save);
    ASSERT_EQ(second.error, "");
    EXPECT_EQ(second.path, folder + "Объект 0050 2024-05-01 09-03-07 №2.ini");
    EXPECT_TRUE(QFile::exists(first.path));
    const TBackup other = SaveSettingsBackup(folder, QStringLiteral("0051"), when, Save);
    EXPECT_EQ(other.path, folder + "Объект 0051 2024-05-01 09-03-07 №1.ini");

    // A file where the folder should be.
    WriteBytes(dir.filePath("blocked"), "x");
    // Creating the folder fails because "blocked" is a file, and the failure comes back as a
    // non-empty error.
    const TBackup blocked =
        SaveSettingsBackup(dir.filePath("blocked/backups"), QStringLiteral("0050"), when, Save);
    EXPECT_FALSE(blocked.error.isEmpty());
}

TEST(Backups, TheFirstAndTheNewestAreKeptInTheOrderOfTheirNumbers) {
    // The day is zero-padded to two digits. A sequence of 0 leaves out the " №n" part, and the
    // optional suffix goes just before ".ini".
    const auto name = [](const char* object, int day, int sequence, const char* suffix = "") {
        return QStringLiteral("Объект %1 2024-05-%2 09-03-07%3%4.ini")
            .arg(QLatin1String(object))
            .arg(day, 2, 10, QLatin1Char('0'))
            .arg(sequence > 0 ? QStringLiteral(" №%1").arg(sequence) : QString())
            .arg(QLatin1String(suffix));
    };
    // Out of order on purpose. Backups without a number came first, by date (a second one within a
    // second orders after it); numbered ones follow by number, whatever their dates say.
    const QStringList files{name("0050", 9, 2),
                            name("0050", 3, 0),
                            name("0050", 1, 0),
                            name("0050", 2, 0, " (2)"),
                            name("0050", 5, 1),
                            name("0050", 2, 0),
                            name("0050", 1, 3),                        // the clock was set back
                            name("0051", 1, 1),                        // another panel
                            QStringLiteral("Объект 0050 заметки.ini"), // no backup's name
                            QStringLiteral("current.ini")};
    // The unnumbered backups come first by date, with " (2)" after its same-time twin. The
    // numbered ones follow by number, so №3 of day 1 is last. Backups of 0051 and names that are
    // not backups drop out.
    const QStringList ordered{name("0050", 1, 0), name("0050", 2, 0), name("0050", 2, 0, " (2)"),
                              name("0050", 3, 0), name("0050", 5, 1), name("0050", 9, 2),
                              name("0050", 1, 3)};
    EXPECT_EQ(BackupsOfObject(files, QStringLiteral("0050")), ordered);
    // There are seven backups of 0050. Keep 6 keeps the first plus the six newest, which is all of
    // them. Keep 5 deletes only ordered[1]. Keep 2 deletes ordered[1..4], leaving the first and
    // the two newest. Keep 0 still leaves the first and the newest. The lone backup of 0051 and
    // the absent 0052 lose nothing.
    const struct {
        const char* object;
        int keep;
        QStringList deleted;
    } cases[] = {
        {"0050", 20, {}},
        {"0050", 6, {}},
        {"0050", 5, {ordered[1]}},
        {"0050", 2, ordered.mid(1, 4)},
        {"0050", 0, ordered.mid(1, 5)}, // the first and the newest stay
        {"0051", 0, {}},                // the only one
        {"0052", 1, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BackupsBeyond(files, QString::fromLatin1(c.object), c.keep), c.deleted)
            << c.object << " " << c.keep;
}

TEST(Backups, ASaveKeepsTheFirstAndTheNewestAndLeavesOtherFiles) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("backups/");
    QDir().mkpath(folder);
    WriteBytes(folder + "readme.txt", "x");
    const QDateTime start(QDate(2024, 5, 1), QTime(9, 0, 0));
    // With no backup of the object yet, LatestBackup gives an empty path.
    EXPECT_EQ(LatestBackup(folder, QStringLiteral("0050")), "");
    // Saves a second apart get numbers 1 to kBackupsKept+3. Pruning keeps №1 plus the kBackupsKept
    // newest, numbers 4 onward, so kept[1] is №4. The 0051 save and readme.txt are untouched.
    for (int n = 0; n < kBackupsKept + 3; ++n)
        ASSERT_EQ(SaveSettingsBackup(folder, QStringLiteral("0050"), start.addSecs(n), Save).error, "");
    ASSERT_EQ(SaveSettingsBackup(folder, QStringLiteral("0051"), start, Save).error, "");
    const QStringList kept = BackupsOfObject(FilesIn(folder), QStringLiteral("0050"));
    ASSERT_EQ(kept.size(), kBackupsKept + 1);
    EXPECT_EQ(kept[0], BackupFileName(QStringLiteral("0050"), start, 1));
    EXPECT_EQ(kept[1], BackupFileName(QStringLiteral("0050"), start.addSecs(3), 4));
    EXPECT_EQ(LatestBackup(folder, QStringLiteral("0050")),
              folder +
                  BackupFileName(QStringLiteral("0050"), start.addSecs(kBackupsKept + 2), kBackupsKept + 3));
    EXPECT_TRUE(QFile::exists(folder + "readme.txt"));
    EXPECT_EQ(LatestBackup(folder, QStringLiteral("0051")),
              folder + BackupFileName(QStringLiteral("0051"), start, 1));
}

// A clock set back a year: the backup just written is the newest all the same, and stays.
TEST(Backups, AClockSetBackNeverLosesTheBackupJustWritten) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("backups/");
    const QDateTime now(QDate(2026, 12, 1), QTime(9, 0, 0));
    // Fills the folder to kBackupsKept+1 backups before the clock goes back.
    for (int n = 0; n < kBackupsKept + 1; ++n)
        ASSERT_EQ(SaveSettingsBackup(folder, QStringLiteral("0050"), now.addSecs(n), Save).error, "");
    // Dated a year earlier, this save still gets the next number, kBackupsKept+2. It is therefore
    // the newest, and pruning keeps the count at kBackupsKept+1.
    const TBackup written = SaveSettingsBackup(folder, QStringLiteral("0050"), now.addYears(-1), Save);
    ASSERT_EQ(written.error, "");
    EXPECT_FALSE(written.unchanged);
    EXPECT_TRUE(QFile::exists(written.path));
    EXPECT_EQ(LatestBackup(folder, QStringLiteral("0050")), written.path);
    EXPECT_EQ(BackupsOfObject(FilesIn(folder), QStringLiteral("0050")).size(), kBackupsKept + 1);
}

// A panel read again unchanged but for its clock keeps no second copy; the log names the one that
// holds its settings.
TEST(Backups, ABackupThatHoldsWhatTheNewestHoldsIsNotKept) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("backups/");
    const QDateTime when(QDate(2026, 12, 1), QTime(9, 0, 0));
    const TBackup first =
        SaveSettingsBackup(folder, QStringLiteral("0050"), when, SaveSettings("0050", "09:00:00"));
    // Only etTime differs from the first file, so the new copy is reported as unchanged, points at
    // the first path, and leaves no second file.
    const TBackup again = SaveSettingsBackup(folder, QStringLiteral("0050"), when.addSecs(60),
                                             SaveSettings("0050", "09:01:00"));
    ASSERT_EQ(again.error, "");
    EXPECT_TRUE(again.unchanged);
    EXPECT_EQ(again.path, first.path);
    EXPECT_EQ(BackupSavedText(again), "Настройки панели не изменились с резервной копии " + first.path);
    EXPECT_EQ(FilesIn(folder), QStringList{QFileInfo(first.path).fileName()});
    // A different object number is a real change, so a second file stays.
    const TBackup changed = SaveSettingsBackup(folder, QStringLiteral("0050"), when.addSecs(120),
                                               SaveSettings("0051", "09:02:00"));
    EXPECT_FALSE(changed.unchanged);
    EXPECT_EQ(FilesIn(folder).size(), 2);
}

// Settings files hold the master key and every user code.
TEST(Backups, BackupsAndTheirFolderAreTheOwnersAlone) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("backups/");
    // A backup is readable by its owner alone (0600), and so is its folder (0700).
    const TBackup backup = SaveSettingsBackup(folder, QStringLiteral("0050"), QDateTime::currentDateTime(),
                                              SaveSettings("0050", "09:00:00"));
    ASSERT_EQ(backup.error, "");
    EXPECT_EQ(ModeOf(backup.path), 0600);
    EXPECT_EQ(ModeOf(folder), 0700);
}

/*
 * Tests naming and saving settings backups: a file name built from the object number and time, a
 * backups folder under the program folder, and a save that creates the folder and keeps every
 * earlier backup.
 */
#include "shell/Backups.h"
#include "shell/SettingsFile.h"
#include "support/Files.h"
#include "support/QtPrint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(Backups, NamedByObjectDateAndTime) {
    const QDateTime when(QDate(2024, 5, 1), QTime(9, 3, 7));
    const struct {
        const char* object;
        const char* name;
    } cases[] = {
        {"0A1B", "Объект 0A1B 2024-05-01 09-03-07.ini"},
        {" 0a/1b\\:", "Объект 0a1b 2024-05-01 09-03-07.ini"}, // nothing that is no letter or digit
        {"", "Объект без номера 2024-05-01 09-03-07.ini"},
        {"..", "Объект без номера 2024-05-01 09-03-07.ini"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BackupFileName(QString::fromUtf8(c.object), when), QString::fromUtf8(c.name)) << c.object;
    // The given folder gets backups/ appended, with its trailing slash kept.
    EXPECT_EQ(BackupFolder(QStringLiteral("/opt/orvel/")), "/opt/orvel/backups/");
}

TEST(Backups, FolderIsMadeAndNoBackupIsOverwritten) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("app/backups/");
    const QDateTime when(QDate(2024, 5, 1), QTime(9, 3, 7));
    // app/backups does not exist yet, so the first save must create the nested folders.
    const TBackup first = SaveSettingsBackup(folder, QStringLiteral("0050"), when, {});
    ASSERT_EQ(first.error, "");
    EXPECT_EQ(first.path, folder + "Объект 0050 2024-05-01 09-03-07.ini");
    EXPECT_TRUE(QFile::exists(first.path));
    // Same object and same second as the first save, so " (2)" goes before .ini instead of
    // replacing the first file.
    const TBackup second = SaveSettingsBackup(folder, QStringLiteral("0050"), when, {});
    ASSERT_EQ(second.error, "");
    EXPECT_EQ(second.path, folder + "Объект 0050 2024-05-01 09-03-07 (2).ini");
    EXPECT_TRUE(QFile::exists(second.path));

    // A file where the folder should be.
    WriteBytes(dir.filePath("blocked"), "x");
    // "blocked" is a file, so no folder can be made under it, and the save reports an error.
    const TBackup blocked =
        SaveSettingsBackup(dir.filePath("blocked/backups"), QStringLiteral("0050"), when, {});
    EXPECT_FALSE(blocked.error.isEmpty());
}

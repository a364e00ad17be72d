#include "operations/Backups.h"
#include "support/Files.h"
#include "support/QtPrint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A settings file's stand-in: what a backup holds is its writer's business.
QString Save(const QString& path) {
    WriteBytes(path, "[formCommon]\r\n");
    return {};
}

} // namespace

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
    EXPECT_EQ(BackupFolder(QStringLiteral("/opt/orvel/")), "/opt/orvel/backups/");
}

TEST(Backups, FolderIsMadeAndNoBackupIsOverwritten) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("app/backups/");
    const QDateTime when(QDate(2024, 5, 1), QTime(9, 3, 7));
    const TBackup first = SaveSettingsBackup(folder, QStringLiteral("0050"), when, Save);
    ASSERT_EQ(first.error, "");
    EXPECT_EQ(first.path, folder + "Объект 0050 2024-05-01 09-03-07.ini");
    EXPECT_TRUE(QFile::exists(first.path));
    const TBackup second = SaveSettingsBackup(folder, QStringLiteral("0050"), when, Save);
    ASSERT_EQ(second.error, "");
    EXPECT_EQ(second.path, folder + "Объект 0050 2024-05-01 09-03-07 (2).ini");
    EXPECT_TRUE(QFile::exists(second.path));

    // A file where the folder should be.
    WriteBytes(dir.filePath("blocked"), "x");
    const TBackup blocked =
        SaveSettingsBackup(dir.filePath("blocked/backups"), QStringLiteral("0050"), when, Save);
    EXPECT_FALSE(blocked.error.isEmpty());
}

TEST(Backups, OnlyTheObjectsNewestAreKeptAndNeverTheOnlyOneGoes) {
    const auto name = [](const char* object, int day, const char* suffix = "") {
        return QStringLiteral("Объект %1 2024-05-%2 09-03-07%3.ini")
            .arg(QLatin1String(object))
            .arg(day, 2, 10, QLatin1Char('0'))
            .arg(QLatin1String(suffix));
    };
    // Out of order on purpose; the number a second backup within a second gets orders after it.
    const QStringList files{name("0050", 3),
                            name("0050", 1),
                            name("0050", 2, " (2)"),
                            name("0050", 2),
                            name("0051", 1),                           // another panel
                            QStringLiteral("Объект 0050 заметки.ini"), // no backup's name
                            QStringLiteral("current.ini")};
    const struct {
        const char* object;
        int keep;
        QStringList deleted;
    } cases[] = {
        {"0050", 20, {}},
        {"0050", 4, {}},
        {"0050", 2, {name("0050", 1), name("0050", 2)}},
        {"0050", 1, {name("0050", 1), name("0050", 2), name("0050", 2, " (2)")}},
        {"0050", 0, {name("0050", 1), name("0050", 2), name("0050", 2, " (2)")}}, // the newest stays
        {"0051", 0, {}},                                                          // the only one
        {"0052", 1, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BackupsBeyond(files, QString::fromLatin1(c.object), c.keep), c.deleted)
            << c.object << " " << c.keep;
    EXPECT_EQ(BackupsOfObject(files, QStringLiteral("0050")),
              (QStringList{name("0050", 1), name("0050", 2), name("0050", 2, " (2)"), name("0050", 3)}));
}

TEST(Backups, ASaveKeepsTheNewestAndLeavesOtherFiles) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("backups/");
    QDir().mkpath(folder);
    WriteBytes(folder + "readme.txt", "x");
    const QDateTime start(QDate(2024, 5, 1), QTime(9, 0, 0));
    EXPECT_EQ(LatestBackup(folder, QStringLiteral("0050")), "");
    for (int n = 0; n < kBackupsKept + 3; ++n)
        ASSERT_EQ(SaveSettingsBackup(folder, QStringLiteral("0050"), start.addSecs(n), Save).error, "");
    ASSERT_EQ(SaveSettingsBackup(folder, QStringLiteral("0051"), start, Save).error, "");
    const QStringList kept = BackupsOfObject(QDir(folder).entryList(QDir::Files), QStringLiteral("0050"));
    ASSERT_EQ(kept.size(), kBackupsKept);
    EXPECT_EQ(kept.constFirst(), BackupFileName(QStringLiteral("0050"), start.addSecs(3)));
    EXPECT_EQ(LatestBackup(folder, QStringLiteral("0050")),
              folder + BackupFileName(QStringLiteral("0050"), start.addSecs(kBackupsKept + 2)));
    EXPECT_TRUE(QFile::exists(folder + "readme.txt"));
    EXPECT_EQ(LatestBackup(folder, QStringLiteral("0051")),
              folder + BackupFileName(QStringLiteral("0051"), start));
}

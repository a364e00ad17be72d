#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// Copies of a panel's settings kept as settings files in a folder of their own beside current.ini,
// so that what a flash or a write may lose can be loaded back with "Загрузить".

// The folder of backups in the program's folder (appDir ends with a separator).
QString BackupFolder(const QString& appDir);

// A backup's file name: the object number (its letters and digits; "без номера" without any), the
// date and the time, and the backup's number in the object's sequence, such as
// "Объект 0123 2024-05-01 12-30-05 №7.ini". Sequence 0 gives the name without a number, which
// backups had before they were numbered.
QString BackupFileName(const QString& objectNumber, const QDateTime& when, int sequence);

struct TBackup {
    QString path;           // the file written, or the newest backup that already held the same settings
    QString error;          // empty on success
    bool unchanged = false; // nothing new was kept: path is the newest backup, which holds the same
};

// What the log says of a backup that was saved.
QString BackupSavedText(const TBackup& backup);

// How many of one panel's (object number's) newest backups are kept besides its first; older ones
// are deleted as new ones come.
inline constexpr int kBackupsKept = 20;

// Writes a settings file named by the object, the time and the next number of the object's
// sequence into folder with save (which returns an error text, empty on success), making the folder
// (the owner's alone) when missing. A backup that holds what the object's newest one holds, the
// panel's clock apart, is not kept. Then the object's first and its newest kBackupsKept are kept.
// The numbers order the backups, not the clock, which may have been set back.
TBackup SaveSettingsBackup(const QString& folder, const QString& objectNumber, const QDateTime& when,
                           const std::function<QString(const QString& path)>& save);

// The object's backups among file names (without folders), oldest first (by their numbers; those
// without one before them, by date); other files are left out.
QStringList BackupsOfObject(const QStringList& fileNames, const QString& objectNumber);
// The object's backups that go when only its first and its newest keep stay: never the newest one,
// whatever keep says, and never a file that is not one of its backups.
QStringList BackupsBeyond(const QStringList& fileNames, const QString& objectNumber, int keep);
// Deletes the object's backups in folder beyond its first and its newest keep, never justWritten.
void PruneBackups(const QString& folder, const QString& objectNumber, int keep = kBackupsKept,
                  const QString& justWritten = {});
// Whether the file at path is named as a backup (of any object).
bool IsBackupFile(const QString& path);
// The path of the object's newest backup in folder; empty when it has none.
QString LatestBackup(const QString& folder, const QString& objectNumber);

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
// date and the time, such as "Объект 0123 2024-05-01 12-30-05.ini".
QString BackupFileName(const QString& objectNumber, const QDateTime& when);

struct TBackup {
    QString path;  // the file written
    QString error; // empty on success
};

// How many backups of one panel (object number) are kept; older ones are deleted as new ones come.
inline constexpr int kBackupsKept = 20;

// Writes a settings file named by the object and the time into folder with save (which returns an
// error text, empty on success), making the folder when missing; a name already taken gets a
// number, so no backup is overwritten. Then only the object's newest kBackupsKept backups are kept.
TBackup SaveSettingsBackup(const QString& folder, const QString& objectNumber, const QDateTime& when,
                           const std::function<QString(const QString& path)>& save);

// The object's backups among file names (without folders), oldest first; other files are left out.
QStringList BackupsOfObject(const QStringList& fileNames, const QString& objectNumber);
// The object's backups that go when only its newest keep stay: never the newest one, whatever keep
// says, and never a file that is not one of its backups.
QStringList BackupsBeyond(const QStringList& fileNames, const QString& objectNumber, int keep);
// Deletes the object's backups in folder beyond its newest keep.
void PruneBackups(const QString& folder, const QString& objectNumber, int keep = kBackupsKept);
// The path of the object's newest backup in folder; empty when it has none.
QString LatestBackup(const QString& folder, const QString& objectNumber);

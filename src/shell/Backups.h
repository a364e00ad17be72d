#pragma once

#include <QDateTime>
#include <QString>

struct TSettingsTargets;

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

// Writes the pages' settings as a settings file named by the object and the time into folder,
// making the folder when missing; a name already taken gets a number, so no backup is overwritten.
TBackup SaveSettingsBackup(const QString& folder, const QString& objectNumber, const QDateTime& when,
                           const TSettingsTargets& targets);

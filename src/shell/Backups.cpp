/*
 * Names and writes settings backups. SaveSettingsBackup makes the folder and takes
 * BackupFileName's name, or the first numbered variant not yet on disk. It then writes the pages'
 * settings there through SaveSettingsFile.
 */
#include "shell/Backups.h"

#include "shell/SettingsFile.h"

#include <QDir>
#include <QFileInfo>

QString BackupFolder(const QString& appDir) {
    return appDir + QStringLiteral("backups/");
}

QString BackupFileName(const QString& objectNumber, const QDateTime& when) {
    QString object;
    for (const QChar c : objectNumber) {
        // Only letters and digits reach the file name, so "01-23" becomes "0123".
        if (c.isLetterOrNumber())
            object += c;
    }
    if (object.isEmpty())
        object = QStringLiteral("без номера");
    return QStringLiteral("Объект %1 %2.ini")
        .arg(object, when.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")));
}

TBackup SaveSettingsBackup(const QString& folder, const QString& objectNumber, const QDateTime& when,
                           const TSettingsTargets& targets) {
    TBackup backup;
    if (!QDir().mkpath(folder)) {
        backup.error = QStringLiteral("Не удалось создать папку %1").arg(QDir::toNativeSeparators(folder));
        return backup;
    }
    const QString name = BackupFileName(objectNumber, when);
    QString path = QDir(folder).filePath(name);
    // A taken name gets " (2)" before ".ini", then " (3)", and so on.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(QFileInfo(name).completeBaseName() + QStringLiteral(" (%1).ini").arg(n));
    // The path is kept even when the write fails, so the error can name the file.
    backup.path = path;
    backup.error = SaveSettingsFile(path, targets);
    return backup;
}

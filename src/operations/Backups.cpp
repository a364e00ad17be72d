#include "operations/Backups.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The object number as it stands in a backup's name.
QString ObjectPart(const QString& objectNumber) {
    QString object;
    for (const QChar c : objectNumber) {
        if (c.isLetterOrNumber())
            object += c;
    }
    return object.isEmpty() ? QStringLiteral("без номера") : object;
}

} // namespace

QString BackupFolder(const QString& appDir) {
    return appDir + QStringLiteral("backups/");
}

QString BackupFileName(const QString& objectNumber, const QDateTime& when) {
    return QStringLiteral("Объект %1 %2.ini")
        .arg(ObjectPart(objectNumber), when.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")));
}

TBackup SaveSettingsBackup(const QString& folder, const QString& objectNumber, const QDateTime& when,
                           const std::function<QString(const QString& path)>& save) {
    TBackup backup;
    if (!QDir().mkpath(folder)) {
        backup.error = QStringLiteral("Не удалось создать папку %1").arg(QDir::toNativeSeparators(folder));
        return backup;
    }
    const QString name = BackupFileName(objectNumber, when);
    QString path = QDir(folder).filePath(name);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(QFileInfo(name).completeBaseName() + QStringLiteral(" (%1).ini").arg(n));
    backup.path = path;
    backup.error = save(path);
    if (backup.error.isEmpty())
        PruneBackups(folder, objectNumber);
    return backup;
}

QStringList BackupsOfObject(const QStringList& fileNames, const QString& objectNumber) {
    // The name SaveSettingsBackup gives, with the number a second backup within a second gets.
    const QRegularExpression pattern(
        QStringLiteral("^Объект %1 (\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d)(?: \\((\\d+)\\))?\\.ini$")
            .arg(QRegularExpression::escape(ObjectPart(objectNumber))));
    struct TEntry {
        QString name;
        QString stamp;
        int number;
    };
    std::vector<TEntry> entries;
    for (const QString& name : fileNames) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (match.hasMatch())
            entries.push_back(
                {name, match.captured(1), match.captured(2).isEmpty() ? 1 : match.captured(2).toInt()});
    }
    std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
        return a.stamp != b.stamp ? a.stamp < b.stamp : a.number < b.number;
    });
    QStringList names;
    for (const TEntry& entry : entries)
        names << entry.name;
    return names;
}

QStringList BackupsBeyond(const QStringList& fileNames, const QString& objectNumber, int keep) {
    const QStringList backups = BackupsOfObject(fileNames, objectNumber);
    return backups.mid(0, std::max<qsizetype>(0, backups.size() - std::max(keep, 1)));
}

namespace {

QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files);
}

} // namespace

void PruneBackups(const QString& folder, const QString& objectNumber, int keep) {
    // A backup that cannot be deleted stays: nothing is lost by it.
    for (const QString& name : BackupsBeyond(FilesIn(folder), objectNumber, keep))
        QFile::remove(QDir(folder).filePath(name));
}

QString LatestBackup(const QString& folder, const QString& objectNumber) {
    const QStringList backups = BackupsOfObject(FilesIn(folder), objectNumber);
    return backups.isEmpty() ? QString() : QDir(folder).filePath(backups.constLast());
}

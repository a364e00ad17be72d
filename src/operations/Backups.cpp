/*
 * Names, finds, orders, writes and prunes the backup files of each panel, keyed by its object
 * number. A name carries the cleaned object number, a timestamp, a sequence number and possibly a
 * " (n)" copy suffix. BackupEntries parses these names with a single regular expression and sorts
 * them by sequence, then stamp, then copy. SaveSettingsBackup writes through the caller's save
 * function and drops the new file when it matches the newest one except for the clock line. It
 * then prunes the rest through PruneBackups.
 */
#include "operations/Backups.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The object number as it stands in a backup's name.
QString ObjectPart(const QString& objectNumber) {
    // Only letters and digits survive. For example, "01-23/A" becomes "0123A".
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

QString BackupFileName(const QString& objectNumber, const QDateTime& when, int sequence) {
    // The time uses hyphens rather than colons, and the fixed width lets the stamp sort as text.
    const QString stamp = when.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    return sequence > 0
               ? QStringLiteral("Объект %1 %2 №%3.ini").arg(ObjectPart(objectNumber), stamp).arg(sequence)
               : QStringLiteral("Объект %1 %2.ini").arg(ObjectPart(objectNumber), stamp);
}

QString BackupSavedText(const TBackup& backup) {
    const QString path = QDir::toNativeSeparators(backup.path);
    return backup.unchanged ? QStringLiteral("Настройки панели не изменились с резервной копии ") + path
                            : QStringLiteral("Настройки панели сохранены в файл ") + path;
}

namespace {

struct TBackupEntry {
    QString name;
    int sequence; // 0 for a name without a number
    QString stamp;
    // A name without " (n)" counts as copy 1, so "(2)" sorts after it.
    int copy; // the number a second backup within a second got before backups were numbered
};

// The name SaveSettingsBackup gives, with the copy number older backups within a second got.
QRegularExpression BackupPattern(const QString& objectPart) {
    // Capture 1 is the stamp, 2 is the sequence and 3 is the copy. objectPart is pasted in as
    // regex text, so callers pass it escaped, or ".+" to match any object.
    return QRegularExpression(
        QStringLiteral(
            "^Объект %1 (\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d)(?: №(\\d+))?(?: \\((\\d+)\\))?\\.ini$")
            .arg(objectPart));
}

std::vector<TBackupEntry> BackupEntries(const QStringList& fileNames, const QString& objectNumber) {
    const QRegularExpression pattern = BackupPattern(QRegularExpression::escape(ObjectPart(objectNumber)));
    std::vector<TBackupEntry> entries;
    for (const QString& name : fileNames) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (match.hasMatch())
            entries.push_back({name, match.captured(2).toInt(), match.captured(1),
                               match.captured(3).isEmpty() ? 1 : match.captured(3).toInt()});
    }
    // Sequence 0 sorts first, so unnumbered names come before numbered ones, ordered by stamp and
    // then by copy. For example: "…12-30-05.ini", "…12-30-05 (2).ini", "…№1.ini", "…№2.ini".
    std::sort(entries.begin(), entries.end(), [](const TBackupEntry& a, const TBackupEntry& b) {
        if (a.sequence != b.sequence)
            return a.sequence < b.sequence;
        return a.stamp != b.stamp ? a.stamp < b.stamp : a.copy < b.copy;
    });
    return entries;
}

QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files);
}

// The file's lines but the panel's clock, which differs in every read.
std::optional<QList<QByteArray>> LinesApartFromClock(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Lines are compared as raw bytes, so any '\r' stays part of its line.
    QList<QByteArray> lines = file.readAll().split('\n');
    // The key is matched case-insensitively and only at the start of a line.
    lines.removeIf([](const QByteArray& line) { return line.toLower().startsWith("ettime="); });
    return lines;
}

bool SameApartFromClock(const QString& one, const QString& other) {
    const auto a = LinesApartFromClock(one);
    const auto b = LinesApartFromClock(other);
    // A file that cannot be opened makes the pair count as different.
    return a && b && *a == *b;
}

} // namespace

TBackup SaveSettingsBackup(const QString& folder, const QString& objectNumber, const QDateTime& when,
                           const std::function<QString(const QString& path)>& save) {
    TBackup backup;
    if (!QDir().mkpath(folder)) {
        backup.error = QStringLiteral("Не удалось создать папку %1").arg(QDir::toNativeSeparators(folder));
        return backup;
    }
    // Settings hold the master key and every user code: the folder is its owner's alone where that
    // can be set (the files are, whatever the folder).
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const std::vector<TBackupEntry> earlier = BackupEntries(FilesIn(folder), objectNumber);
    // The next number follows the highest one present. For example, backups numbered 3 and 7 give
    // 8, and unnumbered backups alone give 1.
    const int sequence = earlier.empty() ? 1 : earlier.back().sequence + 1;
    const QString name = BackupFileName(objectNumber, when, sequence);
    QString path = QDir(folder).filePath(name);
    // A name already taken gets " (2)", " (3)" and so on before ".ini". For example, "…№7
    // (2).ini", which BackupPattern still matches.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(QFileInfo(name).completeBaseName() + QStringLiteral(" (%1).ini").arg(n));
    backup.path = path;
    // On a save error the path of the attempted file is still reported.
    backup.error = save(path);
    if (!backup.error.isEmpty())
        return backup;
    if (!earlier.empty()) {
        const QString newest = QDir(folder).filePath(earlier.back().name);
        // The new file is dropped only if it can be removed; otherwise it stays and pruning runs
        // as usual.
        if (SameApartFromClock(path, newest) && QFile::remove(path)) {
            backup.path = newest;
            backup.unchanged = true;
            return backup;
        }
    }
    // justWritten is passed so that pruning can never delete the file just saved.
    PruneBackups(folder, objectNumber, kBackupsKept, path);
    return backup;
}

QStringList BackupsOfObject(const QStringList& fileNames, const QString& objectNumber) {
    QStringList names;
    for (const TBackupEntry& entry : BackupEntries(fileNames, objectNumber))
        names << entry.name;
    return names;
}

QStringList BackupsBeyond(const QStringList& fileNames, const QString& objectNumber, int keep) {
    // The first backup holds the panel's settings as they were found: it stays for good.
    const QStringList backups = BackupsOfObject(fileNames, objectNumber);
    // For example, with 25 backups and keep 20, mid(1, 4) deletes entries 1 to 4, which leaves the
    // first and the newest 20. keep 0 is treated as 1, so the newest always stays. A single backup
    // gives mid(1, 0), which is empty.
    return backups.mid(1, std::max<qsizetype>(0, backups.size() - 1 - std::max(keep, 1)));
}

bool IsBackupFile(const QString& path) {
    return BackupPattern(QStringLiteral(".+")).match(QFileInfo(path).fileName()).hasMatch();
}

void PruneBackups(const QString& folder, const QString& objectNumber, int keep, const QString& justWritten) {
    // A backup that cannot be deleted stays: nothing is lost by it.
    for (const QString& name : BackupsBeyond(FilesIn(folder), objectNumber, keep)) {
        const QString path = QDir(folder).filePath(name);
        // Compares file identities rather than name strings.
        if (QFileInfo(path) != QFileInfo(justWritten))
            QFile::remove(path);
    }
}

QString LatestBackup(const QString& folder, const QString& objectNumber) {
    const QStringList backups = BackupsOfObject(FilesIn(folder), objectNumber);
    // The last entry in sequence order is the newest, whatever the timestamps say.
    return backups.isEmpty() ? QString() : QDir(folder).filePath(backups.constLast());
}

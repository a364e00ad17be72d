/*
 * Decides where the program reads its own files and where it writes its settings. ChooseAppFolders
 * makes the choice from facts alone and touches no disk, while AppFolders gathers those facts for
 * this process and creates the settings folder.
 */
#include "operations/AppFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString WithSeparator(const QString& dir) {
    return dir.endsWith(u'/') ? dir : dir + u'/';
}

} // namespace

TAppFolders ChooseAppFolders(const TAppFolderFacts& facts) {
    TAppFolders folders;
    // For example, programDir "/usr/bin/" without Messages.txt gives
    // cleanPath("/usr/bin/../share/orvel11-config") = "/usr/share/orvel11-config", and then
    // "/usr/share/orvel11-config/".
    folders.data =
        facts.messagesBesideProgram
            ? facts.programDir
            : WithSeparator(QDir::cleanPath(facts.programDir + QStringLiteral("../share/") + kProgramName));
    // Without a user folder (no home) the program's own folder is the only place left.
    const bool own = facts.messagesBesideProgram && facts.programDirWritable;
    // The || binds before ?:, so the program folder is chosen when it is our own or when userDir
    // is empty.
    folders.settings = own || facts.userDir.isEmpty() ? facts.programDir : WithSeparator(facts.userDir);
    return folders;
}

QString AppDir() {
    return QCoreApplication::applicationDirPath() + u'/';
}

TAppFolders AppFolders() {
    TAppFolderFacts facts;
    facts.programDir = AppDir();
    facts.messagesBesideProgram = QFileInfo::exists(facts.programDir + QStringLiteral("Messages.txt"));
    facts.programDirWritable = QFileInfo(facts.programDir).isWritable();
    facts.userDir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    const TAppFolders folders = ChooseAppFolders(facts);
    // mkpath also succeeds when the folder already exists.
    QDir().mkpath(folders.settings);
    return folders;
}

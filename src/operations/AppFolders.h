#pragma once

#include <QString>

// The program's name: its file, its folder under share/, and the application name its user folder
// is named by.
inline const QString kProgramName = QStringLiteral("orvel11-config");

// The folder of the program file with a trailing separator.
QString AppDir();

// Where the program finds its own files and keeps what it writes. Built and unpacked next to its
// files, it keeps everything in its own folder, as it always did; installed (the program file in a
// system folder, its files under the prefix's share/), it reads its files from there and writes into
// the user's own folder.
struct TAppFolders {
    QString data;     // Messages.txt; with a trailing separator
    QString settings; // current.ini, windows.ini, backups/, history.sqlite; with a trailing separator
};

// What the choice depends on, as found on the disk.
struct TAppFolderFacts {
    QString programDir;                 // the program file's folder, with a trailing separator
    bool messagesBesideProgram = false; // Messages.txt lies in programDir
    bool programDirWritable = false;
    QString userDir; // the user's own data folder for this program, with or without a separator
};

// The data folder is the program's folder when Messages.txt lies there, otherwise the installed one
// (../share/orvel11-config/ from the program's folder). Settings stay beside the program when it has
// its files there and may write, and go to the user's folder otherwise: a program in /usr/bin shares
// its folder with every other program, even when root could write into it.
TAppFolders ChooseAppFolders(const TAppFolderFacts& facts);

// The folders of this process; the settings folder is made when missing.
TAppFolders AppFolders();

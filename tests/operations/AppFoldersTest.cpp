/*
 * Checks how ChooseAppFolders picks the data and settings folders from facts about the running
 * program: its folder, whether messages sit beside it, whether that folder is writable, and the
 * user's folder. Each case feeds one set of facts and compares both chosen paths.
 */
#include "operations/AppFolders.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

TEST(AppFolders, BuiltOrUnpackedKeepsItsOwnFolderInstalledUsesTheUsers) {
    const struct {
        const char* what;
        const char* programDir;
        bool messages;
        bool writable;
        const char* userDir;
        const char* data;
        const char* settings;
    } cases[] = {
        {"build tree", "/home/u/orvel/build/", true, true, "/home/u/.local/share/orvel11-config",
         "/home/u/orvel/build/", "/home/u/orvel/build/"},
        {"unpacked on a read-only medium", "/media/cd/", true, false, "/home/u/.local/share/orvel11-config",
         "/media/cd/", "/home/u/.local/share/orvel11-config/"},
        {"installed", "/usr/bin/", false, false, "/home/u/.local/share/orvel11-config/",
         "/usr/share/orvel11-config/", "/home/u/.local/share/orvel11-config/"},
        {"installed, run by root", "/usr/bin/", false, true, "/root/.local/share/orvel11-config",
         "/usr/share/orvel11-config/", "/root/.local/share/orvel11-config/"},
        {"installed under another prefix", "/opt/orvel/bin/", false, false,
         "/home/u/.local/share/orvel11-config", "/opt/orvel/share/orvel11-config/",
         "/home/u/.local/share/orvel11-config/"},
        {"no user folder", "/usr/bin/", false, false, "", "/usr/share/orvel11-config/", "/usr/bin/"},
    };
    // From the table: with messages beside the program, data stays in the program folder, and
    // settings do too only when it is writable. Otherwise data goes to the share folder beside the
    // program's parent, and settings go to the user folder with a slash added. When no user folder
    // is given, settings fall back to the program folder.
    for (const auto& c : cases) {
        TAppFolderFacts facts;
        facts.programDir = QString::fromUtf8(c.programDir);
        facts.messagesBesideProgram = c.messages;
        facts.programDirWritable = c.writable;
        facts.userDir = QString::fromUtf8(c.userDir);
        const TAppFolders folders = ChooseAppFolders(facts);
        EXPECT_EQ(folders.data, QString::fromUtf8(c.data)) << c.what;
        EXPECT_EQ(folders.settings, QString::fromUtf8(c.settings)) << c.what;
    }
}

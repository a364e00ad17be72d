#pragma once

class QApplication;

// What every run of the program sets up before its first window: its name (not appended by the
// desktop to every title), Qt's own Russian translations for the standard dialogs and buttons, and
// an icon theme that holds the tool bar's icons.
void ConfigureApplication(QApplication& app);

#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "operations/SettingsFiles.h"

class QAction;
class QComboBox;
class QLineEdit;
class QWidget;
class TIniFile;
class TPageForm;
class TPanelSettings;

// What the settings file reaches in the main window; nothing is owned. Null entries are skipped.
struct TSettingsTargets {
    QComboBox* comPort = nullptr;
    QLineEdit* masterKey = nullptr;
    QAction* debugMemo = nullptr;
    QAction* debugLog = nullptr;
    // The pages whose values a save stores (the settings codec orders the file), and the pages in the
    // order they read their sections.
    std::vector<TPageForm*> saved;
    std::vector<TPageForm*> loadOrder;
};

void SaveAllSettings(TIniFile& ini, const TSettingsTargets& targets);
// What the window's controls hold of a settings file's connection and debug switches.
TConnectSettings ConnectSettingsOf(const TSettingsTargets& targets);
void LoadAllSettings(TIniFile& ini, const TSettingsTargets& targets);

// "Update" / "UpdatePanelVersion" equal to "qomzer", letter case counting.
bool ServiceModeEnabled(const TIniFile& current);

// The work of "Сохранить" and "Загрузить" on a chosen file; each returns an error text, empty on
// success. A save writes the file even when a page's writer fails part-way. With panelValues, the
// fields the panel gave are saved as it gave them, whatever the pages show now (a backup).
QString SaveSettingsFile(const QString& path, const TSettingsTargets& targets,
                         const TPanelSettings* panelValues = nullptr);
// A backup (named as one) loads without its port and master key. A file without any page's section
// is refused; log hears of the pages whose keys the file lacks.
QString LoadSettingsFile(const QString& path, const TSettingsTargets& targets,
                         const std::function<void(const QString&)>& log = {});
// The pages (tree text and how many keys) whose fields the file lacks some of.
QStringList PagesWithAbsentKeys(const TIniFile& ini);

// A file dialog filter written as "description|patterns|description|patterns" as Qt name filters.
QStringList FileDialogFilters(QStringView filter);

// The menu commands: the file dialog, the work, and an error box on failure. Cancel does nothing.
// The dialog opens in folder, where current.ini and the backups are: an installed program's own
// folder is a system one, where a file name typed alone could not be saved.
void SaveSettingsCommand(QWidget* parent, const TSettingsTargets& targets, const QString& folder);
void LoadSettingsCommand(QWidget* parent, const TSettingsTargets& targets, const QString& folder,
                         const std::function<void(const QString&)>& log);

#pragma once

#include "operations/Backups.h"
#include "settings/PanelSettings.h"
#include "text/IniFile.h"

#include <QString>

class TEventCodes;
class TIniFile;

// Settings files on values, for whoever works without the pages.

// What a settings file holds besides the pages: the connection and the debug log's switches.
struct TConnectSettings {
    QString comPort;
    QString masterKey;
    bool debugMemo = false;
    bool debugLog = false;
};

// The settings the pages stand at once they have loaded current.ini: the factory settings, then what
// current holds of each page, with the rules of a load (none when it could not be read), and the
// pages' view settings (without current's, the event log's columns at their narrowest widths and
// no quick-arming columns).
TPanelSettings StartingSettings(const TIniFile* current, const TEventCodes* catalogue);

// The file at path loaded over values as "Загрузить" loads it into the pages, with the rules of a
// load. Returns an error text, empty on success; values are then left as they were.
QString LoadSettingsValues(const QString& path, TPanelSettings& values, const TEventCodes* catalogue);

// Writes a settings file as "Сохранить" does: the connection, then the pages in the file's order.
// An existing file's other sections stay (with how TIniOpen::Replace nothing of it does); one that
// cannot be read is not overwritten. Returns an error text, empty on success.
QString SaveSettingsValues(const QString& path, const TConnectSettings& connect, const TPanelSettings& values,
                           TIniOpen how = TIniOpen::MissingIsEmpty);

// A backup of what a read of every page gave, in folder, named by the object number the panel gave
// (see SaveSettingsBackup).
TBackup SaveReadBackup(const QString& folder, const TConnectSettings& connect, const TPanelSettings& read);

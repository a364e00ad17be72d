/*
 * Builds, loads and saves panel settings files for code that works without the pages, and writes a
 * backup of a full read. Each function returns an error text that is empty on success, except
 * StartingSettings, which cannot fail.
 */
#include "operations/SettingsFiles.h"

#include "history/HistoryRecord.h"
#include "operations/Backups.h"
#include "settings/Common.h"
#include "settings/PageRules.h"
#include "settings/Partitions.h"
#include "settings/SettingsCodec.h"
#include "text/IniFile.h"

namespace {

const QString kConnect = QStringLiteral("Connect");
const QString kDebug = QStringLiteral("Debug");

// A view setting the pages keep in their sections, set when values have none.
void SetWhenAbsent(TPanelSettings& values, const QString& section, const QString& key, const QString& value) {
    if (!values.Field(section, key))
        values.Set(section, key, value, TOrigin::Default);
}

} // namespace

TPanelSettings StartingSettings(const TIniFile* current, const TEventCodes* catalogue) {
    // The order matters: factory values first, then the file's values over them, then the load
    // rules. The view settings are only filled in where nothing has set them, so the file's own
    // view settings stay.
    TPanelSettings values = FactorySettings(catalogue);
    if (current) {
        ReadSettings(*current, values, TOrigin::File, catalogue);
        ApplyLoadRules(values, catalogue);
    }
    SetWhenAbsent(values, kPartitionsSection, QStringLiteral("showQuick1Empty"), QStringLiteral("0"));
    SetWhenAbsent(values, kHistorySection, QStringLiteral("HistoryInFile"), QStringLiteral("0"));
    // This adds one width key per history column, "width0" and up, each taken from the column
    // table.
    for (int c = 0; c < kHistoryColumns; ++c)
        SetWhenAbsent(values, kHistorySection, QStringLiteral("width%1").arg(c),
                      QString::number(kHistoryColumnTable[size_t(c)].width));
    return values;
}

QString LoadSettingsValues(const QString& path, TPanelSettings& values, const TEventCodes* catalogue) {
    TIniFile ini;
    // MustExist makes a missing file an error, and values are left untouched because nothing has
    // been read yet.
    if (QString error = ini.Open(path, TIniOpen::MustExist); !error.isEmpty())
        return error;
    ReadSettings(ini, values, TOrigin::File, catalogue);
    ApplyLoadRules(values, catalogue);
    return {};
}

QString SaveSettingsValues(const QString& path, const TConnectSettings& connect, const TPanelSettings& values,
                           TIniOpen how) {
    TIniFile ini;
    if (QString error = ini.Open(path, how); !error.isEmpty())
        return error;
    // The Connect and Debug sections are written before the pages.
    ini.WriteString(kConnect, QStringLiteral("ComPort"), connect.comPort);
    ini.WriteString(kConnect, QStringLiteral("MasterKey"), connect.masterKey);
    ini.WriteBool(kDebug, QStringLiteral("Memo"), connect.debugMemo);
    ini.WriteBool(kDebug, QStringLiteral("Log"), connect.debugLog);
    WriteSettings(ini, values);
    // The save's error text is returned, or an empty text.
    return ini.Save();
}

TBackup SaveReadBackup(const QString& folder, const TConnectSettings& connect, const TPanelSettings& read) {
    const auto object = read.Field(kCommonSection, kObjectNumberField);
    // The object number names the file only when the panel itself reported it. Otherwise the empty
    // text gives the "без номера" name. The save lambda captures connect and read by reference and
    // is called within SaveSettingsBackup.
    return SaveSettingsBackup(folder, object && object->origin == TOrigin::Panel ? object->value : QString(),
                              QDateTime::currentDateTime(),
                              [&](const QString& path) { return SaveSettingsValues(path, connect, read); });
}

/*
 * Saves and loads the settings file: the connection section (port and master key), the debug
 * section and one section per page. A save opens any existing file first so its other sections
 * survive, writes the pages' stored values and, when given, the panel's values, and saves the file
 * even if a page threw. A load refuses a file with no page section, logs pages with missing keys,
 * skips port and key for backups, and takes out values their fields cannot take before the pages
 * load, marking those fields afterwards. The menu commands wrap both in file dialogs whose filters
 * come from pipe-separated text.
 */
#include "shell/SettingsFile.h"

#include "settings/FieldTable.h"
#include "settings/PageTable.h"
#include "settings/PanelSettings.h"
#include "settings/SettingsCheck.h"
#include "settings/SettingsCodec.h"

#include "operations/Backups.h"
#include "pages/framework/fIn.h"
#include "protocol/MasterKey.h"
#include "text/IniFile.h"
#include "widgets/FieldAccess.h"
#include "widgets/FieldMark.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>

#include <algorithm>
#include <exception>
#include <optional>

// ---------------------------------------------------------------------------------------------------
// All settings

namespace {

const QString kConnect = QStringLiteral("Connect");
const QString kDebug = QStringLiteral("Debug");

void LoadDebugEntry(QAction* entry, const TIniFile& ini, const QString& key) {
    // The entry is triggered rather than checked directly, so its handlers run; a false value in
    // the file never unchecks an entry.
    if (entry && ini.ReadBool(kDebug, key, false) && !entry->isChecked())
        entry->trigger();
}

} // namespace

void SaveAllSettings(TIniFile& ini, const TSettingsTargets& targets) {
    if (targets.comPort)
        ini.WriteString(kConnect, QStringLiteral("ComPort"), targets.comPort->currentText());
    if (targets.masterKey)
        ini.WriteString(kConnect, QStringLiteral("MasterKey"), FieldText(targets.masterKey));
    if (targets.debugMemo)
        ini.WriteBool(kDebug, QStringLiteral("Memo"), targets.debugMemo->isChecked());
    if (targets.debugLog)
        ini.WriteBool(kDebug, QStringLiteral("Log"), targets.debugLog->isChecked());
    // All saved pages store into one TPanelSettings in targets.saved order before it is written in
    // one go.
    TPanelSettings values;
    for (TPageForm* page : targets.saved)
        page->StoreValues(values);
    WriteSettings(ini, values);
}

TConnectSettings ConnectSettingsOf(const TSettingsTargets& targets) {
    TConnectSettings connect;
    if (targets.comPort)
        connect.comPort = targets.comPort->currentText();
    if (targets.masterKey)
        connect.masterKey = FieldText(targets.masterKey);
    // An absent debug entry counts as unchecked.
    connect.debugMemo = targets.debugMemo && targets.debugMemo->isChecked();
    connect.debugLog = targets.debugLog && targets.debugLog->isChecked();
    return connect;
}

void LoadAllSettings(TIniFile& ini, const TSettingsTargets& targets) {
    if (targets.comPort) {
        const QString port = ini.ReadString(kConnect, QStringLiteral("ComPort"));
        // An empty or absent port leaves the port list as it was.
        if (!port.isEmpty())
            targets.comPort->setCurrentText(port);
    }
    if (targets.masterKey)
        SetFieldText(targets.masterKey,
                     ini.ReadString(kConnect, QStringLiteral("MasterKey"), QLatin1String(kFactoryMasterKey)));
    LoadDebugEntry(targets.debugMemo, ini, QStringLiteral("Memo"));
    LoadDebugEntry(targets.debugLog, ini, QStringLiteral("Log"));
    for (TPageForm* page : targets.loadOrder) {
        page->LoadSettings(ini);
        ApplyMarkReset(*page); // a file's values are not the panel's
    }
}

bool ServiceModeEnabled(const TIniFile& current) {
    // Service mode is on only when this key holds exactly this word; any other value or an absent
    // key turns it off.
    return current.ReadString(QStringLiteral("Update"), QStringLiteral("UpdatePanelVersion")) ==
           QLatin1String("qomzer");
}

// ---------------------------------------------------------------------------------------------------
// The "Настройки" commands

QString SaveSettingsFile(const QString& path, const TSettingsTargets& targets,
                         const TPanelSettings* panelValues) {
    TIniFile ini;
    // An existing file that cannot be read is not overwritten: its other sections would be lost.
    if (QString error = ini.Open(path); !error.isEmpty())
        return error;
    QString pageError;
    // A page that throws does not stop the save: the file is saved with what was written, and both
    // errors come back joined by a newline.
    try {
        SaveAllSettings(ini, targets);
        if (panelValues)
            panelValues->WriteOnto(ini, TOrigin::Panel);
    } catch (const std::exception& e) {
        pageError = QString::fromLocal8Bit(e.what());
    }
    const QString saveError = ini.Save();
    if (pageError.isEmpty())
        return saveError;
    return saveError.isEmpty() ? pageError : pageError + u'\n' + saveError;
}

QStringList PagesWithAbsentKeys(const TIniFile& ini) {
    QStringList pages;
    for (const TPageRow& row : kPageTable) {
        const TPageFields* table = FindPageFields(QLatin1String(row.section));
        if (!table)
            continue;
        // Counts the page's field keys missing from its section, giving for example «title» (3)
        // for three missing keys; pages with no field table are skipped.
        const auto absent =
            std::count_if(table->fields.begin(), table->fields.end(), [&](const TFieldInfo& field) {
                return !ini.ValueExists(QLatin1String(row.section), QString::fromUtf8(field.key));
            });
        if (absent > 0)
            pages << QStringLiteral("«%1» (%2)").arg(QString::fromUtf8(row.treeText)).arg(absent);
    }
    return pages;
}

namespace {

// A value of a settings file that its field cannot take.
struct TInvalidValue {
    QWidget* field;
    const TFieldInfo* info;
    QString value;
    int line;
    // Set only for text, masked and number fields.
    bool kept; // the field keeps what it showed (a text field would show the value changed)
};

int ItemCount(const QWidget* field) {
    const auto* combo = qobject_cast<const QComboBox*>(field);
    // -1 tells FieldTakesLoaded the field has no item list.
    return combo ? combo->count() : -1;
}

// The values of ini that their fields cannot take. The text fields among them keep what they show:
// their values in ini (in memory only) become the shown ones, so that a load leaves them as they are.
QList<TInvalidValue> TakeOutInvalidValues(TIniFile& ini, const QString& path,
                                          const TSettingsTargets& targets) {
    QList<TInvalidValue> invalid;
    QFile file(path);
    const TValueLines lines(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    for (TPageForm* page : targets.loadOrder) {
        const QString section = page->PageName();
        const TPageFields* table = FindPageFields(section);
        if (!table || !ini.SectionExists(section))
            continue;
        // Built at most once per page, and only when a kept field turns up.
        std::optional<TPanelSettings> shown;
        for (const TFieldInfo& info : table->fields) {
            const QString key = QLatin1String(info.key);
            QWidget* field = page->FindField(key);
            if (!field || !ini.ValueExists(section, key))
                continue;
            const QString value = ini.ReadString(section, key);
            if (FieldTakesLoaded(section, info, value, ItemCount(field)))
                continue;
            // Check boxes, radio buttons and lists follow the file's own rules for odd values.
            const bool kept = info.kind == TValueKind::Text || info.kind == TValueKind::Masked ||
                              info.kind == TValueKind::Number;
            if (kept) {
                if (!shown)
                    shown = StoredValues(*page);
                if (const auto now = shown->Field(section, key))
                    ini.WriteString(section, key, now->value);
            }
            // The value and line recorded are the file's own, for the log line after the load.
            invalid.append({field, &info, value, lines.Line(section, key), kept});
        }
    }
    return invalid;
}

} // namespace

QString LoadSettingsFile(const QString& path, const TSettingsTargets& targets,
                         const std::function<void(const QString&)>& log) {
    TIniFile ini;
    if (QString error = ini.Open(path, TIniOpen::MustExist); !error.isEmpty())
        return error;
    // An empty, foreign or damaged file would set every page to what an absent key gives.
    const bool settings = std::any_of(kPageTable.begin(), kPageTable.end(), [&](const TPageRow& row) {
        return ini.SectionExists(QLatin1String(row.section));
    });
    if (!settings)
        return QStringLiteral("Файл %1 не загружен: в нём нет настроек ни одной страницы.")
            .arg(QDir::toNativeSeparators(path));
    if (const QStringList absent = PagesWithAbsentKeys(ini); !absent.isEmpty() && log)
        log(QStringLiteral("В файле %1 нет части параметров, они взяли значения по правилам загрузки; "
                           "страницы (число параметров): %2")
                .arg(QDir::toNativeSeparators(path), absent.join(QStringLiteral(", "))));
    // A backup holds the port and key of the connection that saved it; loading one gives the panel's
    // settings back and leaves this connection's port and key alone.
    TSettingsTargets loaded = targets;
    if (IsBackupFile(path)) {
        loaded.comPort = nullptr;
        loaded.masterKey = nullptr;
    }
    // Marks from an earlier load are cleared first, so only this file's invalid values end up
    // marked.
    for (TPageForm* page : targets.loadOrder)
        ClearInvalidValues(page);
    // This must come before LoadAllSettings, so the kept fields load their shown values instead of
    // the invalid ones.
    const QList<TInvalidValue> invalid = TakeOutInvalidValues(ini, path, targets);
    try {
        LoadAllSettings(ini, loaded);
    } catch (const std::exception& e) {
        // Nothing is marked when the load fails part-way.
        return QString::fromLocal8Bit(e.what()); // the pages keep the values set so far
    }
    // Marked once the load has set every field: what changes a field from now on clears its mark.
    for (const TInvalidValue& bad : invalid) {
        MarkInvalidValue(bad.field, bad.value);
        if (log)
            log(QStringLiteral("Файл %1, строка %2: %3=%4 — недопустимое значение; поле «%5» %6.")
                    .arg(QDir::toNativeSeparators(path))
                    .arg(bad.line)
                    .arg(QLatin1String(bad.info->key), bad.value, QString::fromUtf8(bad.info->caption),
                         bad.kept ? QStringLiteral("сохранило прежнее значение и отмечено красным")
                                  : QStringLiteral("отмечено красным")));
    }
    return {};
}

namespace {

void ShowError(QWidget* parent, const QString& error) {
    if (!error.isEmpty())
        QMessageBox::critical(parent, QStringLiteral("Ошибка"), error);
}

} // namespace

QStringList FileDialogFilters(QStringView filter) {
    const QList<QStringView> parts = filter.split(u'|');
    QStringList filters;
    // Parts are taken in description and pattern pairs, and an odd last part is ignored;
    // "Settings|*.ini;*.bak" gives "Settings (*.ini *.bak)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].toString();
        const QString patterns = parts[i + 1].toString().replace(u';', u' ');
        // Qt takes the patterns from the parentheses of the description.
        filters << (description.contains(u'(') ? description
                                               : description + QStringLiteral(" (") + patterns + u')');
    }
    return filters;
}

void SaveSettingsCommand(QWidget* parent, const TSettingsTargets& targets, const QString& folder) {
    QFileDialog dialog(parent, QString(), folder);
    dialog.setNameFilters(FileDialogFilters(u"Файл настроек(*.ini)|*.ini"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("ini"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // A save from the menu writes no panel values.
    ShowError(parent, SaveSettingsFile(dialog.selectedFiles().constFirst(), targets));
}

void LoadSettingsCommand(QWidget* parent, const TSettingsTargets& targets, const QString& folder,
                         const std::function<void(const QString&)>& log) {
    QFileDialog dialog(parent, QString(), folder);
    dialog.setNameFilters(FileDialogFilters(u"Файл настроек (*.ini)|*.ini|Все файлы (*.*)|*.*"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("ini"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    ShowError(parent, LoadSettingsFile(dialog.selectedFiles().constFirst(), targets, log));
}

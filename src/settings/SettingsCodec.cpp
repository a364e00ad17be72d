/*
 * Converts between TPanelSettings and settings files. WriteSettings writes the known page sections
 * in file order and then any other section that values hold; WriteSection writes a section's table
 * fields in table order and then its remaining keys. ReadSettings reads the known sections back,
 * taking each table field through LoadedValue's rules for its kind and copying every other key as
 * it stands.
 */
#include "settings/SettingsCodec.h"

#include "settings/AccessCodes.h"
#include "settings/Common.h"
#include "settings/FieldTable.h"
#include "settings/Network.h"
#include "settings/PanelSettings.h"
#include "settings/Partitions.h"
#include "settings/SystemEvents.h"
#include "settings/Thresholds.h"
#include "settings/Zones.h"
#include "text/IniFile.h"

#include <QSet>

const QStringList& SettingsFileSections() {
    // The file's section order, which differs from the page tree's order in kPageTable.
    static const QStringList sections{kCommonSection,     kNetworkSection,     kKeysSection,
                                      kHistorySection,    kZonesSection,       kPartitionsSection,
                                      kThresholdsSection, kSystemEventsSection};
    return sections;
}

namespace {

void WriteSection(TIniFile& ini, const TPanelSettings& values, const QString& section) {
    const QList<TPanelSettings::TField> held = values.SectionFields(section);
    // No section is written for a section that values hold nothing of.
    if (held.isEmpty())
        return;
    QSet<QString> written; // keys in lower case, as they match
    // Table fields go first, so the file follows the table's order rather than the order in which
    // values were set.
    if (const TPageFields* table = FindPageFields(section)) {
        for (const TFieldInfo& info : table->fields) {
            const QString key = QString::fromUtf8(info.key);
            if (const auto field = values.Field(section, key)) {
                ini.WriteString(section, key, field->value);
                // Lower case, so the second pass skips such a key even when values spell it
                // differently.
                written.insert(key.toLower());
            }
        }
    }
    for (const TPanelSettings::TField& field : held) {
        // The remaining keys are written with the spelling values keep, in first-set order.
        if (!written.contains(field.key.toLower()))
            ini.WriteString(section, field.key, field.value);
    }
}

} // namespace

void WriteSettings(TIniFile& ini, const TPanelSettings& values) {
    QSet<QString> done;
    for (const QString& section : SettingsFileSections()) {
        WriteSection(ini, values, section);
        // Lower-cased, so a section that values spell differently is not written a second time.
        done.insert(section.toLower());
    }
    for (const TPanelSettings::TField& field : values.AllFields()) {
        if (done.contains(field.section.toLower()))
            continue;
        // Other sections follow in the order their first field was set.
        WriteSection(ini, values, field.section);
        done.insert(field.section.toLower());
    }
}

namespace {

int ItemCount(const TFieldInfo& field, const TEventCodes* catalogue) {
    // A non-empty items string counts its lines. Otherwise catalogue items are counted until
    // CodeOfItem gives an empty code, and without a catalogue the count is 0.
    if (*field.items)
        return int(QString::fromUtf8(field.items).split(u'\n').size());
    int count = 0;
    while (catalogue && !catalogue->CodeOfItem(count).isEmpty())
        ++count;
    return count;
}

// What a field holds once the file is loaded; none leaves it as it was.
std::optional<QString> LoadedValue(const TIniFile& ini, const QString& section, const TFieldInfo& field,
                                   const TEventCodes* catalogue) {
    const QString key = QString::fromUtf8(field.key);
    const bool present = ini.ValueExists(section, key);
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    switch (field.kind) {
    case TValueKind::Masked:
        // A masked value present in the file is taken without checking, and an absent one leaves
        // the field as it was.
        return present ? std::optional(ini.ReadString(section, key)) : std::nullopt;
    case TValueKind::Text:
        // An absent key takes the factory text.
        return present ? ini.ReadString(section, key) : QString::fromUtf8(field.factory);
    case TValueKind::Number: {
        bool ok = false;
        const int number = ini.ReadString(section, key).trimmed().toInt(&ok, 10);
        // A text that is no integer, or an integer outside minimum to maximum, yields none, so the
        // old value stays.
        if (!ok || number < field.minimum || number > field.maximum)
            return std::nullopt;
        return QString::number(number);
    }
    case TValueKind::Check:
        // A key the file lacks reads as cleared.
        return flag(ini.ReadBool(section, key, false));
    case TValueKind::Radio:
        return flag(ini.ReadBool(section, key, HintAsBool(QString::fromUtf8(field.factory)).value_or(false)));
    case TValueKind::Choice: {
        const int item = ini.ReadInteger(section, key, 0);
        // With 3 items, 2 stays "2" and 5 becomes "-1". An absent key reads as 0, which also
        // becomes "-1" when the list has no items.
        return QString::number(item >= 0 && item < ItemCount(field, catalogue) ? item : -1);
    }
    }
    return std::nullopt;
}

} // namespace

void ReadSettings(const TIniFile& ini, TPanelSettings& values, TOrigin origin, const TEventCodes* catalogue) {
    for (const QString& section : SettingsFileSections()) {
        QSet<QString> tabled; // keys in lower case
        if (const TPageFields* table = FindPageFields(section)) {
            for (const TFieldInfo& field : table->fields) {
                tabled.insert(QString::fromUtf8(field.key).toLower());
                // None skips Set, so values keep whatever they held for the field.
                if (const std::optional<QString> value = LoadedValue(ini, section, field, catalogue))
                    values.Set(section, QString::fromUtf8(field.key), *value, origin);
            }
        }
        // Keys that only letter case separates from a table key are not read a second time.
        // Sections outside SettingsFileSections are never read.
        for (const QString& key : ini.Keys(section)) {
            if (!tabled.contains(key.toLower()))
                values.Set(section, key, ini.ReadString(section, key), origin);
        }
    }
}

/*
 * Builds factory settings, takes the panel's values one field at a time, and runs the pages' joint
 * rules over a whole TPanelSettings after a read or a load. FactorySettings fills every table
 * field, adds the joint defaults and then runs the load rules. Both rule entry points share
 * ApplyKindRules and differ in whether a fire partition's exit delay is cleared, the load adding
 * exit-button, code and resistor rules. Values a rule writes keep their existing origin.
 */
#include "settings/PageRules.h"

#include "settings/AccessCodes.h"
#include "settings/Common.h"
#include "settings/FieldTable.h"
#include "settings/Network.h"
#include "settings/PanelSettings.h"
#include "settings/Partitions.h"
#include "settings/SystemEvents.h"
#include "settings/Thresholds.h"
#include "settings/Zones.h"
#include "text/Digits.h"

#include <optional>

namespace {

const QString kOne = QStringLiteral("1");
const QString kZero = QStringLiteral("0");

// The number fields' masks and their digits.
int NumberDigits(const char* mask) {
    const QString format = QString::fromLatin1(mask).section(u';', 0, 0).remove(u'!');
    // Only a mask whose format part is nines alone counts: "!999;1;_" gives 3, while the port mask
    // of zeros or the address mask with its separators gives 0.
    return !format.isEmpty() && format.count(u'9') == format.size() ? int(format.size()) : 0;
}

QString Value(const TPanelSettings& values, const QString& section, const QString& key) {
    const auto field = values.Field(section, key);
    // A field the settings do not hold reads as empty, so it is never ticked and never a valid
    // partition.
    return field ? field->value : QString();
}

// A value a rule sets: it keeps the origin it had, for the rule only shows what the others hold.
void SetByRule(TPanelSettings& values, const QString& section, const QString& key, const QString& value) {
    const auto field = values.Field(section, key);
    // A field set for the first time by a rule gets the Default origin.
    values.Set(section, key, value, field ? field->origin : TOrigin::Default);
}

bool Ticked(const TPanelSettings& values, const QString& section, const QString& key) {
    return Value(values, section, key) == kOne;
}

// The list item of a three-digit code; none without a catalogue or such an item.
int ItemOfCode(const TEventCodes* catalogue, const QString& code) {
    if (!catalogue)
        return -1;
    // The scan ends at the first empty code, so the catalogue must give one past its last item.
    for (int item = 0;; ++item) {
        const QString itemCode = catalogue->CodeOfItem(item);
        if (itemCode.isEmpty())
            return -1;
        if (itemCode == code)
            return item;
    }
}

struct TPartitionKinds {
    // Index 0 stands for a zone with no valid partition and stays false, so
    // kinds.fire[PartitionOfZone(...)] is false for it.
    bool fire[kPartitionCount + 1]{};
    bool allDay[kPartitionCount + 1]{};
};

// Partitions are numbered from 1 here, as the zones' lists show them.
TPartitionKinds PartitionKinds(const TPanelSettings& values) {
    TPartitionKinds kinds;
    for (int n = 0; n < kPartitionCount; ++n) {
        kinds.fire[n + 1] = Ticked(values, kPartitionsSection, PartitionFlagField(TPartitionFlag::Fire, n));
        kinds.allDay[n + 1] =
            Ticked(values, kPartitionsSection, PartitionFlagField(TPartitionFlag::AllDay, n));
    }
    return kinds;
}

int PartitionOfZone(const TPanelSettings& values, int zone) {
    bool ok = false;
    const int item = Value(values, kZonesSection, ZoneField(TZoneField::Partition, zone)).toInt(&ok);
    // The field holds a drop-down item index: "1" is partition 2; empty, non-numeric or
    // out-of-range text gives 0.
    return ok && item >= 0 && item < kPartitionCount ? item + 1 : 0;
}

QString ZoneKey(const char* base, int zone) {
    return QLatin1String(base) + QString::number(zone + 1);
}

} // namespace

void TakePanelValue(TPanelSettings& values, const QString& section, const QString& key,
                    const QString& value) {
    const TFieldInfo* field = FindFieldInfo(section, key);
    QString taken = value;
    if (field && field->kind == TValueKind::Masked) {
        if (const int digits = NumberDigits(field->mask); digits > 0)
            taken = ZeroPaddedNumber(value, digits);
    }
    // The value is stored with the Panel origin even for a key the tables do not know.
    values.Set(section, key, taken, TOrigin::Panel);
    if (field && field->kind == TValueKind::Radio && taken == kOne) {
        // A known field guarantees its page exists, so FindPageFields cannot give null here; the
        // other buttons of the group keep their origin.
        for (const QString& other : RadioGroup(*FindPageFields(section), key)) {
            if (other.compare(key, Qt::CaseInsensitive) != 0)
                SetByRule(values, section, other, kZero);
        }
    }
}

namespace {

// When exit delays are the partitions' own: a file's delay loads after the partition's kind and
// stays; the panel's kind clears it.
enum class TExitDelays { ByKind, AsGiven };

void ApplyKindRules(TPanelSettings& values, const TEventCodes* catalogue, TExitDelays exitDelays) {
    // The partitions as their flags' rules leave them.
    for (int n = 0; n < kPartitionCount; ++n) {
        const auto flag = [n](TPartitionFlag f) { return PartitionFlagField(f, n); };
        const bool fire = Ticked(values, kPartitionsSection, flag(TPartitionFlag::Fire));
        const bool allDay = Ticked(values, kPartitionsSection, flag(TPartitionFlag::AllDay));
        // Partitions that are neither fire nor 24-hour keep their flags as they are.
        if (!fire && !allDay)
            continue;
        SetByRule(values, kPartitionsSection, flag(TPartitionFlag::Quick1), kOne);
        SetByRule(values, kPartitionsSection, flag(TPartitionFlag::Quick2), kOne);
        SetByRule(values, kPartitionsSection, PartitionStateField(n), kArmed);
        if (fire) {
            // A partition with both flags ends as fire only, which the kinds read below reflect.
            SetByRule(values, kPartitionsSection, flag(TPartitionFlag::AllDay), kZero);
            SetByRule(values, kPartitionsSection, flag(TPartitionFlag::EmptyLog), kZero);
            if (exitDelays == TExitDelays::ByKind)
                SetByRule(values, kPartitionsSection, ExitDelayField(n), kZeroDelay);
        }
    }
    // Read after the flag rules, so a 24-hour flag a fire partition lost does not count.
    const TPartitionKinds kinds = PartitionKinds(values);

    // A fire partition takes both zones of each pair it has one of.
    for (int p = 1; p <= kPartitionCount; ++p) {
        if (!kinds.fire[p])
            continue;
        for (int zone = 0; zone < kZoneCount; ++zone) {
            if (PartitionOfZone(values, zone) != p)
                continue;
            // Zones pair as 1-2, 3-4 and so on: zone index 3 has partner 2.
            const int partner = zone % 2 == 0 ? zone + 1 : zone - 1;
            for (int z : {zone, partner})
                SetByRule(values, kZonesSection, ZoneField(TZoneField::NormalState, z), kZero);
            // The partner is moved into the fire partition even if it was in another one.
            SetByRule(values, kZonesSection, ZoneField(TZoneField::Partition, partner),
                      QString::number(p - 1));
            // After an even zone its partner needs no visit; an odd zone's earlier partner has
            // already been passed.
            if (zone % 2 == 0)
                ++zone; // the partner has been dealt with
        }
    }
    // The pairs of a fire partition report the fire codes.
    const int warning = ItemOfCode(catalogue, QStringLiteral("118"));
    // Item indices of the codes, -1 when the catalogue lacks one; the first zone of each fire pair
    // gets 118, the second 110.
    const int alarm = ItemOfCode(catalogue, QStringLiteral("110"));
    for (int first = 0; first + 1 < kZoneCount; first += 2) {
        // Only the first zone's partition is checked, as the pairing above put both zones of a
        // fire pair in it.
        if (!kinds.fire[PartitionOfZone(values, first)] || !catalogue)
            continue;
        SetByRule(values, kZonesSection, ZoneField(TZoneField::EventCode, first), QString::number(warning));
        SetByRule(values, kZonesSection, ZoneField(TZoneField::EventCode, first + 1), QString::number(alarm));
    }
    // Each zone's delays and type.
    for (int zone = 0; zone < kZoneCount; ++zone) {
        const int p = PartitionOfZone(values, zone);
        // Zones without a valid partition keep their delays and type.
        if (p == 0)
            continue;
        const QString entryKey = ZoneField(TZoneField::EntryDelay, zone);
        QString entry = ClampDelay(Value(values, kZonesSection, entryKey));
        // A fire or 24-hour partition's zone has no entry delay, whatever it held.
        if (kinds.fire[p] || kinds.allDay[p])
            entry = kZeroDelay;
        SetByRule(values, kZonesSection, entryKey, entry);
        const QString exit = Value(values, kPartitionsSection, ExitDelayField(p - 1));
        // Each zone's exit delay copies its partition's, which a read may have just cleared for a
        // fire partition.
        SetByRule(values, kZonesSection, ZoneKey("meIN", zone), exit);
        SetByRule(values, kZonesSection, ZoneKey("etType", zone), ZoneTypeText(kinds.fire[p], entry, exit));
    }
}

} // namespace

void ApplyReadRules(TPanelSettings& values, const TEventCodes* catalogue) {
    ApplyKindRules(values, catalogue, TExitDelays::ByKind);
}

void ApplyLoadRules(TPanelSettings& values, const TEventCodes* catalogue) {
    // A loaded loop type runs no rule (only a click on it does): a fire partition stays.
    const bool dry = Ticked(values, kZonesSection, kDryLoopsField);
    ApplyKindRules(values, catalogue, TExitDelays::AsGiven);
    const TPartitionKinds kinds = PartitionKinds(values);
    // Dry contacts leave zones 4 to 6 out.
    const int counted = dry ? 3 : kZoneCount;
    for (int p = 1; p <= kPartitionCount; ++p) {
        bool hasZones = false;
        // With dry contacts only zone indices 0 to 2 count when deciding whether a partition has
        // zones.
        for (int zone = 0; zone < counted; ++zone)
            hasZones = hasZones || PartitionOfZone(values, zone) == p;
        // A partition with no counted zone, or a fire or 24-hour one, loses its exit button.
        if (kinds.fire[p] || kinds.allDay[p] || !hasZones)
            SetByRule(values, kPartitionsSection, PartitionFlagField(TPartitionFlag::ExitButton, p - 1),
                      kZero);
        if (kinds.allDay[p] || !hasZones) {
            // Every access-code row loses its right to a 24-hour partition or to one without
            // counted zones.
            for (int row = 0; row < kAccessCodeRows; ++row)
                SetByRule(values, kKeysSection, PartitionField(row, p - 1), kZero);
        }
    }
    for (int input = 0; input < kAdcInputs; ++input) {
        // ADC input i is judged by its pair's first zone, 2 * i; both resistor fields of an input
        // in a fire partition are set to "2".
        if (!kinds.fire[PartitionOfZone(values, 2 * input)])
            continue;
        for (int r = 0; r < 2; ++r)
            SetByRule(values, kThresholdsSection, ResistorField(r, input), QStringLiteral("2"));
    }
}

namespace {

// Pages whose defaults take a drop-down's factory default as its item's index, not its text.
bool IndexDefaults(const QString& section) {
    return section == kCommonSection || section == kNetworkSection || section == kSystemEventsSection;
}

// A drop-down's factory default as its item: by the item's text, or by its index.
QString FactoryItem(const QString& section, const TFieldInfo& field, const TEventCodes* catalogue) {
    const QString hint = QString::fromUtf8(field.factory);
    // On these pages the hint already is the item index and is taken as it stands.
    if (IndexDefaults(section))
        return hint;
    if (*field.items == '\0') {
        // Without its own items the field's hint starts with a three-digit code looked up in the
        // catalogue; no catalogue or no such code gives "-1".
        const int item = ItemOfCode(catalogue, hint.left(3));
        return QString::number(item);
    }
    const QStringList items = QString::fromUtf8(field.items).split(u'\n');
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].compare(hint, Qt::CaseInsensitive) == 0)
            return QString::number(i);
    }
    return QStringLiteral("-1");
}

} // namespace

TPanelSettings FactorySettings(const TEventCodes* catalogue) {
    TPanelSettings values;
    for (const TPageFields& page : SettingsPages()) {
        const QString section = QLatin1String(page.section);
        for (const TFieldInfo& field : page.fields) {
            const QString key = QLatin1String(field.key);
            const QString hint = QString::fromUtf8(field.factory);
            switch (field.kind) {
            case TValueKind::Text:
            case TValueKind::Masked:
            case TValueKind::Number:
                values.Set(section, key, hint, TOrigin::Default);
                break;
            case TValueKind::Check:
                // A hint that is not a true/false value leaves the box unticked.
                values.Set(section, key, HintAsBool(hint).value_or(false) ? kOne : kZero, TOrigin::Default);
                break;
            case TValueKind::Radio:
                // Selecting a button clears its group; the last button the defaults select stays.
                values.Set(section, key, kZero, TOrigin::Default);
                // TakePanelValue stores the selected button with the Panel origin, and the later
                // selected button of a group in table order wins.
                if (HintAsBool(hint).value_or(false))
                    TakePanelValue(values, section, key, kOne);
                break;
            case TValueKind::Choice:
                values.Set(section, key, FactoryItem(section, field, catalogue), TOrigin::Default);
                break;
            }
        }
    }
    const auto set = [&values](const QString& section, const QString& key, const QString& value) {
        values.Set(section, key, value, TOrigin::Default);
    };
    for (int n = 0; n < kPartitionCount; ++n) {
        set(kPartitionsSection, PartitionFlagField(TPartitionFlag::Quick1, n), kOne);
        set(kPartitionsSection, PartitionFlagField(TPartitionFlag::Quick2, n), kOne);
    }
    for (int zone = 0; zone < kZoneCount; ++zone) {
        set(kZonesSection, ZoneField(TZoneField::Partition, zone), zone == 0 ? kZero : kOne);
        set(kZonesSection, ZoneField(TZoneField::EntryDelay, zone),
            zone == 0 ? QStringLiteral("030") : kZeroDelay);
    }
    for (int row = 0; row < 2; ++row) {
        set(kKeysSection, CodeField(row), row == 0 ? QStringLiteral("6183") : QStringLiteral("7394"));
        set(kKeysSection, PartitionField(row, 0), kOne);
        set(kKeysSection, PartitionField(row, 1), kOne);
    }
    set(kKeysSection, DuressField(1), kOne);
    // The one-detector thresholds as the sliders of the two-detector ones give them.
    for (int input = 0; input < kAdcInputs; ++input) {
        // One-detector threshold k takes two-detector threshold 0, 1, 2 or 4 of the same input,
        // skipping 3, converted to a code and back to text.
        const int fromTwo[] = {0, 1, 2, 4};
        for (int k = 0; k < 4; ++k) {
            const QString two = Value(values, kThresholdsSection, TwoDetectorField(input, fromTwo[k]));
            set(kThresholdsSection, OneDetectorField(input, k),
                CodeToKOhmText(KOhmTextToCode(two, true), true));
        }
    }
    // The load rules run last, so a fire partition's exit delay from the tables is kept as a
    // file's would be.
    ApplyLoadRules(values, catalogue);
    return values;
}

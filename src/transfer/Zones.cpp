/*
 * Reads and writes the zones page. The read queries the fault code with "+f", then "+z" zone
 * records, each sending state, normal state, partition, event-code index and entry delay to the
 * events, then the "+T" loop type. It reports whether it got as far as the zones request. The
 * write builds every zone from the page values and checks every event code before sending
 * anything. It then sends the fault code, each "+z<k>=" record, the event texts in "+AD" slots,
 * and the loop type. Decode and validation failures are thrown, caught and logged once.
 */
#include "transfer/Zones.h"

#include "protocol/DevOrvel.h"
#include "settings/Partitions.h"
#include "settings/Zones.h"
#include "text/HexDigit.h"
#include "transfer/Transfer.h"

#include <stdexcept>

namespace {

// Thrown when the zones answer does not decode, or when a zone to be written lacks a
// three-character event code.
struct TBadZones : std::runtime_error {
    TBadZones() : std::runtime_error("zones") {}
};

// Both loop-type fields are marked together as one result.
const QStringList kLoopTypeFields{kResistiveLoopsField, kDryLoopsField};

} // namespace

bool ReadZones(TTransfer& transfer, const TEventCodes* catalogue) {
    if (transfer.Aborted())
        return false;
    bool reached = false;
    try {
        TAnswer answer = transfer.QueryField(QStringLiteral("+f"), kFaultCodeField);
        // QueryField stops nothing, so a failed fault code does not end the read. The key is
        // characters 1 to 3 of the reply plus '1', so a reply "f123" looks up "1231".
        if (!answer.value.isEmpty() && catalogue)
            transfer.Took(kFaultCodeField,
                          QString::number(catalogue->IndexOfCode(answer.value.mid(1, 3) + u'1')));
        if (transfer.Stopped())
            return false;

        // Set before the zones request, so it is true even when that request fails.
        reached = true;
        answer = transfer.Request(QStringLiteral("+z"));
        if (answer.ok) {
            const auto zones = DecodeZones(answer.value);
            if (!zones)
                throw TBadZones();
            for (int i = 0; i < kZoneCount; ++i) {
                const TZone& zone = (*zones)[size_t(i)];
                // An empty state text leaves the field as shown; a normal state above 1 is not
                // shown.
                if (const QString state = ZoneStateText(zone.condition, zone.normalState); !state.isEmpty())
                    transfer.Took(ZoneField(TZoneField::State, i), state);
                if (zone.normalState <= 1)
                    transfer.Took(ZoneField(TZoneField::NormalState, i), QString::number(zone.normalState));
                // When the list has an item for the digit, Kept gets 0 and Took gets the item.
                // Otherwise Kept gets the raw digit and Took gets -1, so the list shows none and a
                // write can send the digit back.
                const auto item = PartitionItemOfDigit(zone.partition);
                transfer.Kept(ZoneField(TZoneField::Partition, i),
                              QString::number(item ? 0 : zone.partition));
                transfer.Took(ZoneField(TZoneField::Partition, i), QString::number(item.value_or(-1)));
                if (catalogue)
                    transfer.Took(ZoneField(TZoneField::EventCode, i),
                                  QString::number(catalogue->IndexOfCode(zone.eventCode + u'1')));
                // Padded to three digits: a delay of 5 shows as "005".
                transfer.Took(ZoneField(TZoneField::EntryDelay, i),
                              QString::number(zone.entryDelay).rightJustified(3, u'0'));
            }
            // The pause follows only a successful answer.
            transfer.Pause(transfer.Timings().recordsPauseMs);
        }
        if (transfer.Stopped())
            return reached;

        answer = transfer.Request(QStringLiteral("+T"));
        if (answer.ok) {
            const QString type = answer.value.trimmed();
            if (type.isEmpty()) {
                // Nothing to tell the type by: the page keeps the one it shows.
                transfer.Log(QStringLiteral("Ошибка при расшифровке типа нумерации шлейфов!"));
                transfer.Marked(kLoopTypeFields, TFieldState::Failed);
            } else {
                transfer.Marked(kLoopTypeFields, TFieldState::Confirmed);
                // A type starting with '1' selects dry loops; any other text selects resistive
                // loops.
                transfer.Took(type.startsWith(u'1') ? kDryLoopsField : kResistiveLoopsField,
                              QStringLiteral("1"));
            }
            transfer.Pause(transfer.Timings().recordsPauseMs);
        }
    } catch (const std::exception&) {
        transfer.Log(QStringLiteral("Ошибка при чтении параметров шлейфов!"));
    }
    return reached;
}

void WriteZones(TTransfer& transfer, const TPanelSettings& values, const TEventCodes* catalogue) {
    if (transfer.Aborted())
        return;
    const auto value = [&values](const QString& field) { return ValueOf(values, kZonesSection, field); };
    const auto codeOfItem = [catalogue](const QString& index) {
        return catalogue ? catalogue->CodeOfItem(index.toInt()) : QString();
    };
    try {
        const QString faultCode = codeOfItem(value(kFaultCodeField));
        TZones zones{};
        for (int i = 0; i < kZoneCount; ++i) {
            TZone& zone = zones[size_t(i)];
            // "0" or a non-number gives 0; any other number gives 1.
            zone.normalState = value(ZoneField(TZoneField::NormalState, i)).toInt() == 0 ? 0 : 1;
            zone.partition = quint8(value(ZoneField(TZoneField::Partition, i)).toInt());
            zone.eventCode = codeOfItem(value(ZoneField(TZoneField::EventCode, i)));
            zone.entryDelay = quint8(ClampDelay(value(ZoneField(TZoneField::EntryDelay, i))).toInt());
        }
        const bool dry = value(kDryLoopsField) == QLatin1String("1");
        // Without a code (no catalogue, no selection) a record would be malformed: nothing is sent.
        for (const TZone& zone : zones) {
            if (zone.eventCode.size() != 3)
                throw TBadZones();
        }

        // A missing fault code only marks that field failed; the zones are still written.
        if (faultCode.size() == 3)
            transfer.QueryField(QStringLiteral("+f=1") + faultCode, kFaultCodeField);
        else
            transfer.Marked({kFaultCodeField}, TFieldState::Failed);
        if (transfer.Stopped())
            return;

        for (int k = 0; k < kZoneCount; ++k) {
            // The zone index is one hex digit, so zone 10 sends "+za=".
            const QString command = QStringLiteral("+z%1=").arg(k, 1, 16) + EncodeZone(zones[size_t(k)]);
            if (!transfer.Request(command).ok || transfer.Stopped())
                return;
        }

        // The panel's texts for the zone events: the fault, then each zone's alarm and restore.
        QStringList keys{faultCode + u'1'};
        for (const TZone& zone : zones)
            keys << zone.eventCode + u'1';
        for (const TZone& zone : zones)
            keys << zone.eventCode + u'3';
        // The list holds 1 + 2 × kZoneCount keys. Slot 0 goes to "+AD0D=", slot 1 to "+AD0E=", and
        // so on. Without a catalogue each text is a single space.
        for (int slot = 0; slot < int(keys.size()); ++slot) {
            const QString text = catalogue ? catalogue->TextOfCode(keys[slot]) : QStringLiteral(" ");
            const QString command = QStringLiteral("+AD") + HexText(0x0D + slot, 2) + u'=' + text;
            // A refused text also leaves the loop type unsent.
            if (!transfer.Request(command).ok || transfer.Stopped())
                return;
        }

        // The query colours the resistive field's label, and the dry field is marked with the same
        // result.
        const bool ok =
            transfer.QueryField(QStringLiteral("+T=") + (dry ? u'1' : u'0'), kResistiveLoopsField).ok;
        transfer.Marked({kDryLoopsField}, Confirmation(ok));
    } catch (const std::exception&) {
        transfer.Log(QStringLiteral("Ошибка при записи параметров шлейфов!"));
    }
}

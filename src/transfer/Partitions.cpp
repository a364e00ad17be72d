/*
 * Reads and writes the partitions page: per-partition records from "+p", the exit-button mask from
 * "+x", the events limit from "+CA", the siren time from "+y" and the siren-on-cancel flag from
 * "+yc". A reply that cannot be parsed throws TBadReply, and the shared catch turns it into one
 * logged line, so a bad reply ends the whole routine. Between steps both routines check Stopped.
 * The write builds every record from the page before sending anything, then sends the siren time,
 * the events limit, the records, the exit mask and the flag in that order.
 */
#include "transfer/Partitions.h"

#include "protocol/DevOrvel.h"
#include "settings/Partitions.h"
#include "text/HexDigit.h"
#include "transfer/Transfer.h"

#include <stdexcept>

namespace {

// A reply the routine cannot take apart.
struct TBadReply : std::runtime_error {
    // Every parser rejection throws this, so all such cases reach the single catch in each
    // routine.
    TBadReply() : std::runtime_error("bad reply") {}
};

// A whole reply value read as hexadecimal; none for an empty or non-hexadecimal text.
std::optional<int> HexValue(const QString& text) {
    const QString trimmed = text.trimmed();
    // Longer trimmed text is refused before parsing, so an accepted value has at most six
    // hexadecimal digits.
    if (trimmed.size() > 6)
        return std::nullopt;
    return HexNumber(trimmed);
}

QString Flag(bool set) {
    return set ? QStringLiteral("1") : QStringLiteral("0");
}

// Field names shared by both routines for the unlimited-events checkbox and the events count.
const QString kWithoutLimit = QStringLiteral("cbWithoutLimit");
const QString kEvents = QStringLiteral("eca");

} // namespace

void ReadPartitions(TTransfer& transfer) {
    if (transfer.Aborted())
        return;
    try {
        TAnswer answer = transfer.Request(QStringLiteral("+p"));
        if (answer.ok) {
            const auto records = DecodePartitions(answer.value);
            // A reply DecodePartitions rejects throws, skipping every later step, not only the
            // records.
            if (!records)
                throw TBadReply();
            for (int n = 0; n < kPartitionCount; ++n) {
                const TPartitionRecord& r = (*records)[size_t(n)];
                // An empty state text leaves that partition's state field as it was.
                if (const QString state = PartitionStateText(r.state); !state.isEmpty())
                    transfer.Took(PartitionStateField(n), state);
                for (const auto& [flag, set] : {std::pair{TPartitionFlag::Quick1, r.quick1},
                                                {TPartitionFlag::Quick2, r.quick2},
                                                {TPartitionFlag::EmptyLog, r.emptyLog},
                                                {TPartitionFlag::Siren, r.siren},
                                                {TPartitionFlag::AllDay, r.allDay}})
                    transfer.Took(PartitionFlagField(flag, n), Flag(set));
                transfer.Took(ExitDelayField(n), ThreeDigits(r.exitDelay));
                transfer.Took(PartitionFlagField(TPartitionFlag::Fire, n), Flag(r.fire));
            }
            // The pause follows only a successful records reply.
            transfer.Pause(transfer.Timings().recordsPauseMs);
        }
        if (transfer.Stopped())
            return;

        answer = transfer.Request(QStringLiteral("+x"));
        if (answer.ok) {
            const auto mask = HexValue(answer.value);
            if (!mask)
                throw TBadReply();
            for (int n = 0; n < kPartitionCount; ++n)
                transfer.Took(PartitionFlagField(TPartitionFlag::ExitButton, n), Flag((*mask >> n) & 1));
        }
        if (transfer.Stopped())
            return;

        answer = transfer.RequestQuiet(QStringLiteral("+CA"));
        if (answer.ok) {
            const auto events = HexValue(answer.value);
            if (!events)
                throw TBadReply();
            // Zero means no limit. The checkbox is ticked and the events count is left as it was.
            // Any other value unticks it and shows the count, so "0A" is shown as ThreeDigits(10).
            if (*events != 0) {
                transfer.Took(kWithoutLimit, Flag(false));
                transfer.Took(kEvents, ThreeDigits(*events));
                transfer.Marked({kEvents}, TFieldState::Confirmed);
            } else {
                transfer.Took(kWithoutLimit, Flag(true));
            }
            transfer.Marked({kWithoutLimit}, TFieldState::Confirmed);
        } else {
            // A failed request marks both fields red, with no value told.
            transfer.Marked({kWithoutLimit, kEvents}, TFieldState::Failed);
        }
        if (transfer.Stopped())
            return;

        answer = transfer.QueryField(QStringLiteral("+y"), QStringLiteral("etSyr"));
        if (!answer.value.isEmpty()) {
            // The siren time arrives as hexadecimal, so "1E" is shown as ThreeDigits(30); an empty
            // reply leaves the field unchanged.
            const auto seconds = HexValue(answer.value);
            if (!seconds)
                throw TBadReply();
            transfer.Took(QStringLiteral("etSyr"), ThreeDigits(*seconds));
        }
        if (transfer.Stopped())
            return;

        answer = transfer.QueryField(QStringLiteral("+yc"), QStringLiteral("cbSyr1"));
        if (!answer.value.isEmpty())
            transfer.Took(QStringLiteral("cbSyr1"), Flag(answer.value == QLatin1String("1")));
    } catch (const std::exception&) {
        // Reached by TBadReply as well as by any other exception thrown by the exchanges.
        transfer.Log(QStringLiteral("Ошибка при чтении настроек разделов!"));
    }
}

void WritePartitions(TTransfer& transfer, const TPanelSettings& values) {
    if (transfer.Aborted())
        return;
    const auto value = [&values](const QString& field) { return ValueOf(values, kPartitionsSection, field); };
    const auto ticked = [&value](const QString& field) { return value(field) == QLatin1String("1"); };
    try {
        // The siren time goes first, before any record is built.
        transfer.WriteNumberField(QStringLiteral("etSyr"), QStringLiteral("+y="), 2,
                                  value(QStringLiteral("etSyr")));
        if (transfer.Stopped())
            return;

        // Records start value-initialized and are filled wholly from the page, so nothing from the
        // panel's current records is kept.
        std::array<TPartitionRecord, kPartitionCount> records{};
        int exitMask = 0;
        for (int n = 0; n < kPartitionCount; ++n) {
            TPartitionRecord& r = records[size_t(n)];
            r.quick1 = ticked(PartitionFlagField(TPartitionFlag::Quick1, n));
            r.quick2 = ticked(PartitionFlagField(TPartitionFlag::Quick2, n));
            r.emptyLog = ticked(PartitionFlagField(TPartitionFlag::EmptyLog, n));
            r.siren = ticked(PartitionFlagField(TPartitionFlag::Siren, n));
            r.allDay = ticked(PartitionFlagField(TPartitionFlag::AllDay, n));
            r.fire = ticked(PartitionFlagField(TPartitionFlag::Fire, n));
            // The state is derived from the flags, never taken from the page: 1 when all-day or
            // fire is ticked, 0 otherwise.
            r.state = r.allDay || r.fire ? 1 : 0;
            // ClampDelay's result is converted with toInt, which gives 0 for text that is not a
            // number.
            r.exitDelay = ClampDelay(value(ExitDelayField(n))).toInt();
            // Exit buttons are gathered into one mask, so ticks on partitions 1 and 3 give 0b1010,
            // which is 0xA.
            if (ticked(PartitionFlagField(TPartitionFlag::ExitButton, n)))
                exitMask |= 1 << n;
        }

        const QString events = ClampEventsPerPartition(value(kEvents));
        const bool sent =
            transfer
                .RequestQuiet(ticked(kWithoutLimit) ? QStringLiteral("+CA=00")
                                                    : QStringLiteral("+CA=") + HexText(events.toInt(), 2))
                .ok;
        transfer.Marked({kWithoutLimit, kEvents}, Confirmation(sent));
        if (transfer.Stopped())
            return;

        // States are told before any record goes out, so the page shows them even if a record
        // write fails.
        for (int n = 0; n < kPartitionCount; ++n)
            transfer.Took(PartitionStateField(n), PartitionStateText(records[size_t(n)].state));
        for (int n = 0; n < kPartitionCount; ++n) {
            // The index goes in as one lowercase hexadecimal digit, so partition 10 is sent as
            // "+pa=".
            const QString command =
                QStringLiteral("+p%1=").arg(n, 1, 16) + EncodePartition(records[size_t(n)]);
            // A refused record ends the loop without a stop, so the exit mask below is still sent;
            // only a stop skips it.
            if (!transfer.Request(command).ok || transfer.Stopped())
                break;
        }
        if (transfer.Stopped())
            return;

        transfer.Request(QStringLiteral("+x=") + HexText(exitMask, 2));
        if (transfer.Stopped())
            return;

        // The siren-on-cancel flag goes last, '1' only when its box holds exactly "1".
        transfer.QueryField(QStringLiteral("+yc=") +
                                (ticked(QStringLiteral("cbSyr1")) ? QLatin1Char('1') : QLatin1Char('0')),
                            QStringLiteral("cbSyr1"));
    } catch (const std::exception&) {
        transfer.Log(QStringLiteral("Ошибка при записи настроек разделов!"));
    }
}

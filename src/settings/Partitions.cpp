/*
 * Converts the panel's partition records to and from their reply text, builds the keys of the
 * partitions page's fields, and clamps its three-digit number fields. DecodePartitions reads
 * fixed-width groups by offset. EncodePartition writes one record back in the same character
 * layout, without the separator.
 */
#include "settings/Partitions.h"

#include "text/Digits.h"
#include "text/HexDigit.h"

#include <QStringList>

#include <algorithm>

namespace {

// A state digit, six flag characters, and two hexadecimal digits for the delay.
constexpr int kGroupLength = 9;

// toLongLong gives 0 for a text that is no number.
qlonglong FieldNumber(const QString& text) {
    return ZeroPaddedNumber(text, 1).toLongLong();
}

} // namespace

// 7 gives "007"; 1234 stays "1234", because rightJustified pads but does not cut.
QString ThreeDigits(qlonglong value) {
    return QString::number(value).rightJustified(3, QLatin1Char('0'));
}

std::optional<std::array<TPartitionRecord, kPartitionCount>> DecodePartitions(const QString& reply) {
    // Five groups with their separators plus the last bare group: 5 × 10 + 9 = 59 characters at
    // least. Nothing after the sixth group is needed.
    if (reply.size() < (kPartitionCount - 1) * (kGroupLength + 1) + kGroupLength)
        return std::nullopt;
    std::array<TPartitionRecord, kPartitionCount> records{};
    for (int n = 0; n < kPartitionCount; ++n) {
        // Group n starts at n × 10, and the separator character at n × 10 + 9 is never checked.
        const QString group = reply.mid(n * (kGroupLength + 1), kGroupLength);
        // isDigit also accepts non-ASCII digits, and the second test limits the state to '0'
        // through '9'.
        if (!group[0].isDigit() || group[0].unicode() > u'9')
            return std::nullopt;
        const int high = HexDigitValue(group[7]);
        const int low = HexDigitValue(group[8]);
        if (high < 0 || low < 0)
            return std::nullopt;
        TPartitionRecord& r = records[size_t(n)];
        // States 3 to 9 decode too, although PartitionStateText gives them no text.
        r.state = group[0].unicode() - u'0';
        // Only '1' sets a flag; any other character reads as cleared.
        r.quick1 = group[1] == u'1';
        r.quick2 = group[2] == u'1';
        r.emptyLog = group[3] == u'1';
        r.siren = group[4] == u'1';
        r.allDay = group[5] == u'1';
        r.fire = group[6] == u'1';
        // High digit 1 and low digit E give 1 × 16 + 14 = 30 seconds.
        r.exitDelay = high * 16 + low;
    }
    return records;
}

QString EncodePartition(const TPartitionRecord& r) {
    const auto flag = [](bool set) { return set ? QLatin1Char('1') : QLatin1Char('0'); };
    // State 1 with quick1 and fire set and a delay of 30 gives "1100001" followed by "1E". The
    // clamp keeps the delay within two hexadecimal digits.
    return QString::number(r.state) + flag(r.quick1) + flag(r.quick2) + flag(r.emptyLog) + flag(r.siren) +
           flag(r.allDay) + flag(r.fire) + HexText(std::clamp(r.exitDelay, 0, 255), 2);
}

QString PartitionStateText(int state) {
    switch (state) {
    case 0:
        return kDisarmed;
    case 1:
        return kArmed;
    case 2:
        return QStringLiteral("Была тревога");
    default:
        return {};
    }
}

// Upper bound 254 when any partition is all-day, else 255; "300" becomes "254" or "255", and "5"
// becomes "030".
QString ClampSirenSeconds(const QString& text, bool anyAllDayPartition) {
    const qlonglong value = FieldNumber(text);
    return ThreeDigits(std::clamp<qlonglong>(value, 30, anyAllDayPartition ? 254 : 255));
}

QString ClampEventsPerPartition(const QString& text) {
    // "5" becomes "010", and "999" becomes "254".
    return ThreeDigits(std::clamp<qlonglong>(FieldNumber(text), 10, 254));
}

QString ClampDelay(const QString& text) {
    // Only an upper bound: "300" becomes "254".
    return ThreeDigits(std::min<qlonglong>(FieldNumber(text), 254));
}

QString PartitionFlagField(TPartitionFlag flag, int partition) {
    // Indexed by the enum's value, so this order must follow TPartitionFlag; AllDay for partition
    // 2 gives "cb24h3".
    static const char* const prefixes[] = {"cbQuick1", "cbQuick2", "cbEmpty", "cbSiren",
                                           "cb24h",    "cbFire",   "CheckBox"};
    return QLatin1String(prefixes[int(flag)]) + QString::number(partition + 1);
}

QString PartitionStateField(int partition) {
    // Keys count from 1: partition 0 gives "etState1", and ExitDelayField gives "meIN1".
    return QStringLiteral("etState%1").arg(partition + 1);
}

QString ExitDelayField(int partition) {
    return QStringLiteral("meIN%1").arg(partition + 1);
}

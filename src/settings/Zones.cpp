/*
 * Decodes the panel's "+z" reply into six TZone records and encodes a zone for a write. The other
 * functions give the state, type and partition item that the zone page shows, and the keys of its
 * fields.
 */
#include "settings/Zones.h"

#include "settings/Partitions.h"

#include "text/Digits.h"
#include "text/HexDigit.h"

#include <QStringList>

#include <algorithm>

namespace {

constexpr int kGroupLength = 8;

int DigitOf(QChar c) {
    return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : -1;
}

} // namespace

std::optional<TZones> DecodeZones(const QString& reply) {
    // Five groups with their separators and a last one without make 5 × 9 + 8 = 53 characters.
    if (reply.size() < (kZoneCount - 1) * (kGroupLength + 1) + kGroupLength)
        return std::nullopt;
    TZones zones{};
    for (int k = 0; k < kZoneCount; ++k) {
        // Group k starts at 9k and holds the loop condition, the normal state, the partition
        // digit, three event-code characters and two hexadecimal delay digits.
        const QString group = reply.mid(k * (kGroupLength + 1), kGroupLength);
        const int condition = DigitOf(group[0]);
        const int normal = DigitOf(group[1]);
        const int partition = DigitOf(group[2]);
        const int high = HexDigitValue(group[6]);
        const int low = HexDigitValue(group[7]);
        if (condition < 0 || normal < 0 || partition < 0 || high < 0 || low < 0)
            return std::nullopt;
        TZone& zone = zones[size_t(k)];
        zone.condition = char(group[0].unicode());
        zone.normalState = quint8(normal);
        // Condition 2 is a fault whatever the normal state; condition 0 with normal state 1 is
        // violated.
        zone.state = condition == 2 ? 2 : condition == normal ? 0 : 1;
        zone.partition = quint8(partition);
        zone.eventCode = group.mid(3, 3);
        // "1E" gives 30 seconds.
        zone.entryDelay = quint8(high * 16 + low);
    }
    return zones;
}

QString EncodeZone(const TZone& zone) {
    // The condition and the state derived from it are not sent, only the four settable parts.
    return QString::number(zone.normalState) + QString::number(zone.partition) + zone.eventCode +
           HexText(zone.entryDelay, 2);
}

QString ZoneStateText(char condition, int normalState) {
    if (condition == '2')
        return QStringLiteral("Аварийное");
    if (condition != '0' && condition != '1')
        return {};
    return condition - '0' == normalState ? kNormal : QStringLiteral("Нарушенное");
}

QString ZoneTypeText(bool fire, const QString& entryDelay, const QString& exitDelay) {
    if (fire)
        return QStringLiteral("пожарный");
    // A delay counts only when its text differs exactly from kZeroDelay.
    const bool entry = entryDelay != kZeroDelay;
    const bool exit = exitDelay != kZeroDelay;
    if (entry && exit)
        return QStringLiteral("вход/выход");
    if (entry)
        return QStringLiteral("входной");
    if (exit)
        return QStringLiteral("выходной");
    return kInstant;
}

std::optional<int> PartitionItemOfDigit(int digit) {
    if (digit >= 1 && digit <= 5)
        return digit;
    if (digit == 0 || digit == 8 || digit == 9)
        return 0;
    return std::nullopt;
}

QString ZoneField(TZoneField field, int zone) {
    static const char* const prefixes[] = {"etState", "cbNorm", "cbAdemco", "cbRazdNum", "meTO"};
    // Partition for zone 0 gives "cbRazdNum1".
    return QLatin1String(prefixes[int(field)]) + QString::number(zone + 1);
}

#pragma once

#include <QString>

#include <array>
#include <optional>

inline constexpr int kZoneCount = 6;

// The page's section of a settings file and the keys of its fields; zones count from 0.
inline const QString kZonesSection = QStringLiteral("formShleif");
inline const QString kFaultCodeField = QStringLiteral("cbCode");
// The loop type's two radio buttons: resistive and dry contacts.
inline const QString kResistiveLoopsField = QStringLiteral("rzt0");
inline const QString kDryLoopsField = QStringLiteral("rzt1");
enum class TZoneField { State, NormalState, EventCode, Partition, EntryDelay };
QString ZoneField(TZoneField field, int zone);

// The event catalogue as the zone lists and the panel's event texts use it.
class TEventCodes {
  public:
    virtual ~TEventCodes() = default;
    // The list item of a code key ("1301"); 0 when the catalogue has none.
    virtual int IndexOfCode(const QString& key) const = 0;
    // The text of a key as the panel's text slots take it; " " when there is none.
    virtual QString TextOfCode(const QString& key) const = 0;
    // The three-digit code of a list item; empty when there is no such item.
    virtual QString CodeOfItem(int index) const = 0;
};

// One zone as it travels between the panel and the page.
struct TZone {
    quint8 state = 0;       // 0 normal, 1 violated, 2 fault (derived from the loop condition)
    quint8 normalState = 1; // 0 open, 1 closed
    quint8 partition = 0;   // partition number - 1, as the panel reports it (0 to 9)
    QString eventCode;      // three characters
    quint8 entryDelay = 0;  // seconds
    char condition = '1';   // the loop condition digit as read
};
using TZones = std::array<TZone, kZoneCount>;

// The six 8-character groups of a "+z" reply, one separator between groups. None when the reply is
// too short or a digit or the delay does not convert.
std::optional<TZones> DecodeZones(const QString& reply);
// The body of "+z"m"=": normal state, partition digit, event code, delay as two hexadecimal digits.
QString EncodeZone(const TZone& zone);
// "Аварийное", "Нормальное", "Нарушенное" from the loop condition and the normal state; empty for a
// condition that is no known digit.
QString ZoneStateText(char condition, int normalState);
// A zone's state and type as their fields show them at start.
inline const QString kNormal = QStringLiteral("Нормальное");
inline const QString kInstant = QStringLiteral("мгновенный");

// The zone type text from the partition kind and the two delay texts.
QString ZoneTypeText(bool fire, const QString& entryDelay, const QString& exitDelay);
// Item of the partition box for a partition digit of the panel: digits 1 to 5 select their item,
// 0, 8 and 9 select partition 1; 6 and 7 name partitions the page does not have: none.
std::optional<int> PartitionItemOfDigit(int digit);

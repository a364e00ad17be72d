#pragma once

#include <QString>

#include <array>
#include <optional>

inline constexpr int kPartitionCount = 6;

// The page's section of a settings file and the keys of its fields; partitions count from 0.
inline const QString kPartitionsSection = QStringLiteral("formRazd");
// A partition's state as its field shows it.
inline const QString kDisarmed = QStringLiteral("Снято");
inline const QString kArmed = QStringLiteral("Под охраной");
// A delay of none, and the mask of the pages' three-digit number fields (delays, counts, seconds).
inline const QString kZeroDelay = QStringLiteral("000");
inline const QString kNumberMask = QStringLiteral("!999;1;_");
// A number as those fields show it: three digits.
QString ThreeDigits(qlonglong value);

// Each partition's flags by their key prefix: "cbQuick1" gives "cbQuick11" for partition 0.
enum class TPartitionFlag { Quick1, Quick2, EmptyLog, Siren, AllDay, Fire, ExitButton };
QString PartitionFlagField(TPartitionFlag flag, int partition);
QString PartitionStateField(int partition);
QString ExitDelayField(int partition);

// One partition as the panel keeps it ("+p" reply group, "+p"n"=" body).
struct TPartitionRecord {
    int state = 0; // 0 disarmed, 1 armed, 2 alarm occurred
    bool quick1 = false;
    bool quick2 = false;
    bool emptyLog = false;
    bool siren = false;
    bool allDay = false;
    bool fire = false;
    int exitDelay = 0;
};

// The six 9-character groups of a "+p" reply, one separator between groups. None when the reply is
// too short, a state is no digit or a delay is not two hexadecimal digits.
std::optional<std::array<TPartitionRecord, kPartitionCount>> DecodePartitions(const QString& reply);
// The body of "+p"n"=": state digit, six flags, delay as two upper-case hexadecimal digits.
QString EncodePartition(const TPartitionRecord& record);
// "Снято", "Под охраной", "Была тревога" for states 0 to 2; empty for others.
QString PartitionStateText(int state);

// The clamps of the page's number fields; blanks count as zeros, a text that is no number as 0.
QString ClampSirenSeconds(const QString& text, bool anyAllDayPartition);
QString ClampEventsPerPartition(const QString& text);
QString ClampDelay(const QString& text);

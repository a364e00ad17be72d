#pragma once

#include <QString>

#include <array>
#include <optional>

inline constexpr int kAccessCodeRows = 10;
inline constexpr int kAccessCodePartitions = 6;

// One user code as a row of the page and an entry of the panel.
struct TAccessCode {
    QString code = QStringLiteral("0000");
    quint8 partitions = 0; // bit 0 = partition 1 ... bit 5 = partition 6
    bool duress = false;

    bool Active() const { return partitions != 0; }
    bool operator==(const TAccessCode&) const = default;
};
using TAccessCodes = std::array<TAccessCode, kAccessCodeRows>;

// A row as the write takes it: without a partition it stands for no code.
TAccessCode AccessCodeRow(const QString& code, quint8 partitions, bool duress);
// The panel refuses a programming code that is also a row's code, "0000" of an empty row included.
bool ProgrammingCodeClashes(const TAccessCodes& rows, const QString& programmingCode);
// Later active duplicates of an active code cleared, then the active rows moved up in their order.
TAccessCodes PackAccessCodes(TAccessCodes rows);
int ActiveCount(const TAccessCodes& rows);
// An entry as written: the code, the mask as 2 upper-case hex digits, "1" for duress or "0".
QString AccessCodeEntry(const TAccessCode& row);
// An entry as the panel reads it back, "183 031": the code in decimal, a blank, the mask in hex
// followed by the duress digit. None when it does not read so.
std::optional<TAccessCode> DecodeAccessCodeEntry(const QString& value);

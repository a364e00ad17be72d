#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <array>
#include <optional>

inline constexpr int kAccessCodeRows = 10;
inline constexpr int kAccessCodePartitions = 6;
inline constexpr int kCodeDigits = 4;

// The page's section of a settings file and its fields' keys; rows and partitions count from 0.
inline const QString kKeysSection = QStringLiteral("formKeys");
inline const QString kProgrammingCodeField = QStringLiteral("meMCode");
QString CodeField(int row);
QString PartitionField(int row, int partition);
QString DuressField(int row);

// One user code as a row of the page and an entry of the panel.
struct TAccessCode {
    QString code = QStringLiteral("0000");
    quint8 partitions = 0; // bit 0 = partition 1 ... bit 5 = partition 6
    bool duress = false;

    bool Active() const { return partitions != 0; }
    bool operator==(const TAccessCode&) const = default;
};
using TAccessCodes = std::array<TAccessCode, kAccessCodeRows>;

class TPanelSettings;

// The rows (from 0) of values whose code a write leaves out because no partition is ticked: a
// code other than the empty row's 0000.
QList<int> CodesWithoutPartitions(const TPanelSettings& values);
// The same for one code as stored, given whether any of its partitions is ticked.
bool CodeLeftOut(const QString& code, bool anyPartition);
// What the log and the comparison say of such a row's code.
QString CodeNotWrittenText(const QString& code, int row);

// The rows as the page's values hold them (a row without a value is "0000", not ticked).
TAccessCodes AccessCodesOf(const TPanelSettings& values);
// The page's values with its rows as a write leaves them in the panel: packed into the slots it
// writes, an empty slot "0000" without partitions. The other fields stay as they are.
TPanelSettings AccessCodesAsWritten(TPanelSettings values);
// Each field of a row as a settings file stores it, "field=value", row by row: code, partitions,
// duress.
QList<QPair<QString, QString>> AccessCodeFields(const TAccessCode& row, int n);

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

#pragma once

#include "pages/framework/fIn.h"

#include <QString>

#include <array>
#include <atomic>
#include <optional>

class QCheckBox;
class TDevOrvel;
class TMaskEdit;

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

// "Ключи Touch Memory": the keyboard programming code and ten user codes, each with the
// partitions it arms and disarms and its duress mark.
class TformKeys : public TformIncl {
    Q_OBJECT
  public:
    explicit TformKeys(QWidget* parent = nullptr);

    void PrepareForReadAll() override;
    void PrepareForWriteAll() override { ApplyMarkReset(*this); }
    void SetDefaults() override;
    void RegisterRoutines(TDevOrvel& device, TPageRoutines& routines) override;

    QList<QWidget*> ReadFields() const override;
    // The code, partition ticks and duress mark of row n (from 0).
    QList<QWidget*> RowFields(std::size_t n) const;

    TMaskEdit* meMCode = nullptr;
    std::array<TMaskEdit*, kAccessCodeRows> etCode{};
    std::array<std::array<QCheckBox*, kAccessCodePartitions>, kAccessCodeRows> cbRazd{};
    std::array<QCheckBox*, kAccessCodeRows> cbForce{};

  private:
    void meMCodeChange();
    void etCode1Change(TMaskEdit* sender);
};

// The page's panel routines, run on the worker; the partitions and zones pages run them too.
void ReadAccessCodes(TDevOrvel& device, TformKeys& page);
void WriteAccessCodes(TDevOrvel& device, TformKeys& page);

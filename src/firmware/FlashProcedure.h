#pragma once

#include "firmware/IntelHex.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

class TDevOrvel;
struct TTimings;

// One "+W" block: up to four 16-byte lines of the image, labelled by the line number of its first
// line as four hexadecimal digits.
struct TFlashBlock {
    QString label;
    QByteArray data;
    bool operator==(const TFlashBlock&) const = default;
};

// The blocks, or why there are none to send.
using TBlocksOrFault = std::variant<std::vector<TFlashBlock>, QString>;

// Blocks of a file's image: four 16-byte lines at a time from address 0, labelled by the number of
// the first line, the last one filled up with "FF". A file that cannot be flashed, or holds no
// data, gives none.
TBlocksOrFault BlocksFromPreview(const TPreview& preview);
// Blocks of the carried image: its data records four at a time, labelled by the index of the
// first among them (0000, 0004, …).
TBlocksOrFault BlocksFromImage(const QStringList& imageLines);

// The exclusive OR of all bytes of a block.
std::uint8_t BlockChecksum(const QByteArray& data);

// The image checksums A, B, C, D: block numbers 1, 2, 9, 10, … go to A; 3, 4, 11, 12, … to B;
// 5, 6, … to C; 7, 8, … to D.
struct TImageChecksums {
    std::array<std::uint8_t, 4> abcd{};
    void Fold(int blockNumber, std::uint8_t checksum) {
        abcd[size_t(((blockNumber - 1) % 8) / 2)] ^= checksum;
    }
};

QString WriteBlockCommand(const TFlashBlock& block);
QString FinishCommand(const TImageChecksums& checksums);
// A "+W" reply value confirms its block when it starts with the block's label.
bool BlockConfirmed(const QString& replyValue, const QString& label);

// Seconds as "1 сут 2 ч 3 мин 4 сек ", leaving out the larger units that are zero.
QString TimeText(qint64 seconds);
// Elapsed ÷ steps done × steps left, to the nearest second; 0 before the first step.
qint64 RemainingSeconds(qint64 elapsedSeconds, int done, int total);

enum class TFlashStage { EnterLoader, Erase, WriteBlocks, Finish, Programming };

// What a driver of the flashing procedure shows and how it waits; everything runs on the thread
// that runs the procedure.
class TFlashDriver {
  public:
    virtual ~TFlashDriver() = default;
    // Asked to end: no further tries are made.
    virtual bool EndRequested() const { return false; }
    virtual void Stage(TFlashStage) {}
    virtual void TryDone(TFlashStage) {}
    // One step of progress.
    virtual void Advance() = 0;
    // A pass of the final wait.
    virtual void Pause(int ms) = 0;
};

// The procedure both drivers share: "+BL", "+BE", the blocks with "+W", "+EE" with the image
// checksums, then the wait while the panel programs itself, with the progress steps of each.
class TFlashProcedure {
  public:
    TFlashProcedure(TDevOrvel& device, bool logRequests);

    // Progress steps of a whole flash of that many blocks.
    static int TotalSteps(int blocks, int finalWaitMs, const TTimings& timings);

    // nullopt once the final wait is over, else the stage whose command failed.
    std::optional<TFlashStage> Run(const std::vector<TFlashBlock>& blocks, int finalWaitMs,
                                   TFlashDriver& driver);

  private:
    // Up to the tries of the timings while the driver lets it; true at the first success.
    bool Tries(TFlashStage stage, TFlashDriver& driver, const std::function<bool()>& attempt);

    TDevOrvel& m_device;
    const bool m_log;
};

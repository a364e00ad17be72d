/*
 * Cuts firmware into blocks and drives the panel's loader through a flash: enter the loader,
 * erase, write each block with its XOR checksum, send a finish command carrying the folded
 * checksums, then wait while the panel programs itself. Blocks come either from a parsed preview,
 * cut into 64-byte pieces, or from HEX lines, four data records to a block. Run reports stages,
 * attempts and progress steps to a TFlashDriver, retries each step up to the timings' flashTries,
 * and returns the stage that failed, or nullopt after the full wait.
 */
#include "firmware/FlashProcedure.h"

#include "protocol/DevOrvel.h"
#include "text/HexDigit.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

// The label is the byte offset divided by 16: offset 128 gives 8 as four hex digits.
TBlocksOrFault BlocksFromPreview(const TPreview& preview) {
    if (!preview.Sound())
        return QStringLiteral("Строка %1 файла %2.").arg(preview.badLine).arg(preview.fault);
    if (!preview.HasData())
        return QStringLiteral("В файле нет данных прошивки.");
    std::vector<TFlashBlock> blocks;
    for (qsizetype offset = 0; offset < preview.image.size(); offset += 64) {
        QByteArray data = preview.image.mid(offset, 64);
        // The last piece is filled out to 64 bytes with 0xFF. A 100-byte image gives a full block
        // at 0 and, at 64, 36 data bytes plus 28 fill bytes.
        data.append(64 - data.size(), '\xFF');
        blocks.push_back({HexText(offset / 16, 4), data});
    }
    return blocks;
}

// The first line is skipped, and reported line numbers are one-based. Only data records count. The
// fifth data record, index 4, opens the block labelled 4. A block's size is the sum of its
// records' data, with no fill.
TBlocksOrFault BlocksFromImage(const QStringList& imageLines) {
    std::vector<TFlashBlock> blocks;
    qsizetype index = 0;
    for (qsizetype i = 1; i < imageLines.size(); ++i) {
        const THexRecordCheck check = CheckHexRecord(imageLines[i]);
        if (!check.record)
            return QStringLiteral("Строка %1 образа: %2.").arg(i + 1).arg(check.fault);
        if (check.record->type != HexData)
            continue;
        if (index % 4 == 0)
            blocks.push_back({HexText(index, 4), {}});
        blocks.back().data += check.record->data;
        ++index;
    }
    return blocks;
}

// XOR of every byte; 0 for no bytes. Example: 0x12 ^ 0x34 = 0x26.
std::uint8_t BlockChecksum(const QByteArray& data) {
    std::uint8_t sum = 0;
    for (const char byte : data)
        sum ^= std::uint8_t(byte);
    return sum;
}

// Example: label "0004" with bytes 12 34 gives "+W0004:1234:26".
QString WriteBlockCommand(const TFlashBlock& block) {
    return QStringLiteral("+W") + block.label + QLatin1Char(':') +
           QString::fromLatin1(block.data.toHex().toUpper()) + QLatin1Char(':') +
           HexText(BlockChecksum(block.data), 2);
}

QString FinishCommand(const TImageChecksums& checksums) {
    QString command = QStringLiteral("+EE");
    for (const std::uint8_t sum : checksums.abcd)
        command += HexText(sum, 2);
    return command;
}

// A write counts only when the reply, after trimming, begins with the block's own label.
bool BlockConfirmed(const QString& replyValue, const QString& label) {
    return replyValue.trimmed().left(4) == label;
}

// Once a larger unit shows, every smaller one follows, even at zero. 3601 gives "1 ч 0 мин 1 сек
// ", and 59 gives "59 сек ". The text always ends with a space.
QString TimeText(qint64 seconds) {
    const qint64 days = seconds / 86400;
    const qint64 hours = seconds % 86400 / 3600;
    const qint64 minutes = seconds % 3600 / 60;
    const qint64 rest = seconds % 60;
    QString text;
    if (days > 0)
        text += QString::number(days) + QStringLiteral(" сут ");
    if (days > 0 || hours > 0)
        text += QString::number(hours) + QStringLiteral(" ч ");
    if (days > 0 || hours > 0 || minutes > 0)
        text += QString::number(minutes) + QStringLiteral(" мин ");
    return text + QString::number(rest) + QStringLiteral(" сек ");
}

// Linear extrapolation: 30 s for 10 of 40 blocks gives 30 / 10 × 30 = 90. With nothing done yet,
// it gives 0 instead of dividing by zero.
qint64 RemainingSeconds(qint64 elapsedSeconds, int done, int total) {
    if (done <= 0)
        return 0;
    return std::llround(double(elapsedSeconds) / done * (total - done));
}

TFlashProcedure::TFlashProcedure(TDevOrvel& device, bool logRequests)
    : m_device(device), m_log(logRequests) {}

// Example: 100 blocks with a 10000 ms wait in 500 ms steps gives 100 + 3 + 20 = 123.
int TFlashProcedure::TotalSteps(int blocks, int finalWaitMs, const TTimings& timings) {
    // Two for the loader, one for the erase, one a block, one a step of the final wait.
    return blocks + 3 + finalWaitMs / std::max(1, timings.flashStepMs);
}

// TryDone follows every attempt, failed or not. The loop stops once the driver asks to end, so the
// result is false after an end request, after all tries fail, or when flashTries is 0 or less.
bool TFlashProcedure::Tries(TFlashStage stage, TFlashDriver& driver, const std::function<bool()>& attempt) {
    for (int n = 0; n < m_device.Timings().flashTries && !driver.EndRequested(); ++n) {
        const bool ok = attempt();
        driver.TryDone(stage);
        if (ok)
            return true;
    }
    return false;
}

std::optional<TFlashStage> TFlashProcedure::Run(const std::vector<TFlashBlock>& blocks, int finalWaitMs,
                                                TFlashDriver& driver) {
    QString reply;
    driver.Stage(TFlashStage::EnterLoader);
    // The loader's answer is not looked at: a panel already in its loader may not give one.
    if (!driver.EndRequested())
        m_device.RequestShortWait(QStringLiteral("+BL"), reply, m_log);
    // Reported even when the end request kept +BL from being sent.
    driver.TryDone(TFlashStage::EnterLoader);
    driver.Advance();
    driver.Stage(TFlashStage::Erase);
    driver.Advance();
    if (!Tries(TFlashStage::Erase, driver,
               [&] { return m_device.RequestLongWait(QStringLiteral("+BE"), reply, m_log); }))
        return TFlashStage::Erase;
    driver.Advance();

    driver.Stage(TFlashStage::WriteBlocks);
    TImageChecksums checksums;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const TFlashBlock& block = blocks[i];
        // Each block's XOR is folded with its one-based number before the block is sent.
        checksums.Fold(int(i) + 1, BlockChecksum(block.data));
        const QString command = WriteBlockCommand(block);
        // A failed attempt sends the same command again.
        if (!Tries(TFlashStage::WriteBlocks, driver, [&] {
                return m_device.RequestMidWait(command, reply, m_log) && BlockConfirmed(reply, block.label);
            }))
            return TFlashStage::WriteBlocks;
        driver.Advance();
    }

    driver.Stage(TFlashStage::Finish);
    const QString finish = FinishCommand(checksums);
    // No Advance follows the finish, matching TotalSteps' count.
    if (!Tries(TFlashStage::Finish, driver, [&] { return m_device.RequestLongWait(finish, reply, m_log); }))
        return TFlashStage::Finish;

    // The panel programs itself meanwhile; the wait is not cut short.
    driver.Stage(TFlashStage::Programming);
    const int stepMs = std::max(1, m_device.Timings().flashStepMs);
    QElapsedTimer clock;
    clock.start();
    qint64 lastStep = 0;
    // Each pause runs to the next step boundary or the end of the wait, clamped to 1..stepMs so it
    // is never zero. Example: with a 500 ms step and 1200 ms wait, the pauses are 500, 500 and
    // 200, giving two Advances, which is 1200 / 500.
    for (qint64 now = 0; now < finalWaitMs; now = clock.elapsed()) {
        const qint64 untilStep = lastStep + stepMs - now;
        driver.Pause(int(std::clamp<qint64>(std::min<qint64>(untilStep, finalWaitMs - now), 1, stepMs)));
        now = clock.elapsed();
        if (now - lastStep >= stepMs) {
            lastStep = now;
            // An end request stops only the progress steps; the loop still runs to finalWaitMs.
            if (!driver.EndRequested())
                driver.Advance();
        }
    }
    return std::nullopt;
}

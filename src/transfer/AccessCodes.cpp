/*
 * Reads and writes the panel's programming code and its table of access-code rows through a
 * TTransfer, one command per exchange. The read asks for the row count with "+k", then the
 * programming code with "+fmr", then each row with "+k" and a hexadecimal index. It hands values
 * to the page only at the end, so a failed or malformed reply leaves the page's rows as they were.
 * The write checks the page's codes, packs them and tells the packed rows. It then sends the
 * count, the programming code and each active row, in that order. Each routine turns any
 * std::exception into one logged line.
 */
#include "transfer/AccessCodes.h"

#include "protocol/DevOrvel.h"
#include "settings/AccessCodes.h"
#include "transfer/Transfer.h"

#include <chrono>
#include <exception>
#include <optional>
#include <thread>

namespace {

// Uppercase hexadecimal with no padding: 10 to 15 become the single letters A to F, and 16 would
// become "10".
QString HexDigit(int value) {
    return QString::number(value, 16).toUpper();
}

// Each row is expanded by AccessCodeFields into field/value pairs. The count defaults to every
// row, so value-initialized rows that were never read are told as well.
void TellRows(TTransfer& transfer, const TAccessCodes& rows, int count = kAccessCodeRows) {
    for (int n = 0; n < count; ++n) {
        for (const auto& [field, value] : AccessCodeFields(rows[size_t(n)], n))
            transfer.Took(field, value);
    }
}

} // namespace

void ReadAccessCodes(TTransfer& transfer) {
    if (transfer.Aborted())
        return;
    try {
        TAnswer answer = transfer.Request(QStringLiteral("+k"));
        if (!answer.ok)
            return;
        bool ok = false;
        // The count arrives as hexadecimal text, so a reply of " 0C" trims and parses to 12.
        // Unparsable or negative text ends the read with the error log.
        int count = answer.value.trimmed().toInt(&ok, 16);
        if (!ok || count < 0) {
            transfer.Log(QStringLiteral("Ошибка при чтении кодов!"));
            return;
        }
        // Clamping keeps rows[] from being indexed past its end; the panel's surplus entries are
        // never requested.
        if (count > kAccessCodeRows) {
            transfer.Log(QStringLiteral("Панель сообщила о %1 кодах, прочитаны первые %2")
                             .arg(count)
                             .arg(kAccessCodeRows));
            count = kAccessCodeRows;
        }

        // A cancel from here on is no failure: what has been read is shown, the rest as it was.
        std::optional<QString> programmingCode;
        TAccessCodes rows{};
        int read = 0;
        // If a cancel comes before this step, programmingCode stays empty, and that alone limits
        // TellRows to the rows actually read.
        if (!transfer.Aborted()) {
            answer = transfer.Request(QStringLiteral("+fmr"));
            if (!answer.ok)
                return;
            // Only the first kCodeDigits characters of the reply are kept.
            programmingCode = answer.value.left(kCodeDigits);
        }
        for (int i = 0; i < count && !transfer.Aborted(); ++i) {
            answer = transfer.Request(QStringLiteral("+k") + HexDigit(i));
            if (!answer.ok)
                return;
            const std::optional<TAccessCode> row = DecodeAccessCodeEntry(answer.value);
            if (!row) {
                transfer.Log(QStringLiteral("Ошибка при чтении кодов!"));
                return;
            }
            rows[size_t(i)] = *row;
            // read counts rows decoded in order. After a cancel at i = 3 it is 3, so only rows 0
            // to 2 are told.
            read = i + 1;
        }

        // With count 5, the whole table is told only when read is also 5, with rows 5 onward
        // empty. If read is 2, only rows 0 and 1 are told.
        if (programmingCode)
            transfer.Took(kProgrammingCodeField, *programmingCode);
        // Rows past the panel's count are empty in the panel; they are known only from a whole read.
        TellRows(transfer, rows, programmingCode && read == count ? kAccessCodeRows : read);
    } catch (const std::exception&) {
        // Exceptions from the exchanges or from decoding end in the same log line as a malformed
        // count.
        transfer.Log(QStringLiteral("Ошибка при чтении кодов!"));
    }
}

void WriteAccessCodes(TTransfer& transfer, const TPanelSettings& values) {
    if (transfer.Aborted())
        return;
    try {
        // The clash check runs on the rows as the page holds them, before packing and before
        // anything is sent.
        const TAccessCodes shown = AccessCodesOf(values);
        const QString programmingCode = ValueOf(values, kKeysSection, kProgrammingCodeField);
        if (ProgrammingCodeClashes(shown, programmingCode)) {
            // clang-format off
            const QString text = QStringLiteral("Код для программирования совпадает с кодом постановки/снятия.\n\rИзмените код постановки/снятия или код для программирования\n\rи перезапишите \"Коды\".");
            // clang-format on
            transfer.Refuse(
                QStringLiteral("Внимание! \"Коды\" не записаны."), text,
                QStringLiteral(
                    "Коды не записаны: код для программирования совпадает с кодом постановки/снятия."));
            return;
        }

        // Each code without partitions is reported as a shortfall with its own text, and the write
        // still goes on.
        for (const int n : CodesWithoutPartitions(values))
            transfer.Shortfall(CodeNotWrittenText(ValueOf(values, kKeysSection, CodeField(n)), n));
        // The page is told the packed rows rather than shown, so it matches what the panel
        // receives.
        const TAccessCodes rows = PackAccessCodes(shown);
        TellRows(transfer, rows);
        // The count is sent in hexadecimal (11 goes as "B"), and only rows 0 to count-1 follow it.
        const int count = ActiveCount(rows);
        // This is the standard exchange with only its delay replaced.
        TExchange countWrite = transfer.Standard();
        countWrite.delayMs = transfer.Timings().codeCountDelayMs;
        if (!transfer.Exchange(QStringLiteral("+k=") + HexDigit(count), countWrite).ok) {
            // The panel keeps its old count: entries sent now could leave a removed code active.
            transfer.Log(QStringLiteral("Коды не записаны: панель не приняла количество кодов."));
            return;
        }
        // If the panel refuses the programming code, no row is sent and the pause below is
        // skipped.
        if (!transfer.Request(QStringLiteral("+fmw=") + programmingCode).ok)
            return;
        // A cancel or a refused row stops the loop, but the pause still runs.
        for (int i = 0; i < count && !transfer.Aborted(); ++i) {
            if (!transfer
                     .Request(QStringLiteral("+k") + HexDigit(i) + QLatin1Char('=') +
                              AccessCodeEntry(rows[size_t(i)]))
                     .ok)
                break;
        }
        // The pause blocks the calling thread for codesWrittenPauseMs once the count and
        // programming code have gone through, even if the rows stopped early.
        std::this_thread::sleep_for(std::chrono::milliseconds(transfer.Timings().codesWrittenPauseMs));
    } catch (const std::exception&) {
        transfer.Log(QStringLiteral("Ошибка при записи кодов!"));
    }
}

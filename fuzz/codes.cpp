// Access code entries: what the panel reads back decodes to a row that reads back the same, and a
// row's written entry holds its code, partitions and duress mark.
#include "FuzzSupport.h"

#include "settings/AccessCodes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString value = LineText(data, size);
    const auto row = DecodeAccessCodeEntry(value);
    if (!row)
        return 0;
    FUZZ_CHECK(row->code.size() == 4 && row->partitions <= 0x3F, Shown(value));
    // The panel's own shape of the same row: the code in decimal, a blank, mask and duress digit.
    const QString shaped =
        QString::number(row->code.toInt()) + QLatin1Char(' ') +
        QString::number(row->partitions, 16).toUpper().rightJustified(2, QLatin1Char('0')) +
        (row->duress ? QLatin1Char('1') : QLatin1Char('0'));
    const auto again = DecodeAccessCodeEntry(shaped);
    FUZZ_CHECK(again && *again == *row, Shown(value) + QStringLiteral(" -> ") + Shown(shaped));
    const QString entry = AccessCodeEntry(*row);
    FUZZ_CHECK(entry.size() == 7 && entry.left(4) == row->code,
               Shown(value) + QStringLiteral(" -> ") + Shown(entry));
    return 0;
}

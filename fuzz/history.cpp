// History records: the log pointer, the character check, the decoded cells, the export line and the
// spreadsheet of a grid.
#include "FuzzSupport.h"

#include "history/HistoryDownload.h"
#include "history/f_history.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const quint16 number = input.ConsumeIntegral<quint16>();
    const auto kind = THistoryFetch::Kind(input.ConsumeIntegralInRange(0, 2));
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QString text = LineText(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size());

    // A pointer read back from the panel's shape of it is the same pointer.
    if (const auto position = ParseHistoryPointer(text)) {
        const QString shaped =
            QStringLiteral("FP=C%1 0000").arg(*position, 4, 16, QLatin1Char('0')).toUpper();
        FUZZ_CHECK(ParseHistoryPointer(shaped) == position,
                   Shown(text) + QStringLiteral(" -> ") + Shown(shaped));
    }

    const THistoryFetch fetch{kind, text};
    const THistoryCells cells = DecodeHistoryRecord(number, fetch);
    for (const auto& [column, cell] : cells)
        FUZZ_CHECK(column >= 0 && column < kHistoryColumns, QString::number(column));
    // One record is one line of the text file.
    const QString line = HistoryExportLine(number, fetch);
    if (kind != THistoryFetch::Text || HistoryRecordCharactersOk(text))
        FUZZ_CHECK(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')), Shown(line));

    // The spreadsheet of a grid holding the decoded row: the same cells give the same bytes, and a
    // longer text never gives a shorter file.
    std::array<std::array<QString, kHistoryColumns>, kHistoryRows> grid{};
    for (const auto& [column, cell] : cells)
        grid[1][size_t(column)] = cell;
    const QByteArray xls = HistoryGridToXls(grid);
    FUZZ_CHECK(HistoryGridToXls(grid) == xls, QString());
    grid[2][0] = text;
    FUZZ_CHECK(HistoryGridToXls(grid).size() >= xls.size(), Shown(text));
    return 0;
}

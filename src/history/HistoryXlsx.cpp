/*
 * Writes a log export to an Excel workbook through libxlsxwriter. The header goes in bold on row 0
 * and each record on the following row. Time cells that parse become date cells; every other
 * non-empty cell is written as text. Column widths follow the longest text seen in each column.
 * The book is built under path plus ".part" and renamed over path only after it closed without
 * error; on any failure the part file is removed and an error message is returned.
 */
#include "history/HistoryXlsx.h"

#include "history/HistoryCsv.h"

#include <QFile>
#include <QTime>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// Closes, and so frees, the workbook when an early return drops the pointer; the normal path
// releases it first so that it is closed only once.
struct TWorkbookClose {
    void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

// "DD/MM/YY HH:MM:SS" as the view shows a record's time.
std::optional<lxw_datetime> CellTime(const QString& text) {
    const auto date = HistoryRowDate(text);
    // The time is the second space-separated field, e.g. "05/03/24 14:07:09" gives 14:07:09;
    // anything not in HH:mm:ss form leaves the cell as plain text.
    const QTime time = QTime::fromString(text.section(u' ', 1, 1), QStringLiteral("HH:mm:ss"));
    if (!date || !time.isValid())
        return std::nullopt;
    return lxw_datetime{date->year(), date->month(), date->day(),
                        time.hour(),  time.minute(), double(time.second())};
}

} // namespace

QString WriteHistoryXlsx(const QString& path, const QStringList& header,
                         const std::vector<QStringList>& rows) {
    const QByteArray part = QFile::encodeName(path + QStringLiteral(".part"));
    std::unique_ptr<lxw_workbook, TWorkbookClose> owned(workbook_new(part.constData()));
    if (!owned)
        return QStringLiteral("не удалось создать книгу");
    lxw_workbook* workbook = owned.get();
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Журнал событий");
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format* when = workbook_add_format(workbook);
    format_set_num_format(when, "dd.mm.yyyy hh:mm:ss");

    std::vector<int> widths(size_t(header.size()), 0);
    const auto widen = [&widths](int column, int chars) {
        widths[size_t(column)] = std::max(widths[size_t(column)], chars);
    };
    for (int c = 0; c < header.size(); ++c) {
        worksheet_write_string(sheet, 0, lxw_col_t(c), header[c].toUtf8().constData(), bold);
        widen(c, int(header[c].size()));
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto row = lxw_row_t(r + 1);
        // Cells past the header's count are dropped, which also keeps every index into widths in
        // range.
        for (int c = 0; c < rows[r].size() && c < header.size(); ++c) {
            const QString& text = rows[r][c];
            if (text.isEmpty())
                continue;
            if (c == kHistoryTimeColumn) {
                if (const auto time = CellTime(text)) {
                    lxw_datetime cell = *time;
                    worksheet_write_datetime(sheet, row, lxw_col_t(c), &cell, when);
                    // 19 is the length of a date as its cell format shows it, "dd.mm.yyyy
                    // hh:mm:ss".
                    widen(c, 19);
                    continue;
                }
            }
            worksheet_write_string(sheet, row, lxw_col_t(c), text.toUtf8().constData(), nullptr);
            widen(c, int(text.size()));
        }
    }
    for (int c = 0; c < header.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::min(widths[size_t(c)] + 2, 80), nullptr);
    worksheet_freeze_panes(sheet, 1, 0);
    worksheet_autofilter(sheet, 0, 0, lxw_row_t(rows.size()), lxw_col_t(header.size() - 1));

    const lxw_error closed = workbook_close(owned.release());
    if (closed != LXW_NO_ERROR) {
        std::remove(part.constData());
        return QString::fromUtf8(lxw_strerror(closed));
    }
    // Over the old file at once, or not at all.
    if (std::rename(part.constData(), QFile::encodeName(path).constData()) != 0) {
        // errno is read before remove, which may change it.
        const QString error = QString::fromLocal8Bit(std::strerror(errno));
        std::remove(part.constData());
        return error;
    }
    return {};
}

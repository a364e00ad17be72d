#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

struct THistoryRecord;

// Which rows a CSV export keeps; an unset condition keeps every row. A row that lacks the field a
// condition asks about (an erased slot, an error row) is left out.
// The kinds of events, by their Contact ID code: alarms (1xx), troubles (3xx), arming and
// disarming (4xx, either qualifier), and the restores of the others.
enum class THistoryCategory { Any, Alarm, Restore, Trouble, ArmingDisarming };

struct THistoryFilter {
    std::optional<QDate> from;    // first day kept
    std::optional<QDate> to;      // last day kept
    std::optional<int> partition; // as the "Раздел" column shows it
    std::optional<int> zone;      // the "Шлейф" column read as a number
    QString code;                 // the "Код" column, exactly
    QStringList codes;            // any of these in the "Код" column
    THistoryCategory category = THistoryCategory::Any;
    bool undeliveredOnly = false; // "Передано" says "Нет"
    QString search;               // in the event's text, letter case ignored
    bool Empty() const {
        return !from && !to && !partition && !zone && code.isEmpty() && codes.isEmpty() &&
               category == THistoryCategory::Any && !undeliveredOnly && search.isEmpty();
    }
};

// The "Время" column of a row.
inline constexpr int kHistoryTimeColumn = 1;

// The date of a decoded row's "Время" cell (DD/MM/YY HH:MM:SS, years from 2000).
std::optional<QDate> HistoryRowDate(const QString& time);
// The eleven cells of a record as the view shows them, the event text from eventText(key).
QStringList HistoryCsvRow(const THistoryRecord& record,
                          const std::function<QString(const QString& key)>& eventText);
bool HistoryRowMatches(const QStringList& row, const THistoryFilter& filter);
// A filter field's or a cell's whole decimal number, blanks around it ignored; none for other text.
std::optional<int> HistoryNumber(const QString& text);

// The file: UTF-8 with a byte order mark, ";" between fields, every field quoted, CR LF line ends,
// the header row first.
QByteArray HistoryCsv(const std::vector<QStringList>& rows);
// The header row: the view's column titles.
QStringList HistoryCsvHeader();

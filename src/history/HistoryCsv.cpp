/*
 * Turns decoded history records into CSV rows, filters them, and writes the file. HistoryCsvRow
 * fills one cell per column from DecodeHistoryRecord and looks up the event text.
 * HistoryRowMatches applies a THistoryFilter to such a row, using HistoryRowDate and HistoryNumber
 * for the date and number fields. HistoryCsv then joins the header and the kept rows, quoting
 * every field with libcsv.
 */
#include "history/HistoryCsv.h"

#include "history/HistoryDownload.h"
#include "history/HistoryRecord.h"

#include <csv.h>

#include <map>

namespace {

// Indices into a row, in the order of HistoryCsvHeader: 3 is Код, 4 is Т\В, 5 is Событие, 6 is
// Раздел, 7 is Шлейф and 10 is Передано.
constexpr int kColumnTime = kHistoryTimeColumn;
constexpr int kColumnCode = 3;
constexpr int kColumnQualifier = 4;
constexpr int kColumnEvent = 5;
constexpr int kColumnPartition = 6;
constexpr int kColumnZone = 7;
constexpr int kColumnDelivered = 10;

// One field quoted by libcsv (quotes inside doubled).
QByteArray Quoted(const QString& field) {
    const QByteArray text = field.toUtf8();
    // At worst every byte is a quote and is doubled, plus the two surrounding quotes: a"b (3
    // bytes) becomes "a""b" (6 bytes) in a buffer of 8.
    QByteArray out(text.size() * 2 + 2, '\0');
    const size_t size = csv_write(out.data(), size_t(out.size()), text.constData(), size_t(text.size()));
    out.resize(qsizetype(size));
    return out;
}

} // namespace

std::optional<QDate> HistoryRowDate(const QString& time) {
    // Only the first eight characters are parsed; "05/03/24 12:00:00" parses as 1924-03-05 and
    // becomes 2024-03-05.
    const QDate date = QDate::fromString(time.left(8), QStringLiteral("dd/MM/yy"));
    if (!date.isValid())
        return std::nullopt;
    return date.addYears(100); // two-digit years are 1900s to Qt; the panel's are 2000s
}

QStringList HistoryCsvHeader() {
    return {QStringLiteral("№"),      QStringLiteral("Время"),   QStringLiteral("№ объекта"),
            QStringLiteral("Код"),    QStringLiteral("Т\\В"),    QStringLiteral("Событие"),
            QStringLiteral("Раздел"), QStringLiteral("Шлейф"),   QStringLiteral("Посылка"),
            QStringLiteral("КС"),     QStringLiteral("Передано")};
}

QStringList HistoryCsvRow(const THistoryRecord& record,
                          const std::function<QString(const QString& key)>& eventText) {
    THistoryFetch fetch = record.fetch;
    // As the view: a text that fails the character check is an undecodable record.
    if (fetch.kind == THistoryFetch::Text && !HistoryRecordCharactersOk(fetch.raw))
        fetch.kind = THistoryFetch::Undecodable;
    QStringList row;
    // Every column starts empty, so cells the decoder does not fill stay blank.
    for (int c = 0; c < kHistoryColumns; ++c)
        row.append(QString());
    for (const auto& [column, text] : DecodeHistoryRecord(record.number, fetch))
        row[column] = text;
    const QString& code = row[kColumnCode];
    const QString& word = row[kColumnQualifier];
    if (!code.isEmpty() && !word.isEmpty() && eventText)
        row[kColumnEvent] = eventText(code + (word == QStringLiteral("Восстановление") ? u'3' : u'1'));
    return row;
}

std::optional<int> HistoryNumber(const QString& text) {
    bool ok = false;
    // " 7 " and "07" give 7, while an empty or non-numeric cell gives none.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

bool HistoryRowMatches(const QStringList& row, const THistoryFilter& filter) {
    if (filter.from || filter.to) {
        const auto date = HistoryRowDate(row[kColumnTime]);
        // With either date bound set, a row whose time does not parse is dropped.
        if (!date || (filter.from && *date < *filter.from) || (filter.to && *date > *filter.to))
            return false;
    }
    // An empty or non-numeric cell yields none, which never equals a set filter value, so such
    // rows are dropped.
    if (filter.partition && HistoryNumber(row[kColumnPartition]) != filter.partition)
        return false;
    if (filter.zone && HistoryNumber(row[kColumnZone]) != filter.zone)
        return false;
    if (!filter.code.isEmpty() && row[kColumnCode] != filter.code)
        return false;
    if (!filter.codes.isEmpty() && !filter.codes.contains(row[kColumnCode]))
        return false;
    if (filter.undeliveredOnly && row[kColumnDelivered] != kHistoryNo)
        return false;
    if (!filter.search.isEmpty() && !row[kColumnEvent].contains(filter.search, Qt::CaseInsensitive))
        return false;
    const QString& code = row[kColumnCode];
    const bool restore = row[kColumnQualifier] == kHistoryRestore;
    // Only rows with a code and an alarm or restore qualifier count as events for the categories
    // below.
    const bool event = !code.isEmpty() && (restore || row[kColumnQualifier] == kHistoryAlarm);
    switch (filter.category) {
    case THistoryCategory::Any:
        return true;
    case THistoryCategory::Alarm:
        return event && !restore && code.startsWith(u'1');
    case THistoryCategory::Trouble:
        return event && !restore && code.startsWith(u'3');
    case THistoryCategory::Restore:
        return event && restore && !code.startsWith(u'4');
    case THistoryCategory::ArmingDisarming:
        return event && code.startsWith(u'4');
    }
    // Reached only for a category value outside the enum, which keeps the row.
    return true;
}

QByteArray HistoryCsv(const std::vector<QStringList>& rows) {
    // The UTF-8 byte order mark starts the file.
    QByteArray bytes("\xEF\xBB\xBF");
    const auto line = [&bytes](const QStringList& fields) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                bytes += ';';
            bytes += Quoted(fields[i]);
        }
        bytes += "\r\n";
    };
    line(HistoryCsvHeader());
    for (const QStringList& row : rows)
        line(row);
    return bytes;
}

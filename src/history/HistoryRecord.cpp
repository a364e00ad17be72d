/*
 * Turns one fetched log record into the cells of its grid row and into a line of the text export,
 * and keeps a mutex-guarded table of the record texts fetched in this connection. Both decoders
 * split the raw text at blanks and give the message part to TContactID for its fields and
 * checksum. An unanswered or unreadable record, or a message with bad characters or one that
 * cannot be taken apart, becomes an error. An erased slot or an all-F message gives a mostly empty
 * row or line.
 */
#include "history/HistoryRecord.h"

#include "pages/ContactID.h"
#include "settings/Common.h"
#include "text/HexDigit.h"

#include <algorithm>

namespace {

constexpr int kColumnQualifier = 4;

// Text cut at every blank: consecutive blanks give empty parts, an empty text none.
QStringList SplitAtBlanks(const QString& text) {
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char(' '));
}

bool AllF(const QString& message) {
    return !message.isEmpty() &&
           std::all_of(message.begin(), message.end(), [](QChar c) { return c == u'F'; });
}

QString QualifierWord(const QString& qualifier) {
    // Qualifier 1 is an alarm and 3 a restore; any other leaves the cell empty.
    return qualifier == u"1" ? kHistoryAlarm : qualifier == u"3" ? kHistoryRestore : QString();
}

// The partition of a message in decimal; empty unless its two characters are hexadecimal.
QString PartitionText(const TContactID& message) {
    const QString group = message.group();
    if (group.size() != 2 || HexDigitValue(group[0]) < 0 || HexDigitValue(group[1]) < 0)
        return {};
    // The two hex characters are read as one byte: "0A" gives 10 and "1F" gives 31.
    return QString::number(HexDigitValue(group[0]) * 16 + HexDigitValue(group[1]));
}

QString Number(quint16 number) {
    return QString::number(number);
}

} // namespace

bool HistoryRecordCharactersOk(const QString& raw) {
    return std::all_of(raw.begin(), raw.end(), [](QChar c) {
        return c == u' ' || c == u'/' || c == u':' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
    });
}

THistoryCells DecodeHistoryRecord(quint16 number, const THistoryFetch& fetch) {
    THistoryCells cells;
    // Every row names its record, also one that could not be read: the installer asks for it by it.
    cells[0] = Number(number);
    if (fetch.kind == THistoryFetch::Undecodable) {
        cells[2] = kHistoryError;
        return cells;
    }
    if (fetch.kind == THistoryFetch::NoReply) {
        cells[2] = kHistoryError;
        return cells;
    }
    const QString& raw = fetch.raw;
    // An erased slot fills only the number cell; the rest of the row keeps what the grid held.
    if (raw.contains(kHistoryErasedMark))
        return cells;
    const QString dateTime = FormatPanelDateTime(raw);
    // What follows the date: the status, then the message.
    const qsizetype dateStart = raw.indexOf(QLatin1Char(' '));
    const qsizetype afterDate = dateStart < 0 ? -1 : raw.indexOf(QLatin1Char(' '), dateStart + 1);
    // For "T D 0 M" the text past the second blank gives parts 0 and M. With fewer than two blanks
    // afterDate is -1, parts stay empty and the row becomes an error.
    const QStringList parts = SplitAtBlanks(afterDate < 0 ? QString() : raw.mid(afterDate + 1).trimmed());
    if (parts.size() < 2) {
        cells[2] = kHistoryError;
        return cells;
    }
    const QString& status = parts[0];
    const TContactID message(parts[1]);
    if (!TContactID::ValidCharacters(message.text())) {
        cells[2] = kHistoryError;
        return cells;
    }
    if (AllF(message.text())) {
        // A message of all F clears the object and checksum cells, so the row shows as empty.
        cells[2] = QString();
        cells[9] = QString();
        return cells;
    }
    const TChecksum checksum = message.ChecksumOk();
    if (checksum == TChecksum::Undecodable) {
        cells[2] = kHistoryError; // a record that cannot be taken apart is an error row
        return cells;
    }
    cells[1] = dateTime;
    cells[8] = message.text();
    cells[2] = message.account();
    cells[3] = message.eventCode();
    cells[kColumnQualifier] = QualifierWord(message.qualifier());
    cells[6] = PartitionText(message);
    cells[7] = message.zone();
    cells[9] = checksum == TChecksum::Ok ? kHistoryYes : kHistoryNo;
    // A status starting with 0 counts as transmitted.
    cells[10] = status.startsWith(QLatin1Char('0')) ? kHistoryYes : kHistoryNo;
    return cells;
}

QString HistoryExportLine(quint16 number, const THistoryFetch& fetch) {
    QString line = Number(number) + QLatin1Char(' ');
    if (fetch.kind != THistoryFetch::Text)
        return line + kHistoryError + QLatin1Char(' ');
    const QString& raw = fetch.raw;
    // An erased slot is written as its number twice.
    if (raw.contains(kHistoryErasedMark + QStringLiteral(" FFFF")))
        return line + Number(number) + QLatin1Char(' ');
    // Unlike the grid, the export splits the whole text: parts 0 to 2 come before the message at
    // index 3.
    const QStringList parts = SplitAtBlanks(raw);
    if (parts.size() < 4)
        return line + kHistoryError + QLatin1Char(' ');
    const TContactID message(parts[3]);
    bool decoded = TContactID::ValidCharacters(message.text()) && !AllF(message.text());
    const TChecksum checksum = decoded ? message.ChecksumOk() : TChecksum::Wrong;
    if (decoded && checksum == TChecksum::Undecodable)
        decoded = false; // written as an error, as the view shows it
    // An all-F message leaves a blank where the decoded fields go. Decoded is false for it, so the
    // checksum part also gives a blank.
    if (TContactID::ValidCharacters(message.text()) && AllF(message.text())) {
        line += QLatin1Char(' ');
    } else if (!decoded) {
        line += kHistoryError + QLatin1Char(' ');
    } else {
        const QString dateTime = FormatPanelDateTime(raw);
        const QString word = QualifierWord(message.qualifier());
        const QString partition = PartitionText(message);
        // A missing qualifier word still adds a blank, but an empty partition adds nothing.
        line += dateTime + QLatin1Char(' ') + message.text() + QLatin1Char(' ') + message.account() +
                QLatin1Char(' ') + message.eventCode() + QLatin1Char(' ') +
                (word.isEmpty() ? QStringLiteral(" ") : word + QLatin1Char(' ')) +
                (partition.isEmpty() ? QString() : partition + QLatin1Char(' ')) + message.zone() +
                QLatin1Char(' ');
    }
    // The checksum answer is written only for a decoded message; the Wrong set above for the rest
    // never reaches the line.
    line += decoded ? (checksum == TChecksum::Ok ? kHistoryYes : kHistoryNo) + QLatin1Char(' ')
                    : QStringLiteral(" ");
    return line;
}

std::optional<QString> THistoryCache::Find(quint16 number) const {
    QMutexLocker lock(&m_mutex);
    const auto it = m_records.constFind(number);
    return it == m_records.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

void THistoryCache::Add(quint16 number, const QString& raw) {
    QMutexLocker lock(&m_mutex);
    // Inserting a number already held replaces its text.
    m_records.insert(number, raw);
}

void THistoryCache::Clear() {
    QMutexLocker lock(&m_mutex);
    m_records.clear();
}

int THistoryCache::Size() const {
    QMutexLocker lock(&m_mutex);
    return int(m_records.size());
}

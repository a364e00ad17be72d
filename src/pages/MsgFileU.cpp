/*
 * Loads the event catalogue from a cp1251 text file into rows of bar-separated fields and answers
 * lookups on it: texts, row colours, list positions and the zones page's code list items. Restore
 * rows, those whose text holds "ВОССТ", are left out of both IndexOfCode's count and
 * CodeListItems, so a position from one names the same item in the other. ParseColourValue and
 * WindowsColourToQColor turn colour fields into QColor values. WriteSystemTexts sends the texts of
 * the system events to the panel one slot at a time through the device.
 */
#include "pages/MsgFileU.h"

#include "protocol/DevOrvel.h"
#include "text/Cp1251.h"
#include "text/HexDigit.h"

#include <QFile>

#include <cstdint>
#include <limits>

// Hex branch: at most eight digits keeps the value within 32 bits; "$FF" gives 255, while "$"
// alone or "$1G" gives nothing.
std::optional<int> ParseColourValue(QStringView text) {
    if (text.startsWith(u'$')) {
        const QStringView digits = text.mid(1);
        if (digits.isEmpty() || digits.size() > 8)
            return std::nullopt;
        uint32_t value = 0;
        for (QChar c : digits) {
            const int digit = HexDigitValue(c);
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + static_cast<uint32_t>(digit);
        }
        // Eight digits may set the top bit ("$FF000005"): the value wraps to a negative int, as colours do.
        return static_cast<int32_t>(value);
    }
    // Decimal branch: an optional leading sign, then digits only, with no blanks anywhere.
    qsizetype pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
        negative = text[pos] == u'-';
        ++pos;
    }
    // A lone sign or an empty text has no digits and is rejected.
    if (pos == text.size())
        return std::nullopt;
    int64_t value = 0;
    for (; pos < text.size(); ++pos) {
        const char16_t c = text[pos].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        // The limit is INT32_MAX + 1 so that "-2147483648" still parses, and stopping here keeps
        // the int64 from overflowing on long digit runs; "2147483648" passes this check and is
        // rejected below once the sign is known.
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
        return std::nullopt;
    return static_cast<int>(value);
}

// Red is taken from the low byte: 255 (0x0000FF) gives pure red, 16711680 (0xFF0000) pure blue and
// the default background 16777215 white.
QColor WindowsColourToQColor(int value) {
    const auto bits = static_cast<uint32_t>(value);
    return QColor(bits & 0xFF, (bits >> 8) & 0xFF, (bits >> 16) & 0xFF);
}

bool IsRestoreText(QStringView text) {
    return text.contains(u"ВОССТ", Qt::CaseSensitive);
}

bool TMsgFile::load(const QString& path) {
    // Cleared before the file is opened, so every failing return below leaves no rows from an
    // earlier load behind.
    m_rows.clear();
    m_errorString.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_errorString = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll can return part of the file, so the error is checked after it as well.
    if (file.error() != QFileDevice::NoError) {
        m_errorString = file.errorString();
        return false;
    }
    // cp1251 maps "|", CR and LF to themselves, so splitting after the conversion is safe.
    const QString content = FromCp1251(bytes);
    // Lines are split on LF and a CR before it is dropped, so both kinds of line end give the same
    // rows; lines without a bar, blank lines included, are skipped.
    for (QStringView line : QStringView(content).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.contains(u'|'))
            continue;
        QStringList row;
        // Fields are kept as they are, untrimmed: "1301|Тревога" gives two fields, and a trailing
        // bar gives an empty last field.
        for (QStringView part : line.split(u'|'))
            row.append(part.toString());
        m_rows.append(std::move(row));
    }
    return true;
}

int TMsgFile::fieldCount(int row) const {
    return row >= 0 && row < m_rows.size() ? static_cast<int>(m_rows[row].size()) : 0;
}

QString TMsgFile::field(int row, int index) const {
    if (row < 0 || row >= m_rows.size())
        return {};
    const QStringList& fields = m_rows[row];
    if (index < 0 || index >= fields.size())
        return {};
    return fields[index];
}

// position counts every non-restore row, even one with an empty text, just as CodeListItems
// appends them, but only a row with text can match. The key test is contains, not equality, so
// "130" matches the key "1301". A miss returns 0, the same result as a match on the first item.
int TMsgFile::IndexOfCode(const QString& key) const {
    int position = 0;
    for (const QStringList& row : m_rows) {
        const QString& text = row.value(kTextField);
        if (IsRestoreText(text))
            continue;
        if (!text.isEmpty() && row.value(kKeyField).contains(key))
            return position;
        ++position;
    }
    return 0;
}

// Needs an exact key match and, unlike IndexOfCode, does not skip restore rows.
QString TMsgFile::TextOfCode(const QString& key) const {
    for (const QStringList& row : m_rows) {
        if (row.value(kKeyField) == key && !row.value(kTextField).isEmpty())
            return row.value(kTextField);
    }
    return QStringLiteral(" ");
}

TMsgColours TMsgFile::ColoursOfCode(const QString& key) const {
    // The first row with the key and a non-empty field decides, even when that field is no number.
    const auto colourOf = [&](int index, int fallback) {
        for (const QStringList& row : m_rows) {
            if (row.value(kKeyField) == key && !row.value(index).isEmpty())
                return ParseColourValue(row.value(index)).value_or(fallback);
        }
        return fallback;
    };
    return {colourOf(kBackgroundField, TMsgColours::kDefaultBackground),
            colourOf(kTextColourField, TMsgColours::kDefaultText)};
}

// Key "1301" gives the item "130: …", so the code is "130"; an index out of range gives an empty
// item through value(), and so an empty code.
QString TMsgFile::CodeOfItem(int index) const {
    return CodeListItems().value(index).left(3);
}

QStringList TMsgFile::CodeListItems() const {
    QStringList items;
    for (const QStringList& row : m_rows) {
        const QString& text = row.value(kTextField);
        if (IsRestoreText(text))
            continue;
        const QString& key = row.value(kKeyField);
        // chopped(1) drops the qualifier digit and needs at least one character, hence the
        // emptiness check; a row with an empty key gives ": " followed by its text.
        items.append((key.isEmpty() ? QString() : key.chopped(1)) + QStringLiteral(": ") + text);
    }
    return items;
}

// Each slot is written with one request, in slot order, and the first failure or stop ends the
// whole operation.
void WriteSystemTexts(TDevOrvel& device, const TMsgFile& catalogue) {
    // A cancel or an error reply left over from an earlier operation must not swallow this one.
    device.Aborted.store(false);
    // Without a catalogue every text would be a blank: the panel keeps the texts it has.
    if (catalogue.count() == 0) {
        device.Log(
            QStringLiteral(" # !!! Текстовые сообщения не записаны: нет текстов событий (файл Messages.txt "
                           "не прочитан)"));
        device.ReportStatus(
            QStringLiteral("Текстовые сообщения не записаны: файл Messages.txt не прочитан."));
        return;
    }
    const int total = int(kSystemTextKeys.size());
    // written is the failing slot's number, because every earlier slot's request succeeded. The
    // reason reads "stopped by the user" only when CancelRequested is set, so any other stop is
    // reported as an unconfirmed write.
    const auto stopped = [&](int written) {
        device.ReportResult(QStringLiteral("Запись текстовых сообщений прервана (записано %1 из %2): %3.")
                                .arg(written)
                                .arg(total)
                                .arg(device.CancelRequested.load()
                                         ? QStringLiteral("остановлено пользователем")
                                         : QStringLiteral("панель не подтвердила запись")));
    };
    for (int slot = 0; slot < total; ++slot) {
        // Checked before each request, so a cancel takes effect between two slots and never in the
        // middle of a request.
        if (device.Aborted.load() || device.StopRequested())
            return stopped(slot);
        device.ReportStatus(QStringLiteral("Запись текстовых сообщений: %1 из %2").arg(slot + 1).arg(total));
        // A key with no catalogue text sends a single blank, which is TextOfCode's fallback.
        const QString command = QStringLiteral("+AD") + HexText(slot, 2) + u'=' +
                                catalogue.TextOfCode(QLatin1String(kSystemTextKeys[size_t(slot)]));
        QString reply;
        if (!device.Request(command, reply))
            return stopped(slot);
    }
    device.ReportResult(QStringLiteral("Текстовые сообщения записаны в панель (%1).").arg(total));
}

/*
 * Parses and checks Intel HEX records line by line and builds two views of firmware from them.
 * CheckHexRecord decodes one line through HexTextBytes and checks its length, type and checksum.
 * LoadPreview passes each line of a file through it, follows the current extended address base,
 * and lays data bytes into a 128 KiB buffer filled with FF. It also records which line gave each
 * byte, so a later line that gives a different value stops the load. ReadCarriedImage uses the
 * same check with a stricter layout: a version line, which ParseImageVersion splits, then
 * contiguous 16-byte data records from address 0.
 */
#include "firmware/IntelHex.h"

#include "text/Digits.h"
#include "text/HexDigit.h"

#include <QFile>
#include <QIODevice>

#include <vector>

namespace {

// A failed check carries no record, only the reason.
THexRecordCheck Fault(const QString& text) {
    return {std::nullopt, text};
}

// The preview takes lines as they stand in the file, whatever its encoding: a record is ASCII.
QString LineText(const QByteArray& raw) {
    // Latin-1 maps every byte to one character, so a non-ASCII byte reaches the character check
    // and is named there; trimming also drops the line ending that readLine keeps.
    return QString::fromLatin1(raw).trimmed().toUpper();
}

} // namespace

std::optional<QByteArray> HexTextBytes(QStringView text) {
    // Digits must pair into bytes: "A1F" gives nothing, while "A1FF" gives 0xA1 0xFF.
    if (text.size() % 2 != 0)
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    for (qsizetype i = 0; i < text.size(); i += 2) {
        // The high digit comes first, so "A1" is 10 × 16 + 1 = 0xA1.
        const int high = HexDigitValue(text[i]);
        const int low = HexDigitValue(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(char(high * 16 + low));
    }
    return bytes;
}

THexRecordCheck CheckHexRecord(const QString& line) {
    const QString text = line.trimmed();
    if (text.isEmpty())
        return Fault(QStringLiteral("пустая строка вместо записи"));
    if (text[0] != QLatin1Char(':'))
        return Fault(QStringLiteral("запись не начинается с \":\""));
    // Every character after ':' must be a hex digit; together with the even count checked below,
    // this guarantees that HexTextBytes returns a value when it is dereferenced.
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (HexDigitValue(text[i]) < 0)
            return Fault(QStringLiteral("недопустимый символ \"%1\" в позиции %2").arg(text[i]).arg(i + 1));
    }
    const qsizetype digits = text.size() - 1;
    // The smallest record is count, two address bytes, type and checksum: five bytes, or ten
    // digits.
    if (digits < 10)
        return Fault(QStringLiteral("запись короче 11 знаков"));
    if (digits % 2 != 0)
        return Fault(QStringLiteral("нечётное число шестнадцатеричных цифр"));
    const QByteArray bytes = *HexTextBytes(QStringView(text).mid(1));
    const int count = quint8(bytes[0]);
    // Every byte beyond those five is data. A 21-byte record has 16 data bytes, so its count must
    // be 0x10.
    const int dataBytes = int(bytes.size()) - 5;
    if (count != dataBytes)
        return Fault(QStringLiteral("число байт данных %1 (%2) не совпадает с длиной записи (%3 байт)")
                         .arg(HexText(count, 2))
                         .arg(count)
                         .arg(dataBytes));
    const int type = quint8(bytes[3]);
    // The type is unsigned, so only the upper bound needs checking, which allows types 0 to 5.
    if (type > HexStartLinear)
        return Fault(QStringLiteral("неизвестный тип записи %1").arg(HexText(type, 2)));
    int sum = 0;
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i)
        sum += quint8(bytes[i]);
    // The checksum makes all bytes sum to 0 modulo 256. For bytes 02 00 00 04 00 01 the sum is 7,
    // so the expected checksum is (0x100 − 7) & 0xFF = 0xF9; a sum of 0 expects 00.
    const int expected = (0x100 - (sum & 0xFF)) & 0xFF;
    const int stated = quint8(bytes[bytes.size() - 1]);
    if (stated != expected)
        return Fault(QStringLiteral("неверная контрольная сумма: в записи %1, по её байтам %2")
                         .arg(HexText(stated, 2), HexText(expected, 2)));
    THexRecord record;
    // The address is big-endian: bytes 12 34 give 0x1234.
    record.address = quint8(bytes[1]) * 256 + quint8(bytes[2]);
    record.type = type;
    record.data = bytes.mid(4, count);
    const bool addressRecord = type == HexSegmentAddress || type == HexLinearAddress;
    // The payload sizes of address and start records are checked only after decoding, so any other
    // type passes with any count.
    if (addressRecord && count != 2)
        return Fault(QStringLiteral("запись адреса типа %1 должна нести 2 байта").arg(HexText(type, 2)));
    if ((type == HexStartSegment || type == HexStartLinear) && count != 4)
        return Fault(
            QStringLiteral("запись начального адреса типа %1 должна нести 4 байта").arg(HexText(type, 2)));
    return {record, QString()};
}

namespace {

// Where a data record's bytes go, from the last extended address record: a segment base wraps the
// offset within its 64 KiB, a linear base does not.
struct TAddressBase {
    // Before any address record, the base is linear and 0, so data lands at its own offset.
    int type = HexLinearAddress;
    qint64 base = 0;
    qint64 At(int offset, int index) const {
        // With a segment base of 0x10000, offset 0xFFFF and index 1, the address wraps to 0x10000
        // + 0 = 0x10000. A linear base of 0x10000 gives 0x20000 instead, which LoadPreview
        // refuses.
        return type == HexSegmentAddress ? base + ((offset + index) & 0xFFFF) : base + offset + index;
    }
};

// Five digits cover the whole flash, 00000 to 1FFFF.
QString AddressText(qint64 address) {
    return HexText(address, 5);
}

} // namespace

TPreview LoadPreview(QIODevice& file) {
    TPreview preview;
    // The buffer spans the whole flash, so any accepted address is written in place.
    QByteArray flash(kFlashBytes, '\xFF');
    // The line of the file that gave each byte (0: none), to name both lines of an overlap.
    std::vector<int> origin(kFlashBytes, 0);
    qint64 end = 0; // one past the last byte given
    TAddressBase address;
    // This only records the fault. Sound() in the loop condition then ends reading, because a
    // break inside the byte loop leaves only that loop.
    const auto refuse = [&](int line, const QString& why) {
        preview.badLine = line;
        preview.fault = why;
    };
    int lineNumber = 0;
    while (!file.atEnd() && preview.Sound()) {
        const QByteArray raw = file.readLine();
        // The count includes the bad line or the end-of-file record that stopped reading.
        preview.linesRead = ++lineNumber;
        const THexRecordCheck check = CheckHexRecord(LineText(raw));
        if (!check.record) {
            refuse(lineNumber, QStringLiteral("повреждена: ") + check.fault);
            break;
        }
        const THexRecord& record = *check.record;
        // Lines after the end-of-file record are never read.
        if (record.type == HexEndOfFile)
            break;
        if (record.type == HexSegmentAddress || record.type == HexLinearAddress) {
            const int value = quint8(record.data[0]) * 256 + quint8(record.data[1]);
            address.type = record.type;
            // For example, 0x1000 as a segment value gives base 0x10000, and 0x0001 as a linear
            // value also gives 0x10000.
            address.base = record.type == HexSegmentAddress ? qint64(value) * 16 : qint64(value) << 16;
            continue;
        }
        if (record.type != HexData)
            continue; // a start address: nothing for the flash
        for (int i = 0; i < record.data.size(); ++i) {
            const qint64 at = address.At(record.address, i);
            // Bytes of this record that came before stay in the image.
            if (at >= kFlashBytes) {
                refuse(lineNumber,
                       QStringLiteral("выходит за пределы 128 КиБ памяти панели (00000–1FFFF): адрес %1")
                           .arg(AddressText(at)));
                break;
            }
            const char byte = record.data[i];
            int& from = origin[size_t(at)];
            // Line numbers start at 1, so 0 means "not yet given". The same value given twice is
            // accepted; only a different value is refused.
            if (from != 0 && flash[at] != byte) {
                refuse(lineNumber, QStringLiteral("задаёт байт по адресу %1 (%2) иначе, чем строка %3 (%4)")
                                       .arg(AddressText(at), HexText(quint8(byte), 2))
                                       .arg(from)
                                       .arg(HexText(quint8(flash[at]), 2)));
                break;
            }
            flash[at] = byte;
            from = lineNumber;
            end = std::max(end, at + 1);
        }
    }
    // The size is rounded up to whole 16-byte lines: an end of 0x21 gives 0x30 bytes, or three
    // lines. When no data was given, the image is empty.
    const qint64 size = (end + 15) / 16 * 16;
    preview.image = flash.left(size);
    preview.given.resize(size);
    for (qint64 i = 0; i < size; ++i)
        preview.given.setBit(i, origin[size_t(i)] != 0);
    return preview;
}

TPreviewRow PreviewRow(const TPreview& preview, int row) {
    TPreviewRow result;
    // A row outside the image gives an empty label and empty cells.
    if (row < 0 || row >= preview.Lines())
        return result;
    // The label is the row number, which is the address divided by 16: row 0x1001 holds address
    // 0x10010.
    result.label = HexText(row, 4);
    for (int i = 0; i < 16; ++i)
        result.cells[size_t(i)] = HexText(quint8(preview.image[row * 16 + i]), 2);
    return result;
}

namespace {

// A version number: decimal digits, blanks around them allowed; a sign makes no version ("-3" would
// rank the image below every panel), nor does a number beyond int.
int VersionNumber(const QString& text) {
    return DecimalDigits(text.trimmed()).value_or(-1);
}

} // namespace

TImageVersion ParseImageVersion(const QString& line) {
    TImageVersion version;
    // Example: for "Ver:2.15", the first four characters are dropped and so is "2.", leaving "15".
    // That has no further dot, so major is −1 and minor is 15. "Ver:FW.2.15" gives 2 and 15.
    QString rest = line.mid(4);
    if (const qsizetype dot = rest.indexOf(QLatin1Char('.')); dot >= 0)
        rest = rest.mid(dot + 1);
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    version.major = dot >= 0 ? VersionNumber(rest.left(dot)) : -1;
    if (dot >= 0)
        rest = rest.mid(dot + 1);
    version.minor = VersionNumber(rest);
    return version;
}

TCarriedImage ReadCarriedImage(const QString& path, QString* problem) {
    // Each refusal gives an empty image; a problem pointer that is null simply gets no reason.
    const auto refuse = [&](const QString& why) {
        if (problem)
            *problem = why;
        return TCarriedImage{};
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("no image at ") + path);
    QStringList lines;
    while (!file.atEnd())
        lines << QString::fromLatin1(file.readLine()).trimmed();
    // Trailing blank lines are dropped so that a final newline is not taken for a record; a blank
    // line in the middle fails CheckHexRecord.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return refuse(QStringLiteral("the image at %1 is empty").arg(path));
    // The blocks of the update dialog are labelled by counting records, so only 16-byte data
    // records from address 0 without gaps can be carried.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const THexRecordCheck check = CheckHexRecord(lines[i]);
        if (!check.record)
            return refuse(QStringLiteral("line %1 of the image: %2").arg(i + 1).arg(check.fault));
        const THexRecord& record = *check.record;
        const bool last = i + 1 == lines.size();
        // An end-of-file record is accepted only as the last line; anywhere else it is refused as
        // not being a data record.
        if (record.type == HexEndOfFile && last)
            break;
        if (record.type != HexData || record.data.size() != 16 || record.address != (i - 1) * 16)
            return refuse(
                QStringLiteral("line %1 of the image is not the next 16-byte data record").arg(i + 1));
    }
    TCarriedImage image;
    image.lines = lines;
    // An unreadable version still gives an image with no problem text, but with −1 for that
    // number.
    const TImageVersion version = ParseImageVersion(lines[0]);
    image.major = version.major;
    image.minor = version.minor;
    return image;
}

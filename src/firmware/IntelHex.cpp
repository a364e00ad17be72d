#include "firmware/IntelHex.h"

#include "text/Digits.h"
#include "text/HexDigit.h"

#include <QFile>
#include <QIODevice>

namespace {

THexRecordCheck Fault(const QString& text) {
    return {std::nullopt, text};
}

// The preview takes lines as they stand in the file, whatever its encoding: a record is ASCII.
QString LineText(const QByteArray& raw) {
    return QString::fromLatin1(raw).trimmed().toUpper();
}

} // namespace

std::optional<QByteArray> HexTextBytes(QStringView text) {
    if (text.size() % 2 != 0)
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(text.size() / 2);
    for (qsizetype i = 0; i < text.size(); i += 2) {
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
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (HexDigitValue(text[i]) < 0)
            return Fault(QStringLiteral("недопустимый символ \"%1\" в позиции %2").arg(text[i]).arg(i + 1));
    }
    const qsizetype digits = text.size() - 1;
    if (digits < 10)
        return Fault(QStringLiteral("запись короче 11 знаков"));
    if (digits % 2 != 0)
        return Fault(QStringLiteral("нечётное число шестнадцатеричных цифр"));
    const QByteArray bytes = *HexTextBytes(QStringView(text).mid(1));
    const int count = quint8(bytes[0]);
    const int dataBytes = int(bytes.size()) - 5;
    if (count != dataBytes)
        return Fault(QStringLiteral("число байт данных %1 (%2) не совпадает с длиной записи (%3 байт)")
                         .arg(HexText(count, 2))
                         .arg(count)
                         .arg(dataBytes));
    const int type = quint8(bytes[3]);
    if (type > HexStartLinear)
        return Fault(QStringLiteral("неизвестный тип записи %1").arg(HexText(type, 2)));
    int sum = 0;
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i)
        sum += quint8(bytes[i]);
    const int expected = (0x100 - (sum & 0xFF)) & 0xFF;
    const int stated = quint8(bytes[bytes.size() - 1]);
    if (stated != expected)
        return Fault(QStringLiteral("неверная контрольная сумма: в записи %1, по её байтам %2")
                         .arg(HexText(stated, 2), HexText(expected, 2)));
    THexRecord record;
    record.address = quint8(bytes[1]) * 256 + quint8(bytes[2]);
    record.type = type;
    record.data = bytes.mid(4, count);
    if (type == HexSegmentAddress || type == HexLinearAddress) {
        if (count != 2)
            return Fault(QStringLiteral("запись адреса типа %1 должна нести 2 байта").arg(HexText(type, 2)));
        const int value = quint8(record.data[0]) * 256 + quint8(record.data[1]);
        // The panel's flash is two pages of 64 KiB.
        const int page = type == HexLinearAddress ? value : value / 0x1000;
        if (page > 1 || (type == HexSegmentAddress && value % 0x1000 != 0))
            return Fault(QStringLiteral("адрес за пределами 128 КиБ памяти панели"));
    }
    return {record, QString()};
}

bool TPreview::HasData() const {
    for (const TPreviewRow& row : rows) {
        for (const QString& cell : row.cells) {
            if (!cell.isEmpty())
                return true;
        }
    }
    return false;
}

TPreview LoadPreview(QIODevice& file) {
    TPreview preview;
    QString page = QStringLiteral("0");
    QString previousLine = QStringLiteral("000");
    std::size_t row = 0; // rows[0] is grid row 1
    int lineNumber = 0;
    while (!file.atEnd()) {
        const QByteArray raw = file.readLine();
        ++lineNumber;
        preview.linesRead = lineNumber;
        preview.rows[0].label = QStringLiteral("0000");
        const QString text = LineText(raw);
        const THexRecordCheck check = CheckHexRecord(text);
        if (!check.record) {
            preview.badLine = lineNumber;
            preview.fault = check.fault;
            break;
        }
        // Such a record holds no image data; after the last line of a page it would pass for
        // the next line and open an empty row, a block of "FF" over the start of that page.
        const int type = check.record->type;
        if (type == HexEndOfFile || type == HexStartSegment || type == HexStartLinear)
            break;

        const QString line = text.mid(1);
        QString previousLabel;
        if (previousLine == QLatin1String("FFF")) {
            page = QStringLiteral("1");
            previousLabel = QStringLiteral("0FFF");
        } else {
            previousLabel = page + previousLine;
        }
        const QString label = page + line.mid(2, 3);
        const int current = label.toInt(nullptr, 16);
        const int previous = previousLabel.toInt(nullptr, 16);
        if (current != previous && current != previous + 1) {
            preview.stoppedAtLine = lineNumber;
            break;
        }
        if (label != previousLabel) {
            ++row;
            if (row >= preview.rows.size())
                preview.rows.emplace_back();
            preview.rows[row].label = label;
        }
        previousLine = line.mid(2, 3);
        const QString data = line.mid(8, line.size() - 10);
        for (qsizetype i = 0; i < 16 && 2 * i < data.size(); ++i)
            preview.rows[row].cells[size_t(i)] = data.mid(2 * i, 2);
    }
    return preview;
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
        if (record.type == HexEndOfFile && last)
            break;
        if (record.type != HexData || record.data.size() != 16 || record.address != (i - 1) * 16)
            return refuse(
                QStringLiteral("line %1 of the image is not the next 16-byte data record").arg(i + 1));
    }
    TCarriedImage image;
    image.lines = lines;
    const TImageVersion version = ParseImageVersion(lines[0]);
    image.major = version.major;
    image.minor = version.minor;
    return image;
}

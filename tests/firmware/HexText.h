#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Intel HEX lines written the textbook way, for the tests' own files.
inline QString HexRecord(int type, int address, const QByteArray& data) {
    QByteArray bytes;
    bytes.append(char(data.size()));
    bytes.append(char((address >> 8) & 0xFF));
    bytes.append(char(address & 0xFF));
    bytes.append(char(type));
    bytes.append(data);
    int sum = 0;
    for (const char byte : bytes)
        sum += quint8(byte);
    bytes.append(char((0x100 - (sum & 0xFF)) & 0xFF));
    return QLatin1Char(':') + QString::fromLatin1(bytes.toHex().toUpper());
}

inline QString EndOfFile() {
    return HexRecord(1, 0, {});
}

// count bytes from first on, rising by step, wrapping at 256.
inline QByteArray Pattern(int count, int first, int step = 1) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(char((first + i * step) & 0xFF));
    return bytes;
}

// 16-byte data records of image from address 0, with an extended segment address record at each
// 64 KiB (as objcopy writes them), then the end-of-file record.
inline QStringList ImageRecords(const QByteArray& image) {
    QStringList lines;
    for (qsizetype offset = 0; offset < image.size(); offset += 16) {
        if (offset > 0 && offset % 0x10000 == 0)
            lines << HexRecord(
                2, 0, QByteArray::fromHex(QByteArray::number(offset / 16, 16).rightJustified(4, '0')));
        lines << HexRecord(0, int(offset % 0x10000), image.mid(offset, 16));
    }
    lines << EndOfFile();
    return lines;
}

inline QByteArray FileText(const QStringList& lines) {
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

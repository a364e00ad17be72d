#pragma once

#include <QBitArray>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <optional>

class QIODevice;

// Record types of Intel HEX.
enum THexRecordType : int {
    HexData = 0,
    HexEndOfFile = 1,
    HexSegmentAddress = 2,
    HexStartSegment = 3,
    HexLinearAddress = 4,
    HexStartLinear = 5,
};

// One record of an Intel HEX file, as read from its line.
struct THexRecord {
    int address = 0;
    int type = HexData;
    QByteArray data;
};

// The record on one line, or what is wrong with it: the byte count against the data, the type,
// the checksum, the characters, and the length of the address records. Blanks around the line do
// not count.
struct THexRecordCheck {
    std::optional<THexRecord> record;
    QString fault; // empty when the record is sound
};
THexRecordCheck CheckHexRecord(const QString& line);

// Hexadecimal text, two digits a byte, as bytes; nothing for an odd length or another character.
std::optional<QByteArray> HexTextBytes(QStringView text);

// The panel's flash: two pages of 64 KiB.
inline constexpr int kFlashBytes = 0x20000;

// A firmware file read the way any Intel HEX reader reads it: every data record puts its bytes at
// its address (extended segment and linear addresses apply, start addresses are skipped, the
// end-of-file record ends the file). The image runs from address 0 to the end of the last 16-byte
// line that holds data; bytes no record gives are FF.
struct TPreview {
    QByteArray image;
    QBitArray given; // which bytes of the image a record gave
    // Why the file cannot be flashed: its line (from 1) and what is wrong with it, worded to follow
    // "Строка N" ("повреждена: …").
    int badLine = 0;
    QString fault;
    int linesRead = 0;

    // 16-byte lines of the image; the grid shows at least eight rows below its header.
    int Lines() const { return int(image.size() / 16); }
    int GridRows() const { return std::max(Lines(), 8) + 1; }
    bool Sound() const { return fault.isEmpty(); }
    bool HasData() const { return !image.isEmpty(); }
};

// Reads a firmware file into its image. It stops at the first line that cannot be flashed: a bad
// record, bytes beyond the panel's two pages, or bytes given twice with different values; what
// came before stays in the image.
TPreview LoadPreview(QIODevice& file);

// One row of the preview grid (row 0 is the first below the header): the line label, four
// hexadecimal digits of the line number (address / 16: a page digit and three address digits),
// and the line's bytes as two hexadecimal digits each. Rows past the image are empty.
struct TPreviewRow {
    QString label;
    std::array<QString, 16> cells;
    bool operator==(const TPreviewRow&) const = default;
};
TPreviewRow PreviewRow(const TPreview& preview, int row);

// The firmware image the program carries: line 0 its version text, then the Intel HEX records.
struct TCarriedImage {
    QStringList lines;
    int major = -1;
    int minor = -1;
    bool Offered() const { return !lines.isEmpty() && major >= 0 && minor >= 0; }
};
// Reads the image from path (a resource of the program); a missing or unreadable one, or one
// whose records are not 16-byte data records from address 0 in order (an end-of-file record may
// close them), gives no image.
TCarriedImage ReadCarriedImage(const QString& path, QString* problem = nullptr);

// The two numbers of the carried image's version line: the first four characters dropped, then
// everything up to the first "."; major is what stands before the next ".", minor the rest;
// -1 for either that is no decimal number.
struct TImageVersion {
    int major = -1;
    int minor = -1;
    bool operator==(const TImageVersion&) const = default;
};
TImageVersion ParseImageVersion(const QString& line);

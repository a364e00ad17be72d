#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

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
// the checksum, the characters, and extended addresses beyond the two 64 KiB pages the panel has.
// Blanks around the line do not count.
struct THexRecordCheck {
    std::optional<THexRecord> record;
    QString fault; // empty when the record is sound
};
THexRecordCheck CheckHexRecord(const QString& line);

// Hexadecimal text, two digits a byte, as bytes; nothing for an odd length or another character.
std::optional<QByteArray> HexTextBytes(QStringView text);

// The preview grid of a firmware file: one row per 16-byte line of the image, its label (page
// digit and the line's first three address digits) and its byte cells as two hexadecimal digits.
struct TPreviewRow {
    QString label;
    std::array<QString, 16> cells;
    bool operator==(const TPreviewRow&) const = default;
};

struct TPreview {
    // Rows 1 and up of the grid (row 0 is the header); never fewer than eight.
    std::vector<TPreviewRow> rows = std::vector<TPreviewRow>(8);
    // The first record that is not sound: its line in the file (from 1) and what is wrong with it.
    int badLine = 0;
    QString fault;
    // A record whose line did not continue the preview ended it here (0: the file's end did).
    int stoppedAtLine = 0;
    int linesRead = 0;

    int GridRows() const { return int(rows.size()) + 1; }
    bool Sound() const { return fault.isEmpty(); }
    bool HasData() const;
};

// Reads a firmware file into the preview: records continue line by line, a record of the current
// line overwrites its row from the first cell, the next line opens a row, and a record of any
// other line ends the preview. A record that is not sound ends it too, and is named. A record that
// holds no image data (end of file, start address) ends the preview.
TPreview LoadPreview(QIODevice& file);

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

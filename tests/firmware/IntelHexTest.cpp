/*
 * Tests the Intel HEX reader behind the flash preview and the carried image. CheckHexRecord judges
 * one line and returns either a record or a fault text. LoadPreview reads a whole file into a
 * TPreview holding the image built by address, a bitmap of the bytes records gave, the first bad
 * line and its fault. PreviewRow gives grid rows, and BlocksFromPreview cuts the image into
 * 64-byte blocks or returns a message naming the bad line. ParseImageVersion reads a version line,
 * and ReadCarriedImage loads the program's own image file.
 */
#include "HexText.h"

#include "firmware/FlashProcedure.h"
#include "firmware/IntelHex.h"
#include "support/Files.h"
#include "support/QtPrint.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An empty list gives empty text rather than FileText's lone line break, so the empty-file case
// feeds LoadPreview no bytes at all.
TPreview Preview(const QStringList& lines) {
    QByteArray text = lines.isEmpty() ? QByteArray() : FileText(lines);
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    return LoadPreview(buffer);
}

// The cells of a preview row joined, as the file has them.
QString Cells(const TPreviewRow& row) {
    QString text;
    for (const QString& cell : row.cells)
        text += cell;
    return text;
}

// Upper-case hex makes failed comparisons print readable byte dumps in the same form as the
// preview's cells.
QString Hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex().toUpper());
}

} // namespace

// A record is accepted with surrounding spaces and a trailing carriage return, and in lower case.
// Types 0, 1, 2, 4 and 5 are accepted when they carry their required data length.
TEST(HexRecords, SoundRecordsAndWhatIsWrongWithTheOthers) {
    const QString good = HexRecord(0, 0x1230, Pattern(16, 1));
    const THexRecordCheck sound = CheckHexRecord(QStringLiteral("  ") + good + QStringLiteral(" \r"));
    ASSERT_TRUE(sound.record) << sound.fault.toStdString();
    EXPECT_EQ(sound.record->address, 0x1230);
    EXPECT_EQ(sound.record->type, HexData);
    EXPECT_EQ(sound.record->data, Pattern(16, 1));
    EXPECT_TRUE(CheckHexRecord(good.toLower()).record);
    for (const QString& line : {EndOfFile(), HexRecord(4, 0, QByteArray::fromHex("0001")),
                                HexRecord(2, 0, QByteArray::fromHex("1000")), HexRecord(5, 0, Pattern(4, 0))})
        EXPECT_TRUE(CheckHexRecord(line).record) << line.toStdString();

    QString badSum = good;
    badSum.chop(2);
    // The stated checksum always differs from the true one: it is "01" when the record's own sum
    // is "00", and "00" otherwise.
    const QString stated = good.right(2) == QLatin1String("00") ? QStringLiteral("01") : QStringLiteral("00");
    badSum += stated;
    QString longCount = good;
    // Characters 1 and 2 hold the byte count; "11" claims 17 data bytes against the 16 the record
    // carries.
    longCount.replace(1, 2, QStringLiteral("11"));
    // The "G" replaces index 10 and is reported at position 11, so positions count from 1 with the
    // colon as the first. Types 2 and 4 must carry 2 data bytes; types 3 and 5 must carry 4.
    const struct {
        QString line;
        QString fault; // a part of the text that says what is wrong
    } cases[] = {
        {badSum, QStringLiteral("контрольная сумма: в записи ") + stated + QStringLiteral(", по её байтам ") +
                     good.right(2)},
        {longCount, QStringLiteral("число байт данных 11 (17) не совпадает с длиной записи (16 байт)")},
        {HexRecord(6, 0, {}), QStringLiteral("неизвестный тип записи 06")},
        {good.left(10) + QStringLiteral("G") + good.mid(11),
         QStringLiteral("недопустимый символ \"G\" в позиции 11")},
        {good.mid(1), QStringLiteral("не начинается с \":\"")},
        {QStringLiteral(":00000001"), QStringLiteral("короче")},
        {good + QStringLiteral("0"), QStringLiteral("нечётное число")},
        {QString(), QStringLiteral("пустая строка")},
        {HexRecord(4, 0, QByteArray::fromHex("000100")), QStringLiteral("должна нести 2 байта")},
        {HexRecord(2, 0, QByteArray::fromHex("10")), QStringLiteral("должна нести 2 байта")},
        {HexRecord(5, 0, Pattern(2, 0)), QStringLiteral("должна нести 4 байта")},
        {HexRecord(3, 0, Pattern(5, 0)), QStringLiteral("должна нести 4 байта")},
    };
    for (const auto& c : cases) {
        const THexRecordCheck check = CheckHexRecord(c.line);
        EXPECT_FALSE(check.record) << c.line.toStdString();
        EXPECT_TRUE(check.fault.contains(c.fault))
            << c.line.toStdString() << ": " << check.fault.toStdString();
    }
}

// The image a reader builds: 128 KiB of "FF" with each (address, bytes) put in place, cut after
// the last 16-byte line that holds data.
QByteArray Expected(const std::vector<std::pair<int, QByteArray>>& pieces) {
    // Flash that no record writes reads as 0xFF.
    QByteArray flash(kFlashBytes, '\xFF');
    int end = 0;
    for (const auto& [address, bytes] : pieces) {
        flash.replace(address, bytes.size(), bytes);
        end = std::max(end, int(address + bytes.size()));
    }
    // The end rounds up to a whole 16-byte line: bytes ending at 303 keep (303 + 15) / 16 × 16 =
    // 304 bytes.
    return flash.left((end + 15) / 16 * 16);
}

// A file of 16-byte records from address 0 gives the rows and blocks it always gave: one row per
// record labelled with its line number, blocks of four rows labelled by the first, the last one
// filled up with "FF".
TEST(HexPreview, SixteenByteRecordsFromZeroGiveTheRowsAndBlocksTheyAlwaysGave) {
    // 4096 + 6 records pass 64 KiB, so ImageRecords writes a segment record at 0x10000. Row labels
    // must then keep counting past "1000" without a break.
    for (const int lines : {8, 10, 16, 4096 + 6}) {
        SCOPED_TRACE(lines);
        const QByteArray image = Pattern(lines * 16, 5, 3);
        const TPreview preview = Preview(ImageRecords(image));
        ASSERT_TRUE(preview.Sound()) << preview.fault.toStdString();
        ASSERT_EQ(preview.GridRows(), lines + 1);
        for (int line = 0; line < lines; ++line) {
            const TPreviewRow row = PreviewRow(preview, line);
            ASSERT_EQ(row.label, QStringLiteral("%1").arg(line, 4, 16, QLatin1Char('0')).toUpper());
            ASSERT_EQ(Cells(row), Hex(image.mid(line * 16, 16)));
        }
        const TBlocksOrFault built = BlocksFromPreview(preview);
        const auto* blocks = std::get_if<std::vector<TFlashBlock>>(&built);
        ASSERT_TRUE(blocks);
        // Blocks round up: 10 records give (10 + 3) / 4 = 3 blocks, the last holding 32 bytes of
        // data and 32 bytes of 0xFF.
        ASSERT_EQ(blocks->size(), size_t((lines + 3) / 4));
        for (size_t b = 0; b < blocks->size(); ++b) {
            const QByteArray rows = image.mid(qsizetype(b) * 64, 64);
            ASSERT_EQ((*blocks)[b],
                      (TFlashBlock{QStringLiteral("%1").arg(b * 4, 4, 16, QLatin1Char('0')).toUpper(),
                                   rows + QByteArray(64 - rows.size(), '\xFF')}));
        }
    }
    // A short file: its rows, then empty ones up to eight.
    const TPreview shortFile =
        Preview({HexRecord(0, 0, Pattern(16, 0)), HexRecord(0, 16, Pattern(16, 16)), EndOfFile()});
    // Two records still give 9 grid rows, the same as eight records do, and rows 2 to 7 come back
    // as default rows.
    EXPECT_EQ(shortFile.GridRows(), 9);
    EXPECT_EQ(PreviewRow(shortFile, 1).label, "0001");
    for (int row = 2; row < 8; ++row)
        EXPECT_EQ(PreviewRow(shortFile, row), TPreviewRow{}) << row;
}

// Every file here is valid Intel HEX; the image is what any reader makes of it.
TEST(HexPreview, ImageIsBuiltByAddress) {
    // Each record's bytes equal the low byte of their own address, so any byte placed at a wrong
    // address shows up in the image comparison.
    const auto records = [](int size, int from, int count, int type = 0) {
        QStringList lines;
        for (int offset = 0; offset < size; offset += count)
            lines << HexRecord(type, from + offset, Pattern(std::min(count, size - offset), from + offset));
        return lines;
    };
    QStringList shuffled = records(160, 0, 16);
    // Records in reverse order must build the same image.
    std::reverse(shuffled.begin(), shuffled.end());
    QStringList shortInTheMiddle = records(48, 0, 16);
    shortInTheMiddle << HexRecord(0, 48, Pattern(8, 48)) << HexRecord(0, 56, Pattern(8, 56))
                     << records(64, 64, 16);
    const QByteArray tail = Pattern(40, 0xC0);
    // A segment value is multiplied by 16, so 0x0800 puts offset 0x10 at 0x8010; linear 0x0001
    // puts 0x20 at 0x10020. In the wrap case, base 0x10000 plus 0xFFF0 puts 16 bytes at 0x1FFF0
    // and the other 16 back at 0x10000. Start-address records set no bytes, and giving the same
    // bytes twice is no conflict.
    const struct {
        const char* name;
        QStringList lines;
        std::vector<std::pair<int, QByteArray>> image;
    } cases[] = {
        {"8-byte records", records(128, 0, 8), {{0, Pattern(128, 0)}}},
        {"records from 0010", records(96, 16, 16), {{16, Pattern(96, 16)}}},
        {"one short record in the middle", shortInTheMiddle, {{0, Pattern(128, 0)}}},
        {"records at 0008, 0018, …", records(64, 8, 16), {{8, Pattern(64, 8)}}},
        {"a gap", records(32, 0, 16) + records(32, 96, 16), {{0, Pattern(32, 0)}, {96, Pattern(32, 96)}}},
        {"start addresses in the middle",
         records(32, 0, 16) + QStringList{HexRecord(3, 0, Pattern(4, 1)), HexRecord(5, 0, Pattern(4, 9))} +
             records(32, 32, 16),
         {{0, Pattern(64, 0)}}},
        {"any order", shuffled, {{0, Pattern(160, 0)}}},
        {"1- and 255-byte records", records(3, 0, 1) + records(300, 3, 255), {{0, Pattern(303, 0)}}},
        {"the same bytes twice", records(64, 0, 16) + records(32, 16, 8), {{0, Pattern(64, 0)}}},
        {"a linear address: the second page",
         QStringList{HexRecord(4, 0, QByteArray::fromHex("0001")), HexRecord(0, 0x20, tail)},
         {{0x10020, tail}}},
        {"a segment address",
         QStringList{HexRecord(2, 0, QByteArray::fromHex("0800")), HexRecord(0, 0x10, tail)},
         {{0x8010, tail}}},
        // Within a segment the offset wraps at 64 KiB.
        {"a segment address wraps",
         QStringList{HexRecord(2, 0, QByteArray::fromHex("1000")), HexRecord(0, 0xFFF0, Pattern(32, 0))},
         {{0x1FFF0, Pattern(16, 0)}, {0x10000, Pattern(16, 16)}}},
        // Without a segment, a linear record runs on over the page's end.
        {"a record over the end of the first page",
         QStringList{HexRecord(0, 0xFFF0, Pattern(32, 0))},
         {{0xFFF0, Pattern(32, 0)}}},
        {"what follows the end-of-file record",
         records(32, 0, 16) + QStringList{EndOfFile(), QStringLiteral("garbage")},
         {{0, Pattern(32, 0)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Another end-of-file record is appended to every case. In the last case, reading stops at
        // the first one, so "garbage" is never judged.
        const TPreview preview = Preview(c.lines + QStringList{EndOfFile()});
        EXPECT_TRUE(preview.Sound()) << preview.badLine << " " << preview.fault.toStdString();
        const QByteArray expected = Expected(c.image);
        ASSERT_EQ(preview.image.size(), expected.size());
        EXPECT_EQ(Hex(preview.image), Hex(expected));
        // Only the bytes a record gave count as given.
        for (const auto& [address, bytes] : c.image) {
            // The first and last byte of each piece must be marked given. Since no pieces overlap,
            // the total marked must equal the sum of piece sizes, so no 0xFF padding counts as
            // given.
            EXPECT_TRUE(preview.given.testBit(address));
            EXPECT_TRUE(preview.given.testBit(address + bytes.size() - 1));
        }
        qsizetype given = 0;
        for (const auto& piece : c.image)
            given += piece.second.size();
        EXPECT_EQ(preview.given.count(true), given);
    }
}

TEST(HexPreview, FilesThatCannotBeFlashedNameTheirLine) {
    QString damaged = HexRecord(0, 32, Pattern(16, 32));
    // Index 20 lies inside the data, so flipping one digit leaves a well-formed line whose
    // checksum no longer matches.
    damaged[20] = damaged[20] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    const struct {
        const char* name;
        QStringList lines;
        int line;
        QString fault; // a part of it
    } cases[] = {
        {"a damaged record",
         {HexRecord(0, 0, Pattern(16, 0)), HexRecord(0, 16, Pattern(16, 16)), damaged},
         3,
         QStringLiteral("повреждена: неверная контрольная сумма")},
        {"a blank line",
         {HexRecord(0, 0, Pattern(16, 0)), QString(), HexRecord(0, 16, Pattern(16, 16))},
         2,
         QStringLiteral("повреждена: пустая строка")},
        {"overlapping records with different bytes",
         {HexRecord(0, 0, Pattern(16, 0)), HexRecord(0, 16, Pattern(16, 16)),
          HexRecord(0, 8, Pattern(16, 8, 2))},
         3,
         QStringLiteral("задаёт байт по адресу 00009 (0A) иначе, чем строка 1 (09)")},
        {"beyond the second page",
         {HexRecord(4, 0, QByteArray::fromHex("0001")), HexRecord(0, 0xFFF8, Pattern(16, 0))},
         2,
         QStringLiteral("за пределы 128 КиБ памяти панели (00000–1FFFF): адрес 20000")},
        {"a linear address beyond it",
         {HexRecord(4, 0, QByteArray::fromHex("0002")), HexRecord(0, 0, Pattern(1, 0))},
         2,
         QStringLiteral("адрес 20000")},
        {"a segment address beyond it",
         {HexRecord(2, 0, QByteArray::fromHex("2000")), HexRecord(0, 0, Pattern(1, 0))},
         2,
         QStringLiteral("адрес 20000")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TPreview preview = Preview(c.lines + QStringList{EndOfFile()});
        EXPECT_FALSE(preview.Sound());
        EXPECT_EQ(preview.badLine, c.line);
        EXPECT_TRUE(preview.fault.contains(c.fault)) << preview.fault.toStdString();
        // A preview that is not sound yields no blocks, only a message that begins with the bad
        // line's number.
        const TBlocksOrFault blocks = BlocksFromPreview(preview);
        ASSERT_TRUE(std::holds_alternative<QString>(blocks));
        EXPECT_TRUE(std::get<QString>(blocks).startsWith(QStringLiteral("Строка %1 файла ").arg(c.line)));
    }
    // What came before the damaged record stays on show.
    const TPreview damagedFile = Preview(cases[0].lines);
    EXPECT_EQ(Cells(PreviewRow(damagedFile, 1)), Hex(Pattern(16, 16)));
    EXPECT_EQ(damagedFile.Lines(), 2);

    // A file without data: nothing to send, no line to blame.
    for (const QStringList& empty : {QStringList{EndOfFile()},
                                     QStringList{HexRecord(4, 0, QByteArray::fromHex("0001")),
                                                 HexRecord(5, 0, Pattern(4, 0)), EndOfFile()},
                                     QStringList{}}) {
        // A file holding only an end-of-file record, only address records, or no text at all is
        // sound yet has no data. The grid still shows 9 rows, and building blocks returns a
        // message rather than an empty list.
        const TPreview preview = Preview(empty);
        EXPECT_TRUE(preview.Sound());
        EXPECT_FALSE(preview.HasData());
        EXPECT_EQ(preview.GridRows(), 9);
        EXPECT_TRUE(std::holds_alternative<QString>(BlocksFromPreview(preview)));
    }
}

// Each number is read on its own and is -1 when it is missing, signed, not a number or too large
// for an int. Spaces around the digits and leading zeros are accepted, as are non-Latin letters
// before the version.
TEST(ImageVersion, NumbersAfterTheFirstFourCharactersAndTheFirstDot) {
    const struct {
        const char* line;
        TImageVersion version;
    } cases[] = {
        {"ORVEL11 v.1.5", {1, 5}},
        {"ORVEL11 v.002.006", {2, 6}},
        {"Орвел v.3.12", {3, 12}},
        {"ORVEL11 v1", {-1, -1}},
        {"ABCD1.2", {-1, 2}},
        {"ORVEL11 v.1.x", {1, -1}},
        {"ORVEL11 v.x.2", {-1, 2}},
        {"", {-1, -1}},
        {"v.1.5", {-1, 5}},
        // Found by fuzzing: a sign once gave the image version -67170.
        {":100-00067170", {-1, -1}},
        {"ORVEL11 v.-1.+5", {-1, -1}},
        {"ORVEL11 v. 2 . 6 ", {2, 6}},
        {"ORVEL11 v.99999999999.1", {-1, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseImageVersion(QString::fromUtf8(c.line)), c.version) << c.line;
}

// Nine records plus the version line and an end-of-file record make 11 lines. The version parses
// as 1.5, so the image is offered.
TEST(CarriedImage, SixteenByteRecordsFromZeroOrNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("image");
    QStringList records;
    for (int line = 0; line < 9; ++line)
        records << HexRecord(0, line * 16, Pattern(16, line));
    WriteBytes(path, FileText(QStringList{"ORVEL11 v.1.5"} + records + QStringList{EndOfFile()}));
    const TCarriedImage image = ReadCarriedImage(path);
    EXPECT_EQ(image.lines.size(), 11);
    EXPECT_EQ(image.lines.first(), "ORVEL11 v.1.5");
    EXPECT_EQ(image.major, 1);
    EXPECT_EQ(image.minor, 5);
    EXPECT_TRUE(image.Offered());

    // With an unknown version the image is not offered, but its 10 lines, which have no
    // end-of-file record here, are kept.
    WriteBytes(path, FileText(QStringList{"ORVEL11 v1"} + records));
    EXPECT_FALSE(ReadCarriedImage(path).Offered()); // the lines are kept, the version is not known
    EXPECT_EQ(ReadCarriedImage(path).lines.size(), 10);

    // Each bad variant must empty the lines and fill problem. The variants are a record cut by one
    // digit, record 3 removed leaving a gap, an 8-byte record in place of a 16-byte one, and a
    // record after the end-of-file record.
    QStringList damaged = records;
    damaged[4].chop(1);
    QStringList gap = records;
    gap.removeAt(3);
    QStringList shortRecord = records;
    shortRecord[2] = HexRecord(0, 32, Pattern(8, 0));
    for (const QStringList& bad :
         {damaged, gap, shortRecord, records + QStringList{EndOfFile(), records[0]}}) {
        WriteBytes(path, FileText(QStringList{"ORVEL11 v.1.5"} + bad));
        QString problem;
        EXPECT_TRUE(ReadCarriedImage(path, &problem).lines.isEmpty());
        EXPECT_FALSE(problem.isEmpty());
    }
    // A file that does not exist also gives no lines.
    EXPECT_TRUE(ReadCarriedImage(dir.filePath("none")).lines.isEmpty());
}

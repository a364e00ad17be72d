#include "HexText.h"

#include "firmware/IntelHex.h"
#include "support/Files.h"
#include "support/QtPrint.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TPreview Preview(const QStringList& lines) {
    QByteArray text = FileText(lines);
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

QString Hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex().toUpper());
}

} // namespace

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
    const QString stated = good.right(2) == QLatin1String("00") ? QStringLiteral("01") : QStringLiteral("00");
    badSum += stated;
    QString longCount = good;
    longCount.replace(1, 2, QStringLiteral("11"));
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
        {HexRecord(4, 0, QByteArray::fromHex("0002")), QStringLiteral("за пределами 128 КиБ")},
        {HexRecord(2, 0, QByteArray::fromHex("2000")), QStringLiteral("за пределами 128 КиБ")},
        {HexRecord(2, 0, QByteArray::fromHex("0800")), QStringLiteral("за пределами 128 КиБ")},
        {HexRecord(4, 0, QByteArray::fromHex("000100")), QStringLiteral("должна нести 2 байта")},
    };
    for (const auto& c : cases) {
        const THexRecordCheck check = CheckHexRecord(c.line);
        EXPECT_FALSE(check.record) << c.line.toStdString();
        EXPECT_TRUE(check.fault.contains(c.fault))
            << c.line.toStdString() << ": " << check.fault.toStdString();
    }
}

TEST(HexPreview, SixteenLinesFromZeroFillSixteenRows) {
    QStringList lines;
    for (int line = 0; line < 16; ++line)
        lines << HexRecord(0, line * 16, Pattern(16, line * 16));
    lines << EndOfFile();
    const TPreview preview = Preview(lines);
    ASSERT_EQ(preview.GridRows(), 17);
    for (int line = 0; line < 16; ++line) {
        EXPECT_EQ(preview.rows[size_t(line)].label,
                  QStringLiteral("%1").arg(line, 4, 16, QLatin1Char('0')).toUpper());
        EXPECT_EQ(Cells(preview.rows[size_t(line)]), Hex(Pattern(16, line * 16)));
    }
    EXPECT_TRUE(preview.Sound());
    EXPECT_EQ(preview.stoppedAtLine, 0);
    EXPECT_TRUE(preview.HasData());
}

TEST(HexPreview, ShortFileLeavesEmptyRowsAndTheGridAtNine) {
    const TPreview preview =
        Preview({HexRecord(0, 0, Pattern(16, 0)), HexRecord(0, 16, Pattern(16, 16)), EndOfFile()});
    ASSERT_EQ(preview.GridRows(), 9);
    EXPECT_EQ(preview.rows[1].label, "0001");
    for (size_t row = 2; row < 8; ++row)
        EXPECT_EQ(preview.rows[row], TPreviewRow{}) << row;
}

TEST(HexPreview, SecondPageContinuesAfterTheExtendedAddress) {
    QStringList lines;
    for (int line = 0; line < 4096; ++line)
        lines << HexRecord(0, line * 16, Pattern(16, line));
    struct Case {
        int type;
        QByteArray address;
    };
    for (const Case& c : {Case{4, QByteArray::fromHex("0001")}, Case{2, QByteArray::fromHex("1000")}}) {
        SCOPED_TRACE(c.type);
        // The extended address record's bytes stand in row 1000 until the page's first line comes.
        const TPreview alone = Preview(lines + QStringList{HexRecord(c.type, 0, c.address), EndOfFile()});
        ASSERT_EQ(alone.GridRows(), 4098);
        EXPECT_EQ(alone.rows[4095].label, "0FFF");
        EXPECT_EQ(alone.rows[4096].label, "1000");
        EXPECT_EQ(Cells(alone.rows[4096]), Hex(c.address));

        const TPreview next =
            Preview(lines + QStringList{HexRecord(c.type, 0, c.address), HexRecord(0, 0, Pattern(16, 0xA0)),
                                        HexRecord(0, 16, Pattern(16, 0xB0)), EndOfFile()});
        ASSERT_EQ(next.GridRows(), 4099);
        EXPECT_EQ(next.rows[4096].label, "1000");
        EXPECT_EQ(Cells(next.rows[4096]), Hex(Pattern(16, 0xA0)));
        EXPECT_EQ(next.rows[4097].label, "1001");
        EXPECT_EQ(Cells(next.rows[4097]), Hex(Pattern(16, 0xB0)));
    }
}

// An end-of-file record right after a page's last line would read as the next line and add an
// empty row, whose block of "FF" lands on the start of the next page.
TEST(HexPreview, EndOfFileAfterAFullPageAddsNoRow) {
    const QByteArray page(0x10000, '\x5A');
    const QByteArray flash = page + QByteArray(0x10000, '\xA5');
    for (const QByteArray& image : {page, flash}) {
        const TPreview preview = Preview(ImageRecords(image));
        EXPECT_EQ(preview.GridRows(), int(image.size() / 16) + 1);
        EXPECT_EQ(preview.rows.back().label, image.size() == 0x10000 ? "0FFF" : "1FFF");
        EXPECT_EQ(Cells(preview.rows.back()), Hex(image.right(16)));
        EXPECT_TRUE(preview.Sound());
    }
}

TEST(HexPreview, GapEndsThePreviewAndSaysWhere) {
    const TPreview preview =
        Preview({HexRecord(0, 0, Pattern(16, 0)), HexRecord(0, 16, Pattern(16, 16)),
                 HexRecord(0, 48, Pattern(16, 48)), HexRecord(0, 64, Pattern(16, 64)), EndOfFile()});
    EXPECT_EQ(preview.GridRows(), 9);
    EXPECT_EQ(preview.rows[1].label, "0001");
    EXPECT_EQ(preview.rows[2], TPreviewRow{});
    EXPECT_EQ(preview.stoppedAtLine, 3);
    EXPECT_TRUE(preview.Sound());
}

TEST(HexPreview, EightByteRecordsLeaveTheSecondOfEachLine) {
    const TPreview preview =
        Preview({HexRecord(0, 0, Pattern(8, 0x10)), HexRecord(0, 8, Pattern(8, 0x20)),
                 HexRecord(0, 16, Pattern(8, 0x30)), HexRecord(0, 24, Pattern(8, 0x40)), EndOfFile()});
    EXPECT_EQ(Cells(preview.rows[0]), Hex(Pattern(8, 0x20)));
    EXPECT_TRUE(preview.rows[0].cells[8].isEmpty());
    EXPECT_EQ(Cells(preview.rows[1]), Hex(Pattern(8, 0x40)));
}

TEST(HexPreview, FirstDamagedRecordEndsThePreviewAndIsNamed) {
    QString damaged = HexRecord(0, 32, Pattern(16, 32));
    damaged[20] = damaged[20] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    const TPreview preview = Preview({HexRecord(0, 0, Pattern(16, 0)), HexRecord(0, 16, Pattern(16, 16)),
                                      damaged, QStringLiteral(":10003000"), EndOfFile()});
    EXPECT_FALSE(preview.Sound());
    EXPECT_EQ(preview.badLine, 3);
    EXPECT_TRUE(preview.fault.contains(QStringLiteral("контрольная сумма"))) << preview.fault.toStdString();
    EXPECT_EQ(Cells(preview.rows[1]), Hex(Pattern(16, 16))); // what came before stays
    EXPECT_EQ(preview.rows[2], TPreviewRow{});

    const TPreview blank =
        Preview({HexRecord(0, 0, Pattern(16, 0)), QString(), HexRecord(0, 16, Pattern(16, 16))});
    EXPECT_EQ(blank.badLine, 2);
}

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

    WriteBytes(path, FileText(QStringList{"ORVEL11 v1"} + records));
    EXPECT_FALSE(ReadCarriedImage(path).Offered()); // the lines are kept, the version is not known
    EXPECT_EQ(ReadCarriedImage(path).lines.size(), 10);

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
    EXPECT_TRUE(ReadCarriedImage(dir.filePath("none")).lines.isEmpty());
}

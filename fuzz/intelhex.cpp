// Intel HEX: a record line checked and written back, hexadecimal text, the preview of a whole file,
// the carried image and its version line.
#include "FuzzSupport.h"

#include "HexText.h"

#include "firmware/FlashProcedure.h"
#include "firmware/IntelHex.h"
#include "text/HexDigit.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = LineText(data, size);

    // One line: a sound record written back the standard way reads as the same record.
    const THexRecordCheck check = CheckHexRecord(text);
    FUZZ_CHECK(check.record.has_value() == check.fault.isEmpty(),
               Shown(text) + QStringLiteral(": ") + check.fault);
    if (check.record) {
        const QString line = HexRecord(check.record->type, check.record->address, check.record->data);
        const THexRecordCheck again = CheckHexRecord(line);
        FUZZ_CHECK(again.record && again.record->address == check.record->address &&
                       again.record->type == check.record->type && again.record->data == check.record->data,
                   Shown(text) + QStringLiteral(" -> ") + line + QStringLiteral(": ") + again.fault);
    }
    if (const auto decoded = HexTextBytes(text))
        FUZZ_CHECK(decoded->toHex().toUpper() == text.toUpper().toLatin1(), Shown(text));

    // The whole file: an image of whole lines within the flash, "FF" wherever no record gave a
    // byte, a fault named with its line, and blocks that carry the image from address 0.
    QBuffer file;
    file.setData(bytes);
    file.open(QIODevice::ReadOnly);
    const TPreview preview = LoadPreview(file);
    const qsizetype imageSize = preview.image.size();
    FUZZ_CHECK(imageSize % 16 == 0 && imageSize <= kFlashBytes && preview.given.size() == imageSize,
               QString::number(imageSize));
    FUZZ_CHECK(preview.GridRows() >= 9, QString::number(preview.GridRows()));
    for (qsizetype i = 0; i < imageSize; ++i)
        FUZZ_CHECK(preview.given.testBit(i) || preview.image[i] == '\xFF', QString::number(i));
    FUZZ_CHECK(imageSize == 0 || preview.given.count(true) > 0, QString::number(imageSize));
    FUZZ_CHECK(preview.Sound() == (preview.badLine == 0), preview.fault);
    FUZZ_CHECK(preview.badLine <= preview.linesRead, QString::number(preview.badLine));
    const TBlocksOrFault built = BlocksFromPreview(preview);
    if (const auto* blocks = std::get_if<std::vector<TFlashBlock>>(&built)) {
        QByteArray sent;
        for (size_t b = 0; b < blocks->size(); ++b) {
            FUZZ_CHECK((*blocks)[b].label == HexText(qlonglong(b) * 4, 4) && (*blocks)[b].data.size() == 64,
                       (*blocks)[b].label);
            sent += (*blocks)[b].data;
        }
        FUZZ_CHECK(preview.Sound() && preview.HasData() && sent.left(imageSize) == preview.image &&
                       std::all_of(sent.begin() + imageSize, sent.end(), [](char c) { return c == '\xFF'; }),
                   QString::number(sent.size()));
    } else {
        FUZZ_CHECK(!preview.Sound() || !preview.HasData(), std::get<QString>(built));
    }

    // The same bytes as the carried image: offered only with every record a 16-byte data record.
    const QString path = dir.filePath(QStringLiteral("image"));
    {
        QFile out(path);
        FUZZ_CHECK(out.open(QIODevice::WriteOnly | QIODevice::Truncate), path);
        out.write(bytes);
    }
    QString problem;
    const TCarriedImage image = ReadCarriedImage(path, &problem);
    if (image.Offered()) {
        for (qsizetype i = 1; i < image.lines.size(); ++i) {
            const THexRecordCheck r = CheckHexRecord(image.lines[i]);
            FUZZ_CHECK(r.record && ((r.record->type == HexData && r.record->data.size() == 16) ||
                                    (r.record->type == HexEndOfFile && i + 1 == image.lines.size())),
                       Shown(image.lines[i]));
        }
    }
    const TImageVersion version = ParseImageVersion(text);
    FUZZ_CHECK(version.major >= -1 && version.minor >= -1, Shown(text));
    return 0;
}

// Intel HEX: a record line checked and written back, hexadecimal text, the preview of a whole file,
// the carried image and its version line.
#include "FuzzSupport.h"

#include "HexText.h"

#include "firmware/IntelHex.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

namespace {

bool HexCell(const QString& cell) {
    return cell.size() == 2 && HexTextBytes(cell).has_value();
}

} // namespace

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

    // The whole file: at least eight rows, every cell empty or one byte, a fault named with its line.
    QBuffer file;
    file.setData(bytes);
    file.open(QIODevice::ReadOnly);
    const TPreview preview = LoadPreview(file);
    FUZZ_CHECK(preview.rows.size() >= 8, QString::number(preview.rows.size()));
    for (const TPreviewRow& row : preview.rows) {
        for (const QString& cell : row.cells)
            FUZZ_CHECK(cell.isEmpty() || HexCell(cell), Shown(cell));
    }
    FUZZ_CHECK(preview.Sound() == (preview.badLine == 0), preview.fault);
    FUZZ_CHECK(preview.badLine <= preview.linesRead, QString::number(preview.badLine));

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

// "+t"p replies and the resistor record: decoded values written back decode the same, and every
// code shows as a kΩ text that reads back as a code of the same region.
#include "FuzzSupport.h"

#include "settings/Thresholds.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString reply = LineText(data, size);
    if (const auto codes = DecodeThresholds(reply)) {
        QString again;
        for (int code : *codes) {
            FUZZ_CHECK(code >= 0 && code <= 0xFFF, Shown(reply));
            again += QStringLiteral("%1 ").arg(code, 3, 16, QLatin1Char('0')).toUpper();
            // A code shown on the page reads back as a code that shows the same text.
            const QString shown = CodeToKOhmText(code, false);
            const int back = KOhmTextToCode(shown, false);
            FUZZ_CHECK(CodeToKOhmText(back, false) == shown, QString::number(code) + QStringLiteral(" -> ") +
                                                                 shown + QStringLiteral(" -> ") +
                                                                 QString::number(back));
        }
        FUZZ_CHECK(DecodeThresholds(again) == codes, Shown(reply) + QStringLiteral(" -> ") + Shown(again));
    }
    if (const auto values = DecodeResistorRecord(reply)) {
        std::array<QString, 6> texts;
        for (size_t i = 0; i < texts.size(); ++i) {
            FUZZ_CHECK((*values)[i] >= 0 && (*values)[i] <= 255, Shown(reply));
            texts[i] = QString::number((*values)[i]);
        }
        const QString record = EncodeResistorRecord(texts);
        FUZZ_CHECK(record.size() == 20 && DecodeResistorRecord(record) == values,
                   Shown(reply) + QStringLiteral(" -> ") + Shown(record));
    }
    return 0;
}

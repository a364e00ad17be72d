/*
 * Reads and writes the loop thresholds page. The read asks "+t<n>" for each ADC input and decodes
 * five codes. The codes go to the events both raw and as kΩ text, five for the two-detector fields
 * and four for the one-detector fields. A "+M" resistor record follows. The write sends each
 * threshold as a three-hex-digit code, then every resistor text packed into one "+M=" record. Both
 * check Stopped between steps, and any exception becomes one log line.
 */
#include "transfer/Thresholds.h"

#include "settings/Thresholds.h"
#include "text/HexDigit.h"
#include "transfer/Transfer.h"

#include <stdexcept>

namespace {

// Thrown when a threshold answer does not decode; the catch below skips the remaining inputs and
// the resistor record.
struct TBadThresholds : std::runtime_error {
    TBadThresholds() : std::runtime_error("thresholds") {}
};

} // namespace

void ReadLoopThresholds(TTransfer& transfer) {
    try {
        for (int n = 0; n < kAdcInputs && !transfer.Stopped(); ++n) {
            const TAnswer answer = transfer.Request(QStringLiteral("+t%1").arg(n));
            // Only this input is skipped; the next input is still asked.
            if (!answer.ok)
                continue;
            const auto codes = DecodeThresholds(answer.value);
            if (!codes)
                throw TBadThresholds();
            transfer.ThresholdCodes(n, *codes);
            const auto& c = *codes;
            for (int k = 0; k < 5; ++k)
                transfer.Took(TwoDetectorField(n, k), CodeToKOhmText(c[size_t(k)], false));
            // The one-detector fields take codes 0, 1, 2 and 4; code 3 has no one-detector field.
            const std::array<int, 4> one{c[0], c[1], c[2], c[4]};
            for (int k = 0; k < 4; ++k)
                transfer.Took(OneDetectorField(n, k), CodeToKOhmText(one[size_t(k)], false));
        }
        if (transfer.Stopped())
            return;
        const TAnswer answer = transfer.Request(QStringLiteral("+M"));
        if (!answer.ok)
            return;
        // A resistor record that does not decode leaves the fields as they were, with no log line.
        if (const auto values = DecodeResistorRecord(answer.value)) {
            for (int n = 0; n < kAdcInputs; ++n) {
                for (int r = 0; r < 2; ++r) {
                    const int value = (*values)[size_t(2 * n + r)];
                    // Each input owns two entries, 2n and 2n+1, so input 1 uses entries 2 and 3; a
                    // value of 255 shows as an empty field.
                    transfer.Took(ResistorField(r, n), value == 255 ? QString() : QString::number(value));
                }
            }
        }
    } catch (const std::exception&) {
        transfer.Log(QStringLiteral("Ошибка при чтении настроек шлейфов!"));
    }
}

void WriteLoopThresholds(TTransfer& transfer, const TPanelSettings& values) {
    const auto value = [&values](const QString& field) { return ValueOf(values, kThresholdsSection, field); };
    try {
        for (int n = 0; n < kAdcInputs && !transfer.Stopped(); ++n) {
            for (int k = 0; k < 5; ++k) {
                // A text with no code is sent as kCodeOffset; input 2, threshold 4 gives "+t24="
                // and three hex digits.
                const int code = ThresholdCode(value(TwoDetectorField(n, k))).value_or(kCodeOffset);
                const QString command = QStringLiteral("+t%1%2=").arg(n).arg(k) + HexText(code, 3);
                // The break leaves only this input's thresholds; the outer loop goes on to the
                // next input unless stopped.
                if (!transfer.Request(command).ok || transfer.Stopped())
                    break;
            }
        }
        std::array<QString, 6> texts;
        for (int n = 0; n < kAdcInputs; ++n) {
            texts[size_t(2 * n)] = value(ResistorField(0, n));
            texts[size_t(2 * n + 1)] = value(ResistorField(1, n));
        }
        // The resistors are sent even after a refused threshold, unless the transfer has stopped.
        if (!transfer.Stopped())
            transfer.Request(QStringLiteral("+M=") + EncodeResistorRecord(texts));
    } catch (const std::exception&) {
        transfer.Log(QStringLiteral("Ошибка при записи настроек шлейфов!"));
    }
}

/*
 * Converts the thresholds page's ADC codes to kΩ texts with a decimal comma and back, and reads
 * and writes the panel's threshold reply and resistor record. CodeToKOhmText applies R = 12 /
 * (0.0082·code − 0.1) − 0.75 and KOhmTextToCode applies its inverse. ThresholdCode passes only a
 * readable text to that inverse and clamps the result to the page's range.
 */
#include "settings/Thresholds.h"

#include "text/Digits.h"
#include "text/HexDigit.h"

#include <QLocale>

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const QString kTopText = QStringLiteral("0,8");

// Halves to the even neighbour, in extended precision.
long double NearestEven(long double value) {
    return std::nearbyintl(value); // the default rounding mode rounds halves to even
}

} // namespace

QString CodeToKOhmText(int value, bool offset) {
    const long double a = offset ? value + kCodeOffset : value;
    if (a <= kCodeOffset)
        return kOpenLine;
    if (a >= kTopCode)
        return kTopText;
    // Code 100 gives 12 / 0.72 − 0.75 = 15.9167; its 1591.67 hundredths round to 1592, shown as
    // "15,92".
    const long double r = 12.0L / (0.0082L * a - 0.1L) - 0.75L;
    const long long hundredths = static_cast<long long>(NearestEven(r * 100.0L));
    QString text = QString::number(hundredths / 100);
    const int fraction = int(std::llabs(hundredths % 100));
    if (fraction != 0) {
        QString digits = QString::number(fraction).rightJustified(2, QLatin1Char('0'));
        // A fraction of 50 is shown as ",5"; a fraction of 5 keeps its leading zero, ",05".
        if (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char(',') + digits;
    }
    return text;
}

int KOhmTextToCode(const QString& text, bool offset) {
    const QString value = text.isEmpty() ? QStringLiteral("0") : text;
    int code = kCodeOffset;
    // The formula would turn 0,8 kΩ into about code 956, so the top text maps to 800 directly.
    if (value == kTopText) {
        code = kTopCode;
    } else if (!value.contains(kOpenLine) && !value.contains(QLatin1Char('.'))) {
        // The decimal comma is the page's own, whatever the machine's locale.
        bool ok = false;
        const double x =
            QLocale::c().toDouble(QString(value).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
        if (ok && std::isfinite(x) && x + 0.75 != 0) {
            // The factor is 1/0.0082; "15,92" gives (12 / 16.67 + 0.1) × 121.95 ≈ 99.98, which
            // rounds to code 100.
            const long double c = NearestEven((12.0L / (x + 0.75L) + 0.1L) * 121.95121951219512L);
            // A divisor near zero (x near −0.75) gives a huge code, which is taken as the
            // open-line code 15.
            code = std::fabs(c) < 1e9L ? int(c) : kCodeOffset;
        }
    }
    return offset ? code - kCodeOffset : code;
}

std::optional<int> ThresholdCode(const QString& text) {
    const QString value = text.trimmed();
    // The top and open-line texts are readable without parsing; a negative or unparsable text, or
    // one with a dot, gives none.
    bool readable = value == kTopText || value.contains(kOpenLine);
    if (!readable && !value.isEmpty() && !value.contains(QLatin1Char('.'))) {
        bool ok = false;
        const double x =
            QLocale::c().toDouble(QString(value).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
        readable = ok && std::isfinite(x) && x >= 0;
    }
    if (!readable)
        return std::nullopt;
    // "0" gives code 1963 by the formula and is clamped to 800.
    return std::clamp(KOhmTextToCode(value, false), kCodeOffset, kTopCode);
}

std::optional<std::array<int, 5>> DecodeThresholds(const QString& reply) {
    std::array<int, 5> codes{};
    for (int i = 0; i < 5; ++i) {
        // Field i takes characters 4i to 4i+2; the character at 4i+3 is its separator and is never
        // read.
        const auto value = HexNumber(reply.mid(4 * i, 3).remove(QLatin1Char(' ')));
        if (!value)
            return std::nullopt;
        codes[size_t(i)] = *value;
    }
    return codes;
}

std::optional<std::array<int, 6>> DecodeResistorRecord(const QString& reply) {
    const QString record = reply.trimmed();
    if (record.size() != 20)
        return std::nullopt;
    std::array<int, 6> values{};
    for (int input = 0; input < kAdcInputs; ++input) {
        for (int r = 0; r < 2; ++r) {
            // Each input holds six characters: R1's pair, R2's pair and two more, which the
            // encoder writes as "0A". Three inputs and a trailing "FF" make up the 20.
            const int at = 6 * input + 2 * r;
            const int high = HexDigitValue(record[at]);
            const int low = HexDigitValue(record[at + 1]);
            values[size_t(2 * input + r)] = high < 0 || low < 0 ? 0 : high * 16 + low;
        }
    }
    return values;
}

QString EncodeResistorRecord(const std::array<QString, 6>& texts) {
    QString record;
    for (int input = 0; input < kAdcInputs; ++input) {
        for (int r = 0; r < 2; ++r) {
            bool ok = false;
            const int value = texts[size_t(2 * input + r)].trimmed().toInt(&ok, 10);
            // A value outside 0 to 255 is written as "FF", the not-set value.
            record += ok && value >= 0 && value <= 255 ? HexText(value, 2) : QStringLiteral("FF");
        }
        record += QStringLiteral("0A");
    }
    return record + QStringLiteral("FF");
}

QString TwoDetectorField(int input, int k) {
    static const char* const names[] = {"etKZn", "etZAMn", "etZAM2n", "etZAM1n", "etRAZn"};
    return QLatin1String(names[k]) + QString::number(input + 1);
}

QString OneDetectorField(int input, int k) {
    static const char* const names[] = {"etKz2n", "etNormn", "etWarnn", "etAlarmn"};
    return QLatin1String(names[k]) + QString::number(input + 1);
}

QString ResistorField(int r, int input) {
    // r 0 with input 2 gives "etNomZone13".
    return QStringLiteral("etNomZone%1%2").arg(r + 1).arg(input + 1);
}

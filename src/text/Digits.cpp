/*
 * Normalises numeric code texts: blanks become zeros, decimal reading is strict, and fixed-width
 * texts are right-aligned.
 */
#include "text/Digits.h"

#include <limits>

QString ZeroPaddedNumber(const QString& text, int digits) {
    QString number = text;
    number.replace(QLatin1Char(' '), QLatin1Char('0'));
    bool ok = false;
    const qlonglong value = number.toLongLong(&ok, 10);
    // A negative, empty or unparseable text gives 0, so "abc" with 4 digits yields "0000"; " 7"
    // becomes "07", then 7.
    return QString::number(ok && value >= 0 ? value : 0).rightJustified(digits, QLatin1Char('0'));
}

QString LastCharactersPadded(const QString& text, int width) {
    if (text.size() == width)
        return text;
    // Example: "12345" at width 4 gives "2345", and "7" gives "0007".
    return (QString(width, QLatin1Char('0')) + text).right(width);
}

std::optional<int> DecimalDigits(QStringView text) {
    if (text.isEmpty())
        return std::nullopt;
    qlonglong value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        // Checked after each digit, so the qlonglong never overflows.
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return int(value);
}

QString SpacesToZeros(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char(' '), QLatin1Char('0'));
    return out;
}

#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

#include <optional>

// Value of one hexadecimal digit ("0"-"9", "A"-"F", "a"-"f"), or -1 for any other character.
constexpr int HexDigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// A whole text of 1 to 7 hexadecimal digits as a number; none for an empty text, any other
// character, or more digits than an int holds.
inline std::optional<int> HexNumber(QStringView text) {
    if (text.isEmpty() || text.size() > 7)
        return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        const int digit = HexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

// A number as upper-case hexadecimal, zero-padded to at least `digits` digits ("0A", "01F3").
inline QString HexText(qlonglong value, int digits) {
    return QString::number(value, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The rule of numeric code fields: blanks become "0", the text reads as a decimal number (0 when it
// does not) and is shown with at least `digits` digits, leading zeros added.
QString ZeroPaddedNumber(const QString& text, int digits);

// Every blank becomes "0", as the panel pads its values.
QString SpacesToZeros(const QString& text);

// Brings a text to exactly `width` characters the way the panel's four-character values are made:
// a text of another length gets `width` zeros in front and keeps its last `width` characters.
QString LastCharactersPadded(const QString& text, int width);

// A whole text of ASCII decimal digits as a number; none for an empty text, any other character
// (a sign or a blank included) or a number beyond int.
std::optional<int> DecimalDigits(QStringView text);

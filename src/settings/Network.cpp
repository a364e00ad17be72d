/*
 * Converts the network page's fields between the hexadecimal texts the panel uses and the decimal,
 * dotted and colon texts the page shows, and normalises shown texts by the page's change rules.
 * Decoders report whether a value fits; encoders and rules give none where they cannot carry a
 * text. Address octets and MAC pairs are read at fixed character offsets of their masks' texts.
 */
#include "settings/Network.h"

#include "text/Digits.h"
#include "text/HexDigit.h"

#include <QStringList>

#include <algorithm>

namespace {

// Where the octets of an address text and the pairs of a MAC text start.
constexpr std::array<int, 4> kOctetStarts{0, 6, 12, 18};
// The MAC pairs sit three characters apart in "AA:BB:CC:DD:EE:FF", 17 characters in all.
constexpr std::array<int, 6> kPairStarts{0, 3, 6, 9, 12, 15};
constexpr int kMacLength = 17;

bool AllHex(QStringView text) {
    for (QChar c : text) {
        if (HexDigitValue(c) < 0)
            return false;
    }
    return true;
}

bool AllDecimal(QStringView text) {
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// A hexadecimal text without prefix; none when it holds anything else or is empty. Leading zeros
// make it as long as they like; a number above `limit` is none as well (through `tooLarge`).
std::optional<uint> HexNumber(QStringView text, uint limit, bool& tooLarge) {
    tooLarge = false;
    if (text.isEmpty() || !AllHex(text))
        return std::nullopt;
    qsizetype first = 0;
    // Leading zeros are skipped but the last digit kept, so "0000" leaves "0" and digits is never
    // empty.
    while (first < text.size() - 1 && text[first] == u'0')
        ++first;
    const QStringView digits = text.mid(first);
    // More than eight significant hexadecimal digits cannot fit 32 bits, which lets the parse
    // below go unchecked.
    if (digits.size() > 8) {
        tooLarge = true;
        return std::nullopt;
    }
    const uint value = digits.toUInt(nullptr, 16);
    if (value > limit) {
        tooLarge = true;
        return std::nullopt;
    }
    return value;
}

// A value of the given length after the panel's padding: blanks count as zeros, a value one digit
// short gets a "0" in front.
QString PaddedValue(const QString& value, qsizetype length) {
    QString padded = SpacesToZeros(value);
    // Any length other than the wanted one gets a "0", so only a value one short comes out right;
    // the callers check the length again.
    if (padded.size() != length)
        padded.prepend(QLatin1Char('0'));
    return padded;
}

// A decimal number of at most `limit`, the whole text digits; none otherwise.
std::optional<uint> DecimalNumber(QStringView text, uint limit) {
    // Nine decimal digits at most keep toUInt within range before the limit is compared.
    if (text.isEmpty() || text.size() > 9 || !AllDecimal(text))
        return std::nullopt;
    const uint value = text.toUInt();
    return value <= limit ? std::optional(value) : std::nullopt;
}

} // namespace

// ---- Conversions ------------------------------------------------------------------------------

TDecodedField DecodeAddress(const QString& value) {
    const QString padded = PaddedValue(value, 8);
    // A length that does not fit is NoFit and the read goes on; non-hexadecimal text is
    // NotHexadecimal and ends it.
    if (padded.size() != 8)
        return {TNetDecode::NoFit, {}};
    if (!AllHex(padded))
        return {TNetDecode::NotHexadecimal, {}};
    QStringList octets;
    // "C0A8010A" gives 192, 168, 1, 10, each three digits: "192 . 168 . 001 . 010".
    for (int i = 0; i < 4; ++i)
        octets.append(QString::number(padded.mid(i * 2, 2).toUInt(nullptr, 16)).rightJustified(3, u'0'));
    return {TNetDecode::Ok, octets.join(QStringLiteral(" . "))};
}

TDecodedField DecodePort(const QString& value) {
    bool tooLarge = false;
    const auto port = HexNumber(value.trimmed(), kPortMaximum, tooLarge);
    // A value above 65535 is NoFit, empty or non-hexadecimal text NotHexadecimal; "1F90" shows as
    // "08080".
    if (!port)
        return {tooLarge ? TNetDecode::NoFit : TNetDecode::NotHexadecimal, {}};
    return {TNetDecode::Ok, QString::number(*port).rightJustified(kPortDigits, u'0')};
}

TDecodedField DecodeMac(const QString& value) {
    const QString padded = PaddedValue(value, 12);
    if (padded.size() != 12 || !AllHex(padded))
        return {TNetDecode::NoFit, {}};
    QStringList pairs;
    for (int i = 0; i < 6; ++i)
        pairs.append(padded.mid(i * 2, 2).toUpper());
    return {TNetDecode::Ok, pairs.join(u':')};
}

std::optional<QString> EncodeAddress(const QString& shown) {
    QString digits;
    for (const int start : kOctetStarts) {
        const auto octet = DecimalNumber(QStringView(shown).mid(start, 3).trimmed(), 255);
        // Octets are the three characters at offsets 0, 6, 12 and 18; "192 . 168 . 001 . 010"
        // gives "C0A8010A".
        if (!octet || shown.size() < start + 3)
            return std::nullopt;
        digits += HexText(*octet, 2);
    }
    return digits;
}

std::optional<QString> EncodePort(const QString& shown) {
    const auto port = DecimalNumber(QStringView(shown).trimmed(), kPortMaximum);
    if (!port)
        return std::nullopt;
    return QString::number(*port, 16).toUpper().rightJustified(4, u'0');
}

std::optional<QString> EncodeMac(const QString& shown) {
    // Only the length and the pairs are checked; the characters between the pairs are not looked
    // at.
    if (shown.size() < kMacLength)
        return std::nullopt;
    QString digits;
    for (const int start : kPairStarts)
        digits += shown.mid(start, 2);
    if (!AllHex(digits))
        return std::nullopt;
    return digits.toUpper();
}

TDecodedServices DecodeServices(const QString& value) {
    bool tooLarge = false;
    const auto number = HexNumber(value.trimmed(), 15, tooLarge);
    if (!number)
        return {tooLarge ? TNetDecode::NoFit : TNetDecode::NotHexadecimal, {}};
    TServiceBits bits;
    // "B" (1011) gives ICMP and DHCP on, web off, and traffic saving off because bit 3 is set;
    // "10" is above 15 and so NoFit.
    bits.icmp = *number & 1;
    bits.dhcp = *number & 2;
    bits.web = *number & 4;
    bits.trafficSaving = !(*number & 8);
    return {TNetDecode::Ok, bits};
}

QString EncodeServices(const TServiceBits& bits) {
    // The defaults of TServiceBits give 2 | 8 = 10, written "A".
    const uint value =
        (bits.icmp ? 1 : 0) | (bits.dhcp ? 2 : 0) | (bits.web ? 4 : 0) | (bits.trafficSaving ? 0 : 8);
    return QString::number(value, 16).toUpper();
}

std::optional<QString> AddressRule(const QString& text) {
    if (text.size() != kAddressLength)
        return std::nullopt;
    QString zeros = text;
    for (qsizetype i = 0; i < zeros.size(); ++i) {
        // In "192 . 168 . 001 . 010" the blanks at 3 and 5 flank the dot at 4 and stay; a blank
        // inside an octet, as in "1 2", becomes "0" and gives "102".
        const bool besideDot = (i > 0 && text[i - 1] == u'.') || (i + 1 < text.size() && text[i + 1] == u'.');
        if (text[i] == u' ' && !besideDot)
            zeros[i] = u'0';
    }
    QStringList octets;
    for (const int start : kOctetStarts) {
        const QString octet = zeros.mid(start, 3);
        if (!AllDecimal(octet))
            return std::nullopt;
        // After the zeros, an octet still holding a non-digit makes the whole text fall back;
        // "300" becomes "255".
        octets.append(octet.toUInt() >= 256 ? QStringLiteral("255") : octet);
    }
    return octets.join(QStringLiteral(" . "));
}

std::optional<QString> PortRule(const QString& text) {
    const QString digits = SpacesToZeros(text.trimmed());
    // An all-blank port is the default "00000"; " 80" gives "00080", and a number above 65535
    // falls back.
    if (digits.isEmpty())
        return kPortDefault;
    const auto port = DecimalNumber(digits, kPortMaximum);
    if (!port)
        return std::nullopt;
    return QString::number(*port).rightJustified(kPortDigits, u'0');
}

std::optional<QString> MacRule(const QString& text) {
    if (text.size() != kMacLength)
        return std::nullopt;
    QString normal = text;
    for (qsizetype i = 0; i < normal.size(); ++i) {
        // Offsets 2, 5, 8, 11 and 14 are forced to ":", so "0a:zz:..." becomes "0A:00:...".
        if (i % 3 == 2)
            normal[i] = u':';
        else if (HexDigitValue(normal[i]) < 0)
            normal[i] = u'0';
        else
            normal[i] = normal[i].toUpper();
    }
    return normal;
}

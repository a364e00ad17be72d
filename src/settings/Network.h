#pragma once

#include <QString>

#include <array>
#include <optional>

// The page's section of a settings file.
inline const QString kNetworkSection = QStringLiteral("formLAN");
// The longest password the panel's field takes.
inline constexpr int kPasswordLength = 10;

// The page's masks. The port takes five digits, so every port the panel can hold (0 to 65535) fits.
inline constexpr char kAddressMask[] = "!999 . 999 . 999 . 999;1;_";
inline constexpr char kPortMask[] = "00000;1;_";
inline constexpr char kMacMask[] = "!AA:AA:AA:AA:AA:AA;1;_";
inline constexpr int kPortDigits = 5;
inline const QString kPortDefault = QStringLiteral("00000");
// An address text's length: four octets and their separators.
inline constexpr int kAddressLength = 21;
inline constexpr int kPortMaximum = 0xFFFF;

// How a value the panel sent fits its field. NoFit: the field keeps its text and its label turns
// red, the read goes on. NotHexadecimal: the read ends.
enum class TNetDecode { Ok, NoFit, NotHexadecimal };

struct TDecodedField {
    TNetDecode result = TNetDecode::NoFit;
    QString text; // what the field shows; empty unless Ok
};

// "+rip", "+mip", "+msk", "+gat": 8 hexadecimal digits (7 get a "0" in front, blanks count as
// zeros) as "192 . 168 . 001 . 010".
TDecodedField DecodeAddress(const QString& value);
// "+prt": hexadecimal, blanks around it ignored, shown in decimal with five digits.
TDecodedField DecodePort(const QString& value);
// "+mac": 12 hexadecimal digits (11 get a "0" in front, blanks count as zeros) as
// "00:A1:B2:C3:D4:E5". Other characters do not fit.
TDecodedField DecodeMac(const QString& value);

// A field's text as its write command carries it, upper case; none when the text is no such value.
// Address: four decimal octets 0..255 at characters 1, 7, 13, 19 -> 8 hexadecimal digits.
std::optional<QString> EncodeAddress(const QString& shown);
// Port: a decimal number 0..65535 -> 4 hexadecimal digits.
std::optional<QString> EncodePort(const QString& shown);
// MAC: the six pairs at characters 1, 4, 7, 10, 13, 16 -> 12 hexadecimal digits.
std::optional<QString> EncodeMac(const QString& shown);

// The four service bits of "+s".
struct TServiceBits {
    bool icmp = false;          // bit 0
    bool dhcp = true;           // bit 1
    bool web = false;           // bit 2
    bool trafficSaving = false; // bit 3 is set when this is off
    bool operator==(const TServiceBits&) const = default;
};

struct TDecodedServices {
    TNetDecode result = TNetDecode::NoFit; // NoFit: a value above 15, which changes nothing
    TServiceBits bits;
};
TDecodedServices DecodeServices(const QString& value);
// One upper-case hexadecimal digit.
QString EncodeServices(const TServiceBits& bits);

// The page's change rules as conversions of the shown text; none where the rule falls back to the
// field's factory default.
// Address: blanks of the octets become "0" (those beside a "." belong to the separators), an octet
// of 256 or more becomes 255.
std::optional<QString> AddressRule(const QString& text);
// Port: blanks become "0", a decimal number up to 65535, five digits; blanks around a shorter
// text (a file of four-digit ports) are ignored.
std::optional<QString> PortRule(const QString& text);
// MAC: blanks, and characters that are no hexadecimal digit, become "0"; letters upper case.
std::optional<QString> MacRule(const QString& text);

/*
 * Checks the network page's values. Hex fields from the panel are decoded into the shown address,
 * port and MAC forms and encoded back for write commands, and the services digit is split into
 * four flags and rebuilt. The rules that tidy typed text are checked too. Decoders report Ok,
 * NoFit or NotHexadecimal with empty text on failure, while encoders and rules give no value where
 * the text cannot be used.
 */
#include "settings/Network.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

#include <optional>

// An address is eight hex digits, each pair one octet shown as three decimal digits, so "C0A8010A"
// gives 192, 168, 1, 10. Missing digits pad on the left and a blank counts as a zero, but too few
// or too many digits do not fit. A port shows as five decimal digits and a MAC as six
// colon-separated uppercase pairs.
TEST(NetworkValues, AddressPortAndMacFromThePanel) {
    using D = TNetDecode;
    struct Case {
        TDecodedField (*decode)(const QString&);
        const char* value;
        D result;
        const char* shown;
    };
    for (const Case& c : {
             Case{DecodeAddress, "C0A8010A", D::Ok, "192 . 168 . 001 . 010"},
             Case{DecodeAddress, "0A8010A", D::Ok, "000 . 168 . 001 . 010"},  // one digit short
             Case{DecodeAddress, "c0a8 10a", D::Ok, "192 . 168 . 001 . 010"}, // a blank is a zero
             Case{DecodeAddress, "FFFFFFFF", D::Ok, "255 . 255 . 255 . 255"},
             Case{DecodeAddress, "123", D::NoFit, ""},
             Case{DecodeAddress, "C0A8010A0", D::NoFit, ""},
             Case{DecodeAddress, "C0A8010G", D::NotHexadecimal, ""},
             Case{DecodePort, "1F90", D::Ok, "08080"},
             Case{DecodePort, "50", D::Ok, "00080"},
             Case{DecodePort, " FFFF ", D::Ok, "65535"},
             Case{DecodePort, "0000FFFF", D::Ok, "65535"},
             Case{DecodePort, "10000", D::NoFit, ""}, // more than the panel's four digits hold
             Case{DecodePort, "1F9X", D::NotHexadecimal, ""},
             Case{DecodePort, "", D::NotHexadecimal, ""},
             Case{DecodeMac, "00A1B2C3D4E5", D::Ok, "00:A1:B2:C3:D4:E5"},
             Case{DecodeMac, "a1b2c3d4e5f", D::Ok, "0A:1B:2C:3D:4E:5F"},
             Case{DecodeMac, "00A1 2C3D4E5", D::Ok, "00:A1:02:C3:D4:E5"},
             Case{DecodeMac, "00A1B2C3D4", D::NoFit, ""},
             Case{DecodeMac, "00A1B2C3D4EG", D::NoFit, ""}, // shown nowhere, written back nowhere
         }) {
        const TDecodedField decoded = c.decode(c.value);
        EXPECT_EQ(decoded.result, c.result) << c.value;
        EXPECT_EQ(decoded.text, c.shown) << c.value;
    }
}

// Encoding turns the shown forms back into uppercase hex, four digits for a port. An octet over
// 255, a blank inside an octet, a missing octet, a port over 65535, an empty port, and a non-hex
// or short MAC each give no value.
TEST(NetworkValues, FieldsAsTheirWriteCommandsCarryThem) {
    struct Case {
        std::optional<QString> (*encode)(const QString&);
        const char* shown;
        const char* sent; // nullptr: no value
    };
    for (const Case& c : {
             Case{EncodeAddress, "192 . 168 . 001 . 010", "C0A8010A"},
             Case{EncodeAddress, "255 . 255 . 255 . 000", "FFFFFF00"},
             Case{EncodeAddress, "256 . 168 . 001 . 010", nullptr},
             Case{EncodeAddress, "1 2 . 168 . 001 . 010", nullptr},
             Case{EncodeAddress, "192 . 168 . 001", nullptr},
             Case{EncodePort, "08080", "1F90"},
             Case{EncodePort, "00080", "0050"},
             Case{EncodePort, "65535", "FFFF"},
             Case{EncodePort, "00000", "0000"},
             Case{EncodePort, "65536", nullptr},
             Case{EncodePort, "", nullptr},
             Case{EncodeMac, "00:a1:B2:C3:D4:E5", "00A1B2C3D4E5"},
             Case{EncodeMac, "00:A1:B2:C3:D4:G5", nullptr},
             Case{EncodeMac, "00:A1:B2:C3:D4", nullptr},
         }) {
        const auto sent = c.encode(c.shown);
        if (c.sent)
            EXPECT_EQ(sent, QString(c.sent)) << c.shown;
        else
            EXPECT_FALSE(sent) << c.shown;
    }
}

// Bit 3 is the inverse of the fourth flag. "A" (1010) sets DHCP and bit 3, so saving is off; "7"
// (0111) sets the first three bits and leaves bit 3 clear, so saving is on.
TEST(NetworkValues, ServiceBitsBothWays) {
    struct Case {
        const char* value;
        TServiceBits bits;
    };
    // ICMP, DHCP, WEB, traffic saving; bit 3 is set when saving is off.
    for (const Case& c : {
             Case{"7", {true, true, true, true}},
             Case{"8", {false, false, false, false}},
             Case{"A", {false, true, false, false}}, // the factory state
             Case{"F", {true, true, true, false}},
             Case{"0", {false, false, false, true}},
             Case{"5", {true, false, true, true}},
         }) {
        const TDecodedServices decoded = DecodeServices(c.value);
        EXPECT_EQ(decoded.result, TNetDecode::Ok) << c.value;
        EXPECT_EQ(decoded.bits, c.bits) << c.value;
        EXPECT_EQ(EncodeServices(c.bits), c.value);
    }
    // Lowercase decodes too, but EncodeServices writes uppercase, as the round trip above
    // requires.
    EXPECT_EQ(DecodeServices("a").bits, (TServiceBits{false, true, false, false}));
    EXPECT_EQ(DecodeServices("10").result, TNetDecode::NoFit); // 16: changes nothing
    EXPECT_EQ(DecodeServices("G").result, TNetDecode::NotHexadecimal);
    EXPECT_EQ(DecodeServices("").result, TNetDecode::NotHexadecimal);
}

// Blanks become zeros where they stand inside each three-digit octet, so "1  " is 100, and an
// octet over 255 becomes 255. For a port the cases expect a trailing blank to drop, other blanks
// to become zeros and the result to be padded to five digits, so "8 80 " gives 08080. A MAC's
// blanks and non-hex characters become zeros. Too few parts or a port over 65535 gives no value.
TEST(NetworkRules, OctetsClampAndBlanksBecomeZeros) {
    struct Case {
        std::optional<QString> (*rule)(const QString&);
        const char* text;
        const char* shown; // nullptr: the factory default
    };
    for (const Case& c : {
             Case{AddressRule, "300 . 1   . 25  .    ", "255 . 100 . 250 . 000"},
             Case{AddressRule, "999 . 256 . 255 . 000", "255 . 255 . 255 . 000"},
             Case{AddressRule, "  1 .  2  . 0 1 . 1 1", "001 . 020 . 001 . 101"},
             Case{AddressRule, "192 . 168 . 001", nullptr},
             Case{PortRule, "  15 ", "00015"},
             Case{PortRule, "0080 ", "00080"}, // a four-digit port of an older settings file
             Case{PortRule, "8 80 ", "08080"},
             Case{PortRule, "     ", "00000"},
             Case{PortRule, "65535", "65535"},
             Case{PortRule, "99999", nullptr},
             Case{MacRule, "a :bC:  :F0:12:34", "A0:BC:00:F0:12:34"},
             Case{MacRule, "G1:BC:DE:F0:12:34", "01:BC:DE:F0:12:34"},
             Case{MacRule, "AB:CD", nullptr},
         }) {
        const auto shown = c.rule(c.text);
        if (c.shown)
            EXPECT_EQ(shown, QString(c.shown)) << c.text;
        else
            EXPECT_FALSE(shown) << c.text;
    }
}

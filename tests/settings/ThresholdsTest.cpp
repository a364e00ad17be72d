/*
 * Tests conversion between resistance texts (kilo-ohm values with a comma decimal, or the break
 * text) and panel codes, the clamped code a write may send, and the fixed-width hex records of
 * thresholds and resistors.
 */
#include "settings/Thresholds.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

TEST(KOhmText, ReferenceValuesBothWays) {
    struct Case {
        const char* text;
        int code;
    };
    for (const Case& c : {Case{"обрыв", 15}, Case{"7", 201}, Case{"5,4", 250}, Case{"3,4", 365},
                          Case{"2,5", 462}, Case{"1,8", 586}, Case{"0,8", 800}}) {
        // With the second argument true the code is 15 lower, so 7 maps to 201 normally and to 186
        // in that form.
        EXPECT_EQ(KOhmTextToCode(c.text, false), c.code) << c.text;
        EXPECT_EQ(KOhmTextToCode(c.text, true), c.code - 15) << c.text;
        EXPECT_EQ(CodeToKOhmText(c.code, false), c.text) << c.code;
        EXPECT_EQ(CodeToKOhmText(c.code - 15, true), c.text) << c.code;
    }
}

TEST(KOhmText, EdgeTexts) {
    // Codes past the reference range read as the end texts: in the shifted form 784 still gives
    // 1,11, 785 gives 0,8 and 0 gives the break text.
    EXPECT_EQ(CodeToKOhmText(784, true), "1,11");
    EXPECT_EQ(CodeToKOhmText(785, true), "0,8");
    EXPECT_EQ(CodeToKOhmText(0, true), "обрыв");
    EXPECT_EQ(CodeToKOhmText(2000, false), "0,8");
    // Only the exact text is the top code; the formula reads anything else.
    EXPECT_EQ(KOhmTextToCode("0,80", true), 941);
    struct Case {
        const char* text;
        int code;
    };
    // Unparsable text, including a dot decimal, a trailing blank or a negative value, gives 15,
    // while empty text and 0 give 1963.
    for (const Case& c : {Case{"", 1963}, Case{"0", 1963}, Case{"abc", 15}, Case{"1.5", 15},
                          Case{"обрыв ", 15}, Case{"12", 127}, Case{"-0,75", 15}})
        EXPECT_EQ(KOhmTextToCode(c.text, false), c.code) << c.text;
}

// What a write may send for a threshold text: a code within the page's 15 to 800, or nothing.
TEST(KOhmText, ThresholdCodesStayInThePagesRange) {
    struct Case {
        const char* text;
        std::optional<int> code;
    };
    // Unlike KOhmTextToCode, out-of-range texts are pulled inside 15 to 800 (0 to 800, 1000 to
    // 15), and unreadable texts give no code at all.
    for (const Case& c : {Case{"обрыв", 15}, Case{"0,8", 800}, Case{"7", 201}, Case{"5,4", 250},
                          Case{"0", 800}, Case{"1000", 15}, Case{"", std::nullopt}, Case{"abc", std::nullopt},
                          Case{"1.5", std::nullopt}, Case{"-3", std::nullopt}})
        EXPECT_EQ(ThresholdCode(QString::fromUtf8(c.text)), c.code) << c.text;
}

TEST(ThresholdRecords, DecodeThresholdsAndResistors) {
    // Five three-digit hex fields, each followed by a blank. Leading blanks may stand in for
    // zeros, but a field of blanks only, a bad digit or too few fields fails the whole record.
    EXPECT_EQ(DecodeThresholds("00F 0FA 16D 1CE 320 "), (std::array<int, 5>{15, 250, 365, 462, 800}));
    EXPECT_EQ(DecodeThresholds(" F  FA  16D 1CE 320 "), (std::array<int, 5>{15, 250, 365, 462, 800}));
    for (const char* bad : {"", "00F 0FA", "00F 0FA 16D 1CE 3G0 ", "00F     16D 1CE 320 "})
        EXPECT_FALSE(DecodeThresholds(bad)) << bad;

    EXPECT_EQ(DecodeResistorRecord("08050AFF050A0X020AFF"), (std::array<int, 6>{8, 5, 255, 5, 0, 2}));
    EXPECT_FALSE(DecodeResistorRecord("08050A08050A08050A"));
    // Each pair of values goes out as two hex digits followed by 0A, and the record closes with
    // FF. Empty or non-numeric text goes out as FF and 254 as FE. Decoding reads "0X" as 0 and
    // refuses an 18-character record.
    EXPECT_EQ(EncodeResistorRecord({"8", "5", "", "254", "x", "0"}), "08050AFFFE0AFF000AFF");
}

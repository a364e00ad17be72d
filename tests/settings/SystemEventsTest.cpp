/*
 * Tests the text rules of the system events page: clamping of the autotest period and mains delay
 * fields, and decoding of the autotest count, autotest times and mains event flag from panel
 * strings. Times holds one value per autotest, kAutotestCount of them.
 */
#include "settings/SystemEvents.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

#include <array>

using Times = std::array<int, kAutotestCount>;

TEST(SystemEventRules, PeriodFieldClampsToItsRange) {
    struct Case {
        const char* text;
        const char* shown;
    };
    for (const Case& c :
         {Case{"", "0"}, Case{"abc", "0"}, Case{"-5", "0"}, Case{"0", "0"}, Case{"24", "24"},
          Case{"254", "254"}, Case{"255", "254"}, Case{"300", "254"}, Case{"99999999999999999999", "0"}})
        EXPECT_EQ(ClampAutotestPeriod(c.text), c.shown) << c.text;
}

TEST(SystemEventRules, DelayFieldShowsThreeDigitsWithinItsRange) {
    struct Case {
        const char* text;
        const char* shown;
    };
    // Blanks read as zero digits, so "1 5" gives 105 and "  5" gives 005, which is then raised to
    // the lower bound of 15. Empty or non-numeric text also shows 015, and values above 255 show
    // as 255.
    for (const Case& c : {Case{"5", "015"}, Case{"  5", "015"}, Case{"", "015"}, Case{"x", "015"},
                          Case{"014", "015"}, Case{"15", "015"}, Case{" 30", "030"}, Case{"255", "255"},
                          Case{"256", "255"}, Case{"300", "255"}, Case{"1 5", "105"}})
        EXPECT_EQ(ClampMainsDelay(c.text), c.shown) << c.text;
}

TEST(SystemEventDecoders, AutotestCountIsZeroToThree) {
    for (int count = 0; count <= 3; ++count)
        EXPECT_EQ(DecodeAutotestCount(QString::number(count)), count);
    // Only the exact texts 0 to 3 decode; a trailing blank, sign, letter or second digit gives
    // nullopt.
    for (const char* value : {"4", "-1", "x", "1 ", "", "10"})
        EXPECT_EQ(DecodeAutotestCount(value), std::nullopt) << value;
}

TEST(SystemEventDecoders, AutotestTimesTakeOnlyTheAutotestsInUse) {
    struct Case {
        const char* value;
        int inUse;
        // The limit is exclusive: 24 fails with limit 24, and 59 passes while 60 fails with limit
        // 60.
        int limit;
        std::optional<Times> times;
    };
    // clang-format off
    for (const Case& c : {
             Case{"8  12   20", 3, 24, Times{8, 12, 20}},  // several blanks part like one
             Case{"7 19 23", 2, 24, Times{7, 19, 0}},      // the third is not in use
             Case{"7 19 23", 0, 24, Times{0, 0, 0}},
             Case{"7", 3, 24, Times{7, 0, 0}},             // missing ones stay at 0
             Case{" 8 12", 2, 24, Times{8, 12, 0}},
             Case{"8 x", 1, 24, Times{8, 0, 0}},           // an unused part is not looked at
             Case{"8 x 20", 3, 24, std::nullopt},
             Case{"24", 1, 24, std::nullopt},
             Case{"0 59", 2, 60, Times{0, 59, 0}},
             Case{"0 60", 2, 60, std::nullopt},
             Case{"8/12/20", 3, 24, std::nullopt},
             Case{"-1", 1, 24, std::nullopt},
         }) {
        // clang-format on
        EXPECT_EQ(DecodeAutotestTimes(c.value, c.inUse, c.limit), c.times)
            << c.value << " in use " << c.inUse;
    }
}

TEST(SystemEventDecoders, MainsEventsFollowTheSecondCharacter) {
    struct Case {
        const char* value;
        bool reported;
    };
    // Only the second character decides. A string shorter than two characters reports nothing, and
    // a '1' in second place reports events.
    for (const Case& c : {Case{"010", true}, Case{"110", true}, Case{"100", false}, Case{"000", false},
                          Case{"1", false}, Case{"11", true}})
        EXPECT_EQ(MainsEventsReported(c.value), c.reported) << c.value;
}

/*
 * Checks the six partition records a panel reply holds and the clamps on partition number fields.
 */
#include "settings/Partitions.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

TEST(PartitionRecords, DecodeAndEncode) {
    // The reply holds six nine-character hex records separated by blanks. The first character is
    // the state and the last two the exit delay, so "3C" is 60 and "FF" is 255.
    const auto records = DecodePartitions("01100003C 100011000 200000000 000000000 000000000 0000011FF");
    ASSERT_TRUE(records);
    EXPECT_EQ((*records)[0].state, 0);
    EXPECT_TRUE((*records)[0].quick1);
    EXPECT_TRUE((*records)[0].quick2);
    EXPECT_FALSE((*records)[0].siren);
    EXPECT_EQ((*records)[0].exitDelay, 60);
    EXPECT_TRUE((*records)[1].siren);
    EXPECT_TRUE((*records)[1].allDay);
    EXPECT_EQ((*records)[2].state, 2);
    EXPECT_TRUE((*records)[5].fire);
    EXPECT_EQ((*records)[5].exitDelay, 255);

    TPartitionRecord r;
    r.quick2 = true;
    r.siren = true;
    r.exitDelay = 30;
    // The delay 30 becomes "1E" in the last two characters.
    EXPECT_EQ(EncodePartition(r), "00101001E");

    for (const char* bad :
         {"", "01100003C 100010100", "X1100003C 100010100 200000000 000000000 000000000 000000000",
          "01100003G 100010100 200000000 000000000 000000000 000000000"})
        EXPECT_FALSE(DecodePartitions(bad)) << bad;
}

// All three clamp to three digits: siren seconds run from 30 to 255, or at most 254 for an all-day
// partition, events run from 10 to 254, and the delay from 0 to 254. Text that is no number gives
// the minimum.
TEST(PartitionFields, NumberRulesClamp) {
    struct Case {
        const char* text;
        bool allDay;
        const char* siren;
        const char* events;
        const char* delay;
    };
    for (const Case& c : {Case{"999", false, "255", "254", "254"}, Case{"255", true, "254", "254", "254"},
                          Case{" 12", false, "030", "012", "012"}, Case{"  5", false, "030", "010", "005"},
                          Case{"abc", false, "030", "010", "000"}, Case{" 42", false, "042", "042", "042"}}) {
        EXPECT_EQ(ClampSirenSeconds(c.text, c.allDay), c.siren) << c.text;
        EXPECT_EQ(ClampEventsPerPartition(c.text), c.events) << c.text;
        EXPECT_EQ(ClampDelay(c.text), c.delay) << c.text;
    }
}

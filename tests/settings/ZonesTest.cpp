/*
 * Tests decoding of the six blank-separated zone records into state, event code, entry delay and
 * partition. It also tests the digit-to-partition-item mapping, encoding one zone back, and naming
 * a zone's type from its delays and fire kind.
 */
#include "settings/Zones.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

TEST(ZoneRecords, DecodeStatesAndPartitions) {
    const auto zones = DecodeZones("0101301E 21011000 10513000 1198101E 11913000 00713000");
    ASSERT_TRUE(zones);
    const auto& z = *zones;
    EXPECT_EQ(ZoneStateText(z[0].condition, z[0].normalState), "Нарушенное");
    EXPECT_EQ(z[0].eventCode, "130");
    // The delay comes from the record's last two hex digits: 1E gives 30.
    EXPECT_EQ(z[0].entryDelay, 30);
    EXPECT_EQ(ZoneStateText(z[1].condition, z[1].normalState), "Аварийное");
    EXPECT_EQ(ZoneStateText(z[3].condition, z[3].normalState), "Нормальное");
    // A condition character with no known state gives empty text.
    EXPECT_EQ(ZoneStateText('7', 1), "");

    // Digits 1 to 5 select their item, 0, 8 and 9 partition 1; 6 and 7 have no item.
    const std::pair<int, std::optional<int>> items[] = {{0, 0},  {1, 1}, {5, 5}, {6, {}},
                                                        {7, {}}, {8, 0}, {9, 0}};
    for (const auto& [digit, item] : items)
        EXPECT_EQ(PartitionItemOfDigit(digit), item) << digit;

    TZone zone;
    zone.normalState = 1;
    zone.partition = 0;
    zone.eventCode = "130";
    zone.entryDelay = 30;
    // Seven characters, one fewer than a decoded record: normal state, partition, event code, then
    // the delay 30 as 1E.
    EXPECT_EQ(EncodeZone(zone), "101301E");

    // One record alone, a bad hex digit in the last record, or a bad first character rejects the
    // whole string.
    for (const char* bad : {"0101301E", "0101301E 21011000 10513000 1198101E 11913000 0071300G",
                            "x101301E 21011000 10513000 1198101E 11913000 00713000"})
        EXPECT_FALSE(DecodeZones(bad)) << bad;
}

TEST(ZoneTypes, FromDelaysAndKind) {
    struct Case {
        bool fire;
        const char* entry;
        const char* exit;
        const char* type;
    };
    // The fire kind decides on its own. Otherwise, which of the entry and exit delays are above
    // 000 names the type.
    for (const Case& c : {Case{false, "030", "000", "входной"}, Case{false, "000", "000", "мгновенный"},
                          Case{false, "030", "045", "вход/выход"}, Case{false, "000", "045", "выходной"},
                          Case{true, "030", "045", "пожарный"}})
        EXPECT_EQ(ZoneTypeText(c.fire, c.entry, c.exit), c.type) << c.entry << " " << c.exit;
}

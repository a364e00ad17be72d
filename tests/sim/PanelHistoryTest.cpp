/*
 * Tests the simulated event history: record reads "+ferXXXX", the pointer "+FP", the erase "+FH",
 * and the generator FillHistory with its check digit ContactIdCheckDigit. The helpers at the top
 * redo the tool's checks apart from the simulator: the character set, the Contact ID sum, the
 * catalogue keys and the reading of "+FP". A mistake shared with the simulator therefore cannot
 * pass unseen. Record numbers are 16-bit and wrap: the newest record sits just before
 * historyPosition, and older ones run backwards past 0 to 65535.
 */
#include "PanelFixture.h"
#include "sim/HistoryLog.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <tuple>

namespace {

using sim::PanelState;

// The text answered for any record number that holds no record.
constexpr const char* kErased = "31:63:63 31/15/63 FFFF FFFFFFFFFFFFFFFF";

// The tool's character check of a message.
bool ValidCharacters(std::string_view message) {
    // Only these characters pass, so lowercase hex fails.
    return message.find_first_not_of("+,/0123456789:>ABCDEF") == std::string_view::npos;
}

int DigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // -1 marks any non-hex character.
    return -1;
}

// The Contact ID rule, written apart from the simulator's: the 16 digit values, "0" counting 10 among
// the first 15, sum to a multiple of 15; the check digit 10 is written "A", never "0".
bool ChecksumHolds(std::string_view message) {
    if (message.size() != 16)
        return false;
    int sum = 0;
    for (std::size_t i = 0; i < 15; ++i) {
        const int value = DigitValue(message[i]);
        if (value < 0)
            return false;
        // Worked example: "333333333333338" sums to 14*3 + 8 = 50, so check digit A (10) makes 60.
        sum += value == 0 ? 10 : value;
    }
    const int check = DigitValue(message[15]);
    // check > 0 refuses a "0" check digit, which leaves "A" as the only way to write 10.
    return check > 0 && (sum + check) % 15 == 0;
}

bool Decodable(std::string_view message) {
    return ValidCharacters(message) && ChecksumHolds(message);
}

// The keys ("1301") of the tool's event catalogue, read from the file the build puts next to it.
std::set<std::string> CatalogueKeys() {
    // ORVEL_README is a path the build defines. A missing file leaves the set empty, since getline
    // then fails at once.
    std::ifstream file(std::filesystem::path(ORVEL_README).parent_path() / "data" / "Messages.txt");
    std::set<std::string> keys;
    for (std::string line; std::getline(file, line);) {
        if (const std::size_t bar = line.find('|'); bar != std::string::npos)
            keys.insert(line.substr(0, bar));
    }
    return keys;
}

// What the tool reads from a "+FP" value: the 4 characters after the first "C", when the value has
// at least 10 characters.
std::optional<int> ToolPosition(const std::string& value) {
    // For "C000A BFFE2", c is 0 and "000A" is read as 10. A value that is too short, has no C, or
    // has fewer than four characters after it gives nullopt.
    const std::size_t c = value.find('C');
    if (value.size() < 10 || c == std::string::npos || c + 5 > value.size())
        return std::nullopt;
    return std::stoi(value.substr(c + 1, 4), nullptr, 16);
}

std::string RecordCommand(int number) {
    return "+fer" + sim::Hex4(number);
}

// Rows of the wrong length, with lowercase or non-hex characters, or empty get no check digit.
TEST(HistoryLog, CheckDigitMakesTheSumAMultipleOf15) {
    const struct {
        const char* first15;
        std::optional<char> check;
    } cases[] = {
        {"562118113001005", '1'}, // sum 74
        {"333333333333333", 'F'}, // 45
        {"333333333333338", 'A'}, // 50
        {"33333333333333A", '8'}, // 52
        {"000000000000001", '9'}, // 141: "0" counts 10
        {"FFFFFFFFFFFFFFE", '1'}, // 224
        {"56211811300100", std::nullopt},
        {"5621181130010051", std::nullopt},
        {"56211811300a005", std::nullopt},
        {"5621181130G1005", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sim::ContactIdCheckDigit(c.first15), c.check) << c.first15;
        if (c.check) {
            EXPECT_TRUE(ChecksumHolds(std::string(c.first15) + *c.check)) << c.first15;
        }
    }
    EXPECT_FALSE(ChecksumHolds("5621181130010052"));
    // The sum 50 + 10 would be a multiple of 15, but a "0" check digit is never accepted.
    EXPECT_FALSE(ChecksumHolds("3333333333333380"));
}

// B names the first held record met going forward from the position, wrapping past FFFF, or the
// position itself when none is held. From 10 the search skips ahead to 65506 = FFE2, and from FFFF
// it wraps to 0000.
TEST_F(PanelTest, PointerNamesPositionAndOldestRecord) {
    const struct {
        int position;
        std::set<int> records;
        const char* value;
    } cases[] = {
        {0, {}, "C0000 B0000"},
        {0xABCD, {}, "CABCD BABCD"},
        {10, {65506, 65507, 0, 9}, "C000A BFFE2"},
        {0x1234, {0x0100, 0x1233}, "C1234 B0100"},
        {0xC00C, {0xC00C, 0xC00D, 0xC00B}, "CC00C BC00C"},
        {0xFFFF, {0x0000, 0xFFFE}, "CFFFF B0000"},
    };
    for (const auto& c : cases) {
        panel.WithState([&](PanelState& s) {
            s.historyPosition = static_cast<std::uint16_t>(c.position);
            s.historyRecords.clear();
            for (const int n : c.records)
                s.historyRecords[static_cast<std::uint16_t>(n)] = "1:2:3 4/5/6 0000 5621181130010051";
        });
        EXPECT_EQ(client.Ask("+FP"), std::string("+FP\r") + c.value + "\rOK\r");
        EXPECT_EQ(ToolPosition(c.value), c.position) << c.value;
    }
    EXPECT_EQ(client.Ask("+FP=0000", "ERROR\r"), "+FP=0000\rERROR\r");
}

class PanelHistoryTest : public PanelTest {
  protected:
    void SetUp() override {
        PanelTest::SetUp();
        // Fills 40 records ending just before position 10, with seed 7.
        panel.WithState([](PanelState& s) { sim::FillHistory(s, 40, 10, 7); });
    }

    std::map<std::uint16_t, std::string> Records() {
        return panel.WithState([](const PanelState& s) { return s.historyRecords; });
    }
};

TEST_F(PanelHistoryTest, RecordsReadBackAsStored) {
    const std::map<std::uint16_t, std::string> records = Records();
    ASSERT_FALSE(records.empty());
    for (const auto& [number, text] : records) {
        const std::string command = RecordCommand(number);
        EXPECT_EQ(client.Ask(command), command + "\r" + text + "\rOK\r");
    }
    // Either letter case names the record.
    const auto [number, text] = *records.rbegin();
    std::string lower = RecordCommand(number);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_EQ(client.Ask(lower), lower + "\r" + text + "\rOK\r");
    // With seed 7, record 65506 is held, so it is the oldest.
    EXPECT_EQ(client.Ask("+FP"), "+FP\rC000A BFFE2\rOK\r");
}

TEST_F(PanelHistoryTest, EmptySlotsReadAsErased) {
    const std::map<std::uint16_t, std::string> records = Records();
    // 10 and 11 lie at and after the position, 0x8000 lies far off, and 65505 sits one before the
    // oldest of the 40.
    for (const int number : {10, 11, 0x8000, 65505}) {
        ASSERT_FALSE(records.contains(static_cast<std::uint16_t>(number)));
        const std::string command = RecordCommand(number);
        EXPECT_EQ(client.Ask(command), command + "\r" + kErased + "\rOK\r");
    }
}

TEST_F(PanelHistoryTest, MalformedRecordNumbersAnswerError) {
    const auto before = Records();
    // The command name must be lowercase "fer", as "+FER0001" shows, even though its digits may be
    // either case. A value, sign, space or wrong digit count is refused.
    const char* cases[] = {"+fer",     "+fer12",     "+fer12345", "+fer00G0", "+fer-001",
                           "+fer 001", "+fer0001=5", "+fer0001=", "+FER0001", "+fe0001"};
    for (const char* command : cases)
        EXPECT_EQ(client.Ask(command, "ERROR\r"), std::string(command) + "\rERROR\r") << command;
    EXPECT_EQ(Records(), before);
}

TEST(HistoryLog, RecordsEndJustBeforeThePositionAndWrap) {
    const struct {
        int count;
        int position;
    } cases[] = {{40, 10}, {4000, 10}, {300, 0}, {65536, 0x8000}, {1, 0}};
    for (const auto& c : cases) {
        PanelState state;
        sim::FillHistory(state, c.count, static_cast<std::uint16_t>(c.position), 3);
        EXPECT_EQ(state.historyPosition, c.position);
        int outside = 0;
        // (position - number - 1) mod 65536 is how far back a record lies; 65506 before position
        // 10 gives 39, which must stay below count.
        for (const auto& [number, text] : state.historyRecords)
            outside += (c.position - number + 65536 - 1) % 65536 >= c.count;
        EXPECT_EQ(outside, 0) << c.count << " before " << c.position;
        const int held = static_cast<int>(state.historyRecords.size());
        // About 1 in 50 slots stays erased.
        EXPECT_LE(held, c.count);
        // At most one slot in 25 is erased, plus one for rounding, and from 4000 records on at
        // least one in 100 is.
        EXPECT_GE(held, c.count - c.count / 25 - 1) << c.count;
        if (c.count >= 4000) {
            EXPECT_LE(held, c.count - c.count / 100) << c.count;
        }
    }
    // Position 10 and 40 records: 65506 to 65535, then 0 to 9.
    PanelState state;
    sim::FillHistory(state, 40, 10, 3);
    EXPECT_TRUE(state.historyRecords.contains(65506) || state.historyRecords.contains(65507));
    EXPECT_TRUE(state.historyRecords.contains(9) || state.historyRecords.contains(8));
    EXPECT_FALSE(state.historyRecords.contains(65505));
    EXPECT_FALSE(state.historyRecords.contains(10));
}

TEST(HistoryLog, GeneratedRecordsDecodeUnlessMarkedDamaged) {
    const std::set<std::string> catalogue = CatalogueKeys();
    ASSERT_TRUE(catalogue.contains("1301"));
    const std::regex form(R"((\d\d):(\d\d):(\d\d) (\d\d)/(\d\d)/(\d\d) ([01]000) (\S{16}))");
    const std::regex placeAndZone("0[0-6]0(0\\d|10)");
    for (const unsigned seed : {1u, 2u}) {
        PanelState state;
        state.objectNumber = "12ab";
        sim::FillHistory(state, 4000, 10, seed);
        int damaged = 0;
        int undelivered = 0;
        std::set<std::string> keys;
        std::set<std::string> partitions;
        std::tuple<int, int, int, int, int, int> previous{};
        // Oldest first: the numbers run on from the position, past 65535.
        for (int i = 0; i < 4000; ++i) {
            // i = 0 gives 61546, and i = 3999 gives 9, the record just before position 10.
            const auto number = static_cast<std::uint16_t>(10 - 4000 + i + 65536);
            const auto record = state.historyRecords.find(number);
            if (record == state.historyRecords.end())
                continue;
            std::smatch part;
            ASSERT_TRUE(std::regex_match(record->second, part, form)) << number << ": " << record->second;
            const auto value = [&](int index) { return std::stoi(part[index]); };
            EXPECT_LT(value(1), 24);
            EXPECT_LT(value(2), 60);
            EXPECT_LT(value(3), 60);
            EXPECT_TRUE(value(4) >= 1 && value(4) <= 31);
            EXPECT_TRUE(value(5) >= 1 && value(5) <= 12);
            // The year comes first so that tuple order is time order within the two-digit year.
            const std::tuple now{value(6), value(5), value(4), value(1), value(2), value(3)};
            EXPECT_LE(previous, now) << number << ": " << record->second;
            previous = now;
            undelivered += part[7] == "1000";

            const std::string message = part[8];
            const bool marked = state.historyDamaged.contains(number);
            EXPECT_EQ(Decodable(message), !marked) << number << ": " << message;
            if (marked) {
                ++damaged;
                continue;
            }
            // The object number appears uppercased, so "12ab" becomes "12AB", followed by "18".
            EXPECT_EQ(message.substr(0, 6), "12AB18") << message;
            // The qualifier at index 6 is placed after the three event digits, so
            // "5621181130010051" gives "1301".
            keys.insert(message.substr(7, 3) + message[6]);
            partitions.insert(message.substr(10, 2));
            // A partition from 00 to 06, then a zone from 000 to 010.
            EXPECT_TRUE(std::regex_match(message.substr(10, 5), placeAndZone)) << message;
        }
        // Marks belong to held records only.
        for (const std::uint16_t number : state.historyDamaged)
            EXPECT_TRUE(state.historyRecords.contains(number)) << number;
        // Each mark lies on a held record and each held record is visited once, so the counts
        // match.
        EXPECT_EQ(damaged, static_cast<int>(state.historyDamaged.size()));
        // About 1 in 200.
        EXPECT_GE(damaged, 6);
        EXPECT_LE(damaged, 45);
        EXPECT_GT(undelivered, 0);
        EXPECT_LT(undelivered, 400);
        for (const std::string& key : keys)
            EXPECT_TRUE(catalogue.contains(key)) << key;
        EXPECT_GE(keys.size(), 10u);
        EXPECT_TRUE(keys.contains("1301") && keys.contains("1303") && keys.contains("4011"));
        EXPECT_EQ(partitions.size(), 7u); // 01 to 06 and 00, the whole panel
    }
}

TEST(HistoryLog, SeedDecidesTheLog) {
    PanelState first;
    PanelState again;
    PanelState other;
    sim::FillHistory(first, 1000, 500, 5);
    sim::FillHistory(again, 1000, 500, 5);
    sim::FillHistory(other, 1000, 500, 6);
    // The same seed gives the same records and damage marks, and another seed changes them.
    EXPECT_EQ(first.historyRecords, again.historyRecords);
    EXPECT_EQ(first.historyDamaged, again.historyDamaged);
    EXPECT_NE(first.historyRecords, other.historyRecords);
    // A new fill replaces the old log.
    sim::FillHistory(again, 5, 2, 5);
    EXPECT_LE(again.historyRecords.size(), 5u);
    EXPECT_EQ(again.historyPosition, 2);
}

// Erase clears the records, the damage marks and the position together. A refused "+FH=1" leaves
// eraseCount at 1.
TEST_F(PanelHistoryTest, EraseEmptiesTheLogAndResetsThePosition) {
    EXPECT_EQ(client.Ask("+FH"), "+FH\rOK\r");
    EXPECT_EQ(client.Ask("+FP"), "+FP\rC0000 B0000\rOK\r");
    for (const int number : {0, 9, 65506, 65535})
        EXPECT_EQ(client.Ask(RecordCommand(number)), RecordCommand(number) + "\r" + kErased + "\rOK\r");
    panel.WithState([](const PanelState& s) {
        EXPECT_TRUE(s.historyRecords.empty());
        EXPECT_TRUE(s.historyDamaged.empty());
        EXPECT_EQ(s.historyPosition, 0);
        EXPECT_TRUE(s.historyErased);
        EXPECT_EQ(s.eraseCount, 1);
    });
    EXPECT_EQ(client.Ask("+FH=1", "ERROR\r"), "+FH=1\rERROR\r");
    EXPECT_EQ(panel.WithState([](const PanelState& s) { return s.eraseCount; }), 1);
}

} // namespace

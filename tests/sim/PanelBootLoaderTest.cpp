/*
 * Exercises the simulated boot loader: "+BL" starts it, "+BE" erases the flash, "+W<label>:<hex
 * data>:<hex xor>" writes a block, "+EE" with four hex sums finishes, and "+rb" leaves it. The
 * helpers build write lines the way a client would. The BootLoader fixture splits each reply into
 * lines without the echo, and Loader() reads the loader state for the checks. Writes are taken
 * only after "+BL" and then "+BE". A label times 16 gives the byte offset, so label 0004 lands at
 * flash offset 64.
 */
#include "PanelFixture.h"
#include "sim/ProgramOptions.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Writes two uppercase hex digits per byte, so "\x01\xAB" gives "01AB". The unsigned char cast
// keeps bytes above 0x7F from printing sign-extended.
std::string Hex(const std::string& bytes) {
    std::string text;
    char digits[4];
    for (const char byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(byte));
        text += digits;
    }
    return text;
}

std::uint8_t Xor(const std::string& bytes) {
    std::uint8_t sum = 0;
    for (const char byte : bytes)
        sum ^= static_cast<std::uint8_t>(byte);
    return sum;
}

// The checksum field is the XOR of the data bytes; data 01 02 gives "+W0000:0102:03".
std::string WriteLine(const std::string& label, const std::string& data) {
    return "+W" + label + ":" + Hex(data) + ":" + Hex(std::string(1, static_cast<char>(Xor(data))));
}

// count bytes starting at first, rising by step.
std::string Bytes(int count, int first, int step = 1) {
    // Values wrap at 256: Bytes(3, 254) gives FE FF 00.
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += static_cast<char>((first + i * step) & 0xFF);
    return bytes;
}

class BootLoader : public PanelTest {
  protected:
    // The reply lines after the echo, without "\r".
    std::vector<std::string> Ask(const std::string& line) {
        // Up to the final word of the reply.
        std::string reply = client.Ask(line, "\r", 2000);
        // Replies can arrive in pieces, so reading goes on, 2 s per piece, until the final word.
        // An empty read stops the loop, so a silent panel cannot hang the test.
        while (!reply.ends_with("OK\r") && !reply.ends_with("ERROR\r")) {
            const std::string more = client.ReadUntil("\r", 2000);
            if (more.empty())
                break;
            reply += more;
        }
        std::vector<std::string> lines;
        std::size_t start = 0;
        // A trailing piece with no "\r" is dropped.
        for (std::size_t end = reply.find('\r'); end != std::string::npos; end = reply.find('\r', start)) {
            lines.push_back(reply.substr(start, end - start));
            start = end + 1;
        }
        // The echo is removed only when it is present, so the helper also works with echo off.
        if (!lines.empty() && lines.front() == line)
            lines.erase(lines.begin());
        return lines;
    }
    // An ASSERT_EQ in a void helper only returns from Enter on failure; the calling test goes on.
    void Enter() {
        ASSERT_EQ(Ask("+BL"), std::vector<std::string>{"OK"});
        ASSERT_EQ(Ask("+BE"), std::vector<std::string>{"OK"});
    }
    sim::BootLoaderState Loader() {
        return panel.WithState([](const sim::PanelState& s) { return s.bootLoader; });
    }
};

using Lines = std::vector<std::string>;

} // namespace

// Block i carries label i*4, so the 64-byte blocks sit back to back: 9*64 + 20 = 596 bytes in all,
// and the 64 bytes after them must still read erased. Each finish sum is the XOR of its group's
// block sums, sent as eight hex digits.
TEST_F(BootLoader, TakesBlocksAndAcceptsTheImageWhoseChecksumsMatch) {
    Enter();
    // Ten blocks, the last one short; A gets blocks 1, 2, 9, 10, B 3, 4, C 5, 6, D 7, 8.
    std::vector<std::string> data;
    for (int i = 0; i < 10; ++i)
        data.push_back(Bytes(i == 9 ? 20 : 64, i * 7 + 1, i + 1));
    std::array<std::uint8_t, 4> sums{};
    const int group[] = {0, 0, 1, 1, 2, 2, 3, 3, 0, 0};
    for (int i = 0; i < 10; ++i) {
        char label[8];
        std::snprintf(label, sizeof label, "%04X", i * 4);
        EXPECT_EQ(Ask(WriteLine(label, data[size_t(i)])), (Lines{label, "OK"}));
        sums[size_t(group[i])] ^= Xor(data[size_t(i)]);
    }
    EXPECT_EQ(Ask("+EE" + Hex(std::string(sums.begin(), sums.end()))), Lines{"OK"});
    const sim::BootLoaderState loader = Loader();
    EXPECT_EQ(loader.flashCount, 1);
    EXPECT_FALSE(loader.active);
    std::string expected;
    for (const std::string& block : data)
        expected += block;
    EXPECT_EQ(loader.flash.substr(0, expected.size()), expected);
    EXPECT_EQ(loader.flash.substr(expected.size(), 64), std::string(64, '\xFF'));
}

// The first three asks check the order: no write or erase before "+BL", and no write before "+BE".
// Label 1FFC with 64 bytes ends exactly at 0x1FFC*16 + 64 = 131072, the last block accepted, while
// 1FFF with 32 bytes runs past that end.
TEST_F(BootLoader, RefusesWhatIsNotAGoodBlock) {
    EXPECT_EQ(Ask(WriteLine("0000", Bytes(64, 1))), Lines{"ERROR"}) << "no loader yet";
    EXPECT_EQ(Ask("+BE"), Lines{"ERROR"}) << "no loader yet";
    ASSERT_EQ(Ask("+BL"), Lines{"OK"});
    EXPECT_EQ(Ask(WriteLine("0000", Bytes(64, 1))), Lines{"ERROR"}) << "not erased yet";
    ASSERT_EQ(Ask("+BE"), Lines{"OK"});
    const std::string good = Hex(Bytes(64, 1));
    const std::string sum = Hex(std::string(1, static_cast<char>(Xor(Bytes(64, 1)))));
    const struct {
        std::string line;
        const char* why;
    } cases[] = {
        {"+W0000:" + good + ":00", "checksum"},
        {"+W000G:" + good + ":" + sum, "label"},
        {"+W004:" + good + ":" + sum, "short label"},
        {"+W0000:" + good + "0:" + sum, "odd data"},
        {"+W0000::00", "no data"},
        {WriteLine("0000", Bytes(65, 1)), "more than 64 bytes"},
        {WriteLine("2000", Bytes(16, 1)), "beyond 128 KiB"},
        {WriteLine("1FFF", Bytes(32, 1)), "running past 128 KiB"},
        {"+W0000:" + good, "no checksum"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ask(c.line), Lines{"ERROR"}) << c.why;
    EXPECT_EQ(Loader().blockWrites, 0);
    EXPECT_EQ(Loader().flash, std::string(sim::kFlashSize, '\xFF'));
    EXPECT_EQ(Ask(WriteLine("1FFC", Bytes(64, 9))), (Lines{"1FFC", "OK"})) << "the last block of the flash";
}

TEST_F(BootLoader, FinishWithOtherChecksumsIsRefused) {
    Enter();
    ASSERT_EQ(Ask(WriteLine("0000", Bytes(64, 3))), (Lines{"0000", "OK"}));
    const std::uint8_t a = Xor(Bytes(64, 3));
    EXPECT_EQ(Ask("+EE" + Hex(std::string{static_cast<char>(a ^ 1), 0, 0, 0})), Lines{"ERROR"});
    EXPECT_EQ(Ask("+EE" + Hex(std::string{static_cast<char>(a), 0, 0})), Lines{"ERROR"}) << "three sums";
    EXPECT_EQ(Loader().flashCount, 0);
    EXPECT_TRUE(Loader().active);
    // A block written again replaces the first, and counts once.
    ASSERT_EQ(Ask(WriteLine("0000", Bytes(64, 3))), (Lines{"0000", "OK"}));
    // Had the repeated block been XORed in twice, sum A would be a ^ a = 0 and this finish with a
    // would fail. Its OK therefore shows the second write replaced the first.
    EXPECT_EQ(Ask("+EE" + Hex(std::string{static_cast<char>(a), 0, 0, 0})), Lines{"OK"});
    EXPECT_EQ(Loader().flashCount, 1);
}

// With failLabel 4 and failTimes 2, the first two writes of label 0004 are answered with the last
// label taken (FFFF before any) and leave offset 64 erased. The third write is stored.
TEST_F(BootLoader, ChosenBlockIsAnsweredWithTheLastLabelTakenUntilItsTriesAreUsed) {
    panel.WithState([](sim::PanelState& s) {
        s.bootLoader.failLabel = 0x0004;
        s.bootLoader.failTimes = 2;
    });
    Enter();
    const std::string block = WriteLine("0004", Bytes(64, 5));
    EXPECT_EQ(Ask(block), (Lines{"FFFF", "OK"})) << "before any block";
    ASSERT_EQ(Ask(WriteLine("0000", Bytes(64, 1))), (Lines{"0000", "OK"}));
    EXPECT_EQ(Ask(block), (Lines{"0000", "OK"}));
    EXPECT_EQ(Loader().flash.substr(64, 64), std::string(64, '\xFF'));
    EXPECT_EQ(Ask(block), (Lines{"0004", "OK"}));
    EXPECT_EQ(Loader().flash.substr(64, 64), Bytes(64, 5));
}

// After "+rb" the loader is inactive, so "+BE" needs a new "+BL" first.
TEST_F(BootLoader, RebootLeavesTheLoader) {
    Enter();
    ASSERT_EQ(Ask("+rb"), Lines{"OK"});
    EXPECT_FALSE(Loader().active);
    EXPECT_EQ(Ask("+BE"), Lines{"ERROR"});
}

// "--fail-block LABEL" without ":N" gives failTimes -1. Each listed bad value, from a three- or
// five-digit label to a count of 0 or "x", must set an error.
TEST(BootLoaderOption, FailBlockReachesTheLoader) {
    const struct {
        std::vector<std::string> args;
        int label;
        int times;
    } cases[] = {{{"--fail-block", "0004"}, 4, -1}, {{"--fail-block", "1FFC:3"}, 0x1FFC, 3}};
    for (const auto& c : cases) {
        const sim::ProgramOptions options = sim::ParseProgramOptions(c.args);
        ASSERT_EQ(options.error, "") << c.args[1];
        sim::Panel panel(options.panel);
        sim::ApplyProgramOptions(options, panel);
        EXPECT_EQ(panel.WithState([](const sim::PanelState& s) { return s.bootLoader.failLabel; }), c.label);
        EXPECT_EQ(panel.WithState([](const sim::PanelState& s) { return s.bootLoader.failTimes; }), c.times);
    }
    for (const char* bad : {"004", "00g4", "0004:0", "0004:x", "00004", "abcd"})
        EXPECT_NE(sim::ParseProgramOptions({"--fail-block", bad}).error, "") << bad;
    EXPECT_NE(sim::ProgramUsage().find("--fail-block LABEL[:N]"), std::string::npos);
}

/*
 * Tests flash preparation and the flash run against a simulated panel. The helpers are tested
 * first. BlocksFromImage cuts a carried image into 64-byte blocks. TImageChecksums, FinishCommand,
 * BlockChecksum and WriteBlockCommand build the loader's "+EE" and "+W" lines, and BlockConfirmed
 * checks a write reply. TimeText and RemainingSeconds produce the progress texts. The fixture then
 * runs TFlashProcedure over a TPortDevice opened on the panel's port. The procedure reports stages
 * and steps through a TFlashDriver and returns the stage that failed, or nullopt, and the tests
 * read the panel's received lines and boot loader state.
 */
#include "HexText.h"

#include "firmware/FlashProcedure.h"
#include "protocol/DevOrvel.h"
#include "sim/Panel.h"
#include "support/PortDevice.h"
#include "support/QtPrint.h"
#include "support/WindowFixture.h"

#include <gtest/gtest.h>

namespace {

// Unwraps a build result and fails the current test with the fault text when there is one. The
// caller then gets an empty vector, so later size checks fail instead of the test crashing.
std::vector<TFlashBlock> Blocks(const TBlocksOrFault& built) {
    if (const auto* fault = std::get_if<QString>(&built))
        ADD_FAILURE() << fault->toStdString();
    const auto* blocks = std::get_if<std::vector<TFlashBlock>>(&built);
    return blocks ? *blocks : std::vector<TFlashBlock>{};
}

} // namespace

// Nine 16-byte records after the version line make 144 bytes: two full 64-byte blocks and a
// 16-byte remainder that is not padded. Labels count records, not bytes, in four hex digits, so
// the second block, starting at record 4, is "0004".
TEST(FlashBlocks, ImageRecordsCountedForLabels) {
    QStringList lines{"ORVEL11 v.1.5"};
    for (int line = 0; line < 9; ++line)
        lines << HexRecord(0, line * 16, Pattern(16, line * 16));
    lines << EndOfFile();
    const std::vector<TFlashBlock> blocks = Blocks(BlocksFromImage(lines));
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0], (TFlashBlock{"0000", Pattern(64, 0)}));
    EXPECT_EQ(blocks[1], (TFlashBlock{"0004", Pattern(64, 64)}));
    EXPECT_EQ(blocks[2], (TFlashBlock{"0008", Pattern(16, 128)}));
}

// Fold XORs each block's checksum into one of four group sums. Here A = 0x03 ^ 0x33 = 0x30, B =
// 0x04 ^ 0x08 = 0x0C, C = 0x30 and D = 0xC0, and FinishCommand writes them after "+EE" as
// upper-case hex.
TEST(FlashCommands, ChecksumsAndTheirTexts) {
    TImageChecksums checksums;
    const std::uint8_t sums[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x11, 0x22};
    for (int block = 1; block <= 10; ++block)
        checksums.Fold(block, sums[block - 1]);
    // A: blocks 1, 2, 9, 10; B: 3, 4; C: 5, 6; D: 7, 8.
    EXPECT_EQ(checksums.abcd, (std::array<std::uint8_t, 4>{0x01 ^ 0x02 ^ 0x11 ^ 0x22, 0x0C, 0x30, 0xC0}));
    EXPECT_EQ(FinishCommand(checksums), "+EE300C30C0");
    // A block checksum is the XOR of its bytes: 0xAB ^ 0xCD = 0x66. For 0A BC DE it is 0x0A ^ 0xBC
    // ^ 0xDE = 0x68, which becomes the last field of the "+W" line.
    EXPECT_EQ(BlockChecksum(QByteArray::fromHex("ABCD")), 0x66);
    EXPECT_EQ(WriteBlockCommand({"0004", QByteArray::fromHex("0ABCDE")}), "+W0004:0ABCDE:68");
}

// A reply confirms only when, after trimming whitespace, it starts with the block's own label. A
// shorter label, another label or an added "0x" does not confirm, and neither does an empty reply.
TEST(FlashCommands, WriteReplyConfirmsOnlyItsOwnLabel) {
    const struct {
        const char* value;
        bool confirmed;
    } cases[] = {{"0004", true}, {" 0004\t", true}, {"00041", true}, {"0008", false},
                 {"004", false}, {"", false},       {"0x04", false}};
    for (const auto& c : cases)
        EXPECT_EQ(BlockConfirmed(c.value, "0004"), c.confirmed) << c.value;
}

// TimeText drops leading units that are zero but keeps every smaller unit once a larger one shows.
// Each part is followed by a space.
TEST(FlashTimes, TimeTextsAndTheRemainingTime) {
    const struct {
        qint64 seconds;
        const char* text;
    } texts[] = {
        {0, "0 сек "},
        {59, "59 сек "},
        {61, "1 мин 1 сек "},
        {3600, "1 ч 0 мин 0 сек "},
        {90061, "1 сут 1 ч 1 мин 1 сек "},
        {86400, "1 сут 0 ч 0 мин 0 сек "},
        {3599, "59 мин 59 сек "},
    };
    for (const auto& t : texts)
        EXPECT_EQ(TimeText(t.seconds), QString::fromUtf8(t.text)) << t.seconds;
    // Each result is the first argument × (third − second) / second, rounded to the nearest whole
    // number: 10 × 15 / 5 = 30, 7 × 7 / 3 ≈ 16.33 gives 16, and 5 × 7 / 3 ≈ 11.67 gives 12. A zero
    // second argument gives 0 rather than a division.
    EXPECT_EQ(RemainingSeconds(10, 5, 20), 30);
    EXPECT_EQ(RemainingSeconds(7, 3, 10), 16); // 16.33
    EXPECT_EQ(RemainingSeconds(5, 3, 10), 12); // 11.67
    EXPECT_EQ(RemainingSeconds(9, 0, 10), 0);
}

namespace {

// The procedure driven from the test thread against the simulated panel, as the flash from a file
// drives it from the main thread.
struct ProcedureFixture : ::testing::Test {
    // Members are built in declaration order, so the simulated panel exists before port opens its
    // path.
    sim::Panel panel;
    TPortDevice port{QString::fromStdString(panel.PortPath()), ShortTimings()};

    // Records every stage the procedure enters, in order, and counts its progress steps.
    struct Driver : TFlashDriver {
        std::vector<TFlashStage> stages;
        int steps = 0;
        void Stage(TFlashStage stage) override { stages.push_back(stage); }
        void Advance() override { ++steps; }
        // Pause really sleeps, so waits inside the procedure take real time against the simulated
        // panel.
        void Pause(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    };

    // The "+" lines the panel received that start with prefix.
    int Received(const std::string& prefix) const {
        // rfind from position 0 matches only at the start of a line.
        int count = 0;
        for (const std::string& line : panel.Received())
            count += line.rfind(prefix, 0) == 0;
        return count;
    }
    // Returns a copy of the boot loader state, read through WithState.
    sim::BootLoaderState Loader() const {
        return panel.WithState([](const sim::PanelState& s) { return s.bootLoader; });
    }
};

QByteArray Image(int blocks) {
    return Pattern(blocks * 64, 7, 13);
}

// Labels are i × 4 in four upper-case hex digits, as BlocksFromImage makes them; block 3 gets
// "000C". Each block holds its own 64-byte slice of the same image.
std::vector<TFlashBlock> ImageBlocks(int blocks) {
    std::vector<TFlashBlock> out;
    for (int i = 0; i < blocks; ++i)
        out.push_back({QStringLiteral("%1").arg(i * 4, 4, 16, QLatin1Char('0')).toUpper(),
                       Image(blocks).mid(i * 64, 64)});
    return out;
}

} // namespace

// Ten blocks are 640 bytes. The loader must hold them at the start of its flash after exactly one
// completed flash.
TEST_F(ProcedureFixture, TenBlocksArriveAndTheLoaderAcceptsTheirChecksums) {
    Driver driver;
    const auto failed = TFlashProcedure(port.device, true).Run(ImageBlocks(10), 40, driver);
    EXPECT_EQ(failed, std::nullopt);
    const sim::BootLoaderState loader = Loader();
    EXPECT_EQ(loader.flashCount, 1);
    EXPECT_EQ(QByteArray::fromStdString(loader.flash.substr(0, 640)), Image(10));
    EXPECT_EQ(driver.stages,
              (std::vector{TFlashStage::EnterLoader, TFlashStage::Erase, TFlashStage::WriteBlocks,
                           TFlashStage::Finish, TFlashStage::Programming}));
    // Two for the loader, one for the erase, one a block, then the final wait's steps.
    EXPECT_GE(driver.steps, 13);
    // The step count may not exceed TotalSteps for the same block count, wait and timings.
    EXPECT_LE(driver.steps, TFlashProcedure::TotalSteps(10, 40, port.device.Timings()));
}

// A "+W" answered "OK" with another block's label is a failed try; the block is tried again, up
// to three times.
TEST_F(ProcedureFixture, WriteAnsweredWithAnotherLabelIsTriedAgain) {
    // With two refusals, the third try of "0004" succeeds and the run goes on to "0008" and "+EE".
    // With three refusals, the run stops at WriteBlocks and sends neither. Both cases send
    // "+W0004:" three times.
    const struct {
        int refusals;
        std::optional<TFlashStage> failed;
    } cases[] = {{2, std::nullopt}, {3, TFlashStage::WriteBlocks}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusals);
        // Received lines are cleared for each case but the loader state is not. flashCount
        // therefore stays 1 at the end: only the two-refusal case completed a flash.
        panel.ClearReceived();
        panel.WithState([&](sim::PanelState& s) {
            s.bootLoader.failLabel = 0x0004;
            s.bootLoader.failTimes = c.refusals;
        });
        Driver driver;
        EXPECT_EQ(TFlashProcedure(port.device, true).Run(ImageBlocks(3), 20, driver), c.failed);
        EXPECT_EQ(Received("+W0004:"), 3);
        EXPECT_EQ(Received("+W0008:"), c.failed ? 0 : 1);
        EXPECT_EQ(Received("+EE"), c.failed ? 0 : 1);
    }
    EXPECT_EQ(Loader().flashCount, 1);
}

TEST_F(ProcedureFixture, EraseFailingThreeTimesSendsNoBlock) {
    // Three errors on "+BE" use up the erase's tries. No block is written, and only the loader's
    // two steps are counted.
    panel.SetFault("+BE", sim::Fault::Error, 3);
    Driver driver;
    EXPECT_EQ(TFlashProcedure(port.device, true).Run(ImageBlocks(2), 20, driver), TFlashStage::Erase);
    EXPECT_EQ(Received("+BE"), 3);
    EXPECT_EQ(Received("+W"), 0);
    EXPECT_EQ(driver.steps, 2); // the loader's two
}

// When an end is requested before the start, the run reports Erase as its failed stage and sends
// the panel nothing at all, not even the loader entry.
TEST_F(ProcedureFixture, AskedToEndItTriesNothingMore) {
    struct Ending : Driver {
        bool EndRequested() const override { return true; }
    } driver;
    EXPECT_EQ(TFlashProcedure(port.device, true).Run(ImageBlocks(2), 20, driver), TFlashStage::Erase);
    EXPECT_TRUE(panel.Received().empty());
}

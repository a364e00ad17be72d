/*
 * Checks the panel's plain command set over a client connection. It covers reads and writes of
 * settings, refused lines that must leave Settings() unchanged, raw text slots, lines without "+",
 * stop, login, reboot and erase timing, and the echo and pace options. Most tests use the
 * PanelTest fixture. Those that need other Options, or a panel left in a long wait, build their
 * own Panel and SimClient. State is set or inspected with WithState between asks.
 */
#include "PanelFixture.h"
#include "sim/Commands.h"

#include <regex>

namespace {

using sim::PanelState;

// Live readings come back as four uppercase hex digits, so 100 reads as 0064 and 500 as 01F4. "+o"
// and "+FMR" answer the panel defaults, and "+yt" shows a true siren as 1.
TEST_F(PanelTest, ReadsAnswerEchoValueAndOk) {
    panel.WithState([](PanelState& s) {
        s.clock = "9:5:3 1/2/11";
        s.liveReadings = {100, 500, 0xABCD};
        s.siren = true;
        s.alarmButtonMode = '2';
    });
    const struct {
        const char* command;
        const char* reply;
    } cases[] = {
        {"+v", "+v\rORVEL11 v.002.005\rOK\r"},
        {"+o", "+o\r0050\rOK\r"},
        {"+AC", "+AC\r9:5:3 1/2/11\rOK\r"},
        {"+FMR", "+FMR\r6183\rOK\r"},
        {"+C", "+C\r2\rOK\r"},
        {"+yt", "+yt\r1\rOK\r"},
        {"+c0", "+c0\r0064\rOK\r"},
        {"+c1", "+c1\r01F4\rOK\r"},
        {"+c2", "+c2\rABCD\rOK\r"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(client.Ask(c.command), c.reply) << c.command;
}

// The pattern allows one or two digits per field with no leading zero, and the day and month are
// never 0.
TEST_F(PanelTest, UnsetClockAnswersLocalTimeWithoutLeadingZeros) {
    const std::string reply = client.Ask("+AC");
    const std::regex form(
        "\\+AC\r([1-9]?\\d):([1-9]?\\d):([1-9]?\\d) ([1-9]\\d?)/([1-9]\\d?)/([1-9]?\\d)\rOK\r");
    EXPECT_TRUE(std::regex_match(reply, form)) << sim::Printable(reply);
}

// tm_mon counts from 0 and tm_year from 1900, so tm_mon 1 prints 2 and tm_year 111 prints 11.
// tm_year 109 prints a one-digit 9.
TEST(PanelClock, FormatsWithoutLeadingZerosAndTwoDigitYear) {
    std::tm early{};
    early.tm_hour = 9, early.tm_min = 5, early.tm_sec = 3, early.tm_mday = 1, early.tm_mon = 1,
    early.tm_year = 111;
    EXPECT_EQ(sim::FormatPanelClock(early), "9:5:3 1/2/11");
    std::tm late{};
    late.tm_hour = 23, late.tm_min = 59, late.tm_sec = 7, late.tm_mday = 31, late.tm_mon = 11,
    late.tm_year = 109;
    EXPECT_EQ(sim::FormatPanelClock(late), "23:59:7 31/12/9");
}

// The later row of each pair undoes the earlier one, so alarmButtonMode ends at 2 and the siren
// ends off.
TEST_F(PanelTest, WritesAreStoredAndReadBack) {
    const struct {
        const char* write;
        const char* read;
        const char* value;
    } cases[] = {
        {"+o=12AB", "+o", "12AB"}, {"+FMW=0427", "+FMR", "0427"}, {"+C=1", "+C", "1"},
        {"+C=2", "+C", "2"},       {"+yt=1", "+yt", "1"},         {"+yt=0", "+yt", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(client.Ask(c.write), std::string(c.write) + "\rOK\r");
        EXPECT_EQ(client.Ask(c.read), std::string(c.read) + "\r" + c.value + "\rOK\r");
    }
    panel.WithState([](const PanelState& s) {
        EXPECT_EQ(s.objectNumber, "12AB");
        EXPECT_EQ(s.masterKey, "0427");
        EXPECT_EQ(s.alarmButtonMode, '2');
        EXPECT_FALSE(s.siren);
    });
}

// Text slots take two uppercase hex digits up to 19, so "+AD1A" and "+AD0a" fail. Commands that
// take no value refuse "=1", and command names are case-sensitive, as "+O" shows.
TEST_F(PanelTest, RefusedCommandsAnswerErrorAndChangeNothing) {
    const auto before = Settings();
    const char* cases[] = {
        "+o=123",
        "+o=12345",
        "+o=12G4",
        "+o=",
        "+FMW=12a4",
        "+FMW=123",
        "+FMW=12345",
        "+FMW",
        "+FMR=1234",
        "+C=3",
        "+C=",
        "+C=00",
        "+yt=2",
        "+yt=",
        "+yt=on",
        "+AD1A=x",
        "+AD0a=x",
        "+AD5=x",
        "+AD123=x",
        "+AD05",
        "+AD=x",
        "+v=1",
        "+AC=1:2:3 4/5/6",
        "+c3",
        "+zz",
        "+id",
        "+sp=1",
        "+rb=1",
        "+FH=1",
        "+",
        "+O",
    };
    for (const char* command : cases)
        EXPECT_EQ(client.Ask(command, "ERROR\r"), std::string(command) + "\rERROR\r") << command;
    EXPECT_EQ(Settings(), before);
}

// The bytes after "=" are stored unchanged, including spaces, "=", 0x01 and 0xFF. An empty text is
// a valid write and still counts in textWriteCount.
TEST_F(PanelTest, TextSlotsKeepTheirBytes) {
    const struct {
        const char* slot;
        std::size_t index;
        std::string text;
    } cases[] = {
        {"00", 0, "\xCF\xEE\xE6\xE0\xF0"},
        {"0C", 12, "\xD2\xF0\xE5\xE2\xEE\xE3\xE0 \xEF\xEE \xE7\xEE\xED\xE5"},
        {"19", 25, "a=b \x01\xFF"},
        {"13", 19, ""},
    };
    for (const auto& c : cases) {
        const std::string command = std::string("+AD") + c.slot + "=" + c.text;
        EXPECT_EQ(client.Ask(command), command + "\rOK\r");
    }
    panel.WithState([&](const PanelState& s) {
        for (const auto& c : cases)
            EXPECT_EQ(s.texts[c.index], c.text) << c.slot;
        EXPECT_EQ(s.textWriteCount, 4);
    });
}

// The unanswered lines are still logged: Received keeps each line without its "\r", and
// ReceivedBytes keeps the raw stream. ReadFor(100) returning empty shows that no late reply comes.
TEST_F(PanelTest, LinesNotStartingWithPlusGetNoAnswer) {
    client.Write("[\r[\r[\r");
    EXPECT_EQ(client.Ask("+sp"), "+sp\rOK\r");
    EXPECT_EQ(client.ReadFor(100), "");
    EXPECT_EQ(panel.Received(), (std::vector<std::string>{"[", "[", "[", "+sp"}));
    EXPECT_EQ(panel.ReceivedBytes(), "[\r[\r[\r+sp\r");
}

// The event line comes before OK only once; after that pendingEvent is empty. stopCount counts
// both stops.
TEST_F(PanelTest, StopAnswersPendingEventOnce) {
    panel.WithState([](PanelState& s) { s.pendingEvent = "ALARM 1301"; });
    EXPECT_EQ(client.Ask("+sp"), "+sp\rALARM 1301\rOK\r");
    EXPECT_EQ(client.Ask("+sp"), "+sp\rOK\r");
    panel.WithState([](const PanelState& s) {
        EXPECT_TRUE(s.stopped);
        EXPECT_TRUE(s.pendingEvent.empty());
        EXPECT_EQ(s.stopCount, 2);
    });
}

// "+qt" clears stopped. "+rb" then clears loggedIn and also stopped, which the second "+sp" had
// just set again.
TEST_F(PanelTest, ServiceCommandsChangeRunState) {
    EXPECT_EQ(client.Ask("+id=6183"), "+id=6183\rOK\r");
    EXPECT_EQ(client.Ask("+sp"), "+sp\rOK\r");
    EXPECT_TRUE(panel.WithState([](const PanelState& s) { return s.stopped; }));
    EXPECT_EQ(client.Ask("+qt"), "+qt\rOK\r");
    EXPECT_FALSE(panel.WithState([](const PanelState& s) { return s.stopped; }));
    EXPECT_EQ(client.Ask("+t"), "+t\rOK\r");
    EXPECT_EQ(client.Ask("+sp"), "+sp\rOK\r");
    EXPECT_EQ(client.Ask("+rb"), "+rb\rOK\r");
    panel.WithState([](const PanelState& s) {
        EXPECT_FALSE(s.loggedIn);
        EXPECT_FALSE(s.stopped);
        EXPECT_EQ(s.rebootCount, 1);
        EXPECT_EQ(s.lampTestCount, 1);
        EXPECT_EQ(s.startCount, 1);
        EXPECT_EQ(s.commandCounts.at("sp"), 2);
    });
}

class PanelRebootTest : public PanelTest {
  protected:
    PanelRebootTest() : PanelTest(ShortReboot()) {}
    static sim::Options ShortReboot() {
        sim::Options options;
        options.rebootMs = 300;
        return options;
    }
};

// The reboot window comes from rebootUntil. "+o=1234" falls inside it and is lost, so the object
// number stays 0050 and the "o" count covers only the last read.
TEST_F(PanelRebootTest, PanelHearsNothingWhileItReboots) {
    EXPECT_EQ(client.Ask("+id=6183"), "+id=6183\rOK\r");
    // One write: the second line reaches the panel behind "+rb", before its restart is over.
    client.Write("+rb\r+o=1234\r");
    EXPECT_EQ(client.ReadUntil("+rb\rOK\r"), "+rb\rOK\r");
    ASSERT_TRUE(panel.WaitForLine("+o=1234", 5000));
    // A line begun during the restart and ended after it is lost as a whole.
    client.Write("+o=5678");
    // Far more than the reboot time set here means the option did not reach the panel.
    ASSERT_TRUE(WaitUntil(panel.WithState([](const PanelState& s) { return s.rebootUntil; }),
                          std::chrono::seconds(5)));
    // This line began during the reboot, so completing it with "\r" after the reboot still must
    // not run it.
    client.Write("\r");
    ASSERT_TRUE(panel.WaitForLine("+o=5678", 5000));
    // The first answer after the restart is that of the next command.
    EXPECT_EQ(client.Ask("+o"), "+o\r0050\rOK\r");
    panel.WithState([](const PanelState& s) {
        EXPECT_EQ(s.objectNumber, "0050");
        EXPECT_EQ(s.rebootCount, 1);
        EXPECT_FALSE(s.loggedIn);
        EXPECT_EQ(s.commandCounts.at("o"), 1);
    });
}

TEST_F(PanelTest, EraseAnswersOkAfterItsDelay) {
    panel.WithState([](PanelState& s) { s.eraseDelay = std::chrono::milliseconds(200); });
    EXPECT_EQ(client.Ask("+FH"), "+FH\rOK\r");
    EXPECT_TRUE(panel.WithState([](const PanelState& s) { return s.historyErased; }));
}

// Ask waits only for the echo. historyErased is already true while the OK is still held back.
TEST(PanelErase, LongEraseShowsOnlyTheEchoAndDoesNotHoldUpShutdown) {
    sim::Panel panel;
    panel.WithState([](sim::PanelState& s) { s.eraseDelay = std::chrono::minutes(10); });
    SimClient client(panel.PortPath());
    EXPECT_EQ(client.Ask("+FH", "+FH\r"), "+FH\r");
    EXPECT_EQ(client.ReadFor(200), "");
    EXPECT_TRUE(panel.WithState([](const sim::PanelState& s) { return s.historyErased; }));
    // Leaving the scope must interrupt the ten-minute wait.
}

// With echo off, only the value and the final word are sent.
TEST(PanelEcho, OffSendsOnlyTheReply) {
    sim::Options options;
    options.echo = false;
    sim::Panel panel(options);
    SimClient client(panel.PortPath());
    EXPECT_EQ(client.Ask("+o"), "0050\rOK\r");
    EXPECT_EQ(client.Ask("+o=0A0B"), "OK\r");
    EXPECT_EQ(client.Ask("+zz", "ERROR\r"), "ERROR\r");
}

TEST(PanelPace, PacedRepliesArriveWhole) {
    sim::Options options;
    options.pace = true;
    sim::Panel panel(options);
    SimClient client(panel.PortPath());
    EXPECT_EQ(client.Ask("+v"), "+v\rORVEL11 v.002.005\rOK\r");
    EXPECT_EQ(client.Ask("+o=0A0B"), "+o=0A0B\rOK\r");
}

// A 70000-byte line is refused as a whole, with a 20 s timeout to cover the transfer, and texts[0]
// stays empty.
TEST_F(PanelTest, OverlongLineAnswersErrorAndThePanelGoesOn) {
    const std::string line = "+AD00=" + std::string(70000, 'A');
    const std::string reply = client.Ask(line, "ERROR\r", 20000);
    EXPECT_TRUE(reply.ends_with("\rERROR\r"));
    EXPECT_EQ(client.Ask("+o"), "+o\r0050\rOK\r");
    EXPECT_TRUE(panel.WithState([](const PanelState& s) { return s.texts[0].empty(); }));
}

} // namespace

/*
 * Drives the simulated panel through its client port with the threshold commands "+tN" and
 * "+tNK=HHH", the resistor record "+M", the lamp test "+t" and the loop type "+T", then checks the
 * panel state directly through WithState. Each accepted command is answered with its echo, an
 * optional value line and OK, and each refused one with its echo and ERROR. The tests rely on the
 * panel's default tables, and every write is read back before the next row runs.
 */
#include "PanelFixture.h"

namespace {

using sim::PanelState;

// Each table holds five values, read back as three uppercase hex digits and a space each. A write
// takes at least three hex digits, extra leading zeros allowed, up to FFF. Table 0 ends with 0x0C8
// = 200 in place 1, while tables 1 and 2 keep only their own writes.
TEST_F(PanelTest, ThresholdsAndResistorRecordRoundTrip) {
    // Each write is read back at once; the rows build on each other.
    const struct {
        const char* write; // nullptr: a read of the state so far
        const char* read;
        const char* value;
    } cases[] = {
        {nullptr, "+t0", "00F 0FA 16D 1CE 320 "},
        {nullptr, "+t2", "00F 0FA 16D 1CE 320 "},
        {nullptr, "+M", "08050A08050A08050AFF"},
        {"+t01=0C8", "+t0", "00F 0C8 16D 1CE 320 "},
        {"+t24=fff", "+t2", "00F 0FA 16D 1CE FFF "},
        {"+t22=aBc", "+t2", "00F 0FA ABC 1CE FFF "},
        {"+t10=0000", "+t1", "000 0FA 16D 1CE 320 "},
        {"+t13=00000000000000000001A0", "+t1", "000 0FA 16D 1A0 320 "},
        {"+t14=07D", "+t1", "000 0FA 16D 1A0 07D "},
        {nullptr, "+t0", "00F 0C8 16D 1CE 320 "},
        {"+M=0203ff0a0B0AFFFF0aff", "+M", "0203FF0A0B0AFFFF0AFF"},
        {"+M=FFFFFFFFFFFFFFFFFFFF", "+M", "FFFFFFFFFFFFFFFFFFFF"},
    };
    for (const auto& c : cases) {
        if (c.write) {
            EXPECT_EQ(client.Ask(c.write), std::string(c.write) + "\rOK\r");
        }
        EXPECT_EQ(client.Ask(c.read), std::string(c.read) + "\r" + c.value + "\rOK\r")
            << (c.write ? c.write : c.read);
    }
    panel.WithState([](const PanelState& s) {
        EXPECT_EQ(s.thresholds[0], (std::array{15, 200, 365, 462, 800}));
        EXPECT_EQ(s.thresholds[1], (std::array{0, 250, 365, 416, 125}));
        EXPECT_EQ(s.thresholds[2], (std::array{15, 250, 0xABC, 462, 0xFFF}));
        EXPECT_EQ(s.resistorRecord, "FFFFFFFFFFFFFFFFFFFF");
    });
}

// "+t" alone is the lamp test and never reaches the thresholds. commandCounts is keyed by the
// command without its "+", so "t" and "t0" are counted apart.
TEST_F(PanelTest, LampTestAndLoopTypeKeepTheirNamesBesideTheThresholds) {
    EXPECT_EQ(client.Ask("+t"), "+t\rOK\r");
    EXPECT_EQ(client.Ask("+T"), "+T\r0\rOK\r");
    EXPECT_EQ(client.Ask("+T=1"), "+T=1\rOK\r");
    EXPECT_EQ(client.Ask("+t0"), "+t0\r00F 0FA 16D 1CE 320 \rOK\r");
    EXPECT_EQ(client.Ask("+t"), "+t\rOK\r");
    panel.WithState([](const PanelState& s) {
        EXPECT_EQ(s.lampTestCount, 2);
        EXPECT_EQ(s.loopType, '1');
        EXPECT_EQ(s.commandCounts.at("t"), 2);
        EXPECT_EQ(s.commandCounts.at("t0"), 1);
    });
}

TEST_F(PanelTest, MalformedThresholdAndResistorCommandsAreRefused) {
    const auto before = Settings();
    const char* cases[] = {
        "+t3",
        "+tA",
        "+t00",
        "+t0=0FA",
        "+t01",
        "+t05=0FA",
        "+t30=0FA",
        "+t0a=0FA",
        "+t001=0FA",
        "+t01=",
        "+t01=FA",
        "+t01=1000",
        "+t01=0001000",
        "+t01=0G0",
        "+t01= 0FA",
        "+t01=0FA ",
        "+t01=-FF",
        "+tx=0FA",
        "+t=1",
        "+M=",
        "+M=0805",
        "+M=08050A08050A08050AF",
        "+M=08050A08050A08050AFF0",
        "+M=08050A08050A08050AFG",
        "+M=08050A08050A 8050AFF",
        "+m",
        "+T=2",
    };
    for (const char* command : cases)
        EXPECT_EQ(client.Ask(command, "ERROR\r"), std::string(command) + "\rERROR\r") << command;
    EXPECT_EQ(Settings(), before);
    // lampTestCount staying 0 shows that no malformed "+t..." line was taken as the lamp test.
    EXPECT_EQ(panel.WithState([](const PanelState& s) { return s.lampTestCount; }), 0);
}

} // namespace

/*
 * Checks the system-event commands +AN, +AH, +AM, +AA, +r, +PO and +WI against the panel's
 * systemEvents block. Events copies the block out inside the state accessor, so a test can compare
 * it whole. The round-trip test writes each value, reads it back and then checks the stored
 * fields. The staging test sets a separator directly, and the refusal test requires the block to
 * be unchanged after every bad write.
 */
#include "PanelFixture.h"

namespace {

using sim::PanelState;

PanelState::SystemEvents Events(const sim::Panel& panel) {
    return panel.WithState([](const PanelState& s) { return s.systemEvents; });
}

// Each write is read back at once; the rows build on each other, as a tool writing the page would.
TEST_F(PanelTest, SystemEventSettingsRoundTrip) {
    // +AH and +AM read all three slots at once, separated by spaces and in decimal without leading
    // zeros, so +AH0=07 reads back as "7 0 0".
    const struct {
        const char* write;
        const char* read;
        const char* value;
    } cases[] = {
        {"+AN=2", "+AN", "2"},        {"+AN=0", "+AN", "0"},       {"+AH0=07", "+AH", "7 0 0"},
        {"+AH2=23", "+AH", "7 0 23"}, {"+AM1=05", "+AM", "0 5 0"}, {"+AM2=59", "+AM", "0 5 59"},
        {"+AA=18", "+AA", "18"},      {"+AA=fe", "+AA", "FE"},     {"+r=1", "+r", "1"},
        {"+r=0", "+r", "0"},          {"+PO=110", "+PO", "110"},   {"+PO=010", "+PO", "010"},
        {"+WI=0F", "+WI", "0F"},      {"+WI=FF", "+WI", "FF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(client.Ask(c.write), std::string(c.write) + "\rOK\r");
        EXPECT_EQ(client.Ask(c.read), std::string(c.read) + "\r" + c.value + "\rOK\r") << c.write;
    }
    const PanelState::SystemEvents held = Events(panel);
    // +AN=0 replaced the earlier 2.
    EXPECT_EQ(held.autotestCount, 0);
    EXPECT_EQ(held.autotestHours, (std::array<int, 3>{7, 0, 23}));
    EXPECT_EQ(held.autotestMinutes, (std::array<int, 3>{0, 5, 59}));
    // The last +AA write, fe, is held as 254, and the last +WI write, FF, as 255.
    EXPECT_EQ(held.extraAutotestHours, 254);
    EXPECT_FALSE(held.restartEvent);
    EXPECT_EQ(held.mainsEvents, "010");
    EXPECT_EQ(held.mainsDelayMinutes, 255);
    // "+r" is a command of its own, not the start of the reboot.
    EXPECT_EQ(panel.WithState([](const PanelState& s) { return s.rebootCount; }), 0);
}

TEST_F(PanelTest, AutotestTimesAreSeparatedAsStaged) {
    panel.WithState([](PanelState& s) {
        s.systemEvents.autotestHours = {8, 12, 20};
        s.systemEvents.timeSeparator = "  ";
    });
    // With a two-space separator the hours read "8  12  20", so the separator comes from state and
    // is not fixed at one space.
    EXPECT_EQ(client.Ask("+AH"), "+AH\r8  12  20\rOK\r");
}

TEST_F(PanelTest, MalformedSystemEventSettingsAreRefused) {
    const PanelState::SystemEvents before = Events(panel);
    // FF is refused for +AA although FE is accepted, and 0E for +WI although 0F is. Hour 24 and
    // minute 60 are refused, slot indexes run only 0 to 2, and +PO takes exactly three digits,
    // each 0 or 1.
    const char* cases[] = {
        "+AN=4",    "+AN=",   "+AN=02",  "+AN=x",   "+AN0=1",  "+AH=07", "+AH3=07", "+AH0=24",  "+AH0=7",
        "+AH0=007", "+AH0",   "+AH0=-1", "+AM=05",  "+AM0=60", "+AM2=5", "+AMx=05", "+AA=FF",   "+AA=1",
        "+AA=123",  "+AA=G0", "+AA=",    "+r=2",    "+r=",     "+r=10",  "+PO=11",  "+PO=1100", "+PO=120",
        "+PO=",     "+WI=0E", "+WI=00",  "+WI=100", "+WI=F",   "+WI=",
    };
    for (const char* command : cases)
        EXPECT_EQ(client.Ask(command, "ERROR\r"), std::string(command) + "\rERROR\r") << command;
    EXPECT_EQ(Events(panel), before);
}

} // namespace

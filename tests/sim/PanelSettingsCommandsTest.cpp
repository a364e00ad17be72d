/*
 * Exercises the partition, zone, code and related setting commands of the simulated panel. A write
 * answers with its echo and OK, a read answers with the value line, and a refused write answers
 * ERROR. The round-trip test then checks that the parsed values reached the matching PanelState
 * fields. The code-entry test fills in state directly to see which +k rows can be read, and the
 * refusal test compares a Settings snapshot from before the bad writes with one from after.
 */
#include "PanelFixture.h"

namespace {

using sim::PanelState;

// Each write is read back at once; the rows build on each other, as a tool writing a page would.
TEST_F(PanelTest, PartitionZoneAndCodeSettingsRoundTrip) {
    // +p and +z read all six entries at once, separated by spaces, so each expected line carries
    // the earlier rows' writes too: after +p0, slot 3 still shows 1101010A5.
    const struct {
        const char* write;
        const char* read;
        const char* value;
    } cases[] = {
        {"+p3=1101010A5", "+p", "000000000 000000000 000000000 1101010A5 000000000 000000000"},
        {"+p0=2000001ff", "+p", "2000001FF 000000000 000000000 1101010A5 000000000 000000000"},
        {"+x=2a", "+x", "2A"},
        {"+CA=0A", "+CA", "0A"},
        {"+CA=00", "+CA", "00"},
        {"+C=1", "+C", "1"},
        {"+y=FF", "+y", "FF"},
        {"+yc=1", "+yc", "1"},
        {"+f=1130", "+f", "1130"},
        {"+z2=0511814", "+z", "11013000 11013000 10511814 11013000 11013000 11013000"},
        {"+T=1", "+T", "1"},
        {"+k=A", "+k", "A"},
        {"+k3=0183031", "+k3", "183 031"},
        {"+k9=00002A0", "+k9", "0 2A0"},
        {"+fmw=0042", "+fmr", "0042"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(client.Ask(c.write), std::string(c.write) + "\rOK\r");
        EXPECT_EQ(client.Ask(c.read), std::string(c.read) + "\r" + c.value + "\rOK\r") << c.write;
    }
    panel.WithState([](const PanelState& s) {
        // The nine characters of 1101010A5 split into the first character '1', six flags taken
        // from the next six digits 101010, and the last two hex digits, 0xA5.
        EXPECT_EQ(s.partitions[3], (PanelState::Partition{'1', true, false, true, false, true, false, 0xA5}));
        // The last two digits of 2000001ff, written in lower case, give 255.
        EXPECT_EQ(s.partitions[0].exitDelay, 255);
        EXPECT_EQ(s.exitButtonMask, 0x2A);
        EXPECT_EQ(s.eventsPerPartition, 0);
        EXPECT_EQ(s.alarmButtonMode, '1');
        // +y=FF is held as 255 and +yc=1 as true.
        EXPECT_EQ(s.sirenSeconds, 255);
        EXPECT_TRUE(s.sirenOffOnCancel);
        EXPECT_EQ(s.faultCode, "1130");
        // The read shows a 1 in front of the seven written digits (10511814), and the stored zone
        // has that '1' as its first field; zones never written read 11013000.
        EXPECT_EQ(s.zones[2], (PanelState::Zone{'1', '0', '5', "118", 0x14}));
        EXPECT_EQ(s.loopType, '1');
        // +k=A sets the count to 10, the value of the hex digit.
        EXPECT_EQ(s.codeCount, 10);
        // Entries are stored as the seven digits written. The read splits them into the first four
        // without leading zeros and the last three, so 0183031 reads "183 031" and 00002A0 reads
        // "0 2A0".
        EXPECT_EQ(s.codeEntries[3], "0183031");
        EXPECT_EQ(s.programmingCode, "0042");
        // +fmw in lower case sets programmingCode and leaves the master key as it was; the
        // upper-case +FMW of the login tests is the one that changes it.
        EXPECT_EQ(s.masterKey, "6183");
    });
}

TEST_F(PanelTest, CodeEntriesReadOnlyBelowTheCount) {
    // State is set directly, without going through the command checks, so the read can be seen on
    // entries that no accepted write could produce.
    panel.WithState([](PanelState& s) {
        s.codeCount = 4;
        s.codeEntries[0] = "6183031";
        s.codeEntries[2] = "9999FF1";
        s.codeEntries[3] = "6183031X"; // no entry: goes out as it is
        s.codeEntries[4] = "1234010";
    });
    const struct {
        const char* command;
        const char* reply;
    } cases[] = {
        {"+k", "+k\r4\rOK\r"},          {"+k0", "+k0\r6183 031\rOK\r"}, {"+k1", "+k1\r0 000\rOK\r"},
        {"+k2", "+k2\r9999 FF1\rOK\r"}, {"+k3", "+k3\r6183031X\rOK\r"}, {"+k4", "+k4\rERROR\r"},
        {"+kA", "+kA\rERROR\r"},
    };
    for (const auto& c : cases) {
        const std::string reply = c.reply;
        // The ending of the expected reply decides whether Ask reads up to ERROR or up to OK.
        EXPECT_EQ(client.Ask(c.command, reply.ends_with("ERROR\r") ? "ERROR\r" : "OK\r"), reply) << c.command;
    }
}

TEST_F(PanelTest, MalformedSettingsAreRefused) {
    const auto before = Settings();
    // Among the cases are an index that is missing or out of range (+p6, +z6, +kA), a write
    // without an index, values one digit short or long, non-hex digits, single digits where two
    // are needed, and +fmr used as a write or +FMw in mixed case.
    const char* cases[] = {
        "+p=000000000",  "+p0",          "+p6=000000000",  "+p0=300000000", "+p0=020000000",
        "+p0=00000000G", "+p0=00000000", "+p0=0000000000", "+pA=000000000", "+x=1",
        "+x=123",        "+x=G0",        "+CA=",           "+CA=1",         "+CA=1G",
        "+y=",           "+y=100",       "+yc=2",          "+yc=",          "+f=2380",
        "+f=138",        "+f=13A0",      "+z=10130000",    "+z0",           "+z6=1013000",
        "+z0=2013000",   "+z0=1613000",  "+z0=101A000",    "+z0=10130",     "+z0=101300G",
        "+T=2",          "+T=",          "+k=B",           "+k=",           "+k=01",
        "+kA=0183031",   "+k0=018303",   "+k0=01830G1",    "+k0=0183032",   "+k0=a183031",
        "+k0",           "+fmw=123",     "+fmw=12a4",      "+fmw",          "+fmr=1234",
        "+FMw=1234",
    };
    for (const char* command : cases)
        EXPECT_EQ(client.Ask(command, "ERROR\r"), std::string(command) + "\rERROR\r") << command;
    EXPECT_EQ(Settings(), before);
}

} // namespace

/*
 * Drives the simulated panel's LAN settings through a client and checks both the replies on the
 * wire and the stored state. A read answers with the echoed command, the value and OK, each ending
 * in a carriage return, and a write answers with its echo and OK. NetworkSettings takes a snapshot
 * of the eight stored fields as one tuple, so a whole test can compare state in a single
 * assertion. A refused write answers ERROR and must leave that snapshot as it was.
 */
#include "PanelFixture.h"

#include <string>
#include <tuple>

namespace {

using sim::PanelState;

// Copies the fields out inside the panel's state accessor, in the order password, server address,
// port, MAC, panel address, mask, gateway, services, so that tuple equality compares all eight at
// once.
auto NetworkSettings(sim::Panel& panel) {
    return panel.WithState([](const PanelState& s) {
        return std::tuple(s.networkPassword, s.serverAddress, s.serverPort, s.macAddress, s.panelAddress,
                          s.subnetMask, s.gateway, s.services);
    });
}

TEST_F(PanelTest, NetworkSettingsStartAtTheFactoryValues) {
    const struct {
        const char* read;
        const char* value;
    } cases[] = {
        {"+ps", "WispWisp"},  {"+rip", "00000000"}, {"+prt", "0000"},     {"+mac", "FFFFFFFFFFFF"},
        {"+mip", "00000000"}, {"+msk", "FFFFFF00"}, {"+gat", "00000000"}, {"+s", "A"},
    };
    // For +prt the expected text is "+prt\r0000\rOK\r".
    for (const auto& c : cases)
        EXPECT_EQ(client.Ask(c.read), std::string(c.read) + "\r" + c.value + "\rOK\r");
}

// Each write is read back at once; hexadecimal comes back in upper case, the password as written.
TEST_F(PanelTest, NetworkSettingsRoundTrip) {
    const struct {
        const char* write;
        const char* read;
        const char* value;
    } cases[] = {
        {"+ps=Abc123xyZ0", "+ps", "Abc123xyZ0"},
        {"+ps=", "+ps", ""},
        {"+rip=C0A8010A", "+rip", "C0A8010A"},
        {"+prt=1F90", "+prt", "1F90"},
        {"+prt=ffff", "+prt", "FFFF"},
        {"+mac=00a1B2c3D4e5", "+mac", "00A1B2C3D4E5"},
        {"+mip=0A000002", "+mip", "0A000002"},
        {"+msk=FFFF0000", "+msk", "FFFF0000"},
        {"+gat=0A000001", "+gat", "0A000001"},
        {"+s=7", "+s", "7"},
        {"+s=f", "+s", "F"},
        {"+s=0", "+s", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(client.Ask(c.write), std::string(c.write) + "\rOK\r");
        // An empty value is an empty line.
        EXPECT_EQ(client.Ask(c.read), std::string(c.read) + "\r" + c.value + "\rOK\r") << c.write;
    }
    // The state holds each field's last write: the empty password of the second row, FFFF from the
    // lower-case port, and 0 from the last of the three services rows.
    EXPECT_EQ(NetworkSettings(panel),
              std::tuple(std::string(), std::string("C0A8010A"), std::string("FFFF"),
                         std::string("00A1B2C3D4E5"), std::string("0A000002"), std::string("FFFF0000"),
                         std::string("0A000001"), std::string("0")));
}

TEST_F(PanelTest, MalformedNetworkSettingsAreRefused) {
    // The snapshot is taken before any bad write, so the final check shows that none of the
    // refused writes changed a field.
    const auto before = NetworkSettings(panel);
    // Among the cases are an 11-character password (10 are accepted above), a space, non-ASCII
    // letters and punctuation, hex fields one digit short or long or with a non-hex digit, empty
    // values, a port of two or five digits, a MAC with separators, and services beyond one hex
    // digit.
    const char* cases[] = {
        "+ps=Abc123xyZ01", "+ps=pass word",
        "+ps=пароль",      "+ps=a-b",
        "+rip=C0A8010",    "+rip=C0A8010A0",
        "+rip=C0A8010G",   "+rip=",
        "+prt=50",         "+prt=10000",
        "+prt=1F9X",       "+mac=00A1B2C3D4",
        "+mac=00:A1:B2",   "+mac=00A1B2C3D4EG",
        "+mip=0A00002",    "+msk=FFFFFF0",
        "+gat=0A00000Z",   "+s=",
        "+s=10",           "+s=G",
    };
    // The second argument to Ask is the closing line to read up to, here ERROR instead of OK.
    for (const char* command : cases)
        EXPECT_EQ(client.Ask(command, "ERROR\r"), std::string(command) + "\rERROR\r") << command;
    EXPECT_EQ(NetworkSettings(panel), before);
}

} // namespace

#include "sim/ProgramOptions.h"
#include "SimClient.h"

#include <array>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace {

using sim::Fault;

constexpr std::array kAllFaults{Fault::Silence, Fault::Error, Fault::ErrorOnly, Fault::NoCarrier,
                                Fault::Garbage, Fault::Split, Fault::Trickle,   Fault::EchoOnly};

TEST(ProgramOptions, DefaultsBehaveLikeThePanel) {
    const sim::ProgramOptions options = sim::ParseProgramOptions({});
    EXPECT_TRUE(options.error.empty());
    EXPECT_TRUE(options.panel.pace);
    EXPECT_TRUE(options.panel.echo);
    EXPECT_EQ(options.panel.ignorePeriodMs, 60000);
    EXPECT_GT(options.panel.rebootMs, 0);
    EXPECT_FALSE(options.help);
}

TEST(ProgramOptions, ReadsEveryOption) {
    const sim::ProgramOptions options = sim::ParseProgramOptions(
        {"--no-pace",     "--no-echo",     "--link",        "/tmp/port",  "--key",           "1234",
         "--version",     "V 1.2.003",     "--erase-delay", "1500",       "--ignore-period", "700",
         "--reboot-time", "250",           "--pending",     "ALARM 1301", "--trickle-ms",    "5",
         "--fault",       "+o==Silence:2", "--fault",       "+v=error",   "--verbose"});
    ASSERT_EQ(options.error, "");
    EXPECT_FALSE(options.panel.pace);
    EXPECT_FALSE(options.panel.echo);
    EXPECT_EQ(options.panel.symlinkPath, "/tmp/port");
    EXPECT_EQ(options.key, "1234");
    EXPECT_EQ(options.version, "V 1.2.003");
    EXPECT_EQ(options.eraseDelayMs, 1500);
    EXPECT_EQ(options.panel.ignorePeriodMs, 700);
    EXPECT_EQ(options.panel.rebootMs, 250);
    EXPECT_EQ(options.pending, "ALARM 1301");
    EXPECT_EQ(options.panel.trickleMsPerByte, 5);
    EXPECT_TRUE(options.verbose);
    ASSERT_EQ(options.faults.size(), 2u);
    EXPECT_EQ(options.faults[0].prefix, "+o=");
    EXPECT_EQ(options.faults[0].fault, Fault::Silence);
    EXPECT_EQ(options.faults[0].times, 2);
    EXPECT_EQ(options.faults[1].prefix, "+v");
    EXPECT_EQ(options.faults[1].fault, Fault::Error);
    EXPECT_EQ(options.faults[1].times, -1);
}

TEST(ProgramOptions, RefusesBadCommandLines) {
    const std::vector<std::vector<std::string>> cases = {
        {"--key", "12a4"},       {"--key", "12345"},        {"--key"},
        {"--erase-delay", "-1"}, {"--erase-delay", "soon"}, {"--fault", "+v"},
        {"--fault", "+v=Nope"},  {"--fault", "+v=Error:0"}, {"--fault", "+v=Error:x"},
        {"--fault", "=Error"},   {"--frobnicate"},          {"--link"},
        {"--reboot-time", "1s"}, {"--ignore-period", "-5"}, {"--fault", "+v=error_only"},
    };
    for (const auto& args : cases)
        EXPECT_NE(sim::ParseProgramOptions(args).error, "")
            << args[0] << (args.size() > 1 ? " " + args[1] : "");
}

TEST(ProgramOptions, FaultNamesRoundTrip) {
    for (Fault fault : kAllFaults)
        EXPECT_EQ(sim::FaultFromName(sim::FaultName(fault)), fault);
}

TEST(ProgramOptions, FaultNamesInEitherSpelling) {
    const struct {
        const char* name;
        std::optional<Fault> fault;
    } cases[] = {
        {"error-only", Fault::ErrorOnly}, {"ERROR-ONLY", Fault::ErrorOnly}, {"ErrorOnly", Fault::ErrorOnly},
        {"erroronly", Fault::ErrorOnly},  {"no-carrier", Fault::NoCarrier}, {"NoCarrier", Fault::NoCarrier},
        {"echo-only", Fault::EchoOnly},   {"Echo-Only", Fault::EchoOnly},   {"silence", Fault::Silence},
        {"GARBAGE", Fault::Garbage},      {"error", Fault::Error},          {"error_only", std::nullopt},
        {"error--only", std::nullopt},    {"-error", std::nullopt},         {"err-or", std::nullopt},
        {"error-", std::nullopt},         {"no carrier", std::nullopt},     {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sim::FaultFromName(c.name), c.fault) << '"' << c.name << '"';
}

// The fault kinds listed in the README's section on the simulated panel ("kinds: a, b, ...)").
std::vector<std::string> ReadmeFaultKinds() {
    std::ifstream file(ORVEL_README);
    std::stringstream content;
    content << file.rdbuf();
    const std::string text = content.str();
    const std::size_t section = text.find("\n## The simulated panel\n");
    if (section == std::string::npos)
        return {};
    const std::size_t sectionEnd = text.find("\n## ", section + 1);
    const std::size_t start = text.find("kinds:", section);
    const std::size_t end = text.find(')', start);
    if (start >= sectionEnd || end == std::string::npos || end >= sectionEnd)
        return {};
    std::vector<std::string> kinds;
    std::stringstream list(text.substr(start + 6, end - start - 6));
    for (std::string kind; std::getline(list, kind, ',');) {
        const std::size_t first = kind.find_first_not_of(" \n");
        const std::size_t last = kind.find_last_not_of(" \n");
        kinds.push_back(first == std::string::npos ? std::string() : kind.substr(first, last - first + 1));
    }
    return kinds;
}

TEST(ProgramOptions, FaultKindsOfTheReadmeAreAccepted) {
    const std::vector<std::string> kinds = ReadmeFaultKinds();
    ASSERT_FALSE(kinds.empty()) << "no fault kinds found in " << ORVEL_README;
    std::set<Fault> named;
    for (const std::string& kind : kinds) {
        const sim::ProgramOptions options = sim::ParseProgramOptions({"--fault", "+v=" + kind});
        EXPECT_EQ(options.error, "") << kind;
        if (options.faults.size() == 1)
            named.insert(options.faults[0].fault);
    }
    // The README names every kind, each once.
    EXPECT_EQ(named.size(), kinds.size());
    EXPECT_EQ(named, std::set<Fault>(kAllFaults.begin(), kAllFaults.end()));
}

TEST(ProgramOptions, AppliedToARunningPanel) {
    sim::ProgramOptions options =
        sim::ParseProgramOptions({"--key", "1234", "--pending", "EV", "--fault", "+v=silence:1", "--no-pace",
                                  "--ignore-period", "700", "--reboot-time", "250"});
    ASSERT_EQ(options.error, "");
    // As orvel11-sim does it.
    sim::Panel panel(options.panel);
    sim::ApplyProgramOptions(options, panel);
    panel.WithState([](const sim::PanelState& s) {
        EXPECT_EQ(s.masterKey, "1234");
        EXPECT_EQ(s.pendingEvent, "EV");
        EXPECT_EQ(s.ignorePeriod, std::chrono::milliseconds(700));
        EXPECT_EQ(s.rebootTime, std::chrono::milliseconds(250));
    });
    SimClient client(panel.PortPath());
    client.Write("+v\r");
    EXPECT_EQ(client.ReadFor(200), "");
    EXPECT_EQ(client.Ask("+v"), "+v\rORVEL11 v.002.005\rOK\r");
}

} // namespace

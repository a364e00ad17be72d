/*
 * Tests the simulator's command-line handling. ParseProgramOptions turns an argument list into
 * ProgramOptions, whose error is empty on success and whose panel member holds the panel's own
 * options. FaultFromName and FaultName convert fault kinds, and ProgramUsage gives the usage text.
 * Several tests read the simulated-panel section of the file at ORVEL_README and require its fault
 * kinds, live scripts and options to match what the parser accepts and what the usage shows. The
 * last test applies parsed options to a running Panel with ApplyProgramOptions and queries it
 * through a SimClient.
 */
#include "sim/ProgramOptions.h"
#include "SimClient.h"

#include <array>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace {

using sim::Fault;

// Every Fault kind; the README test requires the README's kinds to map onto exactly this set.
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
    // For --fault, the prefix is everything before the '=' that comes before the kind, so
    // "+o==Silence:2" gives prefix "+o=", kind Silence and 2 times. Without ":N" the times are -1,
    // and a kind in lower case ("error") is also accepted.
    const sim::ProgramOptions options = sim::ParseProgramOptions(
        {"--no-pace",     "--no-echo",     "--link",        "/tmp/port",  "--key",           "1234",
         "--version",     "V 1.2.003",     "--erase-delay", "1500",       "--ignore-period", "700",
         "--reboot-time", "250",           "--pending",     "ALARM 1301", "--trickle-ms",    "5",
         "--fault",       "+o==Silence:2", "--fault",       "+v=error",   "--verbose",       "--live",
         "Ramp",          "--live-period", "9000"});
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
    EXPECT_EQ(options.liveScript, sim::LiveScript::Ramp);
    EXPECT_EQ(options.livePeriodMs, 9000);
}

TEST(ProgramOptions, LiveScriptByName) {
    const struct {
        const char* name;
        sim::LiveScript script;
    } cases[] = {{"fixed", sim::LiveScript::Fixed},
                 {"ramp", sim::LiveScript::Ramp},
                 {"STEPS", sim::LiveScript::Steps}};
    for (const auto& c : cases) {
        // Script names are matched ignoring case, and without --live-period the period stays
        // unset.
        const sim::ProgramOptions options = sim::ParseProgramOptions({"--live", c.name});
        EXPECT_EQ(options.error, "") << c.name;
        EXPECT_EQ(options.liveScript, c.script) << c.name;
        EXPECT_EQ(options.livePeriodMs, std::nullopt);
    }
    EXPECT_EQ(sim::ParseProgramOptions({}).liveScript, std::nullopt);
}

TEST(ProgramOptions, RefusesBadCommandLines) {
    // Each line must fail: a key with a non-decimal digit or five digits, negative or non-numeric
    // times, a fault with no kind, an unknown kind, a zero or non-numeric count or an empty
    // prefix, an unknown option, an option missing its value, an unknown script, and a zero live
    // period.
    const std::vector<std::vector<std::string>> cases = {
        {"--key", "12a4"},       {"--key", "12345"},        {"--key"},
        {"--erase-delay", "-1"}, {"--erase-delay", "soon"}, {"--fault", "+v"},
        {"--fault", "+v=Nope"},  {"--fault", "+v=Error:0"}, {"--fault", "+v=Error:x"},
        {"--fault", "=Error"},   {"--frobnicate"},          {"--link"},
        {"--reboot-time", "1s"}, {"--ignore-period", "-5"}, {"--fault", "+v=error_only"},
        {"--live", "sine"},      {"--live-period", "0"},    {"--live-period", "10s"},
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

// The README's section on the simulated panel; empty when it has none.
std::string ReadmeSimSection() {
    // If the file cannot be read, the text is empty, the heading is not found and the result is
    // empty.
    std::ifstream file(ORVEL_README);
    std::stringstream content;
    content << file.rdbuf();
    const std::string text = content.str();
    const std::size_t section = text.find("\n## The simulated panel\n");
    if (section == std::string::npos)
        return {};
    // The section runs up to the next level-two heading. If none follows, find returns npos, the
    // length becomes huge and substr takes the rest of the text.
    return text.substr(section, text.find("\n## ", section + 1) - section);
}

// The fault kinds listed in the README's section on the simulated panel ("kinds: a, b, ...)").
std::vector<std::string> ReadmeFaultKinds() {
    const std::string text = ReadmeSimSection();
    const std::size_t start = text.find("kinds:");
    // If "kinds:" is missing, the search starting at npos also returns npos, so the one check
    // below covers both cases.
    const std::size_t end = text.find(')', start);
    if (start == std::string::npos || end == std::string::npos)
        return {};
    std::vector<std::string> kinds;
    // Skips the six characters of "kinds:" and stops before the closing parenthesis.
    std::stringstream list(text.substr(start + 6, end - start - 6));
    for (std::string kind; std::getline(list, kind, ',');) {
        const std::size_t first = kind.find_first_not_of(" \n");
        const std::size_t last = kind.find_last_not_of(" \n");
        // Trims spaces and newlines around each name, so a list wrapped over several lines still
        // splits into bare names; a blank item becomes an empty string.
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
        // Only a parse that gave exactly one fault adds to the set, so a refused name makes the
        // size check below fail.
        if (options.faults.size() == 1)
            named.insert(options.faults[0].fault);
    }
    // The README names every kind, each once.
    EXPECT_EQ(named.size(), kinds.size());
    EXPECT_EQ(named, std::set<Fault>(kAllFaults.begin(), kAllFaults.end()));
}

TEST(ProgramOptions, LiveScriptsOfTheReadmeAndTheUsageAreAccepted) {
    // Both say "--live fixed|ramp|steps" or "--live SCRIPT" with one line per name.
    const std::string readme = ReadmeSimSection();
    const std::string usage = sim::ProgramUsage();
    const std::size_t listed = readme.find("--live ");
    ASSERT_NE(listed, std::string::npos) << "no --live in the simulated panel section of " << ORVEL_README;
    // Takes the text after "--live " up to the next backtick, for example "fixed|ramp|steps", and
    // splits it at each '|'.
    std::stringstream names(readme.substr(listed + 7, readme.find('`', listed) - listed - 7));
    std::set<sim::LiveScript> named;
    for (std::string name; std::getline(names, name, '|');) {
        const sim::ProgramOptions options = sim::ParseProgramOptions({"--live", name});
        EXPECT_EQ(options.error, "") << name;
        if (options.liveScript)
            named.insert(*options.liveScript);
        // The usage must show each name indented by six spaces and followed by two spaces.
        EXPECT_NE(usage.find("      " + name + "  "), std::string::npos) << name << " is not in the usage";
    }
    EXPECT_EQ(named, (std::set{sim::LiveScript::Fixed, sim::LiveScript::Ramp, sim::LiveScript::Steps}));
    EXPECT_NE(usage.find("--live-period MS"), std::string::npos);
    EXPECT_NE(readme.find("--live-period MS"), std::string::npos);
}

TEST(ProgramOptions, HistoryCountAndPosition) {
    const struct {
        std::vector<std::string> args;
        int count;
        int position;
    } cases[] = {
        {{}, 300, 10},
        {{"--history", "0"}, 0, 10},
        {{"--history", "65536", "--history-position", "65535"}, 65536, 65535},
        {{"--history-position", "0", "--history", "40"}, 40, 0},
    };
    for (const auto& c : cases) {
        const sim::ProgramOptions options = sim::ParseProgramOptions(c.args);
        EXPECT_EQ(options.error, "");
        EXPECT_EQ(options.historyCount, c.count);
        EXPECT_EQ(options.historyPosition, c.position);
    }
    // A negative count, 65537, a trailing letter, a missing value, position 65536 and the hex
    // spelling FFFF are all refused.
    const std::vector<std::vector<std::string>> refused = {
        {"--history", "-1"}, {"--history", "65537"},          {"--history", "3x"},
        {"--history"},       {"--history-position", "65536"}, {"--history-position", "FFFF"},
    };
    for (const auto& args : refused)
        EXPECT_NE(sim::ParseProgramOptions(args).error, "")
            << args[0] << (args.size() > 1 ? " " + args[1] : "");
    for (const char* name : {"--history N", "--history-position P"}) {
        EXPECT_NE(sim::ProgramUsage().find(name), std::string::npos) << name << " is not in the usage";
        EXPECT_NE(ReadmeSimSection().find(name), std::string::npos) << name << " is not in " << ORVEL_README;
    }
}

TEST(ProgramOptions, AppliedToARunningPanel) {
    sim::ProgramOptions options = sim::ParseProgramOptions(
        {"--key", "1234", "--pending", "EV", "--fault", "+v=silence:1", "--no-pace", "--ignore-period", "700",
         "--reboot-time", "250", "--live", "steps", "--live-period", "6000"});
    ASSERT_EQ(options.error, "");
    // As orvel11-sim does it.
    sim::Panel panel(options.panel);
    // The options under panel go to the constructor, and the rest are applied to the panel once it
    // is running.
    sim::ApplyProgramOptions(options, panel);
    panel.WithState([](const sim::PanelState& s) {
        EXPECT_EQ(s.masterKey, "1234");
        EXPECT_EQ(s.pendingEvent, "EV");
        EXPECT_EQ(s.ignorePeriod, std::chrono::milliseconds(700));
        EXPECT_EQ(s.rebootTime, std::chrono::milliseconds(250));
        EXPECT_EQ(s.liveScript, sim::LiveScript::Steps);
        EXPECT_EQ(s.livePeriod, std::chrono::milliseconds(6000));
        // The default log: 300 records before position 10, a few of them erased.
        EXPECT_EQ(s.historyPosition, 10);
        EXPECT_GT(s.historyRecords.size(), 280u);
        EXPECT_LE(s.historyRecords.size(), 300u);
        EXPECT_TRUE(s.historyRecords.contains(9) || s.historyRecords.contains(8));
    });
    SimClient client(panel.PortPath());
    client.Write("+v\r");
    // The silence fault swallows the first +v, so nothing arrives within 200 ms; its count of 1 is
    // then used up and the next +v is answered.
    EXPECT_EQ(client.ReadFor(200), "");
    EXPECT_EQ(client.Ask("+v"), "+v\rORVEL11 v.002.005\rOK\r");
    // Whenever it is asked, the reading is one of the steps of the factory thresholds.
    const std::string reply = client.Ask("+c0");
    const std::set<std::string> steps = {"+c0\r0007\rOK\r", "+c0\r0084\rOK\r", "+c0\r0133\rOK\r",
                                         "+c0\r019D\rOK\r", "+c0\r0277\rOK\r", "+c0\r0390\rOK\r"};
    EXPECT_TRUE(steps.contains(reply)) << sim::Printable(reply);
}

} // namespace

// This test sits outside the unnamed namespace, but ReadmeSimSection stays visible here, because
// names from an unnamed namespace remain in scope for the rest of the file.
TEST(ProgramOptions, FailBlockIsInTheUsageAndTheReadme) {
    EXPECT_NE(sim::ProgramUsage().find("--fail-block LABEL[:N]"), std::string::npos);
    EXPECT_NE(ReadmeSimSection().find("--fail-block LABEL[:N]"), std::string::npos);
}

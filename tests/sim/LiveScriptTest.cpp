/*
 * Tests the simulated panel's live readings. Each script turns the set readings, the period and
 * the time since its start into one reading per input. Step readings are derived from an input's
 * five thresholds, and the tests also check how readings and thresholds look on the wire and how
 * script names parse. Scripted builds a state whose clock starts at kStart, so each case gives its
 * time as an offset from that point. The two region helpers restate the live view's models, so the
 * step readings can be checked against them.
 */
#include "sim/LiveScript.h"
#include "sim/Commands.h"

#include <gtest/gtest.h>

namespace {

using sim::LiveScript;
using sim::PanelState;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// An arbitrary start; the scripts count only from it.
const Clock::time_point kStart = Clock::time_point() + std::chrono::hours(1000);

PanelState Scripted(LiveScript script, milliseconds period) {
    PanelState state;
    state.liveScript = script;
    state.livePeriod = period;
    state.liveStart = kStart;
    return state;
}

// The region of the live view's two-detector model: 0 open line, 1 both open, 2 first closed,
// 3 second closed, 4 both closed, 5 short circuit. A reading on a threshold is in the lower region.
int TwoDetectorRegion(int code, const std::array<int, 5>& t) {
    if (code <= t[0])
        return 0;
    if (code >= t[4])
        return 5;
    // A tie goes down: with t1 = 250, a code of 250 is region 1 and 251 is region 2.
    return code <= t[1] ? 1 : code <= t[2] ? 2 : code <= t[3] ? 3 : 4;
}

// The region of the fire model (c3 unused): 0 open line, 1 normal, 2 warning, 3 alarm, 4 short
// circuit. A reading on a threshold is in the higher region.
int FireRegion(int code, const std::array<int, 5>& t) {
    if (code <= t[0])
        return 0;
    if (code >= t[4])
        return 4;
    // A tie goes up: with t1 = 201, a code of 201 is already a warning, region 2.
    return code < t[1] ? 1 : code < t[2] ? 2 : 3;
}

TEST(LiveScript, FixedAnswersTheSetReadingsAtAnyTime) {
    // With a period of zero or less, Ramp and Steps answer the set readings just as Fixed does, at
    // any offset, including offsets before the start.
    const struct {
        LiveScript script;
        milliseconds period;
    } cases[] = {
        {LiveScript::Fixed, milliseconds(12000)},
        {LiveScript::Ramp, milliseconds(0)},
        {LiveScript::Steps, milliseconds(-5)},
    };
    for (const auto& c : cases) {
        PanelState state = Scripted(c.script, c.period);
        state.liveReadings = {100, 0xABC, 7};
        for (const milliseconds at :
             {milliseconds(-1), milliseconds(0), milliseconds(3000), milliseconds(6001)}) {
            EXPECT_EQ(sim::LiveReading(state, 0, kStart + at), 100);
            EXPECT_EQ(sim::LiveReading(state, 1, kStart + at), 0xABC);
            EXPECT_EQ(sim::LiveReading(state, 2, kStart + at), 7);
        }
    }
}

TEST(LiveScript, RampSweepsUpAndBackWithInputsAThirdOfAPeriodApart) {
    const PanelState state = Scripted(LiveScript::Ramp, milliseconds(12000));
    // Input 0 climbs from 15 at the start to 800 at half a period, then falls back. For example,
    // at 1500 ms it is 15 + 785 / 4 = 211. Input n runs n thirds of a period behind, so at 0 ms
    // input 2 is 4000 ms into its cycle: 15 + 785 · 4000 / 6000 = 538.
    const struct {
        int input;
        int atMs;
        int code;
    } cases[] = {
        // Ends, quarters and middle of the cycle, the next cycle, and before the start.
        {0, 0, 15},
        {0, 1500, 211},
        {0, 3000, 407},
        {0, 6000, 800},
        {0, 9000, 407},
        {0, 11999, 15},
        {0, 12000, 15},
        {0, 18000, 800},
        {0, -3000, 407},
        {0, -6000, 800},
        // A third and two thirds of a period behind.
        {1, 4000, 15},
        {1, 10000, 800},
        {1, 0, 538},
        {1, 7000, 407},
        {2, 8000, 15},
        {2, 14000, 800},
        {2, 10000, 276},
        {2, 0, 538},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sim::LiveReading(state, c.input, kStart + milliseconds(c.atMs)), c.code)
            << "input " << c.input << " at " << c.atMs << " ms";
}

TEST(LiveScript, StepReadingsFallInsideEachRegionOfTheThresholds) {
    // Below t0 the reading is half of t0, and between thresholds it is their midpoint rounded
    // down; the last reading lies above t4. For example, 15, 250, 365, 462, 800 give 7, 132, 307,
    // 413, 631 and 912.
    const struct {
        std::array<int, 5> thresholds;
        std::array<int, 6> readings;
    } cases[] = {
        {{15, 250, 365, 462, 800}, {7, 132, 307, 413, 631, 912}},
        {{100, 102, 104, 106, 108}, {50, 101, 103, 105, 107, 566}},
        {{1, 3, 5, 7, 1022}, {0, 2, 4, 6, 514, 1023}},
        {{40, 300, 500, 700, 1023}, {20, 170, 400, 600, 861, 1024}},
        {{20, 60, 200, 300, 0xFFF}, {10, 40, 130, 250, 2197, 0x1000}},
    };
    for (const auto& c : cases) {
        const std::array<int, 6> readings = sim::StepReadings(c.thresholds);
        EXPECT_EQ(readings, c.readings) << c.thresholds[0];
        // Step k must land in region k of the two-detector model, even when the thresholds are
        // only 2 apart.
        for (int k = 0; k < sim::kStepCount; ++k)
            EXPECT_EQ(TwoDetectorRegion(readings[static_cast<std::size_t>(k)], c.thresholds), k)
                << c.thresholds[0] << " step " << k;
    }
}

TEST(LiveScript, StepReadingsVisitEveryRegionOfAFireInput) {
    // As the tool writes a fire input: c3 equals c2.
    const std::array<int, 5> thresholds{15, 201, 586, 586, 800};
    const std::array<int, 6> readings = sim::StepReadings(thresholds);
    // With c3 equal to c2, the step between them is 586 itself, which the fire model counts as an
    // alarm, so the alarm region comes up twice.
    EXPECT_EQ(readings, (std::array{7, 108, 393, 586, 693, 912}));
    std::array<int, 6> regions{};
    for (std::size_t k = 0; k < readings.size(); ++k)
        regions[k] = FireRegion(readings[k], thresholds);
    EXPECT_EQ(regions, (std::array{0, 1, 2, 3, 3, 4}));
}

TEST(LiveScript, StepsHoldEachReadingForASixthOfThePeriodWithInputsTwoStepsApart) {
    PanelState state = Scripted(LiveScript::Steps, milliseconds(60000));
    state.thresholds = {{{15, 250, 365, 462, 800}, {100, 102, 104, 106, 108}, {15, 201, 586, 586, 800}}};
    // The period splits into six steps of 10000 ms each, and input n shows step k - 2n modulo 6.
    // So at 5000 ms input 1 shows its step 4 (107), and at -1 ms input 0 is already in step 5
    // (912).
    const struct {
        int input;
        int atMs;
        int code;
    } cases[] = {
        {0, 5000, 7},    {0, 9999, 7},   {0, 10000, 132}, {0, 25000, 307}, {0, 35000, 413}, {0, 45000, 631},
        {0, 55000, 912}, {0, 65000, 7},  {0, -1, 912},    {1, 5000, 107},  {1, 15000, 566}, {1, 25000, 50},
        {1, 35000, 101}, {2, 5000, 393}, {2, 25000, 693}, {2, 45000, 7},   {2, 55000, 108}, {2, 75000, 586},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sim::LiveReading(state, c.input, kStart + milliseconds(c.atMs)), c.code)
            << "input " << c.input << " at " << c.atMs << " ms";
}

TEST(LiveScript, ReadingsOnTheWireFollowTheScriptAndTheThresholdsWritten) {
    const sim::CommandTable table = sim::DefaultCommands();
    PanelState state = Scripted(LiveScript::Steps, milliseconds(60000));
    const auto ask = [&](const char* line, int atMs) {
        const sim::Reply reply = table.Answer(line, state, kStart + milliseconds(atMs));
        std::string text;
        for (const std::string& value : reply.lines)
            text += value + "\r";
        return text + reply.final;
    };
    // Readings are four hex digits. At 15000 ms input 0 is in step 1, (15 + 250) / 2 = 132 = 0x84.
    // After +t01=064 sets its second threshold to 100, that reading becomes 57 = 0x39. Raising c4
    // to 0x3FF moves the top step from 0x390 to 0x400. Writing a reading and asking for input 3
    // both answer ERROR.
    const struct {
        const char* line;
        int atMs;
        const char* reply;
    } cases[] = {
        {"+c0", 15000, "0084\rOK"}, {"+t01=064", 15000, "OK"},
        {"+c0", 15000, "0039\rOK"}, {"+c0", 55000, "0390\rOK"},
        {"+t04=3FF", 0, "OK"},      {"+c0", 55000, "0400\rOK"},
        {"+c1", 35000, "0084\rOK"}, {"+c0=1", 15000, "ERROR"},
        {"+c3", 15000, "ERROR"},    {"+t0", 0, "00F 064 16D 1CE 3FF \rOK"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ask(c.line, c.atMs), c.reply) << c.line << " at " << c.atMs << " ms";

    state.liveScript = LiveScript::Ramp;
    // With the 60000 ms period, Ramp at 30000 ms is at its peak, 800 = 0x320.
    EXPECT_EQ(ask("+c0", 30000), "0320\rOK");
    EXPECT_EQ(ask("+c2", 0), "021A\rOK");
}

TEST(LiveScript, NamesRoundTripInAnyLetterCase) {
    for (const LiveScript script : {LiveScript::Fixed, LiveScript::Ramp, LiveScript::Steps})
        EXPECT_EQ(sim::LiveScriptFromName(sim::LiveScriptName(script)), script);
    // Letter case is ignored, but the name must match in full: a prefix, extra letters, a trailing
    // space or an empty name gives no script.
    const struct {
        const char* name;
        std::optional<LiveScript> script;
    } cases[] = {
        {"fixed", LiveScript::Fixed}, {"RAMP", LiveScript::Ramp}, {"Steps", LiveScript::Steps},
        {"step", std::nullopt},       {"stepss", std::nullopt},   {"", std::nullopt},
        {"ramp ", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sim::LiveScriptFromName(c.name), c.script) << '"' << c.name << '"';
}

} // namespace

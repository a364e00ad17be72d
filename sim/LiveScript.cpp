/*
 * Computes the live reading a simulated panel answers for each input under the fixed, ramp and
 * steps scripts, and maps script kinds to their names both ways. LiveReading picks the script from
 * PanelState and shifts each input's phase. For steps it indexes StepReadings of that input's
 * thresholds.
 */
#include "sim/LiveScript.h"

#include <algorithm>
#include <utility>

namespace sim {

namespace {

// Both name lookups walk this one table; a kind missing from it gets an empty name.
constexpr std::array<std::pair<LiveScript, std::string_view>, 3> kNames{{
    {LiveScript::Fixed, "fixed"},
    {LiveScript::Ramp, "ramp"},
    {LiveScript::Steps, "steps"},
}};

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The remainder in 0 .. divisor - 1, also for a negative value.
long long FloorMod(long long value, long long divisor) {
    const long long rest = value % divisor;
    return rest < 0 ? rest + divisor : rest;
}

} // namespace

int LiveReading(const PanelState& state, int input, std::chrono::steady_clock::time_point now) {
    const auto index = static_cast<std::size_t>(input);
    const long long period = state.livePeriod.count();
    if (state.liveScript == LiveScript::Fixed || period <= 0)
        return state.liveReadings.at(index);
    const long long elapsed = std::chrono::floor<std::chrono::milliseconds>(now - state.liveStart).count();
    // Example: period 48000, input 2 lags by 32000 ms, so elapsed 1000 gives FloorMod(-31000,
    // 48000) = 17000.
    const long long phase = FloorMod(elapsed - input * period / 3, period);
    if (state.liveScript == LiveScript::Ramp) {
        // 0 at both ends of the cycle, period in its middle.
        const long long climbed = 2 * std::min(phase, period - phase);
        // Example: period 48000, phase 12000 gives climbed 24000, so 15 + 785 * 24000 / 48000 =
        // 407.
        return kRampLow + static_cast<int>((kRampHigh - kRampLow) * climbed / period);
    }
    // The phase lies in 0 .. period - 1, so the index stays in 0 .. kStepCount - 1.
    return StepReadings(state.thresholds.at(index))[static_cast<std::size_t>(phase * kStepCount / period)];
}

std::array<int, kStepCount> StepReadings(const std::array<int, 5>& thresholds) {
    std::array<int, kStepCount> readings{};
    readings[0] = thresholds[0] / 2;
    for (std::size_t k = 1; k < thresholds.size(); ++k)
        readings[k] = (thresholds[k - 1] + thresholds[k]) / 2;
    const int last = thresholds.back();
    // Rounded up, so that it stays above a last threshold one below the top.
    readings.back() = last < kAdcTop ? (last + kAdcTop + 1) / 2 : last + 1;
    return readings;
}

std::string_view LiveScriptName(LiveScript script) {
    for (const auto& [kind, name] : kNames) {
        if (kind == script)
            return name;
    }
    return {};
}

std::optional<LiveScript> LiveScriptFromName(std::string_view name) {
    for (const auto& [kind, text] : kNames) {
        // Only name is lowered, so the table's names must stay lower case; lengths must match too.
        if (std::equal(text.begin(), text.end(), name.begin(), name.end(),
                       [](char a, char b) { return a == Lower(b); }))
            return kind;
    }
    return std::nullopt;
}

} // namespace sim

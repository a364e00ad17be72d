#pragma once

#include "sim/PanelState.h"

#include <array>
#include <chrono>
#include <optional>
#include <string_view>

namespace sim {

// The ramp's ends: open line and short circuit as the tool's live view draws them.
inline constexpr int kRampLow = 15;
inline constexpr int kRampHigh = 800;
// The converter's top code; the steps script's short-circuit reading lies between it and the last
// threshold.
inline constexpr int kAdcTop = 1023;
// Readings a steps cycle visits: below the first threshold, between each two neighbours, above the last.
inline constexpr int kStepCount = 6;

// What "+c"input answers at now. Fixed, or a period of zero or less: liveReadings. Ramp: up from
// kRampLow to kRampHigh over the first half of livePeriod and back over the second. Steps: the
// readings of StepReadings in turn, each for a sixth of livePeriod. Input p runs p thirds of a
// period behind input 0; times before liveStart fall in the cycle before it.
int LiveReading(const PanelState& state, int input, std::chrono::steady_clock::time_point now);

// One reading inside each region of these thresholds, from open line to short circuit. A reading
// strictly between two neighbours needs them at least 2 apart.
std::array<int, kStepCount> StepReadings(const std::array<int, 5>& thresholds);

// "fixed", "ramp", "steps".
std::string_view LiveScriptName(LiveScript script);
// The names above, letter case ignored.
std::optional<LiveScript> LiveScriptFromName(std::string_view name);

} // namespace sim

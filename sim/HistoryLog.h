#pragma once

#include "sim/Commands.h"
#include "sim/PanelState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

// What "+fer" answers for a slot that holds no record: every field at its largest value.
inline constexpr std::string_view kErasedRecord = "31:63:63 31/15/63 FFFF FFFFFFFFFFFFFFFF";

// The log position ("+FP"), single records ("+fer"nnnn) and erasing the log ("+FH").
void AddHistoryCommands(CommandTable& table);

// The "+FP" value: "C" and the position, a blank, "B" and the oldest record held (the position itself
// when the log is empty), each as 4 upper-case hexadecimal digits.
std::string HistoryPointerValue(const PanelState& state);

// Character 16 of a Contact ID message that begins with first15: the digit values of all 16 characters
// then sum to a multiple of 15, "0" counting 10. nullopt unless first15 is 15 upper-case hexadecimal digits.
std::optional<char> ContactIdCheckDigit(std::string_view first15);

// Replaces the log by count records (0 to 65536) numbered position - count to position - 1, modulo
// 65536, and sets the position. About 1 in 50 slots stays erased and about 1 in 200 records is made
// undecodable on purpose (listed in historyDamaged). The same state and seed give the same log.
void FillHistory(PanelState& state, int count, std::uint16_t position, unsigned seed);

} // namespace sim

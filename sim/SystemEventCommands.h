#pragma once

#include "sim/Commands.h"

namespace sim {

// The daily autotests ("+AN", "+AH", "+AH"k"=", "+AM", "+AM"k"="), the extra autotest period
// ("+AA"), the restart event ("+r"), the mains events ("+PO") and their delay ("+WI").
void AddSystemEventCommands(CommandTable& table);

} // namespace sim

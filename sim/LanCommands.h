#pragma once

#include "sim/Commands.h"

namespace sim {

// The network settings: "+ps", "+rip", "+prt", "+mac", "+mip", "+msk", "+gat" and "+s", each read
// alone and written with "=".
void AddLanCommands(CommandTable& table);

} // namespace sim

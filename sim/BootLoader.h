#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace sim {

class CommandTable;

// The panel's flash: two pages of 64 KiB.
inline constexpr std::size_t kFlashSize = 128 * 1024;

// The panel's boot loader. "+BL" enters it; "+BE" erases the flash; "+W"label":"data":"checksum
// writes a block of up to 64 bytes at label × 16 once its checksum (the exclusive OR of its bytes)
// holds; "+EE"ABCD compares the four image checksums with its own over the blocks written since
// the erase, in label order, and on a match makes the flash the panel's firmware. "+rb" leaves it.
struct BootLoaderState {
    bool active = false; // "+BL" heard, not left yet
    bool erased = false; // "+BE" heard since "+BL"
    // The blocks written since the erase, by label, as bytes.
    std::map<std::uint16_t, std::string> blocks;
    std::string flash = std::string(kFlashSize, '\xFF');
    // The image "+EE" last accepted; flashCount counts them.
    int flashCount = 0;
    int eraseCount = 0;
    int blockWrites = 0;
    // A block the loader does not take, for failTimes tries (-1: for good): it answers with the
    // label of the last block it took ("FFFF" before any) and "OK", which is no confirmation.
    int failLabel = -1;
    int failTimes = -1;
};

// The image checksums A, B, C, D of blocks in label order: the exclusive OR of each block's bytes,
// block numbers 1, 2, 9, 10, … into A, 3, 4, 11, 12, … into B, and so on.
std::array<std::uint8_t, 4> ImageChecksums(const std::map<std::uint16_t, std::string>& blocks);

void AddBootLoaderCommands(CommandTable& table);

} // namespace sim

/*
 * Simulates the panel's boot loader commands on the BootLoaderState kept in PanelState. "+BL"
 * enters the loader, "+BE" erases the flash and forgets all blocks, the "W" family writes
 * hex-coded blocks that carry an exclusive-OR checksum, and the "EE" family compares four image
 * checksums and then completes the update. WriteBlock and Finish both refuse unless the loader is
 * active and erased, so the working order is BL, BE, any number of W, then EE. Finish clears both
 * flags, so the next image needs "+BL" and "+BE" again. failLabel and failTimes let a test make
 * one block be refused.
 */
#include "sim/BootLoader.h"

#include "sim/Commands.h"

#include <cstdio>
#include <optional>
#include <string_view>

namespace sim {

namespace {

// Upper-case hexadecimal digits only, as the loader takes them.
std::optional<std::string> HexBytes(std::string_view text) {
    const auto digit = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    // An odd count of digits cannot form whole bytes.
    if (text.size() % 2 != 0)
        return std::nullopt;
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]);
        const int low = digit(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // Two digits make one byte, high digit first: "3F" gives 3 × 16 + 15 = 63.
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

std::uint8_t Xor(std::string_view bytes) {
    std::uint8_t sum = 0;
    for (const char byte : bytes)
        sum ^= static_cast<std::uint8_t>(byte);
    return sum;
}

std::string Label(int value) {
    char text[8];
    // Four upper-case digits, zero-padded, so a block label echoes in the form it was sent: 0x12
    // gives "0012".
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
    return text;
}

// "+W"label":"data":"checksum, the part after "W".
Reply WriteBlock(std::string_view body, BootLoaderState& loader) {
    if (!loader.active || !loader.erased)
        return Reply::Error();
    const std::size_t first = body.find(':');
    const std::size_t second = first == std::string_view::npos ? first : body.find(':', first + 1);
    // The label must be exactly the four characters before the first colon, and a second colon
    // must follow: "0010:A1B2:13".
    if (first != 4 || second == std::string_view::npos)
        return Reply::Error();
    const std::optional<std::string> label = HexBytes(body.substr(0, 4));
    const std::optional<std::string> data = HexBytes(body.substr(first + 1, second - first - 1));
    const std::optional<std::string> checksum = HexBytes(body.substr(second + 1));
    // The data must be 1 to 64 bytes, and the checksum one byte equal to the XOR of the data: A1
    // XOR B2 = 13, so the example above passes.
    if (!label || !data || !checksum || data->empty() || data->size() > 64 || checksum->size() != 1 ||
        static_cast<std::uint8_t>((*checksum)[0]) != Xor(*data))
        return Reply::Error();
    // The label's two bytes read high byte first: "0010" gives 16, which puts the block at address
    // 256.
    const int number = static_cast<std::uint8_t>((*label)[0]) * 256 + static_cast<std::uint8_t>((*label)[1]);
    const std::size_t address = static_cast<std::size_t>(number) * 16;
    // A block that would run past the end of the flash is refused as a whole.
    if (address + data->size() > kFlashSize)
        return Reply::Error();
    // A negative failTimes refuses the block every time, a positive one counts down, and zero
    // stops the refusals; the flash stays untouched either way.
    if (number == loader.failLabel && loader.failTimes != 0) {
        if (loader.failTimes > 0)
            --loader.failTimes;
        // The map's last key is the highest label written since the erase, not the most recent
        // write.
        const int last = loader.blocks.empty() ? 0xFFFF : loader.blocks.rbegin()->first;
        return Reply::Ok({Label(last)});
    }
    // Blocks are kept by label, so writing a label again replaces its earlier bytes both in the
    // map and in the flash.
    loader.blocks[static_cast<std::uint16_t>(number)] = *data;
    loader.flash.replace(address, data->size(), *data);
    ++loader.blockWrites;
    return Reply::Ok({Label(number)});
}

Reply Finish(std::string_view body, BootLoaderState& loader) {
    const std::optional<std::string> stated = HexBytes(body);
    // The stated checksums must be exactly four bytes, that is, eight upper-case hex digits.
    if (!loader.active || !loader.erased || !stated || stated->size() != 4)
        return Reply::Error();
    const std::array<std::uint8_t, 4> own = ImageChecksums(loader.blocks);
    for (std::size_t i = 0; i < own.size(); ++i) {
        if (static_cast<std::uint8_t>((*stated)[i]) != own[i])
            return Reply::Error();
    }
    // The panel programs itself and restarts on its new firmware.
    loader.active = false;
    // Clearing both flags means another image needs "+BL" and "+BE" again.
    loader.erased = false;
    ++loader.flashCount;
    return Reply::Ok();
}

} // namespace

std::array<std::uint8_t, 4> ImageChecksums(const std::map<std::uint16_t, std::string>& blocks) {
    std::array<std::uint8_t, 4> sums{};
    int number = 0;
    for (const auto& [label, data] : blocks) {
        ++number;
        // number is the block's 1-based position in ascending label order, not its label.
        // Positions 1 and 2 give index 0, 3 and 4 give 1, 5 and 6 give 2, 7 and 8 give 3, and
        // position 9 wraps back to index 0.
        sums[static_cast<std::size_t>(((number - 1) % 8) / 2)] ^= Xor(data);
    }
    return sums;
}

void AddBootLoaderCommands(CommandTable& table) {
    table.Add("BL", [](const CommandCall& call, PanelState& state) {
        if (call.hasValue)
            return Reply::Error();
        state.bootLoader.active = true;
        return Reply::Ok();
    });
    table.Add("BE", [](const CommandCall& call, PanelState& state) {
        BootLoaderState& loader = state.bootLoader;
        if (call.hasValue || !loader.active)
            return Reply::Error();
        loader.erased = true;
        loader.blocks.clear();
        // Erasing resets all of the flash to 0xFF bytes and drops every stored block, so Finish
        // only sees blocks written after this erase.
        loader.flash.assign(kFlashSize, '\xFF');
        ++loader.eraseCount;
        return Reply::Ok();
    });
    table.AddFamily("W", [](const CommandCall& call, PanelState& state) {
        // For "+W0010:…" the family passes "0010:…" as the suffix; anything after "=" is refused.
        return call.hasValue ? Reply::Error() : WriteBlock(call.suffix, state.bootLoader);
    });
    table.AddFamily("EE", [](const CommandCall& call, PanelState& state) {
        return call.hasValue ? Reply::Error() : Finish(call.suffix, state.bootLoader);
    });
}

} // namespace sim

#include "sim/LanCommands.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace sim {

namespace {

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool IsLatinLetterOrDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The password as the tool's field allows it: up to ten Latin letters and digits.
bool IsPassword(std::string_view text) {
    return text.size() <= 10 && std::all_of(text.begin(), text.end(), IsLatinLetterOrDigit);
}

std::string UpperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c; });
    return text;
}

// "+name" reads the setting, "+name=value" stores a value of exactly `digits` hexadecimal digits,
// in upper case as the panel keeps bytes; anything else is refused and changes nothing.
Handler HexSetting(std::string PanelState::*field, std::size_t digits) {
    return [field, digits](const CommandCall& call, PanelState& state) {
        if (!call.hasValue)
            return Reply::Ok({state.*field});
        if (call.value.size() != digits || !std::all_of(call.value.begin(), call.value.end(), IsHexDigit))
            return Reply::Error();
        state.*field = UpperCase(call.value);
        return Reply::Ok();
    };
}

} // namespace

void AddLanCommands(CommandTable& table) {
    // An exact row: "+p" and its family are the partitions.
    table.Add("ps", [](const CommandCall& call, PanelState& s) {
        if (!call.hasValue)
            return Reply::Ok({s.networkPassword});
        if (!IsPassword(call.value))
            return Reply::Error();
        s.networkPassword = call.value;
        return Reply::Ok();
    });
    table.Add("rip", HexSetting(&PanelState::serverAddress, 8));
    table.Add("prt", HexSetting(&PanelState::serverPort, 4));
    table.Add("mac", HexSetting(&PanelState::macAddress, 12));
    table.Add("mip", HexSetting(&PanelState::panelAddress, 8));
    table.Add("msk", HexSetting(&PanelState::subnetMask, 8));
    table.Add("gat", HexSetting(&PanelState::gateway, 8));
    table.Add("s", HexSetting(&PanelState::services, 1));
}

} // namespace sim

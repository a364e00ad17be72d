#include "sim/SystemEventCommands.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

namespace sim {

namespace {

using Events = PanelState::SystemEvents;

bool IsFlag(char c) {
    return c == '0' || c == '1';
}

// Exactly width decimal digits, as a number.
std::optional<int> Decimal(std::string_view text, std::size_t width) {
    if (text.size() != width ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int value = 0;
    for (const char c : text)
        value = value * 10 + (c - '0');
    return value;
}

// Exactly two hexadecimal digits in either letter case, as a number.
std::optional<int> HexByte(std::string_view text) {
    if (text.size() != 2)
        return std::nullopt;
    int value = 0;
    for (const char c : text) {
        const char lower = static_cast<char>(c | 0x20);
        if (c >= '0' && c <= '9')
            value = value * 16 + (c - '0');
        else if (lower >= 'a' && lower <= 'f')
            value = value * 16 + (lower - 'a' + 10);
        else
            return std::nullopt;
    }
    return value;
}

std::string HexByteText(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(value));
    return text;
}

// A number the panel keeps within low..high: "+name" reads it, "+name=value" writes it; a value
// that does not parse or lies outside the range is refused and changes nothing.
Handler NumberSetting(int Events::*field, int low, int high, std::optional<int> (*parse)(std::string_view),
                      std::string (*show)(int)) {
    return [=](const CommandCall& call, PanelState& state) {
        if (!call.hasValue)
            return Reply::Ok({show(state.systemEvents.*field)});
        const std::optional<int> value = parse(call.value);
        if (!value || *value < low || *value > high)
            return Reply::Error();
        state.systemEvents.*field = *value;
        return Reply::Ok();
    };
}

// "+AH" and "+AM": the three numbers, whether the autotests are in use or not.
Handler TimesReply(std::array<int, 3> Events::*times) {
    return [times](const CommandCall& call, PanelState& state) {
        if (call.hasValue)
            return Reply::Error();
        const Events& events = state.systemEvents;
        std::string line;
        for (const int value : events.*times)
            line += (line.empty() ? "" : events.timeSeparator) + std::to_string(value);
        return Reply::Ok({line});
    };
}

// "+AH"k"=HH" and "+AM"k"=MM": two decimal digits up to limit.
Handler TimeWrite(std::array<int, 3> Events::*times, std::size_t k, int limit) {
    return [=](const CommandCall& call, PanelState& state) {
        const std::optional<int> value = call.hasValue ? Decimal(call.value, 2) : std::nullopt;
        if (!value || *value > limit)
            return Reply::Error();
        (state.systemEvents.*times)[k] = *value;
        return Reply::Ok();
    };
}

} // namespace

void AddSystemEventCommands(CommandTable& table) {
    table.Add("AN", NumberSetting(
                        &Events::autotestCount, 0, 3, [](std::string_view v) { return Decimal(v, 1); },
                        [](int value) { return std::to_string(value); }));
    table.Add("AH", TimesReply(&Events::autotestHours));
    table.Add("AM", TimesReply(&Events::autotestMinutes));
    // Exact rows: a family "AH" or "AM" would also take names the panel does not know.
    for (std::size_t k = 0; k < 3; ++k) {
        table.Add("AH" + std::to_string(k), TimeWrite(&Events::autotestHours, k, 23));
        table.Add("AM" + std::to_string(k), TimeWrite(&Events::autotestMinutes, k, 59));
    }
    table.Add("AA", NumberSetting(&Events::extraAutotestHours, 0, 254, HexByte, HexByteText));
    table.Add("WI", NumberSetting(&Events::mainsDelayMinutes, 15, 255, HexByte, HexByteText));
    // Exact: "+rb" is the reboot.
    table.Add("r", [](const CommandCall& call, PanelState& state) {
        if (!call.hasValue)
            return Reply::Ok({state.systemEvents.restartEvent ? "1" : "0"});
        if (call.value.size() != 1 || !IsFlag(call.value[0]))
            return Reply::Error();
        state.systemEvents.restartEvent = call.value == "1";
        return Reply::Ok();
    });
    table.Add("PO", [](const CommandCall& call, PanelState& state) {
        if (!call.hasValue)
            return Reply::Ok({state.systemEvents.mainsEvents});
        if (call.value.size() != 3 || !std::all_of(call.value.begin(), call.value.end(), IsFlag))
            return Reply::Error();
        state.systemEvents.mainsEvents = call.value;
        return Reply::Ok();
    });
}

} // namespace sim

/*
 * Builds the simulated panel's command table and the handlers for the service, settings,
 * partition, zone, code, threshold, text and live-reading commands. Answer splits a line into a
 * name and an optional value after "=". It tries exact names first, then the longest family
 * prefix, and hands the rest of the name to the handler as its suffix. Every handler reads and
 * changes one shared PanelState. The factory helpers give the usual shape: the bare name reads,
 * and "=" writes. Add and AddFamily replace any earlier handler of the same name, so the order of
 * registration in DefaultCommands decides which handler answers when names collide.
 */
#include "sim/Commands.h"
#include "sim/BootLoader.h"
#include "sim/HistoryLog.h"
#include "sim/LanCommands.h"
#include "sim/LiveScript.h"
#include "sim/SystemEventCommands.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace sim {

namespace {

bool IsDigits(std::string_view text, std::size_t count) {
    // True only for exactly count decimal digits, so a longer or shorter text fails even when all
    // of it is digits.
    return text.size() == count &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool IsFlag(char c) {
    return c == '0' || c == '1';
}

// Hexadecimal digits in either letter case, as the panel takes them; nullopt for anything else.
std::optional<int> HexValue(std::string_view text) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), IsHexDigit))
        return std::nullopt;
    int value = 0;
    for (const char c : text)
        value = value * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    return value;
}

// Upper-case hexadecimal with at least digits digits.
std::string Hex(int value, int digits) {
    char text[16];
    // The width is a minimum only: Hex(5, 2) gives "05", but Hex(0x1AB, 2) gives all of "1AB".
    std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
    return text;
}

// Accepts upper case only, unlike HexValue; it returns -1 for any other character.
int UpperHexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A command that only reads: a value after "=" is refused.
Handler ReadOnly(std::function<Reply(PanelState&)> read) {
    return [read = std::move(read)](const CommandCall& call, PanelState& state) {
        return call.hasValue ? Reply::Error() : read(state);
    };
}

// A command that only acts on "name=value".
Handler WriteOnly(std::function<Reply(const CommandCall&, PanelState&)> write) {
    return [write = std::move(write)](const CommandCall& call, PanelState& state) {
        return call.hasValue ? write(call, state) : Reply::Error();
    };
}

// "+x" reads the field, "+x=value" writes it when valid; an invalid value changes nothing.
Handler TextSetting(std::string PanelState::*field, bool (*valid)(std::string_view)) {
    return [field, valid](const CommandCall& call, PanelState& state) {
        if (!call.hasValue)
            return Reply::Ok({state.*field});
        if (!valid(call.value))
            return Reply::Error();
        // A valid value is stored exactly as sent.
        state.*field = call.value;
        return Reply::Ok();
    };
}

std::string NowAsPanelClock() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Uses the host's local time zone through the POSIX localtime_r.
    localtime_r(&now, &local);
    return FormatPanelClock(local);
}

Reply Login(const CommandCall& call, PanelState& state) {
    // The right key logs in and clears the count of wrong tries.
    if (call.value == state.masterKey) {
        state.loggedIn = true;
        state.wrongKeys = 0;
        return Reply::Ok();
    }
    state.loggedIn = false;
    // Each wrong key logs out. The kWrongKeysBeforeIgnore-th wrong key starts an ignore period and
    // restarts the count, and Answer replies "IGN" to every line until it ends.
    if (++state.wrongKeys >= kWrongKeysBeforeIgnore) {
        state.wrongKeys = 0;
        state.ignoreUntil = call.now + state.ignorePeriod;
    }
    // A wrong key gets the word "ERR" instead of the usual error reply.
    return Reply::Word("ERR");
}

Reply StopPanel(PanelState& state) {
    state.stopped = true;
    ++state.stopCount;
    Reply reply = Reply::Ok();
    // A pending event goes out once, as an extra line after OK, and is then cleared.
    if (!state.pendingEvent.empty()) {
        reply.lines.push_back(state.pendingEvent);
        state.pendingEvent.clear();
    }
    return reply;
}

Reply WriteText(const CommandCall& call, PanelState& state) {
    if (call.suffix.size() != 2)
        return Reply::Error();
    const int high = UpperHexValue(call.suffix[0]);
    const int low = UpperHexValue(call.suffix[1]);
    if (high < 0 || low < 0)
        return Reply::Error();
    // The two upper-case hex digits name the slot: "AD1A" writes slot 26. Lower-case digits are
    // refused, and so is any slot at or above kTextSlotCount.
    const int slot = high * 16 + low;
    if (slot >= kTextSlotCount)
        return Reply::Error();
    state.texts[static_cast<std::size_t>(slot)] = call.value;
    ++state.textWriteCount;
    return Reply::Ok();
}

// "+name" reads a byte as 2 hex digits, "+name=HH" writes it.
Handler HexByteSetting(int PanelState::*field) {
    return [field](const CommandCall& call, PanelState& state) {
        if (!call.hasValue)
            return Reply::Ok({Hex(state.*field, 2)});
        // Exactly two hex digits in either case: "ff" stores 255, while "F" or "0FF" is refused.
        const std::optional<int> value = call.value.size() == 2 ? HexValue(call.value) : std::nullopt;
        if (!value)
            return Reply::Error();
        state.*field = *value;
        return Reply::Ok();
    };
}

// "+name" reads a flag as "1"/"0", "+name=1" or "+name=0" writes it.
Handler FlagSetting(bool PanelState::*field) {
    return [field](const CommandCall& call, PanelState& state) {
        if (!call.hasValue)
            return Reply::Ok({state.*field ? "1" : "0"});
        if (call.value.size() != 1 || !IsFlag(call.value[0]))
            return Reply::Error();
        // IsFlag has already limited the value to "0" or "1", so only "1" sets the flag.
        state.*field = call.value == "1";
        return Reply::Ok();
    };
}

// "+name" reads one character, "+name=c" writes it when c is one of allowed.
Handler CharSetting(char PanelState::*field, std::string_view allowed) {
    return [field, allowed](const CommandCall& call, PanelState& state) {
        if (!call.hasValue)
            return Reply::Ok({std::string(1, state.*field)});
        if (call.value.size() != 1 || allowed.find(call.value[0]) == std::string_view::npos)
            return Reply::Error();
        state.*field = call.value[0];
        return Reply::Ok();
    };
}

// The index in a family suffix: one decimal digit below count.
std::optional<std::size_t> Index(std::string_view suffix, std::size_t count) {
    // Only one decimal digit is taken, so at most indexes 0 to 9 can be reached, whatever count
    // is.
    if (suffix.size() != 1 || suffix[0] < '0' || suffix[0] > '9')
        return std::nullopt;
    const auto index = static_cast<std::size_t>(suffix[0] - '0');
    return index < count ? std::optional(index) : std::nullopt;
}

std::string PartitionRecord(const PanelState::Partition& p) {
    std::string record(1, p.state);
    for (const bool flag : {p.quick1, p.quick2, p.emptyLog, p.siren, p.allDay, p.fire})
        record += flag ? '1' : '0';
    // The state character comes first, then the six flags as '1' or '0' in the fixed order of the
    // list, then the exit delay in upper-case hex: at least two digits, more above 255.
    return record + Hex(p.exitDelay, 2);
}

std::optional<PanelState::Partition> ParsePartitionRecord(std::string_view body) {
    // Nine characters are required: state '0'..'2', six flag characters, then two hex digits of
    // delay. "21000011E" gives state '2', quick1 and fire set, and a delay of 30.
    if (body.size() != 9 || (body[0] != '0' && body[0] != '1' && body[0] != '2') ||
        !std::all_of(body.begin() + 1, body.begin() + 7, IsFlag))
        return std::nullopt;
    const std::optional<int> delay = HexValue(body.substr(7));
    if (!delay)
        return std::nullopt;
    return PanelState::Partition{body[0],        body[1] == '1', body[2] == '1', body[3] == '1',
                                 body[4] == '1', body[5] == '1', body[6] == '1', *delay};
}

Reply WritePartition(const CommandCall& call, PanelState& state) {
    const std::optional<std::size_t> index = Index(call.suffix, state.partitions.size());
    const std::optional<PanelState::Partition> record = ParsePartitionRecord(call.value);
    if (!index || !record)
        return Reply::Error();
    state.partitions[*index] = *record;
    return Reply::Ok();
}

std::string ZoneRecord(const PanelState::Zone& z) {
    // The read form is the condition, the normal state and the partition, one character each, then
    // the event code and the delay as at least two hex digits.
    return std::string{z.condition, z.normalState, z.partition} + z.eventCode + Hex(z.entryDelay, 2);
}

Reply WriteZone(const CommandCall& call, PanelState& state) {
    const std::optional<std::size_t> index = Index(call.suffix, state.zones.size());
    const std::string_view body = call.value;
    // The write body leaves out the condition: normal state '0' or '1', partition '0'..'5', a
    // three-digit decimal event code, then two hex digits of entry delay. "1203415" gives event
    // code "034" and a delay of 21.
    if (!index || body.size() != 7 || !IsFlag(body[0]) || body[1] < '0' || body[1] > '5' ||
        !IsDigits(body.substr(2, 3), 3))
        return Reply::Error();
    const std::optional<int> delay = HexValue(body.substr(5));
    if (!delay)
        return Reply::Error();
    PanelState::Zone& zone = state.zones[*index];
    // The condition is not written here; it keeps its old value.
    zone.normalState = body[0];
    zone.partition = body[1];
    zone.eventCode = std::string(body.substr(2, 3));
    zone.entryDelay = *delay;
    return Reply::Ok();
}

bool IsCodeEntry(std::string_view entry) {
    // Four decimal digits of code, two hex digits of mask, then a duress flag '0' or '1'.
    return entry.size() == 7 && IsDigits(entry.substr(0, 4), 4) && HexValue(entry.substr(4, 2)) &&
           IsFlag(entry[6]);
}

// As the panel reads an entry back: the code without leading zeros, a blank, mask and duress digit.
// An entry never written reads as code 0 for no partition; one that is no entry (put there by a
// test) goes out as it is, so a malformed reply can be staged.
std::string CodeEntryReply(const std::string& entry) {
    if (entry.empty())
        return "0 000";
    if (!IsCodeEntry(entry))
        return entry;
    // stoi drops the leading zeros of the code: the entry "0042A51" reads back as "42 A51".
    return std::to_string(std::stoi(entry.substr(0, 4))) + " " + entry.substr(4);
}

Reply CodeEntry(const CommandCall& call, PanelState& state) {
    if (!call.hasValue) {
        // Reads reach only the first codeCount entries; a negative count counts as 0, and the
        // count is capped at the table's size. Writes below may fill any entry.
        const std::optional<std::size_t> index =
            Index(call.suffix, std::min<std::size_t>(static_cast<std::size_t>(std::max(state.codeCount, 0)),
                                                     state.codeEntries.size()));
        return index ? Reply::Ok({CodeEntryReply(state.codeEntries[*index])}) : Reply::Error();
    }
    const std::optional<std::size_t> index = Index(call.suffix, state.codeEntries.size());
    if (!index || !IsCodeEntry(call.value))
        return Reply::Error();
    state.codeEntries[*index] = call.value;
    return Reply::Ok();
}

// A threshold code as "+t"pk"=" carries it: at least 3 hex digits, either letter case, 0..FFF.
std::optional<int> ThresholdCode(std::string_view text) {
    if (text.size() < 3 || !std::all_of(text.begin(), text.end(), IsHexDigit))
        return std::nullopt;
    // Leading zeros may make the text as long as they like without overflowing the value.
    const std::size_t first = std::min(text.find_first_not_of('0'), text.size());
    // At most three significant digits may follow the zeros: "00000FFF" gives 4095, "000" gives 0,
    // and "1000" is refused.
    if (text.size() - first > 3)
        return std::nullopt;
    return first == text.size() ? 0 : HexValue(text.substr(first));
}

// "+t"p reads the five codes of input p, "+t"pk"="hhh writes code k; "+t" alone is the lamp test,
// an exact row of its own.
Reply Thresholds(const CommandCall& call, PanelState& state) {
    if (!call.hasValue) {
        const std::optional<std::size_t> input = Index(call.suffix, state.thresholds.size());
        if (!input)
            return Reply::Error();
        std::string line;
        for (const int code : state.thresholds[*input])
            line += Hex(code, 3) + " ";
        return Reply::Ok({line});
    }
    // A write needs two digits after "t": the input, then the code. "+t23=1A0" sets code 3 of
    // input 2 to 0x1A0.
    if (call.suffix.size() != 2)
        return Reply::Error();
    const std::optional<std::size_t> input = Index(call.suffix.substr(0, 1), state.thresholds.size());
    // The code index is checked against the length of the first input's row.
    const std::optional<std::size_t> code = Index(call.suffix.substr(1), state.thresholds[0].size());
    const std::optional<int> value = ThresholdCode(call.value);
    if (!input || !code || !value)
        return Reply::Error();
    state.thresholds[*input][*code] = *value;
    return Reply::Ok();
}

bool IsResistorRecord(std::string_view text) {
    return text.size() == 20 && std::all_of(text.begin(), text.end(), IsHexDigit);
}

} // namespace

void CommandTable::Add(std::string name, Handler handler) {
    // Adding a name that is already present keeps only the newer handler.
    m_exact.insert_or_assign(std::move(name), std::move(handler));
}

void CommandTable::AddFamily(std::string prefix, Handler handler) {
    m_families.insert_or_assign(std::move(prefix), std::move(handler));
}

Reply CommandTable::Answer(std::string_view line, PanelState& state,
                           std::chrono::steady_clock::time_point now) const {
    // While an ignore period lasts, every line gets "IGN", including a right key.
    if (now < state.ignoreUntil)
        return Reply::Word("IGN");
    CommandCall call = ParseCommand(line);
    call.now = now;
    // An exact name beats any family: "+p" reads all partitions, but "p3" is no exact name, so
    // "+p3=…" goes to the "p" family.
    if (const auto exact = m_exact.find(call.name); exact != m_exact.end())
        return exact->second(call, state);

    // The longest family name that starts the command wins.
    const Handler* best = nullptr;
    std::size_t bestLength = 0;
    for (const auto& [prefix, handler] : m_families) {
        // The prefix must start the name; a longer matching prefix displaces a shorter one. For
        // example, "t23" matches the family "t" and gets the suffix "23".
        if (prefix.size() >= bestLength && std::string_view(call.name).starts_with(prefix)) {
            best = &handler;
            bestLength = prefix.size();
        }
    }
    // A name that matches neither an exact command nor any family gets the error reply.
    if (!best)
        return Reply::Error();
    call.suffix = call.name.substr(bestLength);
    return (*best)(call, state);
}

CommandCall ParseCommand(std::string_view line) {
    CommandCall call;
    // The leading '+' is optional, so "+v" and "v" are the same command.
    if (line.starts_with('+'))
        line.remove_prefix(1);
    const std::size_t equals = line.find('=');
    // Without an "=" the whole line is the name. Only the first "=" splits the line, so a value
    // may itself contain "=".
    call.name = std::string(line.substr(0, equals));
    if (equals != std::string_view::npos) {
        // hasValue is set even by a bare "=", so "+v=" counts as a write with an empty value.
        call.hasValue = true;
        call.value = std::string(line.substr(equals + 1));
    }
    return call;
}

void AddServiceCommands(CommandTable& table) {
    table.Add("v", ReadOnly([](PanelState& s) { return Reply::Ok({s.version}); }));
    table.Add("id", WriteOnly(Login));
    table.Add("sp", ReadOnly(StopPanel));
    table.Add("qt", ReadOnly([](PanelState& s) {
                  s.stopped = false;
                  ++s.startCount;
                  return Reply::Ok();
              }));
    // A reboot logs out, restarts a stopped panel and leaves the boot loader; reply.reboots tells
    // the caller the panel restarted.
    table.Add("rb", ReadOnly([](PanelState& s) {
                  s.loggedIn = false;
                  s.stopped = false;
                  s.bootLoader.active = false;
                  ++s.rebootCount;
                  Reply reply = Reply::Ok();
                  reply.reboots = true;
                  return reply;
              }));
    // The exact "t" is the lamp test, while "t0", "t23" and the like fall to the "t" threshold
    // family.
    table.Add("t", ReadOnly([](PanelState& s) {
                  ++s.lampTestCount;
                  return Reply::Ok();
              }));
}

void AddCommonCommands(CommandTable& table) {
    table.Add("o", TextSetting(&PanelState::objectNumber, [](std::string_view v) {
                  return v.size() == 4 && std::all_of(v.begin(), v.end(), IsHexDigit);
              }));
    table.Add("AC",
              ReadOnly([](PanelState& s) { return Reply::Ok({s.clock ? *s.clock : NowAsPanelClock()}); }));
    table.Add("FMR", ReadOnly([](PanelState& s) { return Reply::Ok({s.masterKey}); }));
    table.Add("FMW", WriteOnly([](const CommandCall& call, PanelState& s) {
                  if (!IsDigits(call.value, 4))
                      return Reply::Error();
                  s.masterKey = call.value;
                  return Reply::Ok();
              }));
    table.Add("C", CharSetting(&PanelState::alarmButtonMode, "012"));
    table.Add("yt", FlagSetting(&PanelState::siren));
}

void AddPartitionCommands(CommandTable& table) {
    table.Add("p", ReadOnly([](PanelState& s) {
                  std::string line;
                  for (const PanelState::Partition& partition : s.partitions)
                      line += (line.empty() ? "" : " ") + PartitionRecord(partition);
                  return Reply::Ok({line});
              }));
    // "p" is both an exact read of all partitions and a family that writes one partition per
    // index.
    table.AddFamily("p", WriteOnly(WritePartition));
    table.Add("x", HexByteSetting(&PanelState::exitButtonMask));
    // Not the family of "+C": the alarm button mode is a command of its own.
    table.Add("CA", HexByteSetting(&PanelState::eventsPerPartition));
    table.Add("y", HexByteSetting(&PanelState::sirenSeconds));
    table.Add("yc", FlagSetting(&PanelState::sirenOffOnCancel));
}

void AddZoneCommands(CommandTable& table) {
    table.Add("f", TextSetting(&PanelState::faultCode, [](std::string_view v) {
                  return v.size() == 4 && v[0] == '1' && IsDigits(v.substr(1), 3);
              }));
    table.Add("z", ReadOnly([](PanelState& s) {
                  std::string line;
                  for (const PanelState::Zone& zone : s.zones)
                      line += (line.empty() ? "" : " ") + ZoneRecord(zone);
                  return Reply::Ok({line});
              }));
    table.AddFamily("z", WriteOnly(WriteZone));
    // Upper case: "+t" is the lamp test.
    table.Add("T", CharSetting(&PanelState::loopType, "01"));
}

void AddCodeCommands(CommandTable& table) {
    table.Add("k", [](const CommandCall& call, PanelState& s) {
        if (!call.hasValue)
            return Reply::Ok({Hex(s.codeCount, 1)});
        const std::optional<int> count = call.value.size() == 1 ? HexValue(call.value) : std::nullopt;
        // One hex digit, so at most 15, and never more than there are entries.
        if (!count || *count > static_cast<int>(s.codeEntries.size()))
            return Reply::Error();
        s.codeCount = *count;
        return Reply::Ok();
    });
    table.AddFamily("k", CodeEntry);
    // Lower case: "+FMR" and "+FMW" are the master key.
    table.Add("fmr", ReadOnly([](PanelState& s) { return Reply::Ok({s.programmingCode}); }));
    table.Add("fmw", WriteOnly([](const CommandCall& call, PanelState& s) {
                  if (!IsDigits(call.value, 4))
                      return Reply::Error();
                  s.programmingCode = call.value;
                  return Reply::Ok();
              }));
}

void AddAdcCommands(CommandTable& table) {
    // Not "+t" itself, the lamp test, nor "+T", the loop type: both are exact rows.
    table.AddFamily("t", Thresholds);
    table.Add("M", [](const CommandCall& call, PanelState& s) {
        if (!call.hasValue)
            return Reply::Ok({s.resistorRecord});
        if (!IsResistorRecord(call.value))
            return Reply::Error();
        // Stored as bytes, so it reads back in upper case whatever case it came in.
        s.resistorRecord = call.value;
        // Lower-case a to f become upper case; the digits stay as they are.
        std::transform(s.resistorRecord.begin(), s.resistorRecord.end(), s.resistorRecord.begin(),
                       [](char c) { return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c; });
        return Reply::Ok();
    });
    for (int n = 0; n < 3; ++n) {
        table.Add("c" + std::to_string(n), [n](const CommandCall& call, PanelState& s) {
            // "c0", "c1" and "c2" report live readings as four hex digits. A value after "=" is
            // refused.
            return call.hasValue ? Reply::Error() : Reply::Ok({Hex4(LiveReading(s, n, call.now))});
        });
    }
}

void AddTextCommands(CommandTable& table) {
    table.AddFamily("AD", WriteOnly(WriteText));
}

CommandTable DefaultCommands() {
    // Groups that register the same name replace earlier ones, so this order decides which handler
    // answers.
    CommandTable table;
    AddServiceCommands(table);
    AddCommonCommands(table);
    AddTextCommands(table);
    AddPartitionCommands(table);
    AddZoneCommands(table);
    AddCodeCommands(table);
    AddAdcCommands(table);
    AddHistoryCommands(table);
    AddLanCommands(table);
    AddSystemEventCommands(table);
    AddBootLoaderCommands(table);
    return table;
}

std::string FormatPanelClock(const std::tm& time) {
    char text[64];
    // Fields are not zero-padded: 9 hours and 5 minutes appear as "9:5". The year is only its last
    // two digits, unpadded, so a year ending in 05 shows as "5".
    std::snprintf(text, sizeof text, "%d:%d:%d %d/%d/%d", time.tm_hour, time.tm_min, time.tm_sec,
                  time.tm_mday, time.tm_mon + 1, (time.tm_year + 1900) % 100);
    return text;
}

std::string Hex4(int value) {
    char text[8];
    // Out-of-range values are clamped before formatting: -3 gives "0000" and 70000 gives "FFFF".
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(std::clamp(value, 0, 0xFFFF)));
    return text;
}

} // namespace sim

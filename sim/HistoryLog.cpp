/*
 * Simulates the panel's event history log: a command for the log position, one for reading a
 * record by number, one for erasing the log, and a seeded generator that fills the log.
 * FillHistory draws episodes of related Contact ID events from Random. Each event becomes a
 * 16-character message with its check digit, gets a timestamp and a status in front, and is stored
 * in PanelState under a 16-bit record number. A few slots are skipped and a few messages are
 * spoiled, and the spoiled numbers go into historyDamaged. EraseHistory and FillHistory clear
 * historyRecords and historyDamaged together.
 */
#include "sim/HistoryLog.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace sim {

namespace {

// Record numbers are 16-bit, so this is the largest possible record count; FillHistory clamps its
// count to it.
constexpr int kLogSize = 65536;

bool IsUpperHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// A record number as "+fer" takes it: exactly 4 hexadecimal digits, either letter case.
std::optional<std::uint16_t> RecordNumber(std::string_view text) {
    if (text.size() != 4)
        return std::nullopt;
    unsigned value = 0;
    for (const char c : text) {
        const char upper = c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
        if (!IsUpperHexDigit(upper))
            return std::nullopt;
        // Four digits cannot overflow: "FFFF" gives 65535. For "0a1F" the value runs 0, 10, 161,
        // 2591 (0x0A1F).
        value = value * 16 + static_cast<unsigned>(upper <= '9' ? upper - '0' : upper - 'A' + 10);
    }
    return static_cast<std::uint16_t>(value);
}

Reply ReadRecord(const CommandCall& call, PanelState& state) {
    const std::optional<std::uint16_t> number = RecordNumber(call.suffix);
    // Refuses a value ("+fer0001=x") and a suffix that is not exactly 4 hex digits ("+fer12").
    if (call.hasValue || !number)
        return Reply::Error();
    const auto record = state.historyRecords.find(*number);
    // A number that was never filled, or was skipped as erased, answers kErasedRecord, not an
    // error.
    return Reply::Ok({record == state.historyRecords.end() ? std::string(kErasedRecord) : record->second});
}

Reply EraseHistory(const CommandCall& call, PanelState& state) {
    if (call.hasValue)
        return Reply::Error();
    state.historyRecords.clear();
    state.historyDamaged.clear();
    // With no records and position 0, "+FP" then answers "C0000 B0000".
    state.historyPosition = 0;
    state.historyErased = true;
    ++state.eraseCount;
    Reply reply = Reply::Ok();
    // The final "OK" waits state.eraseDelay, so a client must wait at least that long for it.
    reply.finalDelay = state.eraseDelay;
    return reply;
}

// The standard library's distributions differ between implementations; the engine does not, so the
// same seed gives the same log everywhere.
class Random {
  public:
    explicit Random(unsigned seed) : m_engine(seed) {}
    // lo to hi, both included.
    int Between(int lo, int hi) {
        // Takes the raw 32-bit draw modulo the range size: Between(1, 6) is engine() % 6 + 1.
        // Expects lo <= hi.
        return lo + static_cast<int>(m_engine() % static_cast<std::uint32_t>(hi - lo + 1));
    }
    bool OneIn(int n) { return Between(1, n) == 1; }

  private:
    std::mt19937 m_engine;
};

// One Contact ID event; partition 0 and zone 0 stand for the whole panel.
struct Event {
    std::string_view code;
    char qualifier; // '1' event, '3' restore
    int partition;
    int zone;       // zone or user number
    int gapSeconds; // since the record before
};

constexpr int kMinute = 60;
constexpr int kHour = 3600;

// A few related events as a panel logs them: an alarm and its restore, a disarm and the arm after it.
std::vector<Event> Episode(Random& random) {
    // These three are drawn for every episode, even one that ignores them, so each episode takes
    // the same draws before kind.
    const int partition = random.Between(1, 6);
    const int zone = random.Between(1, 6);
    const int user = random.Between(1, 10);
    const int pause = random.Between(2 * kMinute, 8 * kHour);
    std::vector<Event> events;
    // The shares out of 100 for the branches below, in order: 30, 8, 15, 5, 8, 5, 4, 5, and the
    // remaining 20 for the single-event episode.
    const int kind = random.Between(0, 99);
    if (kind < 30) {
        events.push_back({"401", '1', partition, user, pause});
        events.push_back({"401", '3', partition, user, random.Between(kHour, 10 * kHour)});
    } else if (kind < 38) {
        events.push_back({"402", '3', partition, user, pause});
        events.push_back({"402", '1', partition, user, random.Between(kHour, 14 * kHour)});
    } else if (kind < 53) {
        events.push_back({"130", '1', partition, zone, pause});
        if (random.OneIn(2))
            events.push_back({"401", '1', partition, user, random.Between(20, 5 * kMinute)});
        events.push_back({"130", '3', partition, zone, random.Between(10, 10 * kMinute)});
    } else if (kind < 58) {
        events.push_back({"118", '1', partition, zone, pause});
        const bool fire = random.OneIn(2);
        if (fire)
            events.push_back({"110", '1', partition, zone, random.Between(10, 2 * kMinute)});
        if (fire)
            events.push_back({"110", '3', partition, zone, random.Between(kMinute, 20 * kMinute)});
        events.push_back({"118", '3', partition, zone, random.Between(10, 5 * kMinute)});
    } else if (kind < 66) {
        events.push_back({"301", '1', 0, 0, pause});
        const bool battery = random.OneIn(2);
        if (battery)
            events.push_back({"302", '1', 0, 0, random.Between(kHour, 6 * kHour)});
        events.push_back({"301", '3', 0, 0, random.Between(10 * kMinute, 8 * kHour)});
        if (battery)
            events.push_back({"302", '3', 0, 0, random.Between(10 * kMinute, kHour)});
    } else if (kind < 71) {
        events.push_back({"570", '1', partition, zone, pause});
        events.push_back({"570", '3', partition, zone, random.Between(kHour, 2 * 24 * kHour)});
    } else if (kind < 75) {
        events.push_back({"137", '1', 0, 0, pause});
        events.push_back({"137", '3', 0, 0, random.Between(kMinute, 30 * kMinute)});
    } else if (kind < 80) {
        events.push_back({"627", '1', 0, user, pause});
        events.push_back({"628", '1', 0, user, random.Between(kMinute, 15 * kMinute)});
    } else {
        events.push_back({"602", '1', 0, 0, pause});
    }
    return events;
}

std::string Message(std::string_view account, const Event& event) {
    char body[32];
    // The body is "18", the qualifier, the 3-character code, the partition as 2 hex digits and the
    // zone as 3 decimal digits, 11 characters in all. The dereference holds only because Account
    // always yields 4 upper-case hex digits, making 15.
    std::snprintf(body, sizeof body, "18%c%.3s%02X%03d", event.qualifier, event.code.data(),
                  static_cast<unsigned>(event.partition), event.zone);
    std::string message = std::string(account) + body;
    return message + *ContactIdCheckDigit(message);
}

// Spoils a good message so that the tool cannot decode it: a lower-case letter, a wrong checksum or
// characters that are no hexadecimal digits.
std::string Damage(std::string message, Random& random) {
    // The position is among the first 16 characters, the account included.
    const auto at = static_cast<std::size_t>(random.Between(0, 15));
    switch (random.Between(0, 2)) {
    case 0:
        // Writes 'a' to 'f', which IsUpperHexDigit refuses, so the message no longer decodes.
        message[at] = static_cast<char>('a' + random.Between(0, 5));
        break;
    case 1: {
        constexpr std::string_view digits = "123456789ABCDEF";
        // Only the check digit changes, and it is redrawn until it differs from the right one, so
        // the checksum always fails.
        const char right = message[15];
        do
            message[15] = digits[static_cast<std::size_t>(random.Between(0, 14))];
        while (message[15] == right);
        break;
    }
    default: {
        constexpr std::string_view garbage = "?#*%GKZ+>,:/";
        message[at] =
            garbage[static_cast<std::size_t>(random.Between(0, static_cast<int>(garbage.size()) - 1))];
        break;
    }
    }
    return message;
}

// "HH:MM:SS DD/MM/YY", every part two digits.
std::string PanelTime(std::chrono::sys_seconds time) {
    using namespace std::chrono;
    // Flooring to whole days leaves a time of day below 24 hours for hh_mm_ss.
    const sys_days day = floor<days>(time);
    const year_month_day date(day);
    const hh_mm_ss clock(time - day);
    char text[32];
    // The year is taken modulo 100, so only its last two digits show.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d %02u/%02u/%02d", static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()),
                  static_cast<unsigned>(date.day()), static_cast<unsigned>(date.month()),
                  static_cast<int>(date.year()) % 100);
    return text;
}

// The object number the panel reports in its messages, as the log holds it: upper case.
std::string Account(const std::string& objectNumber) {
    std::string account = objectNumber;
    std::transform(account.begin(), account.end(), account.begin(),
                   [](char c) { return c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c; });
    // Anything other than 4 hex digits after upper-casing falls back to "0050", so Message always
    // gets a 4-digit account.
    const bool valid = account.size() == 4 && std::all_of(account.begin(), account.end(), IsUpperHexDigit);
    return valid ? account : "0050";
}

} // namespace

void AddHistoryCommands(CommandTable& table) {
    table.Add("FP", [](const CommandCall& call, PanelState& state) {
        return call.hasValue ? Reply::Error() : Reply::Ok({HistoryPointerValue(state)});
    });
    // The record number follows the name: "+fer0A1F".
    table.AddFamily("fer", ReadRecord);
    table.Add("FH", EraseHistory);
}

std::string HistoryPointerValue(const PanelState& state) {
    // Going on from the position, the first record held is the oldest: the log wraps.
    auto oldest = state.historyRecords.lower_bound(state.historyPosition);
    if (oldest == state.historyRecords.end())
        oldest = state.historyRecords.begin();
    // In an empty log oldest is still end after the wrap, so B repeats the position.
    const std::uint16_t first = oldest == state.historyRecords.end() ? state.historyPosition : oldest->first;
    return "C" + Hex4(state.historyPosition) + " B" + Hex4(first);
}

std::optional<char> ContactIdCheckDigit(std::string_view first15) {
    if (first15.size() != 15 || !std::all_of(first15.begin(), first15.end(), IsUpperHexDigit))
        return std::nullopt;
    // Example: "123418140102007" sums to 74, each 0 counting 10. 74 % 15 = 14 picks '1', and the
    // total becomes 75.
    int sum = 0;
    for (const char c : first15) {
        const int value = c <= '9' ? c - '0' : c - 'A' + 10;
        sum += value == 0 ? 10 : value;
    }
    // 15 - r, written as a hexadecimal digit: "F" when the sum is already a multiple of 15.
    return "FEDCBA987654321"[sum % 15];
}

void FillHistory(PanelState& state, int count, std::uint16_t position, unsigned seed) {
    // A negative count becomes 0, which leaves an empty log but still sets the position.
    count = std::clamp(count, 0, kLogSize);
    state.historyRecords.clear();
    state.historyDamaged.clear();
    state.historyPosition = position;

    using namespace std::chrono;
    Random random(seed);
    const std::string account = Account(state.objectNumber);
    // The start time is a seeded offset of up to 30 days after a set base.
    sys_seconds time =
        sys_days{year{2023} / January / 9} + hours{7} + seconds{random.Between(0, 30 * 24 * kHour)};
    std::vector<Event> events;
    std::size_t next = 0;
    // Every slot takes its draws, and its time advances, even when it is then skipped as erased.
    // Later records therefore depend only on the seed and the slot index.
    for (int i = 0; i < count; ++i) {
        if (next == events.size()) {
            events = Episode(random);
            next = 0;
        }
        const Event& event = events[next++];
        time += seconds{event.gapSeconds};
        // Numbers wrap through uint16: position 5 with count 8 gives 65533, 65534, 65535, 0, 1, 2,
        // 3, 4.
        const auto number = static_cast<std::uint16_t>(position - count + i);
        const bool erased = random.OneIn(50);
        const bool damaged = random.OneIn(200);
        // About 1 in 20 records carries status "1000".
        const std::string status = random.OneIn(20) ? "1000" : "0000";
        std::string message = Message(account, event);
        if (damaged)
            message = Damage(std::move(message), random);
        if (erased)
            continue;
        // The stored line is the time, a blank, the status, a blank and the 16-character message.
        state.historyRecords[number] = PanelTime(time) + " " + status + " " + message;
        if (damaged)
            state.historyDamaged.insert(number);
    }
}

} // namespace sim

#pragma once

#include "sim/BootLoader.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace sim {

// Number of message text slots; on the wire they are "00" to "19".
inline constexpr int kTextSlotCount = 26;
// Wrong keys in a row after which the panel answers "IGN" to every command for ignorePeriod.
inline constexpr int kWrongKeysBeforeIgnore = 3;

// How the live readings ("+c"p) move: Fixed answers liveReadings; Ramp sweeps each input from
// open line to short circuit and back; Steps visits each region of the input's own thresholds.
enum class LiveScript { Fixed, Ramp, Steps };

// Everything the simulated panel remembers. Texts are raw bytes as they came over the line.
// Access it only through Panel::WithState while a Panel runs.
struct PanelState {
    // Panel settings
    std::string version = "ORVEL11 v.002.005";
    std::string masterKey = "6183";
    std::string objectNumber = "0050";
    char alarmButtonMode = '0';
    bool siren = false;
    // "H:M:S D/M/Y"; when unset the panel reports the local time now.
    std::optional<std::string> clock;
    std::array<std::string, kTextSlotCount> texts{};
    std::array<int, 3> liveReadings{100, 400, 800};
    // Ramp and Steps run through one cycle each livePeriod, counted from liveStart (the panel's
    // start); LiveReading in sim/LiveScript.h says what they answer when.
    LiveScript liveScript = LiveScript::Fixed;
    std::chrono::milliseconds livePeriod{48000};
    std::chrono::steady_clock::time_point liveStart{};
    // ADC thresholds ("+t"p, "+t"pk"="): five codes per analogue input, the factory values.
    std::array<std::array<int, 5>, 3> thresholds{
        {{15, 250, 365, 462, 800}, {15, 250, 365, 462, 800}, {15, 250, 365, 462, 800}}};
    // Resistor record ("+M"): R1, R2 and "0A" per input, then "FF".
    std::string resistorRecord = "08050A08050A08050AFF";

    // Partitions ("+p", "+x", "+CA", "+y", "+yc")
    struct Partition {
        char state = '0'; // 0 disarmed, 1 armed, 2 alarm occurred
        bool quick1 = false;
        bool quick2 = false;
        bool emptyLog = false;
        bool siren = false;
        bool allDay = false; // 24-hour partition
        bool fire = false;
        int exitDelay = 0; // seconds, 0..255
        bool operator==(const Partition&) const = default;
    };
    std::array<Partition, 6> partitions{};
    int exitButtonMask = 0;     // bit n-1: partition n is on the EXIT button
    int eventsPerPartition = 0; // 0: without limit
    int sirenSeconds = 30;
    bool sirenOffOnCancel = false;

    // Zones ("+f", "+z", "+T")
    struct Zone {
        char condition = '1'; // live loop condition: 0 open, 1 closed, 2 fault
        char normalState = '1';
        char partition = '0'; // partition number - 1
        std::string eventCode = "130";
        int entryDelay = 0; // seconds, 0..255
        bool operator==(const Zone&) const = default;
    };
    std::array<Zone, 6> zones{};
    std::string faultCode = "1380"; // as "+f=" wrote it: "1" and the three-digit code
    char loopType = '0';            // 0 resistive, 1 dry contacts

    // Access codes ("+k", "+fmr", "+fmw=")
    std::string programmingCode = "9062";
    int codeCount = 0;
    std::array<std::string, 10> codeEntries{}; // as written: 4 digits, 2 hex digits of mask, duress

    // Network settings ("+ps", "+rip", "+prt", "+mac", "+mip", "+msk", "+gat", "+s"), held as
    // written: addresses 8 hexadecimal digits, port 4, MAC 12, services 1 (bit 0 ICMP, bit 1
    // DHCP, bit 2 WEB server, bit 3 traffic saving off).
    std::string networkPassword = "WispWisp";
    std::string serverAddress = "00000000";
    std::string serverPort = "0000";
    std::string macAddress = "FFFFFFFFFFFF";
    std::string panelAddress = "00000000";
    std::string subnetMask = "FFFFFF00";
    std::string gateway = "00000000";
    std::string services = "A";

    // System events ("+AN", "+AH", "+AM", "+AA", "+r", "+PO", "+WI")
    struct SystemEvents {
        int autotestCount = 0;                // 0..3
        std::array<int, 3> autotestHours{};   // 0..23
        std::array<int, 3> autotestMinutes{}; // 0..59
        // What stands between the numbers of a "+AH" or "+AM" reply.
        std::string timeSeparator = " ";
        int extraAutotestHours = 0;      // 0..254
        bool restartEvent = false;       // report its own restart
        std::string mainsEvents = "000"; // as "+PO=" wrote it: the flag twice, then "0"
        int mainsDelayMinutes = 15;      // 15..255
        bool operator==(const SystemEvents&) const = default;
    };
    SystemEvents systemEvents;

    // Line behaviour
    bool echo = true;

    // Login
    bool loggedIn = false;
    int wrongKeys = 0;
    // Until then every command is answered "IGN" and carried out no further.
    std::chrono::steady_clock::time_point ignoreUntil{};
    std::chrono::milliseconds ignorePeriod{60000};

    // Run state and service commands
    bool stopped = false;
    // Answered once by the next "+sp" before its "OK", then cleared.
    std::string pendingEvent;
    int rebootCount = 0;
    // After its "+rb" reply the panel restarts and hears nothing until rebootUntil.
    std::chrono::milliseconds rebootTime{0};
    std::chrono::steady_clock::time_point rebootUntil{};
    int lampTestCount = 0;
    int stopCount = 0;
    int startCount = 0;

    // Event log ("+FP", "+fer"nnnn, "+FH"). Records are numbered modulo 65536; historyPosition is the
    // number the next record gets. A slot missing from historyRecords is erased.
    std::uint16_t historyPosition = 0;
    std::map<std::uint16_t, std::string> historyRecords; // raw text, as "+fer" answers it
    // Records FillHistory spoiled on purpose: bad characters or a wrong checksum.
    std::set<std::uint16_t> historyDamaged;
    // "+FH" sets historyErased and counts itself; its "OK" comes only after eraseDelay.
    bool historyErased = false;
    int eraseCount = 0;
    std::chrono::milliseconds eraseDelay{0};
    int textWriteCount = 0;

    // The boot loader and the flash it writes ("+BL", "+BE", "+W", "+EE").
    BootLoaderState bootLoader;

    // Every "+" line heard, by command name ("o", "AD05", "id"), faulted ones included.
    std::map<std::string, int> commandCounts;
};

} // namespace sim

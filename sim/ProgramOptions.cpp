/*
 * Turns the simulator's argument list into a ProgramOptions value, gives the usage text, and
 * carries the parsed values into a Panel. ParseProgramOptions walks the arguments once and stops
 * at the first mistake, which it leaves in options.error. Options that need a value consume the
 * following argument through a shared lambda, and the millisecond options build on that lambda.
 * ApplyProgramOptions is meant to run after a successful parse: it changes the panel's state
 * inside one WithState call, then registers the faults in command-line order.
 */
#include "sim/ProgramOptions.h"
#include "sim/HistoryLog.h"

#include <algorithm>
#include <charconv>

namespace sim {

namespace {

// Accepts only a whole, non-negative decimal number. For example, "007" gives 7. The end check
// rejects "12x", the sign check rejects "-5", and from_chars itself fails on empty text, a leading
// "+" and values beyond int.
std::optional<int> ParseCount(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

// The key stays text, so leading zeros survive: "0123" passes, while "123" and "12a4" do not.
bool IsFourDigits(std::string_view text) {
    return text.size() == 4 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One fixed log, so every start of the program shows the same history.
constexpr unsigned kHistorySeed = 1;

} // namespace

// The split is at the last "=". For example, "+o==silence:3" gives the prefix "+o=" and the kind
// "silence:3", which becomes the fault "silence" with times 3. An "=" at index 0 would leave an
// empty prefix, so it is refused.
std::optional<FaultSetting> ParseFaultSetting(const std::string& text) {
    const std::size_t equals = text.rfind('=');
    if (equals == std::string::npos || equals == 0)
        return std::nullopt;
    FaultSetting setting;
    setting.prefix = text.substr(0, equals);
    std::string_view kind = std::string_view(text).substr(equals + 1);
    // The colon is looked for only after the last "=", so a prefix may itself contain ":". Without
    // a colon, times keeps its default of -1, which means the fault lasts for good.
    if (const std::size_t colon = kind.find(':'); colon != std::string_view::npos) {
        const std::optional<int> times = ParseCount(kind.substr(colon + 1));
        // An explicit count of 0 is refused, so a negative or zero count never reaches the panel
        // through ":N".
        if (!times || *times == 0)
            return std::nullopt;
        setting.times = *times;
        kind = kind.substr(0, colon);
    }
    const std::optional<Fault> fault = FaultFromName(kind);
    if (!fault)
        return std::nullopt;
    setting.fault = *fault;
    return setting;
}

ProgramOptions ParseProgramOptions(const std::vector<std::string>& args) {
    ProgramOptions options;
    // The loop ends once an error is recorded, so later arguments are never examined and the first
    // error message is the only one kept.
    for (std::size_t i = 0; i < args.size() && options.error.empty(); ++i) {
        const std::string& arg = args[i];
        // The options that take a value read the next argument.
        auto value = [&]() -> std::optional<std::string> {
            // When the option is the last argument, the error is set here and nullopt is returned.
            // The caller then leaves its field alone and the loop stops.
            if (i + 1 >= args.size()) {
                options.error = arg + " needs a value";
                return std::nullopt;
            }
            // Advancing the shared index here makes the loop skip the value, so it is not read as
            // an option. For example, with {"--key", "1234"} the index moves to 1, and the loop's
            // ++i then ends the walk.
            return args[++i];
        };
        auto milliseconds = [&]() -> std::optional<int> {
            const std::optional<std::string> text = value();
            if (!text)
                return std::nullopt;
            // A missing value already set its error in value(). Only a value that is present but
            // not a number gets the milliseconds message.
            const std::optional<int> ms = ParseCount(*text);
            if (!ms)
                options.error = arg + " needs a number of milliseconds, not \"" + *text + "\"";
            return ms;
        };

        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--no-pace") {
            options.panel.pace = false;
        } else if (arg == "--no-echo") {
            options.panel.echo = false;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--link") {
            if (auto path = value())
                options.panel.symlinkPath = *path;
        } else if (arg == "--key") {
            if (auto key = value()) {
                if (IsFourDigits(*key))
                    options.key = *key;
                else
                    options.error = "--key needs four decimal digits, not \"" + *key + "\"";
            }
        } else if (arg == "--version") {
            // A repeated option simply overwrites the earlier one, so the last occurrence wins. An
            // empty argument still counts as given, as an empty string.
            options.version = value();
        } else if (arg == "--pending") {
            options.pending = value();
        } else if (arg == "--erase-delay") {
            // The result is assigned even when it is nullopt. That only happens together with an
            // error, which ends the parse.
            options.eraseDelayMs = milliseconds();
        } else if (arg == "--ignore-period") {
            if (auto ms = milliseconds())
                options.panel.ignorePeriodMs = *ms;
        } else if (arg == "--reboot-time") {
            if (auto ms = milliseconds())
                options.panel.rebootMs = *ms;
        } else if (arg == "--trickle-ms") {
            if (auto ms = milliseconds())
                options.panel.trickleMsPerByte = *ms;
        } else if (arg == "--live") {
            if (auto name = value()) {
                if (auto script = LiveScriptFromName(*name))
                    options.liveScript = *script;
                else
                    options.error = "--live needs fixed, ramp or steps, not \"" + *name + "\"";
            }
        } else if (arg == "--live-period") {
            if (auto ms = milliseconds()) {
                // A cycle of no length would stand still.
                if (*ms > 0)
                    options.livePeriodMs = *ms;
                else
                    options.error = "--live-period needs more than 0 milliseconds";
            }
        } else if (arg == "--history") {
            if (auto text = value()) {
                const std::optional<int> count = ParseCount(*text);
                // Both bounds are inclusive: 0 and 65536 records are accepted, while 65537 is
                // refused.
                if (count && *count <= 65536)
                    options.historyCount = *count;
                else
                    options.error =
                        "--history needs a number of records from 0 to 65536, not \"" + *text + "\"";
            }
        } else if (arg == "--history-position") {
            if (auto text = value()) {
                const std::optional<int> position = ParseCount(*text);
                // The upper bound keeps the value intact through the uint16_t cast in
                // ApplyProgramOptions.
                if (position && *position <= 65535)
                    options.historyPosition = *position;
                else
                    options.error =
                        "--history-position needs a number from 0 to 65535, not \"" + *text + "\"";
            }
        } else if (arg == "--fail-block") {
            if (auto text = value()) {
                // LABEL[:N]: four hexadecimal digits, then how many tries.
                const std::size_t colon = text->find(':');
                // With no colon, substr(0, npos) takes the whole text as the label.
                const std::string label = text->substr(0, colon);
                const std::optional<int> times =
                    colon == std::string::npos ? std::optional(-1) : ParseCount(text->substr(colon + 1));
                const bool hexLabel =
                    label.size() == 4 && std::all_of(label.begin(), label.end(), [](char c) {
                        // Only upper-case hexadecimal digits are accepted, so "00ff" is refused
                        // while "00FF" is accepted.
                        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
                    });
                if (hexLabel && times && *times != 0) {
                    // The label has already been checked, so stoi cannot throw here. For example,
                    // "00FF" becomes 255.
                    options.failBlock = std::stoi(label, nullptr, 16);
                    options.failBlockTimes = *times;
                } else {
                    options.error = "--fail-block needs LABEL[:N], four upper-case hexadecimal digits and a "
                                    "count above 0, not \"" +
                                    *text + "\"";
                }
            }
        } else if (arg == "--fault") {
            if (auto text = value()) {
                // Settings are appended in command-line order, so the same prefix may appear more
                // than once.
                if (auto setting = ParseFaultSetting(*text))
                    options.faults.push_back(*setting);
                else
                    options.error = "--fault needs PREFIX=KIND[:N], not \"" + *text + "\"";
            }
        } else {
            // This also catches a stray value that follows an option taking none, quoting it as it
            // stands.
            options.error = "unknown option \"" + arg + "\"";
        }
    }
    return options;
}

std::string ProgramUsage() {
    // The defaults in this text are written out by hand. Changing a default in ProgramOptions or
    // in the panel means changing this text as well.
    return R"(Usage: orvel11-sim [OPTION]...
Simulates an "Орвел 11" alarm panel on a pseudo-terminal. Prints the path of the port as its
first line, then answers the panel's commands until SIGINT, SIGTERM or SIGHUP.

  --help               show this text and exit
  --link PATH          keep a symbolic link PATH to the port while running (removed on exit);
                       an old link at PATH is replaced, any other file there is an error
  --no-pace            send replies at once instead of at 19200 baud 8N2 (11 bits a byte)
  --no-echo            do not echo command lines
  --key DDDD           the panel's master key, four decimal digits (default 6183)
  --version TEXT       the firmware version that "+v" answers (default "ORVEL11 v.002.005")
  --erase-delay MS     "+FH" answers its "OK" only after MS milliseconds (default 0)
  --ignore-period MS   after three wrong keys in a row, how long every command is answered
                       "IGN" and carried out no further (default 60000)
  --reboot-time MS     after answering "+rb", how long the panel hears nothing (default 3000)
  --pending TEXT       event text that the first "+sp" answers before its "OK"
  --trickle-ms MS      pause before each byte of a Trickle reply (default 20)
  --live SCRIPT        how the live readings of "+c0" to "+c2" move (default fixed):
                             fixed  stay at the codes 100, 400 and 800
                             ramp   each input sweeps the codes 15 to 800 and back
                             steps  each input takes one reading inside each region of its
                                    thresholds in turn, from open line to short circuit
                       Inputs run a third of a cycle apart.
  --live-period MS     one cycle of ramp or steps; steps holds each reading for a sixth of it
                       (default 48000)
  --history N          fill the event log with N generated records, 0 to 65536 (default 300);
                       about 1 in 50 slots is left erased and about 1 in 200 records cannot be
                       decoded, so the history page shows its erased and error rows
  --history-position P the log position "+FP" answers, 0 to 65535 (default 10); the records
                       are numbered P - N to P - 1, wrapping below 0 to 65535
  --fail-block LABEL[:N]
                       the boot loader does not take the "+W" block LABEL (four upper-case
                       hexadecimal digits, the block's address / 16), for the next N tries or for
                       good without :N; it answers with the label of the last block it took
                       ("FFFF" before any) and "OK", which the tool does not take as confirmation
  --fault PREFIX=KIND[:N]
                       misbehave on command lines starting with PREFIX, for the next N of them
                       or for good without :N; repeatable; the longest matching PREFIX wins.
                       The split is at the last "=", so "+o==silence" faults "+o=" lines.
                       KIND, letter case ignored (ErrorOnly works as well as error-only):
                             silence     no reply at all
                             error       echo, "ERROR", "OK"
                             error-only  echo, "ERROR"
                             no-carrier  echo, "NO CARRIER"
                             garbage     echo and bytes that are no reply
                             split       the normal reply in three pieces with pauses
                             trickle     the normal reply byte by byte
                             echo-only   the echo alone
  --verbose            print each received line and each reply on stderr
)";
}

// Only the optional fields that were given override the panel's state. The history is always
// refilled with historyCount and historyPosition, which default to 300 and 10. Nothing in
// options.panel is applied here.
void ApplyProgramOptions(const ProgramOptions& options, Panel& panel) {
    panel.WithState([&](PanelState& state) {
        if (options.key)
            state.masterKey = *options.key;
        if (options.version)
            state.version = *options.version;
        if (options.pending)
            state.pendingEvent = *options.pending;
        if (options.eraseDelayMs)
            state.eraseDelay = std::chrono::milliseconds(*options.eraseDelayMs);
        if (options.liveScript)
            state.liveScript = *options.liveScript;
        if (options.livePeriodMs)
            state.livePeriod = std::chrono::milliseconds(*options.livePeriodMs);
        // With the defaults, the usage text gives record numbers from 10 - 300 wrapped, which is
        // 65246, up to 9. The fixed seed makes every start produce the same log.
        FillHistory(state, options.historyCount, static_cast<std::uint16_t>(options.historyPosition),
                    kHistorySeed);
        if (options.failBlock) {
            // failTimes is written only together with failLabel, so a count without a label never
            // reaches the boot loader.
            state.bootLoader.failLabel = *options.failBlock;
            state.bootLoader.failTimes = options.failBlockTimes;
        }
    });
    // Faults go through the panel's own SetFault, outside the WithState callback, in the order
    // they were given.
    for (const FaultSetting& setting : options.faults)
        panel.SetFault(setting.prefix, setting.fault, setting.times);
}

} // namespace sim

#pragma once

#include "sim/Commands.h"
#include "sim/PanelState.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

// How one reply of the panel is altered on its way to the tool.
struct TLineEdit {
    enum Kind : std::uint8_t { Pass, Replace, Insert, Cut, Drop, Flip, Append };
    Kind kind = Pass;
    std::size_t at = 0; // a byte position in the reply, taken modulo its length
    std::string bytes;
};

// The far end of a pseudo-terminal playing the panel for the exchange target: each command line the
// tool writes is answered at once as the simulated panel's command table answers it (echo, value
// lines, final word), then altered by the next edit of the script; once the script is spent,
// replies pass as they are.
class ScriptedLine {
  public:
    explicit ScriptedLine(std::vector<TLineEdit> script);
    ~ScriptedLine();
    ScriptedLine(const ScriptedLine&) = delete;
    ScriptedLine& operator=(const ScriptedLine&) = delete;

    QString SlavePath() const { return QString::fromStdString(m_slavePath); }

    // The script from the fuzzer's bytes: records of kind, position, length and that many bytes.
    static std::vector<TLineEdit> ParseScript(const std::uint8_t* data, std::size_t size);

  private:
    void Run();
    void Answer(const std::string& line);

    int m_master = -1;
    int m_holdSlave = -1; // keeps the line up while the tool closes and reopens its end
    std::string m_slavePath;
    std::vector<TLineEdit> m_script; // line thread only, after construction
    std::size_t m_next = 0;          // line thread only
    sim::PanelState m_state;         // line thread only
    sim::CommandTable m_commands = sim::DefaultCommands();
    std::atomic<bool> m_stop{false}; // written by the owner's thread
    std::thread m_thread;
};

/*
 * Plays the panel's end of a pseudo-terminal. The constructor opens a raw pty, makes the master
 * non-blocking and starts a thread. That thread polls the master, splits what the tool writes into
 * lines ended by carriage returns, and answers each line that starts with "+". An answer comes
 * from the simulated command table and panel state, then passes through the next script edit
 * before it is written back. The destructor sets the stop flag and joins the thread before closing
 * both descriptors, so the thread is gone before they close.
 */
#include "ScriptedLine.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

ScriptedLine::ScriptedLine(std::vector<TLineEdit> script) : m_script(std::move(script)) {
    char name[128] = {};
    termios raw{};
    // Raw mode keeps the line discipline from echoing or translating the carriage returns that end
    // commands and replies.
    cfmakeraw(&raw);
    if (openpty(&m_master, &m_holdSlave, name, &raw, nullptr) != 0)
        throw std::runtime_error("openpty");
    // Non-blocking, so a read or write on the master returns at once and the loops can recheck
    // m_stop.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_slavePath = name;
    m_thread = std::thread([this] { Run(); });
}

ScriptedLine::~ScriptedLine() {
    m_stop = true;
    m_thread.join();
    ::close(m_master);
    ::close(m_holdSlave);
}

std::vector<TLineEdit> ScriptedLine::ParseScript(const std::uint8_t* data, std::size_t size) {
    std::vector<TLineEdit> script;
    std::size_t i = 0;
    // A record needs three header bytes, and a shorter tail is dropped. The length is clipped to
    // what remains: with size 5 and a length byte of 9, the record takes the 2 remaining bytes.
    while (i + 3 <= size) {
        TLineEdit edit;
        edit.kind = TLineEdit::Kind(data[i] % 7);
        edit.at = data[i + 1];
        const std::size_t length = std::min<std::size_t>(data[i + 2], size - i - 3);
        edit.bytes.assign(reinterpret_cast<const char*>(data + i + 3), length);
        script.push_back(std::move(edit));
        i += 3 + length;
    }
    return script;
}

void ScriptedLine::Run() {
    std::string pending;
    while (!m_stop) {
        pollfd p{m_master, POLLIN, 0};
        // The 5 ms timeout makes the loop recheck m_stop often, so the destructor's join returns
        // promptly.
        if (::poll(&p, 1, 5) <= 0)
            continue;
        char buffer[512];
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        pending.append(buffer, std::size_t(n));
        // Only whole lines are answered, and a tail without '\r' waits in pending for the next
        // read.
        for (std::size_t end = pending.find('\r'); end != std::string::npos; end = pending.find('\r')) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line.starts_with('+')) // "[" lines before a stop get no answer, as from the panel
                Answer(line);
        }
    }
}

void ScriptedLine::Answer(const std::string& line) {
    const sim::Reply reply = m_commands.Answer(line, m_state, std::chrono::steady_clock::now());
    std::string bytes = m_state.echo ? line + "\r" : std::string();
    for (const std::string& value : reply.lines)
        bytes += value + "\r";
    bytes += reply.final + "\r";
    if (m_next < m_script.size()) {
        const TLineEdit& edit = m_script[m_next++];
        // The position wraps onto the reply: at 200 on a 12-byte reply gives 8.
        const std::size_t at = bytes.empty() ? 0 : edit.at % bytes.size();
        switch (edit.kind) {
        case TLineEdit::Pass:
            break;
        case TLineEdit::Replace:
            bytes = edit.bytes;
            break;
        case TLineEdit::Insert:
            bytes.insert(at, edit.bytes);
            break;
        case TLineEdit::Cut:
            bytes.erase(at);
            break;
        case TLineEdit::Drop:
            bytes.clear();
            break;
        case TLineEdit::Flip:
            if (!bytes.empty())
                bytes[at] = char(bytes[at] ^ (edit.bytes.empty() ? 0x20 : edit.bytes[0]));
            break;
        case TLineEdit::Append:
            bytes += edit.bytes;
            break;
        }
    }
    // Writes until every byte is out or a stop is asked for. A failed or empty write waits 1 ms
    // through a poll on no descriptors.
    for (std::size_t sent = 0; sent < bytes.size() && !m_stop;) {
        const ssize_t n = ::write(m_master, bytes.data() + sent, bytes.size() - sent);
        if (n > 0)
            sent += std::size_t(n);
        else
            ::poll(nullptr, 0, 1);
    }
}

#include "cli/Interruption.h"

#include <atomic>
#include <csignal>

namespace {

// A signal handler has no object to write to: this is the one place it can leave its word. Written
// by the handler, read by the main thread.
std::atomic<int> g_caught{0};
static_assert(std::atomic<int>::is_always_lock_free, "written from a signal handler");

constexpr int kCaught[] = {SIGINT, SIGTERM, SIGHUP};
static_assert(std::size(kCaught) == 3, "one saved disposition each");

void Caught(int signal) {
    int none = 0;
    g_caught.compare_exchange_strong(none, signal);
}

} // namespace

TInterruption::TInterruption() {
    g_caught.store(0);
    struct sigaction catching {};
    catching.sa_handler = Caught;
    sigemptyset(&catching.sa_mask);
    // Reads and writes go on; the loops that wait look at the flag between their waits.
    catching.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kCaught); ++i)
        sigaction(kCaught[i], &catching, &m_before[i]);
    struct sigaction ignoring {};
    ignoring.sa_handler = SIG_IGN;
    sigemptyset(&ignoring.sa_mask);
    sigaction(SIGPIPE, &ignoring, &m_pipeBefore);
}

TInterruption::~TInterruption() {
    for (size_t i = 0; i < std::size(kCaught); ++i)
        sigaction(kCaught[i], &m_before[i], nullptr);
    sigaction(SIGPIPE, &m_pipeBefore, nullptr);
}

int TInterruption::Signal() const {
    return g_caught.load();
}

QString SignalName(int signal) {
    switch (signal) {
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("сигнал %1").arg(signal);
    }
}

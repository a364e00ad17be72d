#pragma once

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

// Runs the event loop until `done` holds, looking every `pollMs`. The loop sleeps between events, so
// the main thread's load is the program's own: a loop around processEvents(flags, ms) returns at once
// when nothing is pending and spins a core, which starves the worker and the simulated panel.
inline void WaitUntil(const std::function<bool()>& done, int pollMs = 5) {
    if (done())
        return;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(pollMs);
    loop.exec();
}

// Lets the window settle for `ms` with its event loop running.
inline void Settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The main thread's own longest stretch between two waits of its event loop, in the thread's CPU time:
// what the program holds the window up for, apart from the time the machine lets other work run.
class BusyMeter {
  public:
    BusyMeter() {
        auto* dispatcher = QAbstractEventDispatcher::instance();
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &m_context, [this] {
            if (m_running && !m_busy) {
                m_busy = true;
                m_start = ThreadCpuNs();
            }
        });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &m_context, [this] {
            if (m_running && m_busy) {
                m_busy = false;
                const long long ns = ThreadCpuNs() - m_start;
                m_longestNs = std::max(m_longestNs, ns);
                if (ns > 20000000 && std::getenv("ORVEL_BENCH_STALLS"))
                    std::fprintf(stderr, "busy %.1f ms of main-thread CPU at %.1f s\n", ns / 1e6,
                                 m_since.nsecsElapsed() / 1e9);
            }
        });
    }
    void Start() {
        m_running = true;
        m_since.start();
        m_busy = false;
        m_longestNs = 0;
    }
    void Stop() { m_running = false; }
    double LongestMs() const { return m_longestNs / 1e6; }

  private:
    static long long ThreadCpuNs() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return now.tv_sec * 1000000000LL + now.tv_nsec;
    }
    QObject m_context;
    QElapsedTimer m_since;
    bool m_running = false;
    bool m_busy = false;
    long long m_start = 0;
    long long m_longestNs = 0;
};

#pragma once

#include <QString>

#include <csignal>

// While it lives, SIGINT, SIGTERM and SIGHUP only mark the command as interrupted: the command stops
// at its next safe point and restarts the panel itself. SIGPIPE is ignored, so output that goes
// nowhere (a closed pipe) cannot end the work. The earlier dispositions come back when it goes.
// One at a time, on the main thread.
class TInterruption {
  public:
    TInterruption();
    ~TInterruption();
    TInterruption(const TInterruption&) = delete;
    TInterruption& operator=(const TInterruption&) = delete;

    // The first signal caught; 0 for none.
    int Signal() const;

  private:
    struct sigaction m_before[3];
    struct sigaction m_pipeBefore;
};

// "SIGINT" for SIGINT, and so on.
QString SignalName(int signal);

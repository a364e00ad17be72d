#pragma once

#include "link/SerialPort.h"

#include <QStringList>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

class TOutArray;

// Result codes of CheckReply.
enum TReplyCheck : int { ReplyClean = 0, LinkLost = 1, ReplyError = 2 };

// Controls of the main window the worker touches, through the update queue only.
struct TModemLinks {
    std::function<void(const QString& text)> status; // the port's opening, for the connection's status line
    std::function<void()> ended; // the worker's loop has ended and its port is closed (worker thread)
    // A panel that says nothing for this long while an answer is awaited ends the connection (the
    // command line); 0: never (the window keeps its attempts).
    int silenceLimitMs = 0;
};

// The worker thread of one connection. It owns the serial port, runs the operation loop of the
// protocol object, and offers the byte-level primitives the protocol is built on.
class TModem : public QThread {
  public:
    using TLinks = TModemLinks;

    // finalOperation runs once after the loop, whoever ended it (the protocol's reboot).
    TModem(const QString& portName, std::function<void(std::uint8_t)> runOperation, TOutArray& queue,
           TLinks links = {}, std::uint8_t finalOperation = 19);
    ~TModem() override;

    void SetOperation(std::uint8_t code);
    // Back to idle only if the code is still the one that just ran: a request made meanwhile stays.
    void FinishOperation(std::uint8_t code);
    std::uint8_t CurrentOperation() const { return m_operation.load(); }
    // Waits up to timeoutMs for an operation other than idle, or a stop, without spinning.
    void WaitForRequest(int timeoutMs);
    void RequestStop();
    bool StopRequested() const { return m_stopRequested.load(); }
    // Suspension (the update dialog flashes the panel on a thread of its own): the loop parks
    // before its next pass and stays parked, also when asked to stop, until resumed.
    void Suspend();
    void Resume();
    // On the thread that takes the port over: returns once the loop is parked or has ended, or
    // the suspension was lifted meanwhile.
    void WaitUntilParked();
    // While another thread holds the port and must keep serving its own events (the main thread
    // flashing from a file), its waits for input go through wait(handle, timeoutMs) instead of
    // blocking. Used by the thread that set it only; an empty function ends it.
    void SetForeignWait(std::function<void(int handle, int timeoutMs)> wait);
    const QString& PortName() const { return m_portName; }
    bool PortOpen() const { return m_port.IsOpen(); }
    // The connection ended because the panel said nothing for the links' silence limit. Any thread.
    bool GaveUpOnSilence() const { return m_gaveUpOnSilence.load(); }

    void OpenPort();
    void ClosePort();
    // A step of the connection for its status line.
    void Status(const QString& text) const;
    void WriteText(const QString& text); // throws SerialError
    void FlushInput();
    bool ReadUntil(QString& reply, int timeoutMs, const QString& terminator);
    bool ReadUntilAny(QString& reply, const QStringList& words, int timeoutMs);
    bool WaitReply(QString& reply, int timeoutMs, const QString& terminator);
    // Returns true when the exchange failed. An empty terminator means none: the reply line ends it.
    // terminatorFound, when given, tells whether the last attempt saw its terminator. Where the panel
    // echoes, the terminator counts only after this command's echo.
    bool SendCommand(const QString& command, QString& reply, int delayMs, bool log, bool strict,
                     const QString& terminator, int timeoutMs, int attempts, bool* terminatorFound = nullptr);
    TReplyCheck CheckReply(const QString& reply);
    // Told before each attempt after the first, so that a silent panel's retries can be shown. Set
    // and used by the thread that exchanges; an empty function ends it.
    void SetRetryReport(std::function<void(int attempt, int attempts)> report) {
        m_retryReport = std::move(report);
    }

    void Log(const QString& text);

  protected:
    void run() override;

  private:
    void ParkWhileSuspended();
    bool Collect(QString& reply, int timeoutMs, int pollMs, bool honourStop,
                 const std::function<bool(const QString&)>& found);

    bool ReadReplyOf(const QString& command, QString& reply, int timeoutMs, const QString& terminator);

    const QString m_portName;
    const std::function<void(std::uint8_t)> m_runOperation;
    const std::uint8_t m_finalOperation;
    TOutArray& m_queue;
    const TLinks m_links;
    SerialPort m_port; // used by one thread at a time: the worker, or whoever holds it suspended
    std::atomic<std::uint8_t> m_operation{1}; // written by the main thread and the worker
    std::atomic<bool> m_stopRequested{false}; // written by the main thread and the worker
    std::mutex m_requestMutex;                // with m_requested: wakes a worker waiting for work
    std::condition_variable m_requested;
    std::atomic<bool> m_runEnded{false};        // written by the worker as its last act
    std::atomic<bool> m_gaveUpOnSilence{false}; // written by the thread that holds the port
    bool m_suspended = false; // guarded by m_requestMutex; set and cleared by the main thread
    bool m_parked = false;    // guarded by m_requestMutex; written by the worker
    std::function<void(int, int)> m_retryReport; // the exchanging thread only
    bool m_loopEnded = false; // guarded by m_requestMutex; written by the worker at its end
    // Written by the thread that holds the port; m_foreignWait is read by that thread only.
    std::atomic<QThread*> m_foreignWaitThread{nullptr};
    std::function<void(int, int)> m_foreignWait;
};

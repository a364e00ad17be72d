#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>

#include <stdexcept>

// An error of the serial layer; its text is the system's own reason.
class SerialError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A thin layer over a named serial device with the panel's line settings: 19200 baud, 8 data
// bits, no parity, 2 stop bits, raw, no flow control (neither RTS/CTS nor XON/XOFF). CLOCAL is
// set, so carrier detect is ignored; HUPCL is kept as the driver has it. DTR and RTS are never
// set or cleared here: they stay as the driver leaves them on open (raised, on Linux) and close
// (dropped when HUPCL is on). The port is held exclusively while open: an advisory lock (flock)
// and TIOCEXCL, so a second open, by this program or another, fails with "in use". No thread
// affinity; real ttys and pseudo-terminals behave the same.
class SerialPort {
  public:
    // The time-out of one blocking call of the port, 4500 ms each way. Only Write blocks here:
    // reads take what is pending, and their callers wait with time-outs of their own.
    static constexpr int kCallTimeoutMs = 4500;

    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Also throws when another program (or another SerialPort) holds the device.
    void Open(const QString& device); // throws SerialError
    void Close();                     // throws SerialError
    bool IsOpen() const { return m_fd >= 0; }
    // The descriptor, for waiting on it among other events; -1 while closed.
    int Handle() const { return m_fd; }

    int BytesPending() const;            // throws SerialError
    bool WaitForInput(int timeoutMs);    // true when input is pending; throws SerialError
    QByteArray ReadAvailable();          // reads what is pending without blocking; throws SerialError
    void Write(const QByteArray& bytes); // throws SerialError, also on a write time-out
    // How long the panel has owed an answer: since the first write after the last answer heard; 0
    // while nothing is owed. Any thread may ask.
    qint64 SilentForMs() const;
    // A whole answer was read. Bytes alone are not one: a line shared with another program that
    // takes part of them gives pieces that answer nothing.
    void AnswerHeard() { m_owedSinceMs.store(0); }

  private:
    [[noreturn]] void Fail(const char* what) const;
    // Gives up the exclusive use of an open device and closes it; close's result.
    static int ReleaseAndClose(int fd);
    int m_fd = -1;
    QString m_device;
    // Steady-clock milliseconds of the first write after the last answer, 0 when none. Written by
    // the thread that holds the port, read by any.
    std::atomic<qint64> m_owedSinceMs{0};
};

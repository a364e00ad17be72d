/*
 * Runs one connection's worker thread and the serial exchanges it is built on. run opens the port,
 * then keeps handing the current operation code to the protocol callback until a stop is
 * requested, runs the final operation once, and closes the port. Operation requests, stops and
 * suspension are shared with other threads through atomics and one mutex with a condition
 * variable; every setter notifies it, so waits in WaitForRequest, WaitUntilParked and
 * ParkWhileSuspended re-check their conditions. Reads go through Collect, which adds decoded input
 * until a predicate matches or a timeout, a stop or the silence limit ends it. SendCommand builds
 * retried, echo-stripped command exchanges on top of it.
 */
#include "link/Modem.h"

#include "text/Cp1251.h"
#include "ui_queue/OutArray.h"

#include <QElapsedTimer>

#include <thread>

namespace {

void Sleep(int ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A line of text that starts a command ("+..."): the echo of an earlier command when it is not ours.
bool HoldsACommandLine(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A '+' counts only at the very start or right after a carriage return: "OK\r+CSQ: 5"
        // holds one, "A+B" does not.
        if (text[i] == QLatin1Char('+') && (i == 0 || text[i - 1] == QLatin1Char('\r')))
            return true;
    }
    return false;
}

} // namespace

TModem::TModem(const QString& portName, std::function<void(std::uint8_t)> runOperation, TOutArray& queue,
               TLinks links, std::uint8_t finalOperation)
    : m_portName(portName), m_runOperation(std::move(runOperation)), m_finalOperation(finalOperation),
      m_queue(queue), m_links(links) {}

void TModem::SetOperation(std::uint8_t code) {
    {
        // The store is made under the mutex so that a waiter between its predicate check and its
        // sleep cannot miss the notification.
        std::lock_guard lock(m_requestMutex);
        m_operation.store(code);
    }
    m_requested.notify_all();
}

void TModem::FinishOperation(std::uint8_t code) {
    std::uint8_t expected = code;
    // Resets to idle only when the value still equals code. For example, if 5 just ran and the
    // main thread set 7 meanwhile, the exchange fails and 7 stays.
    m_operation.compare_exchange_strong(expected, 0);
}

void TModem::RequestStop() {
    {
        std::lock_guard lock(m_requestMutex);
        m_stopRequested.store(true);
    }
    m_requested.notify_all();
}

void TModem::WaitForRequest(int timeoutMs) {
    std::unique_lock lock(m_requestMutex);
    // The predicate is re-checked on every wake. The call returns at the latest after timeoutMs
    // and reports nothing, so callers re-read the state themselves.
    m_requested.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                         [this] { return m_operation.load() != 0 || m_stopRequested.load() || m_suspended; });
}

void TModem::Suspend() {
    {
        std::lock_guard lock(m_requestMutex);
        m_suspended = true;
    }
    m_requested.notify_all();
}

void TModem::Resume() {
    {
        std::lock_guard lock(m_requestMutex);
        m_suspended = false;
    }
    m_requested.notify_all();
}

void TModem::WaitUntilParked() {
    std::unique_lock lock(m_requestMutex);
    // A thread that is not running ends the wait at once. Otherwise it waits for the parked flag,
    // the loop's end, or Resume.
    m_requested.wait(lock, [this] { return m_parked || m_loopEnded || !m_suspended || !isRunning(); });
}

void TModem::ParkWhileSuspended() {
    std::unique_lock lock(m_requestMutex);
    if (!m_suspended)
        return;
    // Set and announced under the lock, so WaitUntilParked on the other thread sees the parking
    // before the port is used there.
    m_parked = true;
    m_requested.notify_all();
    // A stop request does not end the parking: the port belongs to another thread until resumed.
    m_requested.wait(lock, [this] { return !m_suspended; });
    m_parked = false;
}

void TModem::SetForeignWait(std::function<void(int, int)> wait) {
    m_foreignWait = std::move(wait);
    // The calling thread is recorded only for a non-empty function. Collect takes the foreign wait
    // only on that same thread.
    m_foreignWaitThread.store(m_foreignWait ? QThread::currentThread() : nullptr);
}

TModem::~TModem() {
    // Stopping before resuming means a loop woken from parking sees the stop at its next check and
    // breaks to the final operation instead of running another pass.
    RequestStop();
    Resume(); // a parked loop would never see the stop
    wait();
    // Pairs with the store at the end of run(), so everything the thread did is seen as done
    // before the members go (Qt's own wait is invisible to the thread sanitizer).
    (void)m_runEnded.load(std::memory_order_acquire);
}

void TModem::Log(const QString& text) {
    m_queue.PostLog(text, true, true);
}

void TModem::run() {
    // The queue is given this thread's stop check until the end of run.
    m_queue.SetStopCheck([this] { return StopRequested(); });
    Log(QStringLiteral(" # Поток начал работу"));
    // Any operation requested before run is overwritten, so the first pass always runs code 1.
    m_operation.store(1);
    // A failed open requests a stop, so this loop ends after a failed attempt instead of retrying.
    while (!m_port.IsOpen() && !StopRequested())
        OpenPort();
    // When the port never opened, neither the loop nor the final operation runs.
    if (!StopRequested()) {
        while (!StopRequested()) {
            ParkWhileSuspended();
            if (StopRequested())
                break;
            // An exception from an operation is logged and turns into a stop, so the loop ends and
            // the final operation still runs.
            try {
                m_runOperation(m_operation.load());
            } catch (const std::exception& e) {
                Log(QStringLiteral(" # !!! ") + QString::fromStdString(e.what()));
                RequestStop();
            }
        }
        try {
            // The final operation runs even after a stop. Its exception is only logged, so the
            // port is still closed.
            m_runOperation(m_finalOperation);
        } catch (const std::exception& e) {
            Log(QStringLiteral(" # !!! ") + QString::fromStdString(e.what()));
        }
    }
    ClosePort();
    Log(QStringLiteral(" # Поток завершил работу"));
    // The ended callback runs on this thread, after the port is closed.
    if (m_links.ended)
        m_links.ended();
    m_queue.SetStopCheck({}); // the next producer brings its own
    {
        std::lock_guard lock(m_requestMutex);
        // Announced under the lock so that a WaitUntilParked caller wakes when the loop ends
        // without ever parking.
        m_loopEnded = true;
        m_requested.notify_all();
    }
    m_runEnded.store(true, std::memory_order_release);
}

void TModem::Status(const QString& text) const {
    if (m_links.status)
        m_links.status(text);
}

void TModem::OpenPort() {
    // Closing first means every attempt starts from a closed port.
    ClosePort();
    Status(QStringLiteral("Открываем COM порт: ") + m_portName);
    try {
        m_port.Open(m_portName);
        Log(QStringLiteral(" # Успешно открыли COM порт: ") + m_portName);
        Status(QStringLiteral("Успешно открыли COM порт: ") + m_portName);
    } catch (const SerialError& e) {
        Log(QStringLiteral(" # !!! Ошибка открытия COM порта: ") + QString::fromLocal8Bit(e.what()));
        Status(QStringLiteral("Ошибка при открытии COM порта: ") + m_portName);
        RequestStop();
    }
}

void TModem::ClosePort() {
    if (!m_port.IsOpen())
        return;
    try {
        m_port.Close();
        Log(QStringLiteral(" # Успешно закрыли COM порт: ") + m_portName);
    } catch (const SerialError& e) {
        Log(QStringLiteral(" # !!! Ошибка закрытия COM порта: ") + QString::fromLocal8Bit(e.what()));
    }
}

void TModem::WriteText(const QString& text) {
    m_port.Write(ToCp1251(text));
}

bool TModem::Collect(QString& reply, int timeoutMs, int pollMs, bool honourStop,
                     const std::function<bool(const QString&)>& found) {
    // Each call starts from an empty reply, so callers that want earlier text must append it
    // themselves.
    reply.clear();
    QElapsedTimer clock;
    clock.start();
    try {
        for (;;) {
            // The timeout is checked before reading, so the final poll wait can overrun timeoutMs
            // by up to pollMs.
            if (clock.elapsed() > timeoutMs)
                return false;
            if (honourStop && StopRequested())
                return false;
            // Everything pending is drained before the predicate is tested, so it always sees the
            // longest text available.
            while (m_port.BytesPending() > 0 && !(honourStop && StopRequested()))
                reply += FromCp1251(m_port.ReadAvailable());
            if (found(reply)) {
                m_port.AnswerHeard();
                return true;
            }
            // Measured here, after what came in was taken: a thread kept from running meanwhile
            // does not take a panel that answered for a silent one.
            if (const qint64 silent = m_port.SilentForMs();
                m_links.silenceLimitMs > 0 && silent >= m_links.silenceLimitMs) {
                // Seconds are shown truncated: 30500 ms of silence prints 30.
                Log(QStringLiteral(" # !!! Панель не отвечает %1 с: связь прекращена").arg(silent / 1000));
                m_gaveUpOnSilence.store(true);
                RequestStop();
                return false;
            }
            // Wakes as soon as input arrives instead of sleeping the whole period.
            if (m_foreignWaitThread.load() == QThread::currentThread())
                m_foreignWait(m_port.Handle(), pollMs);
            else
                m_port.WaitForInput(pollMs);
        }
    } catch (const SerialError& e) {
        // A port error ends the connection, not just this read.
        Log(QStringLiteral(" # !!! Ошибка при чтении данных из COM порта: ") +
            QString::fromLocal8Bit(e.what()));
        RequestStop();
        return false;
    }
}

bool TModem::ReadUntil(QString& reply, int timeoutMs, const QString& terminator) {
    // The match ignores case because both sides are upper-cased. The whole reply is rescanned on
    // each poll.
    const QString wanted = terminator.toUpper();
    return Collect(reply, timeoutMs, 50, true,
                   [&](const QString& text) { return text.toUpper().contains(wanted); });
}

bool TModem::ReadUntilAny(QString& reply, const QStringList& words, int timeoutMs) {
    // The match is case-sensitive. With an empty list nothing matches, so only the timeout or a
    // stop ends the call.
    return Collect(reply, timeoutMs, 50, true, [&](const QString& text) {
        for (const QString& word : words) {
            if (text.contains(word, Qt::CaseSensitive))
                return true;
        }
        return false;
    });
}

bool TModem::WaitReply(QString& reply, int timeoutMs, const QString& terminator) {
    const QString wanted = terminator.toUpper();
    // This read ignores stop requests and polls every 10 ms, so an answer can still be read after
    // a stop was asked for.
    return Collect(reply, timeoutMs, 10, false,
                   [&](const QString& text) { return text.toUpper().contains(wanted); });
}

void TModem::FlushInput() {
    if (!m_port.IsOpen())
        return;
    // A short pause before draining lets bytes that are just arriving be included.
    Sleep(2);
    QString collected;
    try {
        while (m_port.BytesPending() > 0 && !StopRequested())
            collected += FromCp1251(m_port.ReadAvailable());
    } catch (const SerialError& e) {
        Log(QStringLiteral(" # !!! Ошибка при чтении данных из COM порта: ") +
            QString::fromLocal8Bit(e.what()));
        RequestStop();
    }
    if (!collected.isEmpty()) {
        m_queue.PostLog(QStringLiteral("<<<<- ") + collected, false, false);
        // Stray input is checked for carrier loss, which requests a stop. Any other result is
        // dropped.
        CheckReply(collected);
    }
}

bool TModem::ReadReplyOf(const QString& command, QString& reply, int timeoutMs, const QString& terminator) {
    const QString wanted = terminator.toUpper();
    return Collect(reply, timeoutMs, 50, true, [&](const QString& text) {
        // After this command's echo only; before it, lines of an earlier command may still come in
        // (a late answer), and an "OK" among them is not ours.
        qsizetype from = 0;
        // With command "AT+X", the text "AT+X\rOK" is searched from just after the echo. "+Y:
        // 1\rOK" without our echo gives false. A plain "OK" with no command line in it counts.
        if (const qsizetype echo = text.indexOf(command); echo >= 0)
            from = echo + command.size();
        else if (HoldsACommandLine(text))
            return false;
        return text.toUpper().indexOf(wanted, from) >= 0;
    });
}

bool TModem::SendCommand(const QString& command, QString& reply, int delayMs, bool log, bool strict,
                         const QString& terminator, int timeoutMs, int attempts, bool* terminatorFound) {
    reply.clear();
    if (terminatorFound)
        *terminatorFound = false;
    // A closed port counts as a failed exchange with an empty reply.
    if (!m_port.IsOpen())
        return true;
    if (log)
        Log(QStringLiteral("-> com: ") + command);
    bool failed = true;
    try {
        // n advances only after a completed attempt. If a stop ends the loop before any attempt,
        // failed stays true.
        for (int n = 0; n < attempts && !StopRequested();) {
            FlushInput();
            Sleep(delayMs);
            failed = true;
            if (StopRequested())
                return true;
            reply.clear();
            // The attempt number is logged only when more than one attempt is allowed.
            if (attempts != 1 && log)
                Log(QStringLiteral(" # Попытка № ") + QString::number(n + 1));
            if (n > 0 && m_retryReport)
                m_retryReport(n + 1, attempts);
            WriteText(command + QLatin1Char('\r'));
            Sleep(delayMs);
            bool found;
            if (!terminator.isEmpty()) {
                found = ReadReplyOf(command, reply, timeoutMs, terminator);
            } else {
                found = ReadUntil(reply, timeoutMs, QStringLiteral("\r"));
                // The first line was the echo: the next line is the reply. Whatever already came
                // after the echo is kept, so a reply that arrived with it ends the wait at once.
                const qsizetype echoAt = reply.indexOf(command);
                // For command "AT+A", the reply "AT+A\r" has no line after the echo, so one more
                // line is read and appended. "AT+A\rOK\r" is already complete.
                if (found && echoAt >= 0 && command != QLatin1String("AT")) {
                    const qsizetype afterEcho = reply.indexOf(QLatin1Char('\r'), echoAt) + 1;
                    if (afterEcho <= 0 || reply.indexOf(QLatin1Char('\r'), afterEcho) < 0) {
                        QString rest;
                        found = ReadUntil(rest, timeoutMs, QStringLiteral("\r"));
                        reply += rest;
                    }
                }
            }
            if (log)
                Log(QStringLiteral("<- com:  ") + reply);
            const qsizetype echo = reply.indexOf(command);
            // Everything up to and including the echo is cut: "AT+A\rOK\r" becomes "\rOK\r".
            if (echo >= 0)
                reply = reply.mid(echo + command.size());
            if (terminatorFound)
                *terminatorFound = found;
            // Returning false means success. Otherwise the attempt counts as failed only when the
            // reply is empty or strict is set, so a non-strict, non-empty reply without its
            // terminator ends in success after the last attempt.
            if (found)
                return false;
            failed = reply.isEmpty() || strict;
            ++n;
        }
    } catch (const SerialError& e) {
        Log(QStringLiteral(" # !!! Ошибка при отправке команды COM порту: ") +
            QString::fromLocal8Bit(e.what()));
        RequestStop();
        return true;
    }
    return failed;
}

TReplyCheck TModem::CheckReply(const QString& reply) {
    // Link loss is checked before "ERROR", so "ERROR\rNO CARRIER" gives LinkLost and a stop.
    for (const char* word : {"NO CARRIER", "DISCONNECT", "BUSY"}) {
        if (reply.contains(QLatin1String(word), Qt::CaseSensitive)) {
            Log(QStringLiteral("ОШИБКА! Цифровое соединение разорвано!"));
            RequestStop();
            return LinkLost;
        }
    }
    if (reply.contains(QLatin1String("ERROR"), Qt::CaseSensitive))
        return ReplyError;
    return ReplyClean;
}

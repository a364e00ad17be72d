/*
 * Sends commands to the panel through the worker's modem and turns the answers into confirmed
 * values, field marks and failure counts. Exchange is the single path: the Request variants only
 * fill a TExchange from TTimings before calling it. m_worker being null or stopping counts as a
 * stop everywhere. Failed exchanges raise m_failedLabelled or m_failedUnlabelled, while Log,
 * LogShortfall and Refuse raise m_failedRoutines, which is what the page code compares before and
 * after a run. Free helpers cut a reply down to its value and read version numbers.
 */
#include "protocol/DevOrvel.h"

#include "text/Digits.h"
#include "ui_queue/OutArray.h"
#include "ui_queue/Synchronize.h"

#include <QScopeGuard>

#include <thread>

namespace {

// Version numbers: digits only, as a panel's version text holds them.
std::optional<quint16> StrictDecimal(const QString& text) {
    const auto value = DecimalDigits(text);
    // Values above 0xFFFF are rejected so that the cast below cannot wrap.
    if (!value || *value > 0xFFFF)
        return std::nullopt;
    return quint16(*value);
}

const QString kOk = QStringLiteral("OK");

} // namespace

QString TrimBlanksAndControls(const QString& text) {
    // Every code unit up to 32 counts, so spaces and all C0 controls are removed from both ends
    // while interior ones stay.
    const auto blankOrControl = [](QChar c) { return c.unicode() <= 32; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blankOrControl(text[start]))
        ++start;
    while (end > start && blankOrControl(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// No "OK" gives an empty string. Example: "+v\r1.23\r\rOK" loses both CRs before OK, leaving
// "+v\r1.23", and the loop keeps "1.23".
QString StripReply(const QString& raw) {
    qsizetype i = raw.indexOf(kOk, 0, Qt::CaseSensitive);
    if (i < 0)
        return {};
    while (i > 0 && raw[i - 1] == QLatin1Char('\r'))
        --i;
    QString s = TrimBlanksAndControls(raw.left(i));
    for (qsizetype cr = s.indexOf(QLatin1Char('\r')); cr >= 0; cr = s.indexOf(QLatin1Char('\r')))
        s = s.mid(cr + 1, 255);
    return s;
}

std::optional<TVersionNumbers> ParseVersionNumbers(const QString& version) {
    const qsizetype dot = version.indexOf(QLatin1Char('.'));
    // The major number is the 3 characters after the first dot, or the first 3 characters when
    // there is no dot; the minor number is the last 3. Example: "A.012.345" gives 12 and 345.
    const QString majorText = dot >= 0 ? version.mid(dot + 1, 3) : version.left(3);
    const auto major = StrictDecimal(majorText);
    const auto minor = StrictDecimal(version.right(3));
    if (!major || !minor)
        return std::nullopt;
    return TVersionNumbers{*major, *minor};
}

TDevOrvel::TDevOrvel(TOutArray& queue, TSynchronizer& sync, TTimings timings)
    : m_queue(queue), m_sync(sync), m_timings(timings) {
    // Starts the poll clock, so the first live-reading period is measured from construction.
    m_lastPoll.start();
}

bool TDevOrvel::StopRequested() const {
    TModem* worker = m_worker.load();
    // A missing worker counts as a stop, so every loop that checks this ends once the link is
    // gone.
    return !worker || worker->StopRequested();
}

void TDevOrvel::Synchronize(const std::function<void()>& fn) {
    m_sync.Synchronize(fn);
}

void TDevOrvel::Log(const QString& text) {
    // Every page routine that gives up says so in a line that begins like this.
    if (text.startsWith(u"Ошибка при чтении ") || text.startsWith(u"Ошибка при записи ")) {
        m_failedRoutines.fetch_add(1);
        if (m_links.problem)
            m_links.problem(text);
    }
    m_queue.PostLog(text, true, true);
}

void TDevOrvel::LogShortfall(const QString& text) {
    // Unlike Log, this counts whatever the text says.
    m_failedRoutines.fetch_add(1);
    if (m_links.problem)
        m_links.problem(text);
    m_queue.PostLog(text, true, true);
}

void TDevOrvel::Refuse(const QString& caption, const QString& text, const QString& logLine) {
    m_failedRoutines.fetch_add(1);
    m_queue.PostLog(logLine, true, true);
    m_queue.PostRefusal(caption, text);
}

void TDevOrvel::ReportStatus(const QString& text) {
    if (m_links.operationStatus)
        m_links.operationStatus(text);
}

void TDevOrvel::ReportResult(const QString& text) {
    m_queue.PostLog(text, true, true);
    ReportStatus(text);
}

// ---- The exchange -----------------------------------------------------------------------------

TExchangeResult TDevOrvel::Exchange(const QString& command, const TExchange& how) {
    TExchangeResult result;
    TModem* worker = m_worker.load();
    // Returned untouched when there is no worker or a stop is pending; in that case no field is
    // marked and no failure is counted.
    if (!worker || worker->StopRequested())
        return result;
    if (how.marked)
        how.marked(TFieldState::Asking);
    // Example with 3 attempts: separate means three SendCommand calls of one attempt each, with
    // retry status shown between them; otherwise one call makes all three attempts itself.
    const int exchanges = how.separateAttempts ? how.attempts : 1;
    const int attemptsEach = how.separateAttempts ? 1 : how.attempts;
    // While a silent panel's attempts run, the status bar names the field they are for.
    const QString field = how.caption.isEmpty() ? command : how.caption;
    const auto retrying = [this, &field](int attempt, int attempts) {
        ReportStatus(QStringLiteral("Панель не отвечает: «%1», попытка %2 из %3")
                         .arg(field)
                         .arg(attempt)
                         .arg(attempts));
    };
    worker->SetRetryReport(retrying);
    // The guard clears the hook on every exit, so the lambda holding this and field is not left on
    // the worker.
    const auto unhook = qScopeGuard([worker] { worker->SetRetryReport({}); });
    for (int n = 0; n < exchanges && !result.ok && !worker->StopRequested(); ++n) {
        // From the second exchange on, the status shows the attempt number, for example 2 of 3.
        if (n > 0)
            retrying(n + 1, exchanges);
        QString raw;
        bool found = false;
        const bool failed = worker->SendCommand(command, raw, how.delayMs, how.log, how.strict,
                                                how.terminator, how.timeoutMs, attemptsEach, &found);
        // Also a failed reply is checked, for its link-loss words.
        result.check = worker->CheckReply(raw);
        if (failed || !found)
            continue; // no confirmation without the terminator, strict or not
        // Only a clean reply confirms. With abortOnError any other check result sets Aborted,
        // which ends the running steps and walk, although this loop itself keeps going.
        if (result.check == ReplyClean) {
            result.value = StripReply(raw);
            result.ok = true;
        } else if (how.abortOnError) {
            Aborted.store(true);
        }
    }
    if (how.marked)
        how.marked(Confirmation(result.ok));
    if (!result.ok)
        ++(how.marked ? m_failedLabelled : m_failedUnlabelled);
    return result;
}

// Fields not set here keep TExchange's defaults.
TExchange TDevOrvel::StandardRequest() const {
    TExchange how;
    how.attempts = m_timings.requestAttempts;
    how.timeoutMs = m_timings.requestTimeoutMs;
    how.abortOnError = true;
    return how;
}

// ---- Request routines: named sets of the exchange ---------------------------------------------

bool TDevOrvel::Request(const QString& command, QString& reply) {
    const TExchangeResult result = Exchange(command, StandardRequest());
    reply = result.value;
    return result.ok;
}

bool TDevOrvel::Request(const QString& command, QString& reply, int delayMs, bool log,
                        const QString& terminator, int timeoutMs, int attempts) {
    // Starts from the standard request, so abortOnError stays set.
    TExchange how = StandardRequest();
    how.delayMs = delayMs;
    how.log = log;
    how.terminator = terminator;
    how.timeoutMs = timeoutMs;
    how.attempts = attempts;
    const TExchangeResult result = Exchange(command, how);
    reply = result.value;
    return result.ok;
}

bool TDevOrvel::RequestShortWait(const QString& command, QString& reply, bool log) {
    // The firmware-update waits make a single attempt, end on "OK" and carry no delay before the
    // command.
    return Request(command, reply, 0, log, kOk, m_timings.shortWaitMs, 1);
}

bool TDevOrvel::RequestMidWait(const QString& command, QString& reply, bool log) {
    return Request(command, reply, 0, log, kOk, m_timings.midWaitMs, 1);
}

bool TDevOrvel::RequestLongWait(const QString& command, QString& reply, bool log) {
    return Request(command, reply, 0, log, kOk, m_timings.longWaitMs, 1);
}

// All attempts run in one send, without strict matching, and a bad reply does not abort the
// operation.
TExchange TDevOrvel::NumberFieldRequest() const {
    TExchange how = StandardRequest();
    how.separateAttempts = false;
    how.strict = false;
    how.abortOnError = false;
    return how;
}

bool TDevOrvel::RequestQuiet(const QString& command, QString& reply) {
    TExchange how = StandardRequest();
    how.abortOnError = false;
    const TExchangeResult result = Exchange(command, how);
    reply = result.value;
    return result.ok;
}

bool TDevOrvel::Command(const QString& command) {
    QString reply;
    return RequestQuiet(command, reply);
}

void TDevOrvel::Pause(int ms) {
    // The sleep is skipped once stopping, but a stop arriving during the sleep does not cut it
    // short.
    if (ms > 0 && !StopRequested())
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void TDevOrvel::AbortAndStop() {
    // Aborted is set before the worker is asked to stop, so any step already running sees the
    // abort.
    Aborted.store(true);
    if (TModem* worker = m_worker.load())
        worker->RequestStop();
}

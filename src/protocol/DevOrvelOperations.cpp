#include "protocol/DevOrvel.h"

#include "protocol/MasterKey.h"

#include "ui_queue/OutArray.h"
#include "ui_queue/Synchronize.h"

#include <thread>

namespace {

void Sleep(int ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// What is left of a "+sp" reply once the echo and the "OK" are gone.
QString StopReplyLeftover(QString reply) {
    const qsizetype echo = reply.indexOf(QLatin1String("+sp"));
    if (echo >= 0)
        reply.remove(echo, 3);
    const qsizetype ok = reply.indexOf(QLatin1String("OK"));
    if (ok >= 0)
        reply.remove(ok, 2);
    return TrimBlanksAndControls(reply);
}

} // namespace

// Codes 0 and 1 hand the worker on themselves (connecting ends idle, or stops it); 17 and 19 end
// with the stop request.
// clang-format off
const TDevOrvel::TOperationRow TDevOrvel::kOperations[] = {
    // code            runs                           back to idle  lock
    {OpIdle,           &TDevOrvel::Idle,              false,        false},
    {OpConnect,        &TDevOrvel::ConnectPanel,      false,        false},
    {OpReadPage,       &TDevOrvel::ReadPage,          true,         false},
    {OpWritePage,      &TDevOrvel::WritePage,         true,         false},
    {OpReadAll,        &TDevOrvel::ReadAll,           true,         false},
    {OpWriteAll,       &TDevOrvel::WriteAll,          true,         false},
    {OpHistoryBack,    &TDevOrvel::RunRegistered,     true,         true},
    {OpHistoryForward, &TDevOrvel::RunRegistered,     true,         true},
    {OpReadHistory,    &TDevOrvel::RunRegistered,     true,         true},
    {OpStartPanel,     &TDevOrvel::StartPanel,        true,         true},
    {OpStopPanel,      &TDevOrvel::StopPanel,         true,         true},
    {OpEraseHistory,   &TDevOrvel::EraseHistory,      false,        false},
    {OpReboot,         &TDevOrvel::RebootPanel,       false,        false},
    {OpLampTest,       &TDevOrvel::LampTest,          true,         true},
    {OpWriteTexts,     &TDevOrvel::RunRegistered,     true,         true},
    {OpExportHistoryCsv, &TDevOrvel::RunRegistered,   true,         true},
    {OpReadForBackup,  &TDevOrvel::ReadAllForBackup,  true,         false},
};
// clang-format on

void TDevOrvel::RunOperation(std::uint8_t code) {
    TModem* worker = m_worker.load();
    if (!worker)
        return;
    // A flash from a file holds the line: an operation asked meanwhile (even the goodbye reboot)
    // is dropped, never run between its blocks.
    if (code != OpIdle && IdleSuspended.load()) {
        worker->Log(QStringLiteral(" # !!! Операция %1 отклонена: идет перепрошивка панели").arg(code));
        worker->FinishOperation(code);
        return;
    }
    for (const TOperationRow& row : kOperations) {
        if (row.code != code)
            continue;
        m_runningCode = code;
        if (row.lockCommands)
            DisableControls();
        // However the operation ends, a failed write included, the window gets its commands back
        // and the worker its idle.
        struct TEnd {
            TDevOrvel& device;
            TModem& worker;
            const TOperationRow& row;
            ~TEnd() {
                if (row.lockCommands)
                    device.EnableControls();
                if (row.backToIdle)
                    worker.FinishOperation(row.code);
            }
        } end{*this, *worker, row};
        (this->*row.run)();
        return;
    }
    worker->FinishOperation(code); // an unknown code is not left to spin
}

void TDevOrvel::RunRegistered() {
    if (auto it = m_operations.find(m_runningCode); it != m_operations.end() && it->second)
        it->second();
}

void TDevOrvel::PostStatusLine(const QString& text) {
    if (m_links.connectionStatus)
        m_links.connectionStatus(text);
}

bool TDevOrvel::Authorize(const QString& key, QString& message) {
    message.clear();
    if (key == QLatin1String(kFactoryMasterKey))
        return true; // the factory key needs no login
    bool ok = false;
    const int number = key.toInt(&ok, 10);
    if (!ok)
        return false;
    TModem& worker = *m_worker.load();
    const QString digits = QString::number(number).rightJustified(4, QLatin1Char('0'));
    worker.Log(QStringLiteral("Авторизация: +id=") + digits + QLatin1Char('\r'));
    worker.WriteText(QStringLiteral("+id=") + digits + QLatin1Char('\r'));
    QString reply;
    worker.ReadUntilAny(reply, {QStringLiteral("OK"), QStringLiteral("ERR"), QStringLiteral("IGN")},
                        m_timings.loginTimeoutMs);
    worker.Log(QStringLiteral("Ответ: ") + reply);
    if (reply.contains(QLatin1String("OK")))
        return true;
    if (reply.contains(QLatin1String("ERR"))) {
        message = QStringLiteral("Ошибка авторизации! Неправильно введен мастер-код!");
        return false;
    }
    if (reply.contains(QLatin1String("IGN"))) {
        message =
            QStringLiteral("Ошибка авторизации! Панель будет игнорировать команды на протяжении минуты!");
        return false;
    }
    return true; // a silent panel counts as logged in
}

void TDevOrvel::ConnectPanel() {
    try {
        ConnectSteps();
    } catch (const std::exception& e) {
        // A line that fails while connecting is a failed connection like any other.
        const QString error = QString::fromLocal8Bit(e.what());
        m_worker.load()->Log(QStringLiteral(" # !!! ") + error);
        PostStatusLine(QStringLiteral("ОШИБКА! Сбой соединения: ") + error);
        m_worker.load()->RequestStop();
    }
}

void TDevOrvel::ConnectSteps() {
    TModem& worker = *m_worker.load();
    QString key;
    if (m_links.masterKey)
        Synchronize([&] { key = m_links.masterKey(); });
    QString message;
    LoginRefused.store(false);
    if (!Authorize(key, message)) {
        LoginRefused.store(true);
        PostStatusLine(message);
        worker.RequestStop();
        return;
    }
    StopPanel();
    if (m_panelIgnores) {
        LoginRefused.store(true);
        PostStatusLine(
            QStringLiteral("Ошибка авторизации! Панель будет игнорировать команды на протяжении минуты!"));
        worker.RequestStop();
        return;
    }
    PostStatusLine(QStringLiteral("Идёт проверка версии!"));
    QString reply;
    Request(QStringLiteral("+v"), reply, 0, true, QStringLiteral("OK\r"), m_timings.versionTimeoutMs,
            m_timings.versionAttempts);
    if (reply.isEmpty()) {
        PostStatusLine(QStringLiteral("ОШИБКА! Устройство не ответило!"));
        worker.RequestStop();
    } else {
        worker.Log(QStringLiteral(" # ") + reply);
        if (worker.CheckReply(reply) == LinkLost) {
            PostStatusLine(QStringLiteral("ОШИБКА! Сбой соединения"));
            worker.RequestStop();
        } else {
            if (m_links.versionRead)
                m_links.versionRead(reply);
            VersionText = reply;
            if (const auto numbers = ParseVersionNumbers(reply)) {
                VersionMajor = numbers->major;
                VersionMinor = numbers->minor;
            } else {
                PostStatusLine(QStringLiteral("ОШИБКА при проверки версии!"));
                worker.RequestStop();
            }
        }
    }
    worker.FinishOperation(OpConnect);
    if (worker.StopRequested())
        return;
    PostStatusLine(QStringLiteral("СОЕДИНЕНИЕ УСТАНОВЛЕНО"));
    if (m_links.connected)
        m_links.connected();
    if (worker.StopRequested())
        return;
    Sleep(m_timings.afterConnectMs);
    if (m_links.resetUpdateState)
        Synchronize(m_links.resetUpdateState);
    if (m_links.offerUpdate) {
        const quint16 major = VersionMajor;
        const quint16 minor = VersionMinor;
        Synchronize([&] { m_links.offerUpdate(major, minor); });
    }
}

void TDevOrvel::StopPanel() {
    TModem& worker = *m_worker.load();
    PanelStopped.store(false);
    m_panelIgnores = false;
    for (int i = 0; i < 3; ++i)
        worker.WriteText(QStringLiteral("[\r"));
    // Every "+sp" is answered by its own "OK". An answer slower than the wait (a long pending text)
    // arrives with the next one; its "OK"s are counted, so the loop never ends with an answer still
    // on its way, which the next command would take for its own.
    int sent = 0;
    int answered = 0;
    QString leftover;
    do {
        worker.WriteText(QStringLiteral("+sp\r"));
        ++sent;
        worker.Log(QStringLiteral("+sp"));
        QString reply;
        worker.ReadUntil(reply, m_timings.stopReplyMs, QStringLiteral("OK"));
        worker.Log(reply);
        answered += int(reply.count(QLatin1String("OK")));
        leftover = StopReplyLeftover(reply);
        while (leftover.isEmpty() && answered < sent && !worker.StopRequested()) {
            worker.ReadUntil(reply, m_timings.stopReplyMs, QStringLiteral("OK"));
            if (reply.isEmpty())
                break; // a silent panel owes nothing more
            worker.Log(reply);
            answered += int(reply.count(QLatin1String("OK")));
            leftover = StopReplyLeftover(reply);
        }
        // A panel that ignores the tool after wrong keys answers "IGN" to everything, for a minute.
        m_panelIgnores = leftover == QLatin1String("IGN");
    } while (!leftover.isEmpty() && !m_panelIgnores && sent < m_timings.stopRepeats &&
             !worker.StopRequested());
    PanelStopped.store(leftover.isEmpty() && answered > 0);
    if (m_panelIgnores) {
        worker.Log(QStringLiteral(" # !!! Панель игнорирует команды: ответ IGN"));
        ReportResult(
            QStringLiteral("Панель не остановилась: она игнорирует команды после неверного мастер-кода."));
    } else if (!leftover.isEmpty()) {
        worker.Log(QStringLiteral(" # !!! Панель не остановилась: ответ на +sp без \"OK\""));
        ReportResult(QStringLiteral("Панель не остановилась: на команду остановки нет ответа \"OK\"."));
    } else if (answered == 0) {
        ReportResult(QStringLiteral("Панель не ответила на команду остановки."));
    } else {
        ReportResult(QStringLiteral("Панель остановлена."));
    }
}

void TDevOrvel::StartPanel() {
    TModem& worker = *m_worker.load();
    worker.WriteText(QStringLiteral("+qt\r"));
    worker.Log(QStringLiteral("com<-+qt"));
    QString reply;
    const bool answered = worker.WaitReply(reply, m_timings.startReplyMs, QStringLiteral("OK"));
    worker.Log(reply);
    ReportResult(answered ? QStringLiteral("Панель запущена.")
                          : QStringLiteral("Панель не ответила на команду запуска."));
}

void TDevOrvel::RebootPanel() {
    TModem& worker = *m_worker.load();
    try {
        worker.WriteText(QStringLiteral("+rb\r"));
        worker.Log(QStringLiteral("com<-+rb"));
        worker.FlushInput();
    } catch (const std::exception&) {
        // The panel is let go of either way.
    }
    worker.RequestStop();
}

void TDevOrvel::LampTest() {
    QString reply;
    const bool failed = m_worker.load()->SendCommand(QStringLiteral("+t"), reply, 0, true, false, QString(),
                                                     m_timings.lampTestMs, 1);
    ReportResult(failed ? QStringLiteral("Тест светодиодов: панель не ответила.")
                        : QStringLiteral("Тест светодиодов панели выполнен."));
}

void TDevOrvel::EraseHistory() {
    TModem& worker = *m_worker.load();
    DisableControls();
    if (m_links.showWaiting)
        Synchronize([&] { m_links.showWaiting(true); });
    bool erased = false;
    try {
        if (BeforeEraseHistory)
            BeforeEraseHistory();
        QString reply;
        worker.SendCommand(QStringLiteral("+FH"), reply, 0, true, false, QStringLiteral("OK\r"),
                           m_timings.eraseTimeoutMs, m_timings.eraseAttempts, &erased);
    } catch (const std::exception&) {
    }
    // The panel restarts after the erase: the window connects anew and says so after this.
    ReportResult(erased ? QStringLiteral("Журнал событий панели очищен.")
                        : QStringLiteral("Панель не подтвердила очистку журнала событий."));
    worker.RequestStop();
    if (m_links.showWaiting)
        Synchronize([&] { m_links.showWaiting(false); });
    EnableControls();
}

void TDevOrvel::Idle() {
    TModem& worker = *m_worker.load();
    if (IdleSuspended.load()) {
        // Held by the firmware update: wait for work instead of spinning, so a request still
        // starts at once.
        IdleHeldPasses.fetch_add(1);
        worker.WaitForRequest(20);
        return;
    }
    try {
        worker.FlushInput();
        const int live = LivePage();
        if (live >= 0 && CurrentPage.load() == live && m_lastPoll.elapsed() >= m_timings.livePollPeriodMs)
            PollLiveReadings();
    } catch (const std::exception& e) {
        worker.Log(QStringLiteral(" # !!! Ошибка при работе с COM портом: ") +
                   QString::fromLocal8Bit(e.what()));
        worker.RequestStop();
    }
    worker.WaitForRequest(m_timings.idleWaitMs);
}

void TDevOrvel::PollLiveReadings() {
    TLiveReadings readings;
    bool lastOk = false;
    for (int n = 0; n < 3; ++n) {
        QString reply;
        const bool ok = Request(QStringLiteral("+c") + QString::number(n), reply);
        if (n == 2)
            lastOk = ok;
        if (!ok)
            continue;
        bool isHex = false;
        const int value = reply.trimmed().toInt(&isHex, 16);
        if (!isHex)
            return; // nothing posted, and the next idle pass polls again
        readings[size_t(n)] = value;
    }
    if (!lastOk)
        return;
    // Only the readings actually taken reach the page.
    if (const TPageRoutines* live = RoutinesOf(LivePage()))
        live->liveReadings(readings);
    m_lastPoll.restart();
}

void TDevOrvel::SetCommandsLocked(bool locked) {
    if (m_links.lockCommands)
        m_links.lockCommands(locked);
}

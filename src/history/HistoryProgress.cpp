/*
 * Tracks a whole-log download across threads. The worker calls Start, then Step as records arrive,
 * then Finish, and each call writes separate atomics. The main thread takes a Snapshot and turns
 * its numbers into the status text.
 */
#include "history/HistoryProgress.h"

#include <algorithm>
#include <chrono>

namespace {

qint64 NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Minutes and seconds under an hour, hours added in front above that: 125 gives 2:05, and 3725
// gives 1:02:05, with the minutes padded to 02 once hours lead.
QString Duration(qint64 seconds) {
    const QString minutesSeconds =
        QStringLiteral("%1:%2").arg(seconds / 60 % 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (seconds < 3600)
        return minutesSeconds;
    return QStringLiteral("%1:%2")
        .arg(seconds / 3600)
        .arg(minutesSeconds.rightJustified(5, QLatin1Char('0')));
}

} // namespace

void THistoryProgress::Start(int total) {
    m_done.store(0);
    m_total.store(total);
    m_startedMs.store(NowMs());
    m_running.store(true);
}

void THistoryProgress::Step(int done) {
    m_done.store(done);
}

void THistoryProgress::Finish() {
    m_running.store(false);
}

THistoryProgress::TSnapshot THistoryProgress::Snapshot() const {
    TSnapshot snapshot;
    snapshot.running = m_running.load();
    snapshot.done = m_done.load();
    snapshot.total = m_total.load();
    snapshot.elapsedMs = NowMs() - m_startedMs.load();
    return snapshot;
}

QString HistoryProgressText(int done, int total, qint64 elapsedMs) {
    QString text = QStringLiteral("Прочитано ячеек журнала: %1").arg(done);
    if (total <= 0)
        return text;
    // A count past the expected total raises the total, so the number left never goes negative.
    total = std::max(total, done);
    text += QStringLiteral(" из %1").arg(total);
    if (done > 0) {
        // Rounded up, so the last second still shows as one.
        const qint64 leftMs = elapsedMs * (total - done) / done;
        text += QStringLiteral(", осталось ") + Duration((leftMs + 999) / 1000);
    }
    return text;
}

// The whole event log into the text file through the history page's "Start" button, against the
// simulated panel paced at 19200 baud 8N2 with a 4000-record log, then again after the panel logged
// 50 more (only those come from the panel: the rest is in the store). Prints records per second against
// the wire limit of the bytes both ways, the longest gap of a 10 ms timer on the main thread, that of
// a thread that only sleeps (what the machine itself holds back), and the main thread's longest busy
// stretch in its own CPU time.
#include "history/f_history.h"
#include "link/Modem.h"
#include "shell/MainForm.h"
#include "sim/HistoryLog.h"

#include "BenchSession.h"
#include "BenchWait.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int records = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4000;

    TBenchSession session;
    session.panel->WithState([&](sim::PanelState& s) { sim::FillHistory(s, records, quint16(records), 1); });
    QDir::setCurrent(session.dir.path()); // the text file goes to the working directory
    TForm1 form(session.WindowOptions());
    if (!session.Connect(form))
        return 1;
    Settle(300);

    auto* page = form.PageAs<TformHistory>(TPageId::History);
    form.ShowPage(page);
    page->btnStart->show();

    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer stallMeter;
    QObject::connect(&stallMeter, &QTimer::timeout, [&] {
        const qint64 gap = sinceTick.restart();
        longestGap = std::max(longestGap, gap);
        if (gap > 40 && getenv("ORVEL_BENCH_STALLS"))
            std::fprintf(stderr, "stall %lld ms at %.1f s, log %d lines\n", static_cast<long long>(gap),
                         clock.nsecsElapsed() / 1e9, form.Memo1->blockCount());
    });
    // A plain thread that only sleeps: its oversleeps show what the machine itself holds back.
    std::atomic<bool> controlRunning{true};   // written by the main thread
    std::atomic<long long> controlLongest{0}; // written by the control thread
    std::thread control([&] {
        auto last = std::chrono::steady_clock::now();
        while (controlRunning) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const auto now = std::chrono::steady_clock::now();
            const long long gap = std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
            last = now;
            if (gap > controlLongest)
                controlLongest = gap;
            if (gap > 40 && getenv("ORVEL_BENCH_STALLS"))
                std::fprintf(stderr, "control thread gap %lld ms at %.1f s\n", gap,
                             clock.nsecsElapsed() / 1e9);
        }
    });
    session.StartCounting();
    BusyMeter busy;
    busy.Start();
    clock.start();
    sinceTick.start();
    stallMeter.start(10);
    page->btnStart->click();
    // Done once the worker has taken the operation and is idle again.
    bool started = false;
    WaitUntil([&] {
        const int operation = form.Worker() ? form.Worker()->CurrentOperation() : 0;
        started = started || operation != 0;
        return started && operation == 0;
    });
    stallMeter.stop();
    busy.Stop();
    controlRunning = false;
    control.join();
    const double seconds = clock.nsecsElapsed() / 1e9;
    const long bytes = session.BytesFromPanel() + session.BytesToPanel();
    const double wire = bytes * 11.0 / 19200.0;
    QFile text(session.dir.filePath(QStringLiteral("История.txt")));
    text.open(QIODevice::ReadOnly);
    const long lines = long(text.readAll().count("\r\n"));
    std::printf("text export of %d records: %.2f s, %ld lines written, %ld bytes both ways, wire %.2f s\n",
                records, seconds, lines, bytes, wire);
    std::printf(
        "%.1f records/s, wire limit %.1f records/s: %.2f of the wire limit (target at least 0.9: %s)\n",
        records / seconds, records / wire, wire / seconds, wire / seconds >= 0.9 ? "met" : "NOT met");
    std::printf("longest main-thread stall %lld ms (target at most 50 ms: %s)\n",
                static_cast<long long>(longestGap), longestGap <= 50 ? "met" : "NOT met");
    std::printf("longest gap of a thread that only sleeps 10 ms: %lld ms (the machine's own share of it)\n",
                controlLongest.load());
    std::printf("longest main-thread busy stretch in its own CPU time %.1f ms (target at most 50 ms: %s)\n",
                busy.LongestMs(), busy.LongestMs() <= 50 ? "met" : "NOT met");

    // The panel logs 50 more; the second export fetches only those (and the newest stored again).
    session.panel->WithState([&](sim::PanelState& s) {
        sim::PanelState fresh = s;
        sim::FillHistory(fresh, 50, quint16(records + 50), 2);
        for (const auto& [number, raw] : fresh.historyRecords)
            s.historyRecords[number] = raw;
        s.historyPosition = quint16(records + 50);
    });
    session.StartCounting();
    longestGap = 0;
    sinceTick.start();
    stallMeter.start(10);
    QElapsedTimer second;
    second.start();
    page->btnStart->click();
    started = false;
    WaitUntil([&] {
        const int operation = form.Worker() ? form.Worker()->CurrentOperation() : 0;
        started = started || operation != 0;
        return started && operation == 0;
    });
    stallMeter.stop();
    const double secondSeconds = second.nsecsElapsed() / 1e9;
    text.close();
    text.open(QIODevice::ReadOnly);
    const long secondLines = long(text.readAll().count("\r\n"));
    std::printf("second export after 50 new records: %.2f s, %ld lines written, %ld bytes both ways "
                "(target within 3 s: %s), longest main-thread stall %lld ms\n",
                secondSeconds, secondLines, session.BytesFromPanel() + session.BytesToPanel(),
                secondSeconds <= 3 ? "met" : "NOT met", static_cast<long long>(longestGap));
    form.tbtnDisconnectClick();
    return 0;
}

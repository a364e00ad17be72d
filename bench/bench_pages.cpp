// Read-all and write-all through the main window against the simulated panel paced at 19200 baud
// 8N2. For each: the measured time over the wire time of the bytes both ways, and the longest gap
// of a 10 ms timer on the main thread while it ran (the window's worst stall).
#include "link/Modem.h"
#include "shell/MainForm.h"

#include "BenchSession.h"
#include "BenchWait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);

    TBenchSession session;
    TForm1 form(session.WindowOptions());
    if (!session.Connect(form))
        return 1;

    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer stallMeter;
    QObject::connect(&stallMeter, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, sinceTick.restart()); });

    const auto run = [&](const char* name, void (TForm1::*command)()) {
        session.StartCounting();
        const int boxesBefore = session.boxesAnswered;
        QElapsedTimer clock;
        clock.start();
        sinceTick.start();
        longestGap = 0;
        stallMeter.start(10);
        (form.*command)();
        // When the worker has done its part, apart from the window showing the closing box.
        qint64 workerDoneNs = 0;
        QTimer workerWatch;
        QObject::connect(&workerWatch, &QTimer::timeout, [&] {
            if (!workerDoneNs && form.Worker() && form.Worker()->CurrentOperation() == 0)
                workerDoneNs = clock.nsecsElapsed();
        });
        workerWatch.start(1);
        WaitUntil([&] { return session.boxesAnswered > boxesBefore; });
        workerWatch.stop();
        stallMeter.stop();
        const double seconds = clock.nsecsElapsed() / 1e9;
        const long bytes = session.BytesFromPanel() + session.BytesToPanel();
        const double wire = bytes * 11.0 / 19200.0;
        std::printf("%s: %.3f s (worker done at %.3f s), %ld bytes both ways, wire %.3f s, ratio %.2f "
                    "(worker alone %.2f), longest main-thread stall %lld ms\n",
                    name, seconds, workerDoneNs / 1e9, bytes, wire, seconds / wire, workerDoneNs / 1e9 / wire,
                    static_cast<long long>(longestGap));
    };
    // The worker ends connecting with a short pause and the update dialog's calls; let it settle.
    Settle(300);
    run("read-all", &TForm1::tbtnReadAllClick);
    run("write-all", &TForm1::tbtnWriteAllClick);
    form.tbtnDisconnectClick();
    return 0;
}

// Read-all and write-all through the main window against the simulated panel paced at 19200 baud
// 8N2. For each: the measured time over the wire time of the bytes both ways, and the longest gap
// of a 10 ms timer on the main thread while it ran (the window's worst stall); then the measured time
// over the wire time plus the fixed pauses the protocol prescribes, which shows what the tool adds.
#include "link/Modem.h"
#include "protocol/Timings.h"
#include "shell/MainForm.h"

#include "BenchSession.h"
#include "BenchWait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The pauses the protocol itself prescribes for the commands the panel received: after the records
// of "+p", "+z" and "+T", before "+rip=" is sent and again before its reply, the same around "+k="
// with its own length, and after the user codes are written (which "+fmw=" begins).
double FixedPausesMs(const std::vector<std::string>& lines, const TTimings& timings) {
    double ms = 0;
    for (const std::string& line : lines) {
        if (line == "+p" || line == "+z" || line == "+T")
            ms += timings.recordsPauseMs;
        else if (line.starts_with("+rip="))
            ms += 2 * timings.serverAddressDelayMs;
        else if (line.starts_with("+k="))
            ms += 2 * timings.codeCountDelayMs;
        else if (line.starts_with("+fmw="))
            ms += timings.codesWrittenPauseMs;
    }
    return ms;
}

} // namespace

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
        const size_t linesBefore = session.panel->Received().size();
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
        const auto lines = session.panel->Received();
        const double pauses =
            FixedPausesMs(std::vector<std::string>(lines.begin() + std::ptrdiff_t(linesBefore), lines.end()),
                          TTimings{}) /
            1000.0;
        std::printf("%s: %.3f s (worker done at %.3f s), %ld bytes both ways, wire %.3f s, ratio %.2f "
                    "(worker alone %.2f), longest main-thread stall %lld ms\n",
                    name, seconds, workerDoneNs / 1e9, bytes, wire, seconds / wire, workerDoneNs / 1e9 / wire,
                    static_cast<long long>(longestGap));
        const double ratio = seconds / (wire + pauses);
        std::printf(
            "%s: the protocol's fixed pauses %.3f s; ratio against wire plus pauses %.2f (worker alone "
            "%.2f; target at most 1.1: %s)\n",
            name, pauses, ratio, workerDoneNs / 1e9 / (wire + pauses), ratio <= 1.1 ? "met" : "NOT met");
    };
    // The worker ends connecting with a short pause and the update dialog's calls; let it settle.
    Settle(300);
    run("read-all", &TForm1::tbtnReadAllClick);
    run("write-all", &TForm1::tbtnWriteAllClick);
    form.tbtnDisconnectClick();
    return 0;
}

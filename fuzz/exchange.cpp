// The exchange with the panel over a scripted line: connecting (log-in, version, stop), each page's
// read and write, read-all, stopping and starting the panel, with the panel's replies altered as the
// input says. Every operation ends, the window stays usable, and what a read put on the pages is
// what the pages accept: saved, loaded and saved again, the settings file does not change.
#include "FuzzSupport.h"
#include "ScriptedLine.h"
#include "WindowSupport.h"

#include "link/Modem.h"
#include "protocol/OpCodes.h"
#include "shell/ConnectDlg.h"
#include "shell/SplashDlg.h"
#include "ui_queue/OutArray.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// Short waits: a reply comes at once or not at all, so time-outs only decide how long a lost reply
// costs.
TTimings FastTimings() {
    TTimings t;
    t.requestTimeoutMs = 60;
    t.loginTimeoutMs = 80;
    t.recordsPauseMs = 1;
    t.historyRecordTimeoutMs = 60;
    t.versionTimeoutMs = 60;
    t.afterConnectMs = 1;
    t.stopRepeats = 3;
    t.startReplyMs = 60;
    t.lampTestMs = 20;
    t.eraseTimeoutMs = 60;
    t.livePollPeriodMs = 100;
    t.reconnectAfterUpdateMs = 1;
    t.codeCountDelayMs = 1;
    t.codesWrittenPauseMs = 1;
    t.serverAddressDelayMs = 1;
    t.serverAddressTimeoutMs = 60;
    t.shortWaitMs = 60;
    t.midWaitMs = 60;
    t.longWaitMs = 60;
    t.fileFlashFinalWaitMs = 10;
    t.updateFinalWaitMs = 10;
    t.flashStepMs = 1;
    t.flashErrorPauseMs = 1;
    return t;
}

struct TWorld {
    TFuzzWindow pages{FastTimings()};
    QString port; // the line of the input being run
    QTimer answer;
};

TWorld& World() {
    static TWorld* world = [] {
        auto* w = new TWorld; // lives as long as the process, like the fuzzer
        TForm1* window = w->pages.window.get();
        // The installer at the keyboard: the connect dialog gets the line and OK, every other
        // dialog its default answer.
        QObject::connect(&w->answer, &QTimer::timeout, [w, window] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* connect = qobject_cast<TdlgConnect*>(modal)) {
                connect->ComPorts->setEditText(w->port);
                connect->OKBtn->click();
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                box->accept();
            } else if (modal == static_cast<QDialog*>(&window->SplashDialog())) {
                // A failed connection leaves the dialog open with its reason until the user cancels.
                TModem* worker = window->Worker();
                if (!worker || worker->StopRequested() || worker->isFinished())
                    window->SplashDialog().CancelBtn->click();
            } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                dialog->reject();
            }
        });
        w->answer.start(2);
        return w;
    }();
    return *world;
}

// Runs the event loop until done holds; a hang is a finding.
void WaitUntil(const std::function<bool()>& done, const char* what) {
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > 20000)
            loop.quit();
    });
    poll.start(2);
    if (!done())
        loop.exec();
    FUZZ_CHECK(done(), QString::fromLatin1(what));
}

void WaitForIdle(TForm1& window) {
    WaitUntil([&] { return !window.Worker() || window.Worker()->CurrentOperation() == OpIdle; },
              "the operation ends");
    WaitUntil([&] { return window.Queue().PeekKind() == 0; }, "what the operation posted is applied");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnsureApplication();
    World();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    TWorld& world = World();
    TForm1& window = *world.pages.window;
    // First byte: what the installer does once connected; the rest: how the replies are altered.
    const int action = data[0] % (2 * kPageCount + 3);
    ScriptedLine line(ScriptedLine::ParseScript(data + 1, size - 1));
    world.port = line.SlavePath();

    window.mnuConnectClick();
    WaitForIdle(window);
    if (window.Connected()) {
        if (action < 2 * kPageCount) {
            window.ShowPage(window.Pages()[size_t(action % kPageCount)]);
            if (action < kPageCount)
                window.tbtnReadClick();
            else
                window.tbtnWriteClick();
        } else if (action == 2 * kPageCount) {
            window.tbtnReadAllClick();
        } else if (action == 2 * kPageCount + 1) {
            window.RequestOperation(OpStopPanel);
            WaitForIdle(window);
            window.RequestOperation(OpStartPanel);
        }
        WaitForIdle(window);
    }
    // The live reading boxes of the ADC page are written too, but they show the panel's loops, not a
    // setting: a load resets them to "обрыв" until the next reading.
    CheckSettingsRoundTrip(world.pages, "what a read shows, the page keeps through a save and a load",
                           [](const QString& key) { return key.startsWith(QLatin1String("etKOMts")); });
    window.tbtnDisconnectClick();
    WaitUntil([&] { return !window.Connected(); }, "the connection ends");
    return 0;
}

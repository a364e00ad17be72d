/*
 * Checks every TTimings default against the panel's values. It then runs each TDevOrvel exchange
 * against a pty that never answers and counts the command lines sent. Because the attempt counts
 * are changed to values no default has, the number of repeats shows which timing fields an
 * exchange read. Shrunk time-outs keep the silent exchanges short.
 */
#include "protocol/DevOrvel.h"

#include "support/PortDevice.h"
#include "support/PtyPeer.h"
#include "support/QueueLog.h"
#include "ui_queue/OutArray.h"
#include "ui_queue/Synchronize.h"

#include <gtest/gtest.h>

#include <functional>

// The defaults are the panel's own values; the program runs on them.
TEST(Timings, DefaultsAreThePanelsOwn) {
    // Each row pairs a pointer to a TTimings member with its expected default and a label for the
    // failure message.
    struct Row {
        int TTimings::*field;
        int value;
        const char* name;
    };
    const TTimings defaults;
    for (const Row& row : {
             Row{&TTimings::requestTimeoutMs, 4500, "request time-out"},
             Row{&TTimings::requestAttempts, 3, "request attempts"},
             Row{&TTimings::shortWaitMs, 2500, "short wait"},
             Row{&TTimings::midWaitMs, 5000, "mid wait"},
             Row{&TTimings::longWaitMs, 15000, "long wait"},
             Row{&TTimings::loginTimeoutMs, 4500, "+id="},
             Row{&TTimings::stopReplyMs, 200, "+sp"},
             Row{&TTimings::stopRepeats, 100, "+sp repeats"},
             Row{&TTimings::versionTimeoutMs, 1000, "+v time-out"},
             Row{&TTimings::versionAttempts, 6, "+v attempts"},
             Row{&TTimings::afterConnectMs, 100, "after connecting"},
             Row{&TTimings::startReplyMs, 600, "+qt"},
             Row{&TTimings::lampTestMs, 500, "+t"},
             Row{&TTimings::eraseTimeoutMs, 25000, "+FH time-out"},
             Row{&TTimings::eraseAttempts, 3, "+FH attempts"},
             Row{&TTimings::livePollPeriodMs, 3000, "live poll"},
             Row{&TTimings::reconnectAfterUpdateMs, 100, "reconnect after an update"},
             Row{&TTimings::codeCountDelayMs, 250, "+k= delay"},
             Row{&TTimings::codesWrittenPauseMs, 100, "after the codes"},
             Row{&TTimings::serverAddressDelayMs, 150, "+rip= delay"},
             Row{&TTimings::serverAddressTimeoutMs, 500, "+rip= time-out"},
             Row{&TTimings::flashTries, 3, "flash tries"},
             Row{&TTimings::fileFlashFinalWaitMs, 15000, "final wait of a flash from a file"},
             Row{&TTimings::updateFinalWaitMs, 45300, "final wait of the update dialog"},
             Row{&TTimings::flashStepMs, 150, "progress step of the final waits"},
             Row{&TTimings::flashErrorPauseMs, 100, "before a flash error line"},
         }) {
        // The member pointer is applied to a default-built TTimings, so one loop checks every
        // field.
        EXPECT_EQ(defaults.*row.field, row.value) << row.name;
    }
}

namespace {

// The protocol object on a silent pty, with its timings shrunk to a few milliseconds each and
// its attempt counts set to values no default has, so every exchange shows which fields it took.
struct SilentPanel : ::testing::Test {
    // Every wait is cut to 20 ms so silent exchanges end quickly. The attempt counts 4, 5 and 2
    // differ from the defaults 3, 6 and 3, so the repeat count of a line tells which count field
    // was used.
    static TTimings Shrunk() {
        TTimings t;
        t.requestTimeoutMs = t.shortWaitMs = t.midWaitMs = t.longWaitMs = 20;
        t.loginTimeoutMs = t.stopReplyMs = t.versionTimeoutMs = t.startReplyMs = t.lampTestMs = 20;
        t.eraseTimeoutMs = 20;
        // Zero removes the pause after connecting, so ConnectPanel sends its lines without waiting
        // first.
        t.afterConnectMs = 0;
        t.requestAttempts = 4;
        t.versionAttempts = 5;
        t.eraseAttempts = 2;
        return t;
    }
    PtyPeer peer;
    TPortDevice port{peer.SlavePath(), Shrunk()};
    TDevOrvel& device = port.device;
    TModem& modem = port.modem;
    // The lambda installed in SetUp returns this member when the device asks for it, so a test can
    // set it before connecting.
    QString masterKey;

    void SetUp() override {
        TDevOrvel::TWindowLinks links;
        links.masterKey = [this] { return masterKey; };
        device.SetLinks(links);
    }

    QStringList SentLines() { return peer.ReceivedLines(); }
};

} // namespace

// Each exchange against a panel that never answers: the lines it sends show the attempt count it
// took, and with every time-out shrunk the whole table runs in well under a second.
TEST_F(SilentPanel, EachExchangeTakesItsTimingFields) {
    struct Row {
        const char* name;
        std::function<void(TDevOrvel&)> run;
        QStringList lines;
    };
    QString reply;
    const std::vector<Row> rows = {
        {"standard request", [&](TDevOrvel& d) { d.Request("+o", reply); }, QStringList(4, "+o")},
        {"short wait", [&](TDevOrvel& d) { d.RequestShortWait("+BL", reply); }, {"+BL"}},
        {"mid wait", [&](TDevOrvel& d) { d.RequestMidWait("+BE", reply); }, {"+BE"}},
        {"long wait", [&](TDevOrvel& d) { d.RequestLongWait("+EE", reply); }, {"+EE"}},
        {"start", [](TDevOrvel& d) { d.StartPanel(); }, {"+qt"}},
        {"lamp test", [](TDevOrvel& d) { d.LampTest(); }, {"+t"}},
        {"erase", [](TDevOrvel& d) { d.EraseHistory(); }, QStringList(2, "+FH")},
    };
    // For each row: first read away any pending input, then note how many lines were already sent.
    // Next the modem's operation is set to OpIdle and the exchange runs. Only the lines it added
    // are compared.
    for (const Row& row : rows) {
        peer.ReadAvailable(20);
        const qsizetype before = SentLines().size();
        modem.SetOperation(OpIdle);
        row.run(device);
        // For example, the standard request must show "+o" four times, the requestAttempts value,
        // and the erase must show "+FH" twice, the eraseAttempts value.
        EXPECT_EQ(SentLines().mid(before), row.lines) << row.name;
    }
}

// Connecting sends "+id=" with the master key, then three "[" lines and one "+sp", and then "+v"
// five times, the versionAttempts value.
TEST_F(SilentPanel, ConnectingTakesTheLoginStopAndVersionFields) {
    masterKey = "1234";
    device.ConnectPanel();
    QStringList expected{"+id=1234", "[", "[", "[", "+sp"};
    expected += QStringList(5, "+v");
    EXPECT_EQ(SentLines(), expected);
}

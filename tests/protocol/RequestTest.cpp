#include "protocol/DevOrvel.h"

#include "transfer/Transfer.h"

#include "link/Modem.h"
#include "sim/Panel.h"
#include "support/PortDevice.h"
#include "support/PtyPeer.h"
#include "support/QueueLog.h"
#include "ui_queue/ApplyRecord.h"
#include "ui_queue/OutArray.h"
#include "ui_queue/StatusColour.h"
#include "ui_queue/Synchronize.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(StripReply, ValueIsTheLastLineBeforeTheFirstOk) {
    struct Case {
        const char* raw;
        const char* value;
    };
    const QString longLine(300, QLatin1Char('x'));
    for (const Case& c : {
             Case{"\r0050\rOK\r", "0050"},
             Case{"OK\r", ""},
             Case{"no terminator", ""},
             Case{"\rfirst\r  second \r\rOK\r", "  second"}, // blanks at the start of the last line stay
             Case{"\rBOOK 12\rOK\r", "BO"},                  // a value holding "OK" ends before it
             Case{"ok\r", ""},                               // case counts
             Case{"9:5:3 1/2/11\rOK", "9:5:3 1/2/11"},
         }) {
        EXPECT_EQ(StripReply(c.raw), c.value) << c.raw;
    }
    EXPECT_EQ(StripReply("\r" + longLine + "\rOK"), longLine);            // a first line is not cut
    EXPECT_EQ(StripReply("a\r" + longLine + "\rOK"), longLine.left(255)); // a following line is
}

TEST(SpacesToZeros, BlanksBecomeZeros) {
    EXPECT_EQ(SpacesToZeros(" 1 . 2 "), "010.020");
}

TEST(VersionNumbers, TakenAfterTheFirstDotAndAtTheEnd) {
    struct Case {
        const char* text;
        bool ok;
        int major;
        int minor;
    };
    for (const Case& c : {Case{"ORVEL11 v.002.005", true, 2, 5}, Case{"v.123.456", true, 123, 456},
                          Case{"0070017", true, 7, 17}, Case{"ORVEL11 v.0a2.005", false, 0, 0},
                          Case{"v.002.0x5", false, 0, 0}, Case{"ab", false, 0, 0}}) {
        const auto numbers = ParseVersionNumbers(c.text);
        ASSERT_EQ(numbers.has_value(), c.ok) << c.text;
        if (numbers) {
            EXPECT_EQ(numbers->major, c.major) << c.text;
            EXPECT_EQ(numbers->minor, c.minor) << c.text;
        }
    }
}

namespace {

// The protocol object on a worker whose port is the test's pty; routines run on the test thread.
struct ExchangeFixture : ::testing::Test {
    static TTimings Shortened() {
        TTimings timings;
        timings.requestTimeoutMs = 150;
        return timings;
    }
    PtyPeer peer;
    TPortDevice port{peer.SlavePath(), Shortened()};
    TOutArray& queue = port.queue;
    TDevOrvel& device = port.device;
    TModem& modem = port.modem;
    QWidget window; // holds the page's controls, where the drain finds them
    QLabel label{&window};
    QLineEdit field{&window};

    // A page of one field, "caa", and its label, as the transfers see a page.
    struct TOneField : TTransferEvents {
        TOneField(TOutArray& queue, QLineEdit& field, QLabel& label)
            : queue(queue), field(field), label(label) {}
        void Took(const QString&, const QString& value) override {
            queue.PostControl(ViewTargetOf(&field), value);
        }
        void Shown(const QString&, const QString& value) override {
            queue.PostPutBack(ViewTargetOf(&field), value);
        }
        void Marked(const QStringList&, TFieldState state) override {
            queue.PostColor(ViewTargetOf(&label), state == TFieldState::Confirmed ? kStatusBlue
                                                  : state == TFieldState::Failed  ? kStatusRed
                                                                                  : QColor());
        }
        std::optional<QString> LabelCaption(const QString&) const override { return label.text(); }
        TOutArray& queue;
        QLineEdit& field;
        QLabel& label;
    } events{queue, field, label};
    TTransfer transfer{device, events};
    const QString kField = QStringLiteral("caa");

    void SetUp() override {
        field.setObjectName(kField);
        label.setObjectName(QStringLiteral("lbCaa"));
        TApplyContext context;
        context.find = ViewFinder(&window);
        queue.SetDrainTarget(WindowDrainTarget(context));
    }

    // Answers each of the next command lines with the matching reply.
    std::thread Script(std::vector<QByteArray> replies) {
        return std::thread([this, replies] {
            for (const QByteArray& reply : replies) {
                if (peer.ReadUntil("\r", 6000).isEmpty())
                    return;
                peer.Write(reply);
            }
        });
    }
    QStringList SentLines() { return peer.ReceivedLines(); }
};

} // namespace

TEST_F(ExchangeFixture, RequestOnSilentPanelMakesEveryAttemptAsItsOwnExchange) {
    QString reply = "stale";
    EXPECT_FALSE(device.Request("+v", reply, 0, true, "OK\r", 150, 6));
    EXPECT_TRUE(reply.isEmpty());
    EXPECT_EQ(SentLines(), QStringList(6, "+v"));
    EXPECT_EQ(TakeLogLines(queue).filter("-> com: +v").size(), 6);
}

TEST_F(ExchangeFixture, RequestStripsTheValue) {
    auto panel = Script({"+o\r0050\rOK\r"});
    QString reply;
    EXPECT_TRUE(device.Request("+o", reply));
    panel.join();
    EXPECT_EQ(reply, "0050");
}

TEST_F(ExchangeFixture, ErrorReplySetsAbortedAndTheNextAttemptIsStillSent) {
    auto panel = Script({"+o\rERROR\rOK\r", "+o\r0050\rOK\r"});
    QString reply;
    EXPECT_TRUE(device.Request("+o", reply));
    panel.join();
    EXPECT_EQ(reply, "0050");
    EXPECT_TRUE(device.Aborted.load());
    EXPECT_EQ(SentLines(), QStringList(2, "+o"));
}

TEST_F(ExchangeFixture, ReadNumberFieldConvertsHexToDecimal) {
    struct Case {
        QByteArray reply;
        const char* field;
        QColor label;
    };
    for (const Case& c :
         {Case{"+AA\r1E\rOK\r", "30", kStatusBlue}, Case{"+AA\rOK\r", "0", kStatusBlue},
          Case{"+AA\rXY\rOK\r", "keep", kStatusRed}, Case{"+AA\rERROR\rOK\r", "keep", kStatusRed}}) {
        field.setText("keep");
        auto panel = Script({c.reply});
        const bool read = transfer.ReadNumberField(kField, "+AA");
        panel.join();
        queue.DrainQueue();
        EXPECT_EQ(read, c.label == kStatusBlue) << c.reply.constData();
        EXPECT_EQ(field.text(), c.field) << c.reply.constData();
        EXPECT_EQ(StatusColour(&label), c.label) << c.reply.constData();
    }
}

// An echo alone, or a value without "OK", is no confirmation, also on the last attempt.
TEST_F(ExchangeFixture, NumberFieldsNeedTheTerminator) {
    for (const QByteArray& reply : {QByteArray("+AA\r"), QByteArray("+AA\r1E\r")}) {
        field.setText("keep");
        auto panel = Script({reply, reply, reply});
        transfer.ReadNumberField(kField, "+AA");
        panel.join();
        queue.DrainQueue();
        EXPECT_EQ(field.text(), "keep") << reply.constData();
        EXPECT_EQ(StatusColour(&label), kStatusRed) << reply.constData();

        field.setText("30");
        panel = Script({"+AA=1E\r", "+AA=1E\r", "+AA=1E\r"});
        transfer.WriteNumberField(kField, "+AA=", 2, field.text());
        panel.join();
        queue.DrainQueue();
        EXPECT_EQ(StatusColour(&label), kStatusRed) << reply.constData();
    }
}

TEST_F(ExchangeFixture, WriteNumberFieldSendsUpperCaseHexWithTheDigitsAsked) {
    struct Case {
        const char* text;
        const char* command;
    };
    for (const Case& c : {Case{"30", "+AA=1E"}, Case{"300", "+AA=12C"}, Case{"5", "+AA=05"}}) {
        field.setText(c.text);
        auto panel = Script({QByteArray(c.command) + "\rOK\r"});
        transfer.WriteNumberField(kField, "+AA=", 2, field.text());
        panel.join();
        queue.DrainQueue();
        EXPECT_EQ(SentLines().last(), c.command);
        EXPECT_EQ(StatusColour(&label), kStatusBlue) << c.text;
        EXPECT_EQ(field.text(), c.text);
    }
}

TEST_F(ExchangeFixture, WriteNumberFieldWithTextThatIsNoNumberSendsNothing) {
    field.setText("abc");
    transfer.WriteNumberField(kField, "+AA=", 2, field.text());
    queue.DrainQueue();
    EXPECT_EQ(StatusColour(&label), kStatusRed);
    EXPECT_TRUE(peer.ReadAvailable(100).isEmpty());
}

TEST_F(ExchangeFixture, QueryFieldColoursTheLabel) {
    auto panel = Script({"+o\r0050\rOK\r", "+o\rERROR\rOK\r"});
    EXPECT_EQ(transfer.QueryField("+o", kField).value, "0050");
    queue.DrainQueue();
    EXPECT_EQ(StatusColour(&label), kStatusBlue);
    EXPECT_EQ(transfer.QueryField("+o", kField).value, "");
    panel.join();
    queue.DrainQueue();
    EXPECT_EQ(StatusColour(&label), kStatusRed);
    EXPECT_FALSE(device.Aborted.load()); // label routines never touch the abort flag
}

TEST_F(ExchangeFixture, RequestQuietRetriesErrorsWithoutAborting) {
    auto panel = Script({"+p\rERROR\rOK\r", "+p\r01\rOK\r"});
    QString reply;
    EXPECT_TRUE(device.RequestQuiet("+p", reply));
    panel.join();
    EXPECT_EQ(reply, "01");
    EXPECT_FALSE(device.Aborted.load());
}

// Held by the firmware update, the idle operation waits for work instead of spinning, and an
// operation asked for still ends the wait at once.
TEST_F(ExchangeFixture, SuspendedIdleWaitsInsteadOfSpinning) {
    device.IdleSuspended.store(true);
    modem.SetOperation(OpIdle);
    std::atomic<int> passes{0};
    std::atomic<bool> stop{false};
    std::thread loop([&] {
        while (!stop.load()) {
            device.RunOperation(OpIdle);
            ++passes;
        }
    });
    peer.ReadAvailable(200); // the test thread waits here while the loop runs
    const int idlePasses = passes.load();
    modem.SetOperation(OpStartPanel); // wakes the waiting pass
    stop.store(true);
    loop.join();
    device.IdleSuspended.store(false);
    // A spinning loop makes hundreds of thousands of passes in that time; a waiting one a few.
    EXPECT_LT(idlePasses, 100);
    EXPECT_GT(idlePasses, 0);
    // Each held pass is told to whoever holds the port.
    EXPECT_GE(device.IdleHeldPasses.load(), unsigned(idlePasses));
}

TEST_F(ExchangeFixture, NothingIsSentAfterALinkLoss) {
    auto panel = Script({"+o\rNO CARRIER\rOK\r"});
    QString reply;
    EXPECT_FALSE(device.Request("+o", reply));
    panel.join();
    EXPECT_TRUE(modem.StopRequested());
    peer.ReadAvailable(50);
    const QByteArray before = peer.Received();
    field.setText("30");
    EXPECT_FALSE(device.Request("+v", reply));
    EXPECT_TRUE(transfer.QueryField("+o", kField).value.isEmpty());
    EXPECT_FALSE(device.RequestQuiet("+o", reply));
    transfer.ReadNumberField(kField, "+AA");
    transfer.WriteNumberField(kField, "+AA=", 2, field.text());
    EXPECT_TRUE(peer.ReadAvailable(100).isEmpty());
    EXPECT_EQ(peer.Received(), before);
}

// On the paced panel: a command whose own text holds "OK", answered "ERROR" without "OK".
TEST(PacedPanel, OkInsideTheCommandIsNoConfirmation) {
    sim::Options options;
    options.pace = true;
    sim::Panel panel(options);
    panel.SetFault("+o=", sim::Fault::ErrorOnly);
    TTimings timings;
    timings.requestTimeoutMs = 300;
    TPortDevice port(QString::fromStdString(panel.PortPath()), timings);
    QString reply;
    EXPECT_FALSE(port.device.Request("+o=BOOK", reply));
    EXPECT_TRUE(port.device.Request("+o", reply)); // the panel itself still answers
}

TEST_F(ExchangeFixture, RepliesCountOnlyAfterTheirOwnEcho) {
    // "OK" inside the echo of "+o=Book" is not the panel's confirmation.
    auto panel = Script({"+o=Book\rERROR\r"});
    QString reply;
    EXPECT_FALSE(device.Request("+o=Book", reply, 0, true, "OK", 300, 1));
    panel.join();

    // A late answer to an earlier command arrives first; the value is this command's own.
    std::thread late([this] {
        if (peer.ReadUntil("\r", 6000).isEmpty())
            return;
        peer.Write("+sp\rOK\r");
        peer.ReadAvailable(100); // the answer to this command comes a little later
        peer.Write("+v\r1.0.017\rOK\r");
    });
    EXPECT_TRUE(device.Request("+v", reply, 0, true, "OK\r", 2000, 1));
    late.join();
    EXPECT_EQ(reply, "1.0.017");
}

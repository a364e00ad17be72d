/*
 * Tests the serial-link worker against a pseudo-terminal whose far end the test scripts. Commands
 * go out to the peer, a helper thread writes the replies back, and the log lines the worker puts
 * into the output queue are drained and compared. The fixture opens the port in SetUp and drains
 * the opening lines, so each fixture test sees only its own log. Fixture tests call the worker's
 * primitives directly on the test thread without starting it. Two standalone tests run the thread
 * itself: one checks that a port that cannot open ends it, the other that a parked worker outlasts
 * a stop request until resumed.
 */
#include "link/Modem.h"

#include "support/PtyPeer.h"
#include "support/QueueLog.h"
#include "ui_queue/OutArray.h"
#include "ui_queue/Synchronize.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace {

// A worker on the far end of a scripted pty, its primitives called from the test thread.
struct LinkFixture : ::testing::Test {
    PtyPeer peer;
    TOutArray queue;
    TSynchronizer sync{queue};
    // The operation callback does nothing, because no fixture test starts the worker thread.
    TModem modem{peer.SlavePath(), [](std::uint8_t) {}, queue};

    void SetUp() override {
        modem.OpenPort();
        ASSERT_TRUE(modem.PortOpen());
        // Drains the lines written while opening, so each test's expected list begins with its own
        // command.
        TakeLogLines(queue);
    }

    // Answers the next command line with `reply` once it has arrived.
    std::thread Answer(QByteArray reply) {
        // `reply` is captured by value so it outlives the call, and `this` is captured too, so the
        // caller must join before the fixture is destroyed. Reading up to "\r" first means the
        // reply is never written before the command has arrived. The wait is bounded at 3000 ms.
        return std::thread([this, reply] {
            peer.ReadUntil("\r", 3000);
            // With an empty reply the thread only consumes the command line.
            if (!reply.isEmpty())
                peer.Write(reply);
        });
    }
};

} // namespace

TEST(LinkOpen, PortThatCannotBeOpenedEndsTheWorkerWithoutSending) {
    PtyPeer peer;
    // Holding the pty through another SerialPort makes the second case fail as busy rather than as
    // missing.
    SerialPort holder; // another program that has the port
    holder.Open(peer.SlavePath());
    struct Case {
        QString port;
        QString reason; // part of the serial layer's text in the log
    };
    // The first case uses a path that does not exist, whose reason is strerror(ENOENT) in the
    // local encoding. The second uses the held pty, whose reason is "in use".
    for (const Case& c : {Case{"/dev/orvel-no-such-port", QString::fromLocal8Bit(std::strerror(ENOENT))},
                          Case{peer.SlavePath(), "in use"}}) {
        SCOPED_TRACE(c.port.toStdString());
        TOutArray queue;
        TSynchronizer sync(queue);
        QStringList said; // the connection's status, from the worker, read once it has ended
        std::vector<std::uint8_t> operations;
        // Should the port open after all, the first operation ends the worker.
        auto run = [&](std::uint8_t code) {
            operations.push_back(code);
            throw std::runtime_error("operation on a port that should not have opened");
        };
        // The status callback collects every text into `said`. The second member of the pair is
        // left null.
        TModem modem(c.port, run, queue, {[&said](const QString& text) { said << text; }, nullptr});
        modem.start();
        // The log is read only after the thread has ended, so all three lines are present.
        sync.WaitForThread(modem);
        const QStringList lines = TakeLogLines(queue);
        ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
        EXPECT_EQ(lines[0], " # Поток начал работу");
        EXPECT_TRUE(lines[1].startsWith(" # !!! Ошибка открытия COM порта: ")) << lines[1].toStdString();
        EXPECT_TRUE(lines[1].contains(c.reason)) << lines[1].toStdString();
        EXPECT_EQ(lines[2], " # Поток завершил работу");
        EXPECT_EQ(said,
                  QStringList({"Открываем COM порт: " + c.port, "Ошибка при открытии COM порта: " + c.port}));
        EXPECT_TRUE(operations.empty()); // not even the reboot
    }
    // Neither case wrote anything to the pty.
    EXPECT_TRUE(peer.ReadAvailable().isEmpty());
}

TEST_F(LinkFixture, SilentPanelGetsEveryAttemptLogged) {
    QString reply;
    // A true return means failure. With no reply, each of the three attempts logs its number and
    // an empty receive line, while the command itself is logged once.
    const bool failed = modem.SendCommand("+o", reply, 0, true, true, "OK", 100, 3);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(reply.isEmpty());
    const QStringList lines = TakeLogLines(queue);
    EXPECT_EQ(lines, (QStringList{"-> com: +o", " # Попытка № 1", "<- com:  ", " # Попытка № 2",
                                  "<- com:  ", " # Попытка № 3", "<- com:  "}));
    // The command is re-sent on every attempt, each time ending in "\r".
    EXPECT_EQ(peer.ReadAvailable(100), "+o\r+o\r+o\r");
}

TEST_F(LinkFixture, NonStrictPartialReplyOfTheLastAttemptCounts) {
    auto panel = Answer("12");
    QString reply;
    // The fifth argument selects strictness. Not strict, a last-attempt reply of "12" without "OK"
    // still succeeds (returns false) and is kept in `reply`.
    EXPECT_FALSE(modem.SendCommand("+o", reply, 0, true, false, "OK", 200, 1));
    panel.join();
    EXPECT_EQ(reply, "12");
    // Strict, the same reply fails.
    panel = Answer("12");
    EXPECT_TRUE(modem.SendCommand("+o", reply, 0, true, true, "OK", 200, 1));
    panel.join();
}

TEST_F(LinkFixture, EchoIsRemoved) {
    // The panel echoes "+o" first. The reply keeps only what follows the echo, while the log shows
    // the raw bytes including it.
    auto panel = Answer("+o\r0050\rOK\r");
    QString reply;
    EXPECT_FALSE(modem.SendCommand("+o", reply, 0, true, true, "OK", 1000, 3));
    panel.join();
    EXPECT_EQ(reply, "\r0050\rOK\r");
    const QStringList lines = TakeLogLines(queue);
    EXPECT_EQ(lines, (QStringList{"-> com: +o", " # Попытка № 1", "<- com:  +o\r0050\rOK\r"}));
}

TEST_F(LinkFixture, TerminatorIgnoresCaseButWordsDoNot) {
    auto panel = std::thread([this] { peer.Write("value OK\r"); });
    QString reply;
    // The lowercase terminator "ok" matches the "OK" that arrives.
    EXPECT_TRUE(modem.ReadUntil(reply, 1000, "ok"));
    panel.join();
    EXPECT_EQ(reply, "value OK\r");

    peer.Write("ok err ign\r");
    // The word list is matched case-sensitively, so the lowercase line matches nothing and the
    // read times out after 150 ms.
    EXPECT_FALSE(modem.ReadUntilAny(reply, {"OK", "ERR", "IGN"}, 150));
    EXPECT_EQ(reply, "ok err ign\r"); // what came stays in the reply
    peer.Write("IGN\r");
    EXPECT_TRUE(modem.ReadUntilAny(reply, {"OK", "ERR", "IGN"}, 1000));
}

TEST_F(LinkFixture, WaitReplyIgnoresTheStopRequest) {
    // A stop is requested before any data arrives. WaitReply still reads up to "OK", while
    // ReadUntil afterwards returns false.
    modem.RequestStop();
    peer.Write("+qt\rOK\r");
    QString reply;
    EXPECT_TRUE(modem.WaitReply(reply, 600, "OK"));
    EXPECT_FALSE(modem.ReadUntil(reply, 600, "OK"));
}

TEST_F(LinkFixture, NoCarrierBetweenCommandsEndsTheConnectionAtTheNextFlush) {
    peer.Write("NO CARRIER\r");
    // The pause lets the line reach the port's buffer. The stop flag stays clear until FlushInput
    // reads that line and classifies it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(modem.StopRequested());
    modem.FlushInput();
    EXPECT_TRUE(modem.StopRequested());
    const QStringList lines = TakeLogLines(queue);
    EXPECT_EQ(lines, (QStringList{"(hidden) <<<<- NO CARRIER\r", "ОШИБКА! Цифровое соединение разорвано!"}));
    // Nothing is sent any more.
    QString reply;
    // Once stopped, SendCommand fails at once and writes nothing to the peer.
    EXPECT_TRUE(modem.SendCommand("+o", reply, 0, true, true, "OK", 100, 3));
    EXPECT_TRUE(peer.ReadAvailable(50).isEmpty());
}

TEST_F(LinkFixture, CheckReplyClassifiesLinkLossBeforeErrors) {
    struct Case {
        const char* reply;
        TReplyCheck code;
        bool stops;
    };
    // "ERR", "IGN" and lowercase "error" pass as clean, and only uppercase "ERROR" is an error.
    // "BUSY ERROR" counts as link loss although it contains ERROR, so link loss is tested first.
    // Only link loss sets the stop flag.
    for (const Case& c : {Case{"0050\rOK\r", ReplyClean, false}, Case{"ERR\r", ReplyClean, false},
                          Case{"IGN\r", ReplyClean, false}, Case{"ERROR\rOK\r", ReplyError, false},
                          Case{"error\r", ReplyClean, false}, Case{"BUSY ERROR", LinkLost, true},
                          Case{"DISCONNECT", LinkLost, true}}) {
        // A fresh worker per case keeps one case's stop flag from carrying into the next.
        // CheckReply is called here on a port never opened.
        TModem fresh(
            peer.SlavePath(), [](std::uint8_t) {}, queue);
        EXPECT_EQ(fresh.CheckReply(c.reply), c.code) << c.reply;
        EXPECT_EQ(fresh.StopRequested(), c.stops) << c.reply;
    }
}

TEST_F(LinkFixture, LampTestStyleExchangeTakesTheLineAfterTheEcho) {
    auto panel = Answer("+t\rOK\r");
    QString reply;
    // With no terminator, not strict and one attempt, the reply is what follows the echo:
    // "\rOK\r".
    EXPECT_FALSE(modem.SendCommand("+t", reply, 0, true, false, QString(), 500, 1));
    panel.join();
    EXPECT_EQ(reply, "\rOK\r");
}

TEST_F(LinkFixture, LineHangUpIsASerialErrorThatStopsTheWorker) {
    // Closing the peer makes the next read fail. FlushInput logs a serial read error as its last
    // line and requests a stop.
    peer.Close();
    modem.FlushInput();
    EXPECT_TRUE(modem.StopRequested());
    const QStringList lines = TakeLogLines(queue);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().startsWith(" # !!! Ошибка при чтении данных из COM порта: "));
}

// Parked for the update dialog, the worker neither runs operations nor ends on a stop request,
// so the port stays with the flashing thread; resumed, it ends with its final operation.
TEST(LinkSuspend, ParkedWorkerOutlastsAStopUntilResumed) {
    PtyPeer peer;
    TOutArray queue;
    TSynchronizer sync(queue);
    std::atomic<int> passes{0};
    std::atomic<bool> finalRun{false};
    // Code 19 marks the final operation. Every other code counts a pass and sleeps 1 ms so the
    // loop does not spin.
    auto run = [&](std::uint8_t code) {
        if (code == 19) {
            finalRun = true;
            return;
        }
        ++passes;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    TModem modem(peer.SlavePath(), run, queue);
    modem.start();
    // Waits up to 5 s for a first pass, so the worker is inside its loop before it is suspended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return passes.load() > 0; }, 5000));
    modem.Suspend();
    modem.WaitUntilParked();
    // Once the worker is parked no pass runs, so this count must hold until the end.
    const int parkedAt = passes.load();
    modem.RequestStop();
    // The 150 ms wait times out because the parked thread ignores the stop.
    EXPECT_FALSE(modem.wait(QDeadlineTimer(150))); // still parked
    EXPECT_EQ(passes.load(), parkedAt);
    EXPECT_FALSE(finalRun.load());
    modem.Resume();
    // Resumed, the worker honours the pending stop: it runs operation 19 and then ends, with no
    // further pass.
    sync.WaitForThread(modem);
    EXPECT_TRUE(finalRun.load());
    EXPECT_EQ(passes.load(), parkedAt);
    // Drains the log, whose lines this test does not check.
    TakeLogLines(queue);
}

#include "ui_queue/Synchronize.h"

#include "ui_queue/ApplyRecord.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

TEST(Synchronize, WorkerInSynchronizeDoesNotDeadlockAMainThreadWaitingForIt) {
    TOutArray queue;
    TSynchronizer sync(queue);
    QLineEdit edit("value");
    QString read;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        QThread::msleep(30); // the main thread is already waiting
        sync.Synchronize([&] { read = edit.text(); });
    }));
    worker->start();
    sync.WaitForThread(*worker);
    EXPECT_TRUE(worker->isFinished());
    EXPECT_EQ(read, "value");
}

namespace {

// An edit box the update queue applies records to, and a worker that posts to it and reads it
// through the synchronizer while the main thread serves its event loop.
struct PostAndRead {
    PostAndRead() {
        edit.setObjectName("edit");
        target = ViewTargetOf(&edit);
        context.find = ViewFinder(&window);
        queue.SetDrainTarget(WindowDrainTarget(context));
    }
    // Runs work on a worker thread until it ends (or the time-out passes); true when it ended.
    bool RunWorker(const std::function<void()>& work, int timeoutMs) {
        std::unique_ptr<QThread> worker(QThread::create(work));
        QEventLoop loop;
        QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        worker->start();
        loop.exec();
        return worker->wait(1000);
    }
    QWidget window;
    QLineEdit edit{&window};
    TOutArray queue;
    TApplyContext context;
    TSynchronizer sync{queue};
    TViewTarget target;
};

} // namespace

TEST(Synchronize, ReadSeesWhatTheThreadPostedBefore) {
    PostAndRead f;
    QString read;
    ASSERT_TRUE(f.RunWorker(
        [&] {
            f.queue.PostControl(f.target, "posted");
            f.sync.Synchronize([&] { read = f.edit.text(); });
        },
        5000));
    EXPECT_EQ(read, "posted");
}

TEST(Synchronize, EachOfCallsBackToBackSeesWhatItsThreadPostedBeforeIt) {
    // A page served from a cache posts a row's cells and asks for the row's paint at once, row
    // after row: a call that comes while the main thread still serves the one before must not run
    // ahead of the records posted before it.
    PostAndRead f;
    std::atomic<int> overtaken{0};
    ASSERT_TRUE(f.RunWorker(
        [&] {
            for (int n = 0; n < 2000; ++n) {
                const QString posted = QString::number(n);
                f.queue.PostControl(f.target, posted);
                f.sync.Synchronize([&] { overtaken += f.edit.text() == posted ? 0 : 1; });
            }
        },
        20000));
    EXPECT_EQ(overtaken.load(), 0);
}

TEST(Synchronize, ExceptionReachesTheCallingThread) {
    TOutArray queue;
    TSynchronizer sync(queue);
    std::atomic<bool> caught{false};
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            sync.Synchronize([] { throw std::runtime_error("boom"); });
        } catch (const std::runtime_error&) {
            caught = true;
        }
    }));
    worker->start();
    sync.WaitForThread(*worker);
    EXPECT_TRUE(caught.load());
}

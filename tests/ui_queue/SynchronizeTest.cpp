#include "ui_queue/Synchronize.h"

#include "ui_queue/ApplyRecord.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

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

TEST(Synchronize, ReadSeesWhatTheThreadPostedBefore) {
    QWidget window;
    QLineEdit edit(&window);
    edit.setObjectName("edit");
    TOutArray queue;
    TApplyContext context;
    context.find = ViewFinder(&window);
    queue.SetDrainTarget(WindowDrainTarget(context));
    TSynchronizer sync(queue);
    QString read;
    const TViewTarget target = ViewTargetOf(&edit);
    std::unique_ptr<QThread> worker(QThread::create([&] {
        queue.PostControl(target, "posted");
        sync.Synchronize([&] { read = edit.text(); });
    }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait();
    EXPECT_EQ(read, "posted");
}

TEST(Synchronize, EachOfCallsBackToBackSeesWhatItsThreadPostedBeforeIt) {
    // A page served from a cache posts a row's cells and asks for the row's paint at once, row
    // after row: a call that comes while the main thread still serves the one before must not run
    // ahead of the records posted before it.
    QWidget window;
    QLineEdit edit(&window);
    edit.setObjectName("edit");
    TOutArray queue;
    TApplyContext context;
    context.find = ViewFinder(&window);
    queue.SetDrainTarget(WindowDrainTarget(context));
    TSynchronizer sync(queue);
    const TViewTarget target = ViewTargetOf(&edit);
    std::atomic<int> overtaken{0};
    std::unique_ptr<QThread> worker(QThread::create([&] {
        for (int n = 0; n < 2000; ++n) {
            const QString posted = QString::number(n);
            queue.PostControl(target, posted);
            sync.Synchronize([&] { overtaken += edit.text() == posted ? 0 : 1; });
        }
    }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    ASSERT_TRUE(worker->wait(1000));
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

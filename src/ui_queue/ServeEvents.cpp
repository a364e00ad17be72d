/*
 * A nested event loop returns at whichever comes first, the timer or readable input on the handle.
 */
#include "ui_queue/ServeEvents.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>

void ServeEventsFor(int handle, int ms) {
    QEventLoop loop;
    std::unique_ptr<QSocketNotifier> input;
    // Without a handle, only the timer quits the loop.
    if (handle >= 0) {
        input = std::make_unique<QSocketNotifier>(handle, QSocketNotifier::Read);
        QObject::connect(input.get(), &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    }
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

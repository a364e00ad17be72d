#pragma once

#include "link/Modem.h"
#include "protocol/DevOrvel.h"
#include "support/QueueLog.h"
#include "ui_queue/OutArray.h"
#include "ui_queue/Synchronize.h"

// The protocol object on a worker whose port is already open; its routines run on the calling
// thread, so a test drives them one by one. The port is a test's pty or a simulated panel.
struct TPortDevice {
    TOutArray queue;
    TSynchronizer sync{queue};
    TDevOrvel device;
    TModem modem;

    TPortDevice(const QString& port, const TTimings& timings)
        : device(queue, sync, timings),
          modem(
              port, [this](std::uint8_t code) { device.RunOperation(code); }, queue) {
        queue.SetDrainTarget(WindowDrainTarget({})); // records reach the test's controls
        device.SetWorker(&modem);
        modem.OpenPort();
        TakeLogLines(queue); // the port's opening lines
    }
    ~TPortDevice() { device.SetWorker(nullptr); }
    TPortDevice(const TPortDevice&) = delete;
    TPortDevice& operator=(const TPortDevice&) = delete;
};

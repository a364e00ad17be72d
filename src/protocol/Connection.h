#pragma once

#include "link/Modem.h"
#include "protocol/Timings.h"

#include <QString>

#include <cstdint>
#include <memory>

class TDevOrvel;
class TOutArray;
class TSynchronizer;

// One panel connection without any view: the update queue, the protocol object and, while
// connected, the worker. The window's session and the command line both drive one. Main thread.
class TConnection {
  public:
    explicit TConnection(const TTimings& timings);
    ~TConnection();
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    TOutArray& Queue() { return *m_queue; }
    TSynchronizer& Sync() { return *m_sync; }
    TDevOrvel& Device() { return *m_device; }
    TModem* Worker() const { return m_worker.get(); }

    // A new worker on port (any earlier one ended first) that opens it and logs in.
    void StartWorker(const QString& port, TModemLinks links);
    // Ends the worker, serving its synchronous calls meanwhile; returns the operation it was handed
    // and never ran (OpIdle for none).
    std::uint8_t StopWorker();
    // A worker that still takes requests: one told to stop (a lost link) ends without running more.
    bool WorkerTakesRequests() const;
    // Hands the worker an operation; a cancel counts from here on (but a reboot keeps it).
    void HandOver(std::uint8_t code);
    // Applies what the worker posted and serves its synchronous calls: whoever drives the
    // connection calls it from a timer of the main thread.
    void Serve();
    // Serves the main thread's events until the worker is idle again or has stopped, then applies
    // what it posted. The driver keeps serving it meanwhile (its timer).
    void WaitUntilIdle();

  private:
    std::unique_ptr<TOutArray> m_queue;
    std::unique_ptr<TSynchronizer> m_sync;
    std::unique_ptr<TDevOrvel> m_device;
    std::unique_ptr<TModem> m_worker;
};

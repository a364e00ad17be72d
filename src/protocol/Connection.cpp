/*
 * Bundles one panel connection: the update queue, the synchronizer and the protocol object, which
 * both take references to the queue, plus the worker thread, which exists only while connected.
 * The worker hands each operation code to the protocol object's RunOperation, and the protocol
 * object sees the worker through SetWorker. That pointer is set before the thread starts and
 * cleared before the thread is destroyed.
 */
#include "protocol/Connection.h"

#include "protocol/DevOrvel.h"
#include "ui_queue/OutArray.h"
#include "ui_queue/ServeEvents.h"
#include "ui_queue/Synchronize.h"

// The queue is built first because the synchronizer and the protocol object bind to it; this
// relies on the members being declared in this order.
TConnection::TConnection(const TTimings& timings)
    : m_queue(std::make_unique<TOutArray>()), m_sync(std::make_unique<TSynchronizer>(*m_queue)),
      m_device(std::make_unique<TDevOrvel>(*m_queue, *m_sync, timings)) {}

TConnection::~TConnection() {
    StopWorker();
}

void TConnection::StartWorker(const QString& port, TModemLinks links) {
    StopWorker();
    m_worker = std::make_unique<TModem>(
        port, [device = m_device.get()](std::uint8_t code) { device->RunOperation(code); }, *m_queue, links,
        OpReboot);
    m_device->SetWorker(m_worker.get());
    m_worker->start();
}

std::uint8_t TConnection::StopWorker() {
    if (!m_worker)
        return OpIdle;
    m_worker->RequestStop();
    m_worker->Resume(); // parked by the update dialog: it ends only once resumed
    m_sync->WaitForThread(*m_worker);
    // An operation handed over and never run leaves its code behind.
    const std::uint8_t leftover = m_worker->CurrentOperation();
    // The pointer is cleared before the reset, so the protocol object never holds a destroyed
    // worker.
    m_device->SetWorker(nullptr);
    m_worker.reset();
    return leftover;
}

bool TConnection::WorkerTakesRequests() const {
    return m_worker && !m_worker->StopRequested();
}

void TConnection::HandOver(std::uint8_t code) {
    if (!m_worker)
        return;
    if (code != OpReboot)
        m_device->CancelRequested.store(false);
    m_worker->SetOperation(code);
}

void TConnection::Serve() {
    // A queue whose PeekKind is zero is not drained.
    if (m_queue->PeekKind() != 0)
        m_queue->DrainQueue();
    m_sync->ServePending();
}

void TConnection::WaitUntilIdle() {
    while (m_worker && !m_worker->StopRequested() && m_worker->CurrentOperation() != OpIdle)
        ServeEventsFor(-1, 20);
    m_queue->DrainQueue();
}

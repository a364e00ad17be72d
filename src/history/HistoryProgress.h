#pragma once

#include <QString>

#include <atomic>

// How far a whole-log download has come. The worker writes it; the history page reads it on the
// main thread to show records done, the total and the time left.
class THistoryProgress {
  public:
    // Worker. total: the records expected, 0 when unknown.
    void Start(int total);
    void Step(int done);
    void Finish();

    // Main thread.
    struct TSnapshot {
        bool running = false;
        int done = 0;
        int total = 0;
        qint64 elapsedMs = 0;
    };
    TSnapshot Snapshot() const;

  private:
    std::atomic<bool> m_running{false}; // written by the worker
    std::atomic<int> m_done{0};         // written by the worker
    std::atomic<int> m_total{0};        // written by the worker
    std::atomic<qint64> m_startedMs{0}; // written by the worker: steady clock
};

// "Прочитано ячеек журнала: 120 из 300, осталось 0:12"; the total never below what is done, the time left
// once a record has come; without a known total only the count.
QString HistoryProgressText(int done, int total, qint64 elapsedMs);

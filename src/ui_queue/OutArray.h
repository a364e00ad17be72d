#pragma once

#include "ui_queue/OutElement.h"

#include <QStringList>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class QThread;

// Where a drain puts the records (main thread): shown log lines a run at a time, every other record
// one by one. A record with nowhere to go is dropped.
struct TDrainTarget {
    std::function<void(const QStringList& lines)> logLines;
    std::function<void(const TOutElement& record)> apply;
};

// The fixed ring of update records between one producer (the worker, or the main thread while it
// talks to the panel itself) and one consumer (the main thread's 50 ms tick). Slots are numbered
// 1 to 1024; head is the oldest pending record, tail the slot the next record goes into; the ring
// is empty when they are equal, so at most 1023 records are pending.
class TOutArray {
  public:
    static constexpr int kSlots = 1024;

    TOutArray();
    ~TOutArray();
    TOutArray(const TOutArray&) = delete;
    TOutArray& operator=(const TOutArray&) = delete;

    // Posting (producer). A full ring makes the producer wait for a free slot; a record is dropped
    // only when the producer is asked to stop while it waits.
    void PostLog(const QString& text, bool show = true, bool stamp = true);
    void PostControl(const TViewTarget& control, const QString& text);
    // A value that is not the panel's: one from before a read that did not fill it, or one shown while a
    // read runs.
    void PostPutBack(const TViewTarget& control, const QString& text);
    void PostChecked(const TViewTarget& control, bool flag);
    void PostMenuItem(const TViewTarget& item, const QString& text);
    void PostMenuItem(const TViewTarget& item, bool enabled) { PostMenuItem(item, BoolText(enabled)); }
    void PostSlider(const TViewTarget& slider, int value, const QString& text);
    void PostMessageBox(const QString& text);
    void PostRefusal(const QString& caption, const QString& text);
    void PostStatus(const QString& text, const TViewTarget& panel);
    void PostGridCell(const TViewTarget& grid, const QString& text, int row, int column); // history grid
    void PostColor(const TViewTarget& control, const QColor& colour);

    // Typed forms of the control record's texts.
    void PostEnabled(const TViewTarget& control, bool enabled) { PostControl(control, BoolText(enabled)); }
    void PostClick(const TViewTarget& button) { PostControl(button, QStringLiteral("Click")); }
    void PostShow(const TViewTarget& control) { PostControl(control, QStringLiteral("Show")); }
    void PostSelectNode(const TViewTarget& tree, int position) {
        PostControl(tree, QString::number(position));
    }

    // The stop request the producer thread honours while it waits on a full ring.
    void SetStopCheck(std::function<bool()> stopRequested);

    // Draining (consumer, main thread).
    std::uint8_t PeekKind() const;
    std::unique_ptr<TOutElement> Take();
    // dropBoxes: message box records are dropped instead of shown (the window is closing).
    void DrainQueue(bool dropBoxes = false);
    bool Draining() const { return m_draining; }
    void SetDrainTarget(TDrainTarget target) { m_target = std::move(target); }

    int Head() const { return m_head.load(std::memory_order_acquire); }
    int Tail() const { return m_tail.load(std::memory_order_acquire); }

    // The local date and time as log lines carry it, then a blank.
    static QString Stamp();

  private:
    static QString BoolText(bool flag) { return flag ? QStringLiteral("true") : QStringLiteral("false"); }
    void Post(std::unique_ptr<TOutElement> record);
    static int Next(int index) { return index == kSlots ? 1 : index + 1; }

    std::array<TOutElement*, kSlots + 1> m_slots{}; // index 0 unused
    std::atomic<int> m_head{1};                     // written by the consumer only
    std::atomic<int> m_tail{1};                     // written by the producer only
    bool m_draining = false;                        // main thread only
    TDrainTarget m_target;                          // main thread only
    // Set by the owner of the producer thread before that thread starts; called by the producer.
    std::function<bool()> m_stopRequested;
};

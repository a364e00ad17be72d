#include "ui_queue/OutArray.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>
#include <QThread>

#include <thread>

TOutArray::TOutArray() = default;

TOutArray::~TOutArray() {
    while (Take()) {
    }
}

QString TOutArray::Stamp() {
    const QDateTime now = QDateTime::currentDateTime();
    // The short date and long time of the Russian desktop the tool is made for.
    return now.date().toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') +
           now.time().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ');
}

void TOutArray::SetStopCheck(std::function<bool()> stopRequested) {
    m_stopRequested = std::move(stopRequested);
}

void TOutArray::Post(std::unique_ptr<TOutElement> record) {
    const int tail = m_tail.load(std::memory_order_relaxed);
    const bool onConsumerThread =
        QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    while (Next(tail) == m_head.load(std::memory_order_acquire)) {
        if (onConsumerThread) {
            // The main thread cannot wait for itself: make room by applying what is pending.
            if (m_draining) {
                qWarning("update queue full inside a drain; record dropped");
                return;
            }
            DrainQueue();
            continue;
        }
        if (m_stopRequested && m_stopRequested())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    m_slots[tail] = record.release();
    m_tail.store(Next(tail), std::memory_order_release);
}

void TOutArray::PostLog(const QString& text, bool show, bool stamp) {
    Post(std::make_unique<TMemoOut>(stamp ? Stamp() + text : text, show));
}

void TOutArray::PostControl(const TViewTarget& control, const QString& text) {
    Post(std::make_unique<TControlOut>(control, text));
}

void TOutArray::PostChecked(const TViewTarget& control, bool flag) {
    PostControl(control, flag ? QStringLiteral("true") : QStringLiteral("false"));
}

void TOutArray::PostMenuItem(const TViewTarget& item, const QString& text) {
    Post(std::make_unique<TCompOut>(item, text));
}

void TOutArray::PostSlider(const TViewTarget& slider, int value, const QString& text) {
    Post(std::make_unique<TTriSliderOut>(slider, value, text));
}

void TOutArray::PostPutBack(const TViewTarget& control, const QString& text) {
    Post(std::make_unique<TControlOut>(control, text, false));
}

void TOutArray::PostRefusal(const QString& caption, const QString& text) {
    Post(std::make_unique<TRefusalOut>(caption, text));
}

void TOutArray::PostMessageBox(const QString& text) {
    Post(std::make_unique<TMsgOut>(text));
}

void TOutArray::PostStatus(const QString& text, const TViewTarget& panel) {
    Post(std::make_unique<TStatusOut>(text, panel));
}

void TOutArray::PostGridCell(const TViewTarget& grid, const QString& text, int row, int column) {
    Post(std::make_unique<TOutStringGrid>(grid, row, column, text));
}

void TOutArray::PostColor(const TViewTarget& control, const QColor& colour) {
    Post(std::make_unique<TControlOut>(control, colour));
}

std::uint8_t TOutArray::PeekKind() const {
    const int head = m_head.load(std::memory_order_relaxed);
    if (head == m_tail.load(std::memory_order_acquire))
        return 0;
    return m_slots[head]->Kind;
}

std::unique_ptr<TOutElement> TOutArray::Take() {
    const int head = m_head.load(std::memory_order_relaxed);
    if (head == m_tail.load(std::memory_order_acquire))
        return nullptr;
    std::unique_ptr<TOutElement> record(m_slots[head]);
    m_slots[head] = nullptr;
    m_head.store(Next(head), std::memory_order_release);
    return record;
}

void TOutArray::DrainQueue(bool dropBoxes) {
    // A modal box opened by a record runs an event loop; nothing in it may start a second drain.
    if (m_draining)
        return;
    m_draining = true;
    // Shown log lines that follow each other go into the memo in one append: the same lines in the
    // same order, but one layout pass of a long log instead of one per line, which kept the window
    // from painting for tens of milliseconds when a busy worker had posted many lines.
    QStringList lines;
    const auto appendLines = [&] {
        if (!lines.isEmpty() && m_target.logLines)
            m_target.logLines(lines);
        lines.clear();
    };
    while (PeekKind() != 0) {
        std::unique_ptr<TOutElement> record = Take();
        if (record->Kind == kMemoOut && m_target.logLines) {
            const auto& memo = static_cast<const TMemoOut&>(*record);
            if (memo.Show)
                lines.append(memo.Text);
            continue;
        }
        appendLines();
        if (dropBoxes && (record->Kind == kMsgOut || record->Kind == kRefusalOut))
            continue;
        if (!m_target.apply)
            continue;
        try {
            m_target.apply(*record);
        } catch (...) {
            // A record that does not suit its target is dropped.
        }
    }
    appendLines();
    m_draining = false;
}

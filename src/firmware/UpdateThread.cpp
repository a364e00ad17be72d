/*
 * Runs the flash of the carried image on its own thread and mirrors its course into the dialog.
 * TDialogDriver turns the shared procedure's callbacks into dialog updates, each passed through
 * OnView, which runs on the main thread while this thread waits, so the lambdas may capture locals
 * by reference. run marks the dialog failed before flashing and reports failure afterwards if that
 * state remains, so an early return or an exception ends in a failure report. Flash builds the
 * blocks, waits for the worker to park, then runs the procedure.
 */
#include "firmware/UpdateThread.h"

#include "firmware/FlashProcedure.h"
#include "protocol/DevOrvel.h"

#include <thread>

// The update dialog's side of the procedure: statuses, progress and times, each a synchronous
// call into the main thread.
class TDialogDriver : public TFlashDriver {
  public:
    TDialogDriver(TUpdateThread& thread, int total) : m_thread(thread), m_total(total) {}

    // A requestInterruption on the thread stops the procedure from making further tries.
    bool EndRequested() const override { return m_thread.isInterruptionRequested(); }

    void Stage(TFlashStage stage) override {
        switch (stage) {
        case TFlashStage::EnterLoader:
            Status(QStringLiteral("Идет переход в режим перепрошивки..."));
            break;
        case TFlashStage::Erase:
            Status(QStringLiteral("Идет очистка памяти..."));
            break;
        case TFlashStage::WriteBlocks:
            Status(QStringLiteral("Идет загрузка новой версии прошивки..."));
            break;
        case TFlashStage::Finish:
            // From here on the flash is not to be left half done.
            m_thread.OnView([](TUpdateView& view) {
                view.DisableExit();
                view.ShowStatus(QStringLiteral("Идет перепрошивка..."));
            });
            break;
        case TFlashStage::Programming:
            break;
        }
    }

    // Only the elapsed time is refreshed here; the empty remaining text leaves the last estimate
    // shown.
    void TryDone(TFlashStage) override {
        const QString elapsed = TimeText(m_thread.ElapsedSeconds());
        m_thread.OnView([&](TUpdateView& view) { view.ShowTimes(elapsed, QString()); });
    }

    void Advance() override {
        const int done = ++m_done;
        const qint64 seconds = m_thread.ElapsedSeconds();
        const QString elapsed = TimeText(seconds);
        // Example: after 30 s with 10 of 40 steps done, the estimate is 30 ÷ 10 × 30 = 90 s left.
        const QString remaining = TimeText(RemainingSeconds(seconds, done, m_total));
        m_thread.OnView([&](TUpdateView& view) {
            // Steps beyond the total are clamped, so the bar never passes full.
            view.ShowProgress(std::min(done, m_total), m_total);
            view.ShowTimes(elapsed, remaining);
        });
    }

    // Sleeping blocks only this thread; the dialog's window is served by the main thread.
    void Pause(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  private:
    void Status(const QString& text) {
        m_thread.OnView([&](TUpdateView& view) { view.ShowStatus(text); });
    }

    TUpdateThread& m_thread;
    const int m_total;
    int m_done = 0;
};

TUpdateThread::TUpdateThread(QStringList imageLines, TDevOrvel& device, TClock::time_point start,
                             TUpdateView& view, QObject* parent)
    : QThread(parent), m_imageLines(std::move(imageLines)), m_device(device), m_start(start), m_view(view) {}

void TUpdateThread::OnView(const std::function<void(TUpdateView&)>& fn) {
    m_device.Synchronize([&] { fn(m_view); });
}

qint64 TUpdateThread::ElapsedSeconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(TClock::now() - m_start).count();
}

void TUpdateThread::run() {
    // Failure is the default, so every path that does not reach success leaves this state.
    OnView([](TUpdateView& view) { view.SetUpdateState(StateFailed); });
    // The exception is swallowed so that the failure report below still runs.
    try {
        Flash();
    } catch (const std::exception&) {
        // The state stays failed.
    }
    OnView([](TUpdateView& view) {
        if (view.UpdateState() == StateFailed)
            view.ReportFailure();
    });
}

void TUpdateThread::Flash() {
    // An image that cannot be split into blocks returns with nothing sent.
    const TBlocksOrFault built = BlocksFromImage(m_imageLines);
    const auto* blocks = std::get_if<std::vector<TFlashBlock>>(&built);
    if (!blocks)
        return;
    const TTimings& timings = m_device.Timings();
    const int total = TFlashProcedure::TotalSteps(int(blocks->size()), timings.updateFinalWaitMs, timings);
    if (!isInterruptionRequested()) {
        const QString elapsed = TimeText(ElapsedSeconds());
        OnView([&](TUpdateView& view) {
            view.ShowProgress(0, total);
            // Before the first step there is no rate to estimate from, so the remaining time shows
            // the elapsed time.
            view.ShowTimes(elapsed, elapsed);
        });
    }
    // The worker finishes the pass it is in before the port is this thread's.
    if (TModem* worker = m_device.Worker())
        worker->WaitUntilParked();
    TDialogDriver driver(*this, total);
    const std::optional<TFlashStage> failed =
        TFlashProcedure(m_device, false).Run(*blocks, timings.updateFinalWaitMs, driver);
    // An interruption that comes after a successful run still skips the success report.
    if (failed || isInterruptionRequested())
        return;
    const QString elapsed = TimeText(ElapsedSeconds());
    OnView([&](TUpdateView& view) {
        view.ShowProgress(total, total);
        // The remaining time shows zero once the flash is done.
        view.ShowTimes(elapsed, TimeText(0));
        view.ReportSuccess();
    });
}

#include "firmware/UpdateFromFile.h"

#include "protocol/DevOrvel.h"
#include "ui_queue/OutArray.h"
#include "ui_queue/ServeEvents.h"

#include <algorithm>

namespace {

bool WorkerAlive(const TDevOrvel& device) {
    const TModem* worker = device.Worker();
    return worker && !worker->StopRequested() && !worker->isFinished();
}

// Holds the worker's idle operation off the port for its lifetime, and lets the main thread's
// waits on the port serve the window.
class TIdleHold {
  public:
    explicit TIdleHold(TDevOrvel& device) : m_device(device) {
        const unsigned before = device.IdleHeldPasses.load();
        device.IdleSuspended.store(true);
        // An idle pass already under way (the live readings) finishes first.
        while (device.IdleHeldPasses.load() == before && WorkerAlive(device))
            ServeEventsFor(-1, 5);
        m_held = WorkerAlive(device);
        if (m_held)
            device.Worker()->SetForeignWait(&ServeEventsFor);
    }
    ~TIdleHold() {
        if (TModem* worker = m_device.Worker(); worker && m_held)
            worker->SetForeignWait({});
        m_device.IdleSuspended.store(false);
    }
    TIdleHold(const TIdleHold&) = delete;
    TIdleHold& operator=(const TIdleHold&) = delete;

    bool Held() const { return m_held; }

  private:
    TDevOrvel& m_device;
    bool m_held = false;
};

class TFileDriver : public TFlashDriver {
  public:
    TFileDriver(const TFileFlashReport& report, int total) : m_report(report), m_total(total) {}
    void Advance() override {
        if (m_report.progress)
            m_report.progress(std::min(++m_done, m_total), m_total);
    }
    void Pause(int ms) override { ServeEventsFor(-1, ms); }

  private:
    const TFileFlashReport& m_report;
    const int m_total;
    int m_done = 0;
};

} // namespace

QString FileFlashErrorLine(TFlashStage stage) {
    switch (stage) {
    case TFlashStage::Erase:
        return QStringLiteral("ОШИБКА! Прошивка не обновлена! Не удалось активировать загрузчик.");
    case TFlashStage::WriteBlocks:
        return QStringLiteral("ОШИБКА! Прошивка не обновлена! Не удалось стереть содержимое флэш.");
    case TFlashStage::Finish:
        return QStringLiteral("ОШИБКА! Прошивка не обновлена! Не удалось записать строку из файла прошивки.");
    case TFlashStage::EnterLoader:
    case TFlashStage::Programming:
        break;
    }
    return {};
}

bool FlashFromFile(TDevOrvel& device, const TPreview& preview, const TFileFlashReport& report) {
    // Every block is built before anything is sent, so a preview that cannot be sent whole is
    // refused with the panel untouched.
    const TBlocksOrFault built = BlocksFromPreview(preview);
    if (const auto* fault = std::get_if<QString>(&built)) {
        if (report.refused)
            report.refused(*fault);
        return false;
    }
    const auto& blocks = std::get<std::vector<TFlashBlock>>(built);
    TIdleHold hold(device);
    if (!hold.Held())
        return false;
    const TTimings& timings = device.Timings();
    const int total = TFlashProcedure::TotalSteps(int(blocks.size()), timings.fileFlashFinalWaitMs, timings);
    if (report.progress)
        report.progress(0, total);
    TFileDriver driver(report, total);
    const std::optional<TFlashStage> failed =
        TFlashProcedure(device, true).Run(blocks, timings.fileFlashFinalWaitMs, driver);
    if (failed) {
        driver.Pause(timings.flashErrorPauseMs);
        // After the request lines still queued, without a stamp.
        device.Queue().DrainQueue();
        if (report.failed)
            report.failed(FileFlashErrorLine(*failed));
        return false;
    }
    if (report.progress)
        report.progress(total, total);
    return true;
}

#include "pages/f_ACP.h"

#include "protocol/DevOrvel.h"
#include "ui_queue/OutArray.h"

#include <array>

void TformACP::RegisterRoutines(TDevOrvel& device, TPageRoutines& routines) {
    // The sliders of each pair, found once here on the main thread; the poll runs on the worker.
    std::array<std::array<QWidget*, 2>, 3> sliders{};
    for (int p = 1; p <= 3; ++p) {
        sliders[size_t(p - 1)] = {FindField(QStringLiteral("tsn%1").arg(p)),
                                  FindField(QStringLiteral("ts2n%1").arg(p))};
    }
    // Both sliders of pair p show reading p; a reading not taken in this poll leaves them alone.
    routines.liveReadings = [&device, sliders](const TLiveReadings& readings) {
        for (size_t p = 0; p < readings.size(); ++p) {
            if (!readings[p])
                continue;
            for (QWidget* slider : sliders[p]) {
                if (slider)
                    device.Queue().PostSlider(slider, *readings[p], QStringLiteral("position"));
            }
        }
    };
}

#pragma once

#include "protocol/Timings.h"
#include "shell/MainForm.h"

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// The real main window with all its pages, in a folder of its own that holds the catalogue.
struct TFuzzWindow {
    explicit TFuzzWindow(TTimings timings = {});
    QTemporaryDir dir;
    std::unique_ptr<TForm1> window;
};

// The pages saved to a settings file, loaded from it and saved again: a broken promise unless both
// files hold the same values as the format reads them (blanks at the ends of a line do not count),
// the keys `ignored` picks out left aside.
void CheckSettingsRoundTrip(TFuzzWindow& world, const char* promise,
                            const std::function<bool(const QString& key)>& ignored = {});

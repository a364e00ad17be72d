#pragma once

#include "protocol/Timings.h"
#include "shell/MainForm.h"

#include <QByteArray>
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
// files hold the same lines, those `ignored` picks out left aside.
void CheckSettingsRoundTrip(TFuzzWindow& world, const char* promise,
                            const std::function<bool(const QByteArray& line)>& ignored = {});

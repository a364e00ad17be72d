#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

// One routine of a page; some run only outside a read-all or write-all.
struct TPageStep {
    std::function<void()> run;
    bool outsideBulkOnly = false;
};

// The three live loop readings of one poll; a reading whose own request failed is absent.
using TLiveReadings = std::array<std::optional<int>, 3>;

// What the protocol runs for one page. The window fills the page and the walk columns from its page
// table; the page fills in its own routines (worker thread, all of them).
struct TPageRoutines {
    QWidget* page = nullptr;
    bool inReadAll = true;
    bool inWriteAll = true;
    std::vector<TPageStep> read;
    std::vector<TPageStep> write;
    // Live readings for the page's sliders; a page that has it makes the idle operation poll the
    // readings while the page is shown.
    std::function<void(const TLiveReadings&)> liveReadings;
};

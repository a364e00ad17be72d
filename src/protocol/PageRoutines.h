#pragma once

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

// One routine of a page; some run only outside a read-all or write-all.
struct TPageStep {
    TPageStep(std::function<void()> run, bool outsideBulkOnly = false, std::function<void()> putBack = {})
        : run(std::move(run)), outsideBulkOnly(outsideBulkOnly), putBack(std::move(putBack)) {}

    std::function<void()> run;
    bool outsideBulkOnly = false;
    // For a read that stops before this step runs: gives the fields the step would have filled their
    // values from before the read back (worker thread, through the queue).
    std::function<void()> putBack;
};

// The three live loop readings of one poll; a reading whose own request failed is absent.
using TLiveReadings = std::array<std::optional<int>, 3>;

// What the protocol runs for one page, known by its position in the page tree (the order pages are
// registered in). The window fills the walk columns from its page table; the page fills in its own
// routines (worker thread, all of them).
struct TPageRoutines {
    QString title; // the page as the page tree names it, for progress and results
    bool inReadAll = true;
    bool inWriteAll = true;
    std::vector<TPageStep> read;
    std::vector<TPageStep> write;
    // Live readings for the page's sliders; a page that has it makes the idle operation poll the
    // readings while the page is shown.
    std::function<void(const TLiveReadings&)> liveReadings;
};

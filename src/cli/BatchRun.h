#pragma once

#include "cli/CommandLine.h"
#include "protocol/Timings.h"
#include "shell/AppFolders.h"

#include <functional>

// What a command works with besides its options.
struct TBatchEnvironment {
    TAppFolders folders; // Messages.txt; the usual backups folder and the history store
    TTimings timings;    // the panel's own; tests shorten them
    // Progress, the log's lines and the outcome, one line at a time.
    std::function<void(const QString& line)> report;
};

// Runs one command of the command line on the panel with the window's own pages and protocol, none
// of them shown; returns its exit status. Main thread, with an application object.
int RunBatch(const TBatchOptions& options, const TBatchEnvironment& environment);

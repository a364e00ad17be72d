#pragma once

#include "cli/CommandLine.h"
#include "operations/AppFolders.h"
#include "protocol/Timings.h"

#include <functional>

// What a command works with besides its options.
struct TBatchEnvironment {
    TAppFolders folders; // Messages.txt; the usual backups folder and the history store
    TTimings timings;    // the panel's own; tests shorten them
    // Progress, the log's lines and the outcome, one line at a time.
    std::function<void(const QString& line)> report;
    // The command's own result, apart from its progress (the differences of a dry run); report's
    // when not given.
    std::function<void(const QString& line)> output;
};

// Runs one command of the command line on the panel with the protocol and the settings as values,
// no widget involved; returns its exit status. Main thread, with a core application object.
int RunBatch(const TBatchOptions& options, const TBatchEnvironment& environment);

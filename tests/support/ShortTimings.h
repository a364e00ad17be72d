/*
 * Returns the panel's timings with the waits shortened, so timeout paths finish quickly in tests.
 */
#pragma once

#include "protocol/Timings.h"

// The panel's timings shortened for tests: a silent panel is still waited out, only sooner.
inline TTimings ShortTimings() {
    // Fields not set below keep TTimings' default values.
    TTimings timings;
    timings.requestTimeoutMs = 250;
    timings.loginTimeoutMs = 300;
    timings.recordsPauseMs = 5;
    timings.historyRecordTimeoutMs = 250;
    timings.versionTimeoutMs = 150;
    timings.afterConnectMs = 10;
    timings.stopRepeats = 5;
    timings.stopConfirmWaitMs = 800;
    timings.commandLineSilenceMs = 2000;
    timings.startReplyMs = 200;
    timings.lampTestMs = 200;
    timings.eraseTimeoutMs = 300;
    timings.livePollPeriodMs = 300;
    timings.reconnectAfterUpdateMs = 10;
    timings.codeCountDelayMs = 5;
    timings.codesWrittenPauseMs = 5;
    timings.serverAddressDelayMs = 5;
    timings.serverAddressTimeoutMs = 250;
    timings.shortWaitMs = 200;
    timings.midWaitMs = 250;
    timings.longWaitMs = 250;
    timings.fileFlashFinalWaitMs = 60;
    timings.updateFinalWaitMs = 60;
    timings.flashStepMs = 10;
    timings.flashErrorPauseMs = 5;
    return timings;
}

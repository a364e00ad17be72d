#pragma once

// Every time-out, attempt count and pause of the protocol, with the panel's own values as defaults.
// The program uses the defaults; tests shrink them so a silent panel is still waited out, only
// sooner. The polling periods of the link (50 ms, 10 ms, the 2 ms before a flush) are fixed and
// live with the link.
struct TTimings {
    // Standard request: per attempt, and the number of attempts.
    int requestTimeoutMs = 4500;
    int requestAttempts = 3;
    // The single-attempt waits of the firmware update.
    int shortWaitMs = 2500;
    int midWaitMs = 5000;
    int longWaitMs = 15000;
    // Login "+id=": the wait for "OK", "ERR" or "IGN".
    int loginTimeoutMs = 4500;
    // "+sp": the wait for each answer while the panel is stopped, and how often it is sent at most
    // (a panel answering garbage would otherwise be asked forever).
    int stopReplyMs = 200;
    int stopRepeats = 100;
    // The command line's wait for a stop the panel confirms before it writes: a panel restarting
    // after "+rb" hears nothing for about 3 s.
    int stopConfirmWaitMs = 8000;
    // The command line gives up on a panel that has said nothing for this long, whatever it was
    // waiting for (the window keeps its attempts). Longer than any single wait of its commands.
    int commandLineSilenceMs = 25000;
    // "+v": per attempt, and the number of attempts.
    int versionTimeoutMs = 1000;
    int versionAttempts = 6;
    // After the connection dialog is told the connection is made, before the update dialog is asked.
    int afterConnectMs = 100;
    // "+qt": the wait for its answer.
    int startReplyMs = 600;
    // "+t": the wait for the panel's line.
    int lampTestMs = 500;
    // "+FH": per attempt, and the number of attempts.
    int eraseTimeoutMs = 25000;
    int eraseAttempts = 3;
    // The idle operation, after its input flush: the longest wait for a request before the next
    // flush (a request or a stop ends it at once), so that an idle connection does not spin.
    int idleWaitMs = 20;
    // Live loop readings while the ADC page is shown: at most once per this period (3 whole seconds).
    int livePollPeriodMs = 3000;
    // "+fer": one history record, a single attempt.
    int historyRecordTimeoutMs = 9500;
    // After a page's series of records ("+p", "+z", "+T") before the next step.
    int recordsPauseMs = 100;
    // The connect command after a finished firmware update waits this long before reconnecting.
    int reconnectAfterUpdateMs = 100;
    // "+k=": the panel's count of user codes; the wait before it is written and again before its reply.
    int codeCountDelayMs = 250;
    // After the user codes are written, before the next command.
    int codesWrittenPauseMs = 100;
    // "+rip=": the pause before the line is sent and again before its reply, and the wait for
    // "OK" in each attempt.
    int serverAddressDelayMs = 150;
    int serverAddressTimeoutMs = 500;
    // Firmware flashing: tries of "+BE", of each block's "+W" and of "+EE"; the wait while the panel
    // programs itself, after a flash from a file and after one from the update dialog; the progress
    // step during that wait; the pause before the error line of a flash from a file.
    int flashTries = 3;
    int fileFlashFinalWaitMs = 15000;
    int updateFinalWaitMs = 45300;
    int flashStepMs = 150;
    int flashErrorPauseMs = 100;
};

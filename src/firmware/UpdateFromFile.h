#pragma once

#include "firmware/FlashProcedure.h"

#include <QString>

#include <functional>

class TDevOrvel;

// The error line of the main log for the stage at which a flash from a file failed.
QString FileFlashErrorLine(TFlashStage stage);

// What a flash from a file tells whoever runs it, on the main thread.
struct TFileFlashReport {
    std::function<void(int done, int total)> progress;
    // The preview cannot be sent whole: why, before anything is sent.
    std::function<void(const QString& fault)> refused;
    // The error line of the stage that failed, after the request lines still queued.
    std::function<void(const QString& line)> failed;
};

// The firmware-from-file command after its dialog: the preview's blocks are flashed from the main
// thread while the worker's idle operation is held off the port. Its requests are logged. The main
// thread keeps serving its events throughout, so the caller locks its commands first. True once the
// final wait is over; nothing is sent when the preview cannot be sent whole or the worker has ended.
bool FlashFromFile(TDevOrvel& device, const TPreview& preview, const TFileFlashReport& report);

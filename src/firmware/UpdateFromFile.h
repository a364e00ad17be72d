#pragma once

#include "firmware/FlashProcedure.h"

#include <QString>

class QPlainTextEdit;
class QProgressBar;
class QWidget;
class TDevOrvel;

// The error line of the main log for the stage at which a flash from a file failed.
QString FileFlashErrorLine(TFlashStage stage);

// The firmware-from-file command after its dialog: the preview's blocks are flashed from the main
// thread while the worker's idle operation is held off the port. Its requests are logged; the
// error line of a failed stage goes into the log memo, the progress into bar. The window keeps
// serving its events throughout, so the caller locks its commands first. True once the final wait
// is over; nothing is sent when the preview has no blocks (a message box says why) or the worker
// has ended.
bool FlashFromFile(TDevOrvel& device, const TPreview& preview, QProgressBar& bar, QPlainTextEdit& log,
                   QWidget* messageParent);

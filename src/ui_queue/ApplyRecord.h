#pragma once

#include "ui_queue/OutArray.h"

#include <functional>

class QPlainTextEdit;
class QWidget;

// What applying needs beyond the record's own target.
struct TApplyContext {
    QPlainTextEdit* memo = nullptr;  // the debug log
    QWidget* dialogParent = nullptr; // owner of message boxes
    // The ADC page's slider rules; absent until that page exists.
    std::function<void(QWidget* slider, int value, const QString& text)> sliderRule;
    // Where message boxes go instead of a box, when set (the command line has no window).
    std::function<void(const QString& text)> messageBox;
    // Told of each control a panel's value was applied to, just after it was applied.
    std::function<void(QWidget* control)> panelValue;
    // Where refusals go instead of a warning box, when set.
    std::function<void(const QString& caption, const QString& text)> refusal;
};

// Applies one record to its target on the main thread. Texts that do not suit their target are
// dropped without a message.
void ApplyRecord(const TOutElement& record, const TApplyContext& context);

// The kind-2 rule alone, also used where a program change must act like a queued record.
void ApplyControlText(QWidget* control, const QString& text);

// A drain of the update queue into the window's controls.
TDrainTarget WindowDrainTarget(TApplyContext context);

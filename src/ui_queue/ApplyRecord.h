#pragma once

#include "ui_queue/OutArray.h"

#include <functional>

class QObject;
class QPlainTextEdit;
class QWidget;

// What applying needs beyond the record itself.
struct TApplyContext {
    // The control a record is for; a record whose control is not found is dropped.
    std::function<QObject*(const TViewTarget& target)> find;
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

// The name a record gives a control (main thread, where the control is made): its settings page, if
// it is on one, and its object name.
TViewTarget ViewTargetOf(const QObject* control);
// The control named by target among root's children (root itself too), on the main thread.
QObject* FindViewTarget(QObject* root, const TViewTarget& target);
// A finder over root's children that remembers what it found (the controls outlive the queue's use).
std::function<QObject*(const TViewTarget&)> ViewFinder(QObject* root);

// A drain of the update queue into the window's controls.
TDrainTarget WindowDrainTarget(TApplyContext context);

/*
 * Keeps per-widget marks as a bit set in a dynamic property, so any QWidget can carry them without
 * a subclass, and paints the field's text red only when that set goes from empty to non-empty or
 * back. MarkInvalidValue stores the file's value in a second property, sets the Invalid bit, then
 * connects a watcher once per field. The watcher clears both on the next value change.
 * ClearInvalidValues does the same clearing for every marked child of a root.
 */
#include "widgets/FieldMark.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QSpinBox>
#include <QVariant>

namespace {

// Dynamic property names on the field: the mark bits, the rejected value, and whether the change
// watcher is already connected.
const char* const kMarksProperty = "orvelFieldMarks";
const char* const kInvalidProperty = "orvelInvalidValue";
const char* const kWatchedProperty = "orvelInvalidWatched";
const QColor kMarkRed{255, 0, 0};

// Setting red false copies the application palette's colours for the widget's class back into all
// three roles in every group.
void Paint(QWidget* field, bool red) {
    QPalette palette = field->palette();
    const QPalette normal = QApplication::palette(field);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // Edits paint their text with Text, buttons and drop-down lists their captions with the others.
        for (const auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
            palette.setColor(group, role, red ? kMarkRed : normal.color(group, role));
    }
    field->setPalette(palette);
}

// Calls clear once the field's value changes.
template <typename Clear> void WatchValue(QWidget* field, Clear clear) {
    // Without this guard each MarkInvalidValue would add another connection; only the four widget
    // types below get a watcher, so other widgets keep Invalid until it is cleared explicitly.
    if (field->property(kWatchedProperty).toBool())
        return;
    field->setProperty(kWatchedProperty, true);
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        QObject::connect(edit, &QLineEdit::textChanged, field, clear);
    else if (auto* button = qobject_cast<QAbstractButton*>(field))
        QObject::connect(button, &QAbstractButton::toggled, field, clear);
    else if (auto* combo = qobject_cast<QComboBox*>(field))
        QObject::connect(combo, &QComboBox::currentIndexChanged, field, clear);
    else if (auto* spin = qobject_cast<QSpinBox*>(field))
        QObject::connect(spin, &QSpinBox::valueChanged, field, clear);
}

} // namespace

void SetFieldMark(QWidget* field, TFieldMark mark, bool on) {
    if (!field)
        return;
    // Example: Unwritten held (1), Invalid set gives 3; both non-zero, so no repaint. Clearing
    // Unwritten then leaves 2 and the text stays red; only reaching 0 repaints normal colours.
    const int before = field->property(kMarksProperty).toInt();
    const int after = on ? before | int(mark) : before & ~int(mark);
    if (after == before)
        return;
    field->setProperty(kMarksProperty, after);
    if ((before == 0) != (after == 0))
        Paint(field, after != 0);
}

bool HasFieldMark(const QWidget* field, TFieldMark mark) {
    return field && (field->property(kMarksProperty).toInt() & int(mark)) != 0;
}

namespace {

void ClearInvalidValue(QWidget* field) {
    field->setProperty(kInvalidProperty, QVariant());
    SetFieldMark(field, TFieldMark::Invalid, false);
}

} // namespace

void ClearInvalidValues(QWidget* root) {
    if (!root)
        return;
    // findChildren searches all descendants, not root itself.
    for (QWidget* field : root->findChildren<QWidget*>()) {
        if (HasFieldMark(field, TFieldMark::Invalid))
            ClearInvalidValue(field);
    }
}

void MarkInvalidValue(QWidget* field, const QString& given) {
    if (!field)
        return;
    field->setProperty(kInvalidProperty, given);
    SetFieldMark(field, TFieldMark::Invalid, true);
    // The connection's context is the field, so it goes when the field is destroyed.
    WatchValue(field, [field] { ClearInvalidValue(field); });
}

QString InvalidValue(const QWidget* field) {
    return field && HasFieldMark(field, TFieldMark::Invalid) ? field->property(kInvalidProperty).toString()
                                                             : QString();
}

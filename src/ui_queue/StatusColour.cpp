/*
 * Paints a status colour into the palette role that each control kind shows it in, and stores the
 * colour on the widget so it can be read back. An invalid colour resets the role to the
 * application palette's colour for that widget.
 */
#include "ui_queue/StatusColour.h"

#include "widgets/FieldAccess.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

namespace {

// Which palette role carries the status colour of this control, or NoRole.
QPalette::ColorRole StatusRole(TFieldKind kind) {
    switch (kind) {
    case TFieldKind::Label:
    case TFieldKind::Panel:
        return QPalette::WindowText;
    case TFieldKind::Edit:
    case TFieldKind::MaskEdit:
    case TFieldKind::CheckBox:
    case TFieldKind::RadioButton:
        return QPalette::Base;
    default:
        return QPalette::NoRole;
    }
}

const char* const kColourProperty = "orvelStatusColour";

} // namespace

void SetStatusColour(QWidget* control, const QColor& colour) {
    if (!control)
        return;
    const TFieldKind kind = FieldKindOf(control);
    const QPalette::ColorRole role = StatusRole(kind);
    if (role == QPalette::NoRole)
        return;
    QPalette palette = control->palette();
    // An invalid QColor means reset: the active and inactive states take the application default
    // for this role.
    const QColor shown = colour.isValid() ? colour : QApplication::palette(control).color(role);
    palette.setColor(QPalette::Active, role, shown);
    palette.setColor(QPalette::Inactive, role, shown);
    // The disabled default is read on its own, because it can differ from the active one.
    palette.setColor(QPalette::Disabled, role,
                     colour.isValid() ? colour
                                      : QApplication::palette(control).color(QPalette::Disabled, role));
    if (role == QPalette::Base) {
        // Check boxes and radio buttons paint their background from Window.
        if (kind == TFieldKind::CheckBox || kind == TFieldKind::RadioButton) {
            // Auto-fill is on only while a colour is set, so a reset lets the parent's background
            // show through again.
            control->setAutoFillBackground(colour.isValid());
            palette.setColor(QPalette::Window, colour.isValid()
                                                   ? colour
                                                   : QApplication::palette(control).color(QPalette::Window));
        }
    }
    control->setPalette(palette);
    // The colour is stored as given, even when invalid, so after a reset StatusColour returns an
    // invalid QColor.
    control->setProperty(kColourProperty, colour);
}

QColor StatusColour(const QWidget* control) {
    return control ? control->property(kColourProperty).value<QColor>() : QColor();
}

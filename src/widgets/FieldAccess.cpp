/*
 * Sorts controls into field kinds, reads their values as text, and applies program-made changes
 * that get past disabled and exclusive states. FieldKindOf is the one switch the other functions
 * use, so its order of tests decides every branch.
 */
#include "widgets/FieldAccess.h"

#include "widgets/MaskEdit.h"
#include "widgets/Panel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVariant>

TFieldKind FieldKindOf(const QWidget* control) {
    if (!control)
        return TFieldKind::Other;
    // Subclasses are tested before their bases: TMaskEdit before QLineEdit, QCheckBox and
    // QRadioButton before QAbstractButton, TPanel before QLabel. Swapping any pair would misfile
    // the subclass.
    if (qobject_cast<const TMaskEdit*>(control))
        return TFieldKind::MaskEdit;
    if (qobject_cast<const QLineEdit*>(control))
        return TFieldKind::Edit;
    if (qobject_cast<const QSpinBox*>(control))
        return TFieldKind::SpinEdit;
    if (qobject_cast<const QCheckBox*>(control))
        return TFieldKind::CheckBox;
    if (qobject_cast<const QRadioButton*>(control))
        return TFieldKind::RadioButton;
    if (qobject_cast<const QAbstractButton*>(control))
        return TFieldKind::Button;
    if (qobject_cast<const QComboBox*>(control))
        return TFieldKind::ComboBox;
    if (qobject_cast<const TPanel*>(control))
        return TFieldKind::Panel;
    if (qobject_cast<const QLabel*>(control))
        return TFieldKind::Label;
    if (qobject_cast<const QTreeWidget*>(control))
        return TFieldKind::Tree;
    // A widget of no listed class counts as a page only when its settingsPage property converts to
    // true.
    if (control->property("settingsPage").toBool())
        return TFieldKind::Page;
    return TFieldKind::Other;
}

QString FieldText(const QWidget* control) {
    switch (FieldKindOf(control)) {
    case TFieldKind::MaskEdit:
        return static_cast<const TMaskEdit*>(control)->EditText();
    case TFieldKind::Edit:
        return static_cast<const QLineEdit*>(control)->text();
    case TFieldKind::SpinEdit:
        return static_cast<const QSpinBox*>(control)->text();
    case TFieldKind::CheckBox:
    case TFieldKind::RadioButton:
    case TFieldKind::Button:
        return static_cast<const QAbstractButton*>(control)->text();
    case TFieldKind::ComboBox:
        return static_cast<const QComboBox*>(control)->currentText();
    case TFieldKind::Panel:
    case TFieldKind::Label:
        return static_cast<const QLabel*>(control)->text();
    default:
        return {};
    }
}

void SetFieldText(QWidget* control, const QString& text) {
    switch (FieldKindOf(control)) {
    case TFieldKind::MaskEdit:
        static_cast<TMaskEdit*>(control)->SetEditText(text);
        break;
    case TFieldKind::Edit:
        static_cast<QLineEdit*>(control)->setText(text);
        break;
    // Spin edits, combo boxes, buttons and labels are not written here.
    default:
        break;
    }
}

void SetComboIndexOrNone(QComboBox* combo, qlonglong index) {
    // Index 5 in a three-item list, or any negative index, sets -1 (no selection). The range check
    // runs on the qlonglong, so a large value cannot wrap into range when cast to int.
    if (combo)
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? int(index) : -1);
}

void ClickEvenIfDisabled(QAbstractButton* button) {
    if (button->isEnabled()) {
        button->click();
        return;
    }
    // Disabled, by itself or under a disabled parent: click() would do nothing, so the click's
    // effect is made here, and the button's own enabled state is not touched.
    if (button->isCheckable()) {
        // A click selects a radio button and toggles anything else.
        const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
        // For example, a disabled, checked check box becomes unchecked, while a disabled radio
        // button ends up checked either way.
        button->setChecked(radio || !button->isChecked());
    }
    // The signal is emitted by hand because click() does nothing on a disabled button. It carries
    // the new checked state.
    emit button->clicked(button->isChecked());
}

void SetRadioSelected(QRadioButton* radio, bool selected) {
    // The early return keeps a no-op request from emitting clicked.
    if (!radio || radio->isChecked() == selected)
        return;
    if (selected) {
        ClickEvenIfDisabled(radio);
        return;
    }
    // An exclusive group refuses to clear its checked button; lift the exclusion for the change.
    QButtonGroup* group = radio->group();
    const bool groupExclusive = group && group->exclusive();
    const bool autoExclusive = radio->autoExclusive();
    if (groupExclusive)
        group->setExclusive(false);
    // An auto-exclusive radio button also refuses to uncheck itself, so that flag is cleared
    // around setChecked and then restored.
    radio->setAutoExclusive(false);
    radio->setChecked(false);
    radio->setAutoExclusive(autoExclusive);
    if (groupExclusive)
        group->setExclusive(true);
}

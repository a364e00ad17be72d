#pragma once

#include <QString>

class QAbstractButton;
class QComboBox;
class QRadioButton;
class QWidget;

// The kinds of control the page rules, the settings files and the update queue tell apart. Every
// "which kind is this" question goes through FieldKindOf, so the order in which a control that
// belongs to two kinds is judged (a masked edit is also an edit box, a panel also a label) is
// decided once.
enum class TFieldKind {
    Other,
    MaskEdit,
    Edit,
    SpinEdit,
    CheckBox,
    RadioButton,
    Button, // push and tool buttons
    ComboBox,
    Panel,
    Label,
    Tree,
    Page, // a settings page (property "settingsPage")
};

TFieldKind FieldKindOf(const QWidget* control);

// A field's value as text: a masked edit as shown with its literals and blanks, an edit box or spin
// edit its text, a combo box its current item's text, a button or label its caption.
QString FieldText(const QWidget* control);

// Sets the text of an edit box or masked edit as a program change; a masked edit takes a text of
// its full length position for position. Other kinds are left alone.
void SetFieldText(QWidget* control, const QString& text);

// The combo box rule for a stored or posted index: an index outside the list selects nothing.
void SetComboIndexOrNone(QComboBox* combo, qlonglong index);

// Clicks a button as a program change does: its click rule runs even while it is disabled.
void ClickEvenIfDisabled(QAbstractButton* button);

// Selects or clears a radio button as a program change does: becoming selected runs its click rule
// (also while it is disabled); clearing leaves its group with no selection.
void SetRadioSelected(QRadioButton* radio, bool selected);

#include "widgets/Keyboard.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextEdit>

#include <algorithm>

namespace {

bool HasSelectedText(const QWidget* focus) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(focus))
        return edit->hasSelectedText();
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(focus))
        return memo->textCursor().hasSelection();
    if (const auto* memo = qobject_cast<const QTextEdit*>(focus))
        return memo->textCursor().hasSelection();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(focus)) {
        const auto* edit = spin->findChild<QLineEdit*>();
        return edit && edit->hasSelectedText();
    }
    return false;
}

// Only the selected button of a group is a Tab stop.
void UpdateTabStops(const QList<QRadioButton*>& group) {
    const bool anySelected =
        std::any_of(group.begin(), group.end(), [](const QRadioButton* b) { return b->isChecked(); });
    for (QRadioButton* button : group)
        button->setFocusPolicy(!anySelected || button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

} // namespace

bool SelectionTakesKey(const QWidget* focus, const QKeyEvent* key) {
    if (!focus || !key)
        return false;
    if (!key->matches(QKeySequence::Copy) && !key->matches(QKeySequence::Cut))
        return false;
    return HasSelectedText(focus);
}

void EnterRadioGroupsAtSelection(QWidget* root) {
    QHash<QWidget*, QList<QRadioButton*>> groups;
    for (QRadioButton* button : root->findChildren<QRadioButton*>()) {
        if (button->autoExclusive() && !button->group())
            groups[button->parentWidget()].append(button);
    }
    for (const QList<QRadioButton*>& group : std::as_const(groups)) {
        if (group.size() < 2)
            continue;
        for (QRadioButton* button : group)
            QObject::connect(button, &QAbstractButton::toggled, button, [group] { UpdateTabStops(group); });
        UpdateTabStops(group);
    }
}

void ScrollLongDropDowns(QWidget* root) {
    for (QComboBox* combo : root->findChildren<QComboBox*>()) {
        combo->setMaxVisibleItems(20);
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        // Such styles drop the list like a menu and ignore the number of visible items.
        if (combo->style()->styleHint(QStyle::SH_ComboBox_Popup, &option, combo))
            combo->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    }
}

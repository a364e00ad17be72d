#include "widgets/Keyboard.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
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

namespace {

// Fits a drop-down's list as it opens, when its items are known (they may come after the box was
// made): a scroll bar that says there is more, and room for the whole text of every item.
class TListFit : public QObject {
  public:
    explicit TListFit(QComboBox* combo) : QObject(combo), m_combo(combo) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == m_combo->view())
            Fit(m_combo->view());
        return false;
    }

  private:
    void Fit(QAbstractItemView* list) const {
        const bool more = m_combo->count() > m_combo->maxVisibleItems();
        list->setVerticalScrollBarPolicy(more ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
        const int needed = list->sizeHintForColumn(0) + 2 * list->frameWidth() + 8 +
                           (more ? list->verticalScrollBar()->sizeHint().width() : 0);
        QWidget* popup = list->window();
        const int grow = needed - list->width();
        if (grow <= 0 || popup == m_combo->window())
            return;
        QRect frame = popup->geometry();
        frame.setWidth(frame.width() + grow);
        // Kept on the screen: a list at the right edge grows to the left.
        if (const QScreen* screen = popup->screen()) {
            const QRect area = screen->availableGeometry();
            if (frame.right() > area.right())
                frame.moveRight(std::max(area.right(), area.left() + frame.width() - 1));
        }
        popup->setGeometry(frame);
    }

    QComboBox* m_combo;
};

} // namespace

void ScrollLongDropDowns(QWidget* root) {
    for (QComboBox* combo : root->findChildren<QComboBox*>()) {
        combo->setMaxVisibleItems(20);
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        // Such styles drop the list like a menu and ignore the number of visible items.
        if (combo->style()->styleHint(QStyle::SH_ComboBox_Popup, &option, combo))
            combo->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
        combo->view()->setTextElideMode(Qt::ElideNone);
        combo->view()->installEventFilter(new TListFit(combo));
    }
}

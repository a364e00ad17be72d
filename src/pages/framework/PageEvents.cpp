#include "pages/framework/PageEvents.h"

#include "protocol/DevOrvel.h"
#include "settings/PanelSettings.h"
#include "ui_queue/ApplyRecord.h"
#include "ui_queue/OutArray.h"
#include "ui_queue/StatusColour.h"
#include "widgets/FieldAccess.h"

void TPageEvents::Took(const QString& field, const QString& value) {
    QWidget* control = m_page.FindField(field);
    if (!control)
        return;
    switch (FieldKindOf(control)) {
    case TFieldKind::CheckBox:
    case TFieldKind::RadioButton:
        m_queue.PostChecked(ViewTargetOf(control), value == QLatin1String("1"));
        if (value == QLatin1String("1") && FieldKindOf(control) == TFieldKind::RadioButton) {
            // The panel answered the whole group: none of its buttons is left to put back.
            for (QWidget* other : m_page.Controls()) {
                if (FieldKindOf(other) == TFieldKind::RadioButton &&
                    other->parentWidget() == control->parentWidget())
                    m_unread.Read(other);
            }
        }
        break;
    default:
        m_queue.PostControl(ViewTargetOf(control), value);
        break;
    }
    m_unread.Read(control);
}

void TPageEvents::Shown(const QString& field, const QString& value) {
    QWidget* control = m_page.FindField(field);
    if (!control)
        return;
    const TFieldKind kind = FieldKindOf(control);
    const bool button = kind == TFieldKind::CheckBox || kind == TFieldKind::RadioButton;
    const QString text = !button                       ? value
                         : value == QLatin1String("1") ? QStringLiteral("true")
                                                       : QStringLiteral("false");
    m_queue.PostPutBack(ViewTargetOf(control), text); // applied like any value, but not as the panel's
}

std::optional<QString> TPageEvents::LabelCaption(const QString& field) const {
    const QWidget* label = m_labels.value(field);
    if (!label)
        return std::nullopt;
    return m_page.Caption(label);
}

void TPageEvents::Marked(const QStringList& fields, TFieldState state) {
    const QColor colour = state == TFieldState::Confirmed ? kStatusBlue
                          : state == TFieldState::Failed  ? kStatusRed
                                                          : QColor();
    for (const QString& field : fields) {
        if (QWidget* label = m_labels.value(field))
            m_queue.PostColor(ViewTargetOf(label), colour);
    }
}

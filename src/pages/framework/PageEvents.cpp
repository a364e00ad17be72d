/*
 * Turns one transfer's events into update-queue records for a page's fields and status labels.
 * PageNames runs on the main thread and builds a table from the page's controls. For each field it
 * keeps the view target, whether it is a check box or radio button, and a radio button's siblings.
 * TPageEvents then runs on the worker and looks fields up in that table by lower-case key. It
 * posts values, checks, put-backs and label colours. Its TUnreadFields member tracks the read
 * fields not yet answered and, when destroyed, posts each one's value from before the read back.
 */
#include "pages/framework/PageEvents.h"

#include "settings/PanelSettings.h"
#include "ui_queue/ApplyRecord.h"
#include "ui_queue/OutArray.h"
#include "ui_queue/StatusColour.h"
#include "widgets/FieldAccess.h"

TPageNames PageNames(const TPageForm& page, const QHash<QString, QWidget*>& labels) {
    TPageNames names;
    const QList<QWidget*> controls = page.Controls();
    for (QWidget* control : controls) {
        const TFieldKind kind = FieldKindOf(control);
        TPageNames::TField field;
        field.target = ViewTargetOf(control);
        field.button = kind == TFieldKind::CheckBox || kind == TFieldKind::RadioButton;
        if (kind == TFieldKind::RadioButton) {
            // The group is every radio button on the page that shares this button's parent widget,
            // itself included, so a check of one later marks them all read.
            for (QWidget* other : controls) {
                if (FieldKindOf(other) == TFieldKind::RadioButton &&
                    other->parentWidget() == control->parentWidget())
                    field.group << other->objectName();
            }
        }
        // Keyed in lower case so Took and Shown match a field name in any letter case. A later
        // control whose name differs only in case replaces the earlier entry.
        names.fields.insert(control->objectName().toLower(), field);
    }
    for (auto it = labels.constBegin(); it != labels.constEnd(); ++it) {
        // A null label widget is skipped, so its field gets neither a label target nor a caption,
        // and Marked and LabelCaption pass over it.
        if (!it.value())
            continue;
        names.labels.insert(it.key(), ViewTargetOf(it.value()));
        names.captions.insert(it.key(), page.Caption(it.value()));
    }
    for (const QWidget* field : page.ReadFields())
        names.readFields << field->objectName();
    return names;
}

TUnreadFields::TUnreadFields(TOutArray& queue, const TPageForm& page, QStringList fields)
    : m_queue(queue), m_page(page), m_unread(std::move(fields)) {}

TUnreadFields::~TUnreadFields() {
    for (const QString& field : m_unread) {
        // Runs when the owning TPageEvents is destroyed, however the read ended. A field with no
        // remembered value, such as a spin box, which RememberValuesBeforeRead does not record, is
        // left as it is.
        if (const auto value = m_page.ValueBeforeRead(field))
            m_queue.PostPutBack({m_page.PageName(), field}, *value);
    }
}

void TPageEvents::Took(const QString& field, const QString& value) {
    const auto it = m_names.fields.constFind(field.toLower());
    if (it == m_names.fields.constEnd())
        return;
    if (it->button) {
        // Only the text "1" means checked; any other value posts unchecked.
        m_queue.PostChecked(it->target, value == QLatin1String("1"));
        // The panel answered the whole group: none of its buttons is left to put back.
        if (value == QLatin1String("1")) {
            for (const QString& other : it->group)
                m_unread.Read(other);
        }
    } else {
        m_queue.PostControl(it->target, value);
    }
    // The field itself is marked read in both branches. A value that unchecks a radio button still
    // keeps that button from being put back, while its siblings stay unread.
    m_unread.Read(field);
}

void TPageEvents::Shown(const QString& field, const QString& value) {
    const auto it = m_names.fields.constFind(field.toLower());
    if (it == m_names.fields.constEnd())
        return;
    // A button's value becomes the record text RememberValuesBeforeRead also uses: "1" gives
    // "true", and "0" or any other text gives "false". Other fields pass the value unchanged.
    const QString text = !it->button                   ? value
                         : value == QLatin1String("1") ? QStringLiteral("true")
                                                       : QStringLiteral("false");
    m_queue.PostPutBack(it->target, text); // applied like any value, but not as the panel's
}

std::optional<QString> TPageEvents::LabelCaption(const QString& field) const {
    // Captions are keyed by the label hash's key exactly as given, so unlike Took this lookup is
    // case-sensitive.
    const auto it = m_names.captions.constFind(field);
    if (it == m_names.captions.constEnd())
        return std::nullopt;
    return *it;
}

void TPageEvents::Marked(const QStringList& fields, TFieldState state) {
    // Confirmed gives blue and Failed red. Any other state gives a default-constructed QColor, the
    // value the clear and mark-reset rules use for the normal colour.
    const QColor colour = state == TFieldState::Confirmed ? kStatusBlue
                          : state == TFieldState::Failed  ? kStatusRed
                                                          : QColor();
    for (const QString& field : fields) {
        // A field with no status label in the table is skipped.
        if (const auto it = m_names.labels.constFind(field); it != m_names.labels.constEnd())
            m_queue.PostColor(*it, colour);
    }
}

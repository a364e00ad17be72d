#include "pages/framework/PageEvents.h"

#include "protocol/DevOrvel.h"
#include "settings/PanelSettings.h"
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
        m_queue.PostChecked(control, value == QLatin1String("1"));
        break;
    default:
        m_queue.PostControl(control, value);
        break;
    }
    m_unread.Read(control);
}

void TPageEvents::Marked(const QStringList& fields, bool confirmed) {
    for (const QString& field : fields) {
        if (QWidget* label = m_labels.value(field))
            m_queue.PostColor(label, confirmed ? kStatusBlue : kStatusRed);
    }
}

TPanelSettings StoredValues(const TPageForm& page) {
    TPanelSettings values;
    for (QWidget* control : page.Controls()) {
        if (const std::optional<QString> value = StoredValue(control))
            values.Set(page.PageName(), control->objectName(), *value, TOrigin::Typed);
    }
    return values;
}

TPanelSettings PageValues(TDevOrvel& device, const TPageForm& page) {
    TPanelSettings values;
    device.Synchronize([&] { values = StoredValues(page); });
    return values;
}

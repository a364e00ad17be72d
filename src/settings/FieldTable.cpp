#include "settings/FieldTable.h"

const TFieldSpec* FindFieldSpec(const QString& section, const QString& key) {
    for (const TPageFields& page : SettingsPages()) {
        if (section.compare(QLatin1StringView(page.section), Qt::CaseInsensitive) != 0)
            continue;
        for (const TFieldSpec& field : page.fields) {
            if (key.compare(QLatin1StringView(field.key), Qt::CaseInsensitive) == 0)
                return &field;
        }
        return nullptr;
    }
    return nullptr;
}

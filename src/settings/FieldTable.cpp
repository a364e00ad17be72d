#include "settings/FieldTable.h"

const TFieldInfo* FindFieldInfo(const QString& section, const QString& key) {
    for (const TPageFields& page : SettingsPages()) {
        if (section.compare(QLatin1StringView(page.section), Qt::CaseInsensitive) != 0)
            continue;
        for (const TFieldInfo& field : page.fields) {
            if (key.compare(QLatin1StringView(field.key), Qt::CaseInsensitive) == 0)
                return &field;
        }
        return nullptr;
    }
    return nullptr;
}

/*
 * Finds settings tables by section and fields by key, both ignoring letter case, and reads radio
 * groups and true/false factory defaults from them.
 */
#include "settings/FieldTable.h"

const TPageFields* FindPageFields(const QString& section) {
    for (const TPageFields& page : SettingsPages()) {
        if (section.compare(QLatin1StringView(page.section), Qt::CaseInsensitive) == 0)
            return &page;
    }
    return nullptr;
}

const TFieldInfo* FindFieldInfo(const QString& section, const QString& key) {
    const TPageFields* page = FindPageFields(section);
    if (!page)
        return nullptr;
    for (const TFieldInfo& field : page->fields) {
        if (key.compare(QLatin1StringView(field.key), Qt::CaseInsensitive) == 0)
            return &field;
    }
    return nullptr;
}

QStringList RadioGroup(const TPageFields& page, const QString& key) {
    QStringList group;
    bool found = false;
    for (const TFieldInfo& field : page.fields) {
        // A field that is no radio button closes a run: the run holding key is the answer, any
        // other run is dropped.
        if (field.kind != TValueKind::Radio) {
            if (found)
                break;
            group.clear();
            continue;
        }
        group << QLatin1String(field.key);
        found = found || key.compare(QLatin1String(field.key), Qt::CaseInsensitive) == 0;
    }
    // Fields Check, a, b, Text, c: key "b" gives [a, b], key "c" gives [c], key "x" gives none.
    return found ? group : QStringList();
}

std::optional<bool> HintAsBool(QStringView hint) {
    if (hint.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (hint.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    // Any base-10 whole number counts: "0" is false, "-3" true, "yes" none.
    const qlonglong number = hint.toLongLong(&ok, 10);
    if (ok)
        return number != 0;
    return std::nullopt;
}

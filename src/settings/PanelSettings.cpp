/*
 * Keeps settings as a list in first-set order, plus a map from a lower-cased section and key id to
 * each field's index in that list. Lookups ignore letter case, while every listing keeps the order
 * in which fields were first set. Set either updates a field in place or appends a new one, and
 * the listing methods filter the list.
 */
#include "settings/PanelSettings.h"

#include "text/IniFile.h"

void TPanelSettings::Set(const QString& section, const QString& key, const QString& value, TOrigin origin) {
    const QString id = Id(section, key);
    // An existing field takes the new value and origin but keeps its list position and the section
    // and key spelling it was first set with.
    if (const auto at = m_byId.constFind(id); at != m_byId.constEnd()) {
        TField& field = m_fields[*at];
        field.value = value;
        field.origin = origin;
        return;
    }
    // The index is taken before the append, so it is the new field's index.
    m_byId.insert(id, int(m_fields.size()));
    m_fields.append({section, key, value, origin});
}

std::optional<TPanelSettings::TField> TPanelSettings::Field(const QString& section,
                                                            const QString& key) const {
    const auto at = m_byId.constFind(Id(section, key));
    if (at == m_byId.constEnd())
        return std::nullopt;
    return m_fields[*at];
}

QList<TPanelSettings::TField> TPanelSettings::Fields(TOrigin origin) const {
    QList<TField> fields;
    for (const TField& field : m_fields) {
        if (field.origin == origin)
            fields.append(field);
    }
    return fields;
}

QList<TPanelSettings::TField> TPanelSettings::SectionFields(const QString& section) const {
    QList<TField> fields;
    for (const TField& field : m_fields) {
        // Compared without case, as Id does by lower-casing.
        if (field.section.compare(section, Qt::CaseInsensitive) == 0)
            fields.append(field);
    }
    return fields;
}

void TPanelSettings::Clear() {
    // Both are cleared together; an index left in m_byId would point past the list.
    m_fields.clear();
    m_byId.clear();
}

// Fields go out in first-set order, and fields of other origins are left as ini has them.
void TPanelSettings::WriteOnto(TIniFile& ini, TOrigin origin) const {
    for (const TField& field : m_fields) {
        if (field.origin == origin)
            ini.WriteString(field.section, field.key, field.value);
    }
}

#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

class TIniFile;

// Where a setting's value came from.
enum class TOrigin {
    Default, // the factory default
    File,    // a settings file
    Typed,   // the installer
    Panel,   // the panel answered it, or took it, in this connection
};

// Settings by page (its settings-file section) and field (its key), each value as a settings file
// stores it, with its origin. Sections and keys match without regard to letter case, as in the
// file; a value keeps the spelling it was first set with.
class TPanelSettings {
  public:
    struct TField {
        QString section;
        QString key;
        QString value;
        TOrigin origin = TOrigin::Default;
    };

    void Set(const QString& section, const QString& key, const QString& value, TOrigin origin);
    std::optional<TField> Field(const QString& section, const QString& key) const;
    // The fields of one origin, section by section in the order they were first set.
    QList<TField> Fields(TOrigin origin) const;
    // Every field in the order first set.
    const QList<TField>& AllFields() const { return m_fields; }
    QList<TField> SectionFields(const QString& section) const;
    bool IsEmpty() const { return m_fields.isEmpty(); }
    void Clear();

    // Writes the fields of one origin over what ini holds.
    void WriteOnto(TIniFile& ini, TOrigin origin) const;

  private:
    static QString Id(const QString& section, const QString& key) {
        return section.toLower() + QLatin1Char('\n') + key.toLower();
    }
    QList<TField> m_fields;    // in the order first set
    QMap<QString, int> m_byId; // Id -> index into m_fields
};

#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

struct TFieldInfo;

// What keeps a settings file from going to a panel: a section or key that a write of every page
// sends and the file lacks, or a value its field cannot take.
struct TSettingsProblem {
    QString section;
    QString key;  // empty for a missing section
    int line = 0; // the value's line in the file; 0 when it has none
    QString text; // for the installer, naming the section, key and line
};

// Where each value stands in a settings file's bytes.
class TValueLines {
  public:
    explicit TValueLines(const QByteArray& bytes);
    // The line of section's key, letter case ignored; 0 when the file has none.
    int Line(const QString& section, const QString& key) const;

  private:
    QHash<QString, int> m_lines; // by section and key in lower case
};

// Whether a field of section can take text as its value: its kind, its mask, and what its write
// makes of it (a code of four digits, an address of four octets, a threshold that is a resistance).
// itemCount: the items of a drop-down list that the catalogue fills; -1 when unknown.
bool FieldTakes(const QString& section, const TFieldInfo& field, const QString& text, int itemCount);

// The same for a value a settings file gives the window: the port and MAC address fields take blanks
// as zeros, those the file trimmed off the value's start too, as the page's own rules do.
bool FieldTakesLoaded(const QString& section, const TFieldInfo& field, const QString& text, int itemCount);

// The problems of the settings file at path for a write of every page, in the order of the pages
// and their fields; none when it may go to a panel. A file that cannot be read is one problem.
// catalogueItems: the items of the lists the event catalogue fills; -1 when unknown.
QList<TSettingsProblem> CheckSettingsForWrite(const QString& path, int catalogueItems);

#pragma once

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

// Whether a field of section can take text as its value: its kind, its mask, and what its write
// makes of it (a code of four digits, an address of four octets, a threshold that is a resistance).
// itemCount: the items of a drop-down list that the catalogue fills; -1 when unknown.
bool FieldTakes(const QString& section, const TFieldInfo& field, const QString& text, int itemCount);

// The problems of the settings file at path for a write of every page, in the order of the pages
// and their fields; none when it may go to a panel. A file that cannot be read is one problem.
// catalogueItems: the items of the lists the event catalogue fills; -1 when unknown.
QList<TSettingsProblem> CheckSettingsForWrite(const QString& path, int catalogueItems);

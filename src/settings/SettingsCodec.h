#pragma once

#include <QString>
#include <QStringList>

#include "settings/PanelSettings.h"

class TEventCodes;
class TIniFile;

// The event log page's section: its view settings only.
inline const QString kHistorySection = QStringLiteral("formHistory");

// The pages' sections in the order a settings file holds them.
const QStringList& SettingsFileSections();

// Writes values into ini as a settings file stores them: the pages' sections in the file's order,
// in each the fields of the page's table in its order, then the section's other fields (a page's
// own view settings) in the order values got them; then any other section values hold. Only what
// values hold is written; keys ini already holds keep their place.
void WriteSettings(TIniFile& ini, const TPanelSettings& values);

// Reads the pages' sections of a settings file over values, as the pages load a file: each field of
// a page's table by its kind, with the kind's rule for a key the file lacks (a masked or number
// field keeps its value, an edit box takes its factory default, a check box is cleared, a radio
// button takes its factory default, a list selects its first item); a number outside its range, or
// an item the list has not, is no value for the field (kept, and none selected). The sections'
// other keys (a page's view settings) are taken as they stand. What is read counts as origin.
// catalogue: the size of the lists the catalogue fills; without it they hold no item.
void ReadSettings(const TIniFile& ini, TPanelSettings& values, TOrigin origin, const TEventCodes* catalogue);

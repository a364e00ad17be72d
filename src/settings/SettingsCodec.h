#pragma once

#include <QString>
#include <QStringList>

class TIniFile;
class TPanelSettings;

// The event log page's section: its view settings only.
inline const QString kHistorySection = QStringLiteral("formHistory");

// The pages' sections in the order a settings file holds them.
const QStringList& SettingsFileSections();

// Writes values into ini as a settings file stores them: the pages' sections in the file's order,
// in each the fields of the page's table in its order, then the section's other fields (a page's
// own view settings) in the order values got them; then any other section values hold. Only what
// values hold is written; keys ini already holds keep their place.
void WriteSettings(TIniFile& ini, const TPanelSettings& values);

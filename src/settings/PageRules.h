#pragma once

#include <QString>

#include "settings/PanelSettings.h"

class TEventCodes;

// The rules the settings pages run on their fields, on values: what a field makes of a value it is
// given, and what one page's values decide on another's.

// Every page's factory settings, as "Все настройки по умолчанию" leaves them: each field's factory
// default, then the pages' joint defaults (quick arming in every partition; zone 1 in partition 1
// with an entry delay of 30 s, the others in partition 2 without; two user codes of partitions 1
// and 2, the second under duress; the one-detector thresholds from the two-detector ones).
// catalogue: the zones' code lists (their fields have no value without it).
TPanelSettings FactorySettings(const TEventCodes* catalogue);

// A value the panel gave for a field of section, as the field then holds it: a number field's
// digits right-aligned with zeros, and the other buttons of a radio button's group cleared when it
// is selected.
void TakePanelValue(TPanelSettings& values, const QString& section, const QString& key, const QString& value);

// What the pages' rules leave once a read of every page has filled them: a fire or 24-hour partition
// is armed with both quick armings (a fire one with no empty log, no 24 hours and no exit delay); the
// zones of a fire partition pair up, open in normal state, with the fire codes; a zone's exit delay
// is its partition's, its entry delay none in a fire or 24-hour partition and at most 254, and its
// type follows. catalogue: the zones' code lists (the fire codes are left alone without it).
void ApplyReadRules(TPanelSettings& values, const TEventCodes* catalogue);

// What the pages' rules leave once a settings file has been loaded into them: those of a read, but a
// fire partition keeps the exit delay the file gives it (and dry-contact loops clear no fire
// partition: only a click on the loop type does); after them, an exit button only for a partition
// that is neither fire nor 24-hour and has zones, a code only for partitions with zones that are
// not 24-hour, and the resistors of a fire pair's input at 2.
void ApplyLoadRules(TPanelSettings& values, const TEventCodes* catalogue);

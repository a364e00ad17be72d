#pragma once

class TEventCodes;
class TPanelSettings;
class TTransfer;

// "Шлейфы" with the panel: the fault code, each zone's state, normal state, partition, event code and
// entry delay, and the loop type. Without a catalogue the codes are neither shown nor written.
// True when the read got as far as the zones, so that the page pairs them with their partitions.
bool ReadZones(TTransfer& transfer, const TEventCodes* catalogue);
// Writes the page's values: the zones, the panel's texts of their events, the loop type. A zone's
// partition is its number less one (the list's item, or the panel's own digit the list cannot show).
void WriteZones(TTransfer& transfer, const TPanelSettings& values, const TEventCodes* catalogue);

#pragma once

class TPanelSettings;
class TTransfer;

// "Общие настройки" with the panel: object number, clock, master key, alarm-button mode, siren.
void ReadCommonSettings(TTransfer& transfer);
// Writes the page's values (its section of values) and tells what the panel took.
void WriteCommonSettings(TTransfer& transfer, const TPanelSettings& values);

#pragma once

class TPanelSettings;
class TTransfer;

// "Параметры шлейфов" with the panel: each input's five thresholds (its codes too, for whoever
// draws them) and the resistor record.
void ReadLoopThresholds(TTransfer& transfer);
// Writes the page's values: each threshold as the code its text stands for, then the resistors.
void WriteLoopThresholds(TTransfer& transfer, const TPanelSettings& values);

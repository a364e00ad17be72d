#pragma once

#include <array>
#include <functional>

class TPanelSettings;
class TTransfer;

// "Параметры шлейфов" with the panel: each input's five thresholds and the resistor record.
// codesRead, when given, hears each input's five codes as read, for whoever draws them.
void ReadLoopThresholds(
    TTransfer& transfer,
    const std::function<void(int input, const std::array<int, 5>& codes)>& codesRead = {});
// Writes the page's values: each threshold as the code its text stands for, then the resistors.
void WriteLoopThresholds(TTransfer& transfer, const TPanelSettings& values);

#pragma once

class TPanelSettings;
class TTransfer;

// "Системные события" with the panel: the daily autotests and their times, the extra autotest
// period, the restart event, the mains events and their delay.
// shown: the page's values as the read starts; the autotests in use count from them when the panel
// does not say how many there are.
void ReadSystemEvents(TTransfer& transfer, const TPanelSettings& shown);
// Writes the page's values; an autotest not in use goes as 0:00 and is shown so.
void WriteSystemEvents(TTransfer& transfer, const TPanelSettings& values);

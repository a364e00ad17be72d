#pragma once

class TPanelSettings;
class TTransfer;

// "Настройки связи" with the panel: password, server address and port, MAC, the panel's own
// address, mask and gateway, and the service bits.
void ReadNetworkSettings(TTransfer& transfer);
// Writes the page's values in that order; a field that holds no value for its command ends the
// write there, its label red.
void WriteNetworkSettings(TTransfer& transfer, const TPanelSettings& values);

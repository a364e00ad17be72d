#pragma once

class TPanelSettings;
class TTransfer;

// "Разделы" with the panel: each partition's state, flags and exit delay, the exit buttons, the
// events per partition, the siren time and whether cancelling turns the siren off.
void ReadPartitions(TTransfer& transfer);
// Writes the page's values; the number fields as the page shows a number (typed digits to the
// right). Writing arms the 24-hour and fire partitions and disarms the others, and tells so.
void WritePartitions(TTransfer& transfer, const TPanelSettings& values);

#pragma once

class TPanelSettings;
class TTransfer;

// "Коды" with the panel: the programming code and the user codes.
// A read shows the rows it got; rows past the panel's count only when the whole read went through.
void ReadAccessCodes(TTransfer& transfer);
// Writes the page's codes packed into the panel's slots and tells the rows as written. A programming
// code that is also a row's code is refused, and nothing is sent.
void WriteAccessCodes(TTransfer& transfer, const TPanelSettings& values);

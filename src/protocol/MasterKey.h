#pragma once

// The panel's factory master key: logging in with it sends nothing.
inline constexpr char kFactoryMasterKey[] = "6183";
// The master key fields (connect dialog, common page): four optional digit positions.
inline constexpr char kMasterKeyMask[] = "!9999;1;_";
inline constexpr int kMasterKeyDigits = 4;

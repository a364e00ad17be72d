#pragma once

#include <QString>

#include <array>
#include <optional>

inline constexpr int kAdcInputs = 3;
// ADC codes of the page: a slider unit is a code minus this.
inline constexpr int kCodeOffset = 15;
inline constexpr int kTopCode = 800;

// The page's section of a settings file and the keys of its fields; inputs count from 0.
inline const QString kThresholdsSection = QStringLiteral("formACP");
// The five thresholds of an input with two detectors (k 0 to 4) and the four of one with one (k 0 to
// 3), as kΩ texts.
QString TwoDetectorField(int input, int k);
QString OneDetectorField(int input, int k);
// An input's resistor R1 (r 0) or R2 (r 1).
QString ResistorField(int r, int input);

// What a threshold or a loop reading shows for an open line.
inline const QString kOpenLine = QStringLiteral("обрыв");

// An ADC code (or, with offset, a slider value) as kΩ text with a decimal comma: "обрыв" at or below
// code 15, "0,8" at or above 800, otherwise the loop formula to two decimals without trailing zeros.
QString CodeToKOhmText(int value, bool offset);
// The inverse: "0,8" is exactly code 800, "обрыв" code 15, a text that is no number code 15.
int KOhmTextToCode(const QString& text, bool offset);
// The code a threshold text stands for, within the page's codes 15 to 800; none for an empty text or
// one that is no resistance, which must not be written as a code.
std::optional<int> ThresholdCode(const QString& text);
// The five codes of a "+t"p reply: 3-character hexadecimal fields, one separator after each, blanks
// inside a field ignored. None when a field does not read.
std::optional<std::array<int, 5>> DecodeThresholds(const QString& reply);
// The resistor record's six values (R1 and R2 of each input), 255 for not set, a pair that is no
// hexadecimal reading as 0; none for a record of another length than 20.
std::optional<std::array<int, 6>> DecodeResistorRecord(const QString& reply);
// R1 and R2 texts of the three inputs, in that order per input; a text that is no whole number is
// not set ("FF").
QString EncodeResistorRecord(const std::array<QString, 6>& texts);

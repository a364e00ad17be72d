#pragma once

#include <QString>

#include <array>
#include <optional>

// The page's section of a settings file.
inline const QString kSystemEventsSection = QStringLiteral("formATests");

inline constexpr int kAutotestCount = 3;
using TAutotestTimes = std::array<int, kAutotestCount>;

// The extra autotest period as its field shows it: a number above 254 becomes "254", a text that
// is no number (also an empty one, or a negative number) becomes "0"; any other text stays.
QString ClampAutotestPeriod(const QString& text);
// The mains event delay: blanks count as zeros, a text that is no number as 0; shown with three
// digits within 015..255.
QString ClampMainsDelay(const QString& text);

// The "+AN" value: the number of daily autotests, 0 to 3; none for anything else.
std::optional<int> DecodeAutotestCount(const QString& value);
// A "+AH" or "+AM" value: numbers parted by blanks, one per autotest. The first inUse of them are
// taken, each below limit; a missing one reads as 0, and so does every autotest not in use. None
// when a number in use is malformed or out of range.
std::optional<TAutotestTimes> DecodeAutotestTimes(const QString& value, int inUse, int limit);
// "+PO": the mains events are reported when the value's second character is "1".
bool MainsEventsReported(const QString& value);

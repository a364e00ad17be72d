/*
 * Clamps the system-events page's period and delay texts to what their fields show, and decodes
 * the panel's autotest and mains replies; each number read from a reply goes through NumberBelow.
 */
#include "settings/SystemEvents.h"

#include "text/Digits.h"
#include "text/HexDigit.h"

#include <QStringList>

#include <algorithm>

namespace {

constexpr int kLongestPeriod = 254;
constexpr int kShortestDelay = 15;
constexpr int kLongestDelay = 255;

// A whole decimal number below limit, nothing else around it.
std::optional<int> NumberBelow(QStringView text, int limit) {
    // A sign, a blank or any other non-digit fails here before toInt sees it, so "-1" and " 5"
    // give none.
    if (text.isEmpty() ||
        !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // ok is false when the digits overflow an int; with limit 4, "3" gives 3 and "4" gives none.
    return ok && value < limit ? std::optional<int>(value) : std::nullopt;
}

} // namespace

QString ClampAutotestPeriod(const QString& text) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok, 10);
    if (!ok || value < 0)
        return QStringLiteral("0");
    if (value > kLongestPeriod)
        return QString::number(kLongestPeriod);
    // Only the parse trims, so the text comes back with its own blanks.
    return text;
}

QString ClampMainsDelay(const QString& text) {
    QString digits = text;
    // " 5" becomes "05" and reads 5, which is raised to 15 and shown as "015"; "300" is shown as
    // "255".
    digits.replace(QLatin1Char(' '), QLatin1Char('0'));
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok, 10);
    return QString::number(std::clamp<qlonglong>(ok ? value : 0, kShortestDelay, kLongestDelay))
        .rightJustified(3, QLatin1Char('0'));
}

std::optional<int> DecodeAutotestCount(const QString& value) {
    // A limit of 4 admits 0 to 3.
    return NumberBelow(value, kAutotestCount + 1);
}

std::optional<TAutotestTimes> DecodeAutotestTimes(const QString& value, int inUse, int limit) {
    // Runs of blanks part the numbers as one blank does.
    const QStringList parts = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    TAutotestTimes times{};
    // Parts beyond inUse, or beyond three, are ignored; fewer parts than inUse leave the rest at
    // 0.
    for (int k = 0; k < std::min(inUse, kAutotestCount) && k < parts.size(); ++k) {
        const std::optional<int> time = NumberBelow(parts[k], limit);
        if (!time)
            return std::nullopt;
        times[size_t(k)] = *time;
    }
    return times;
}

bool MainsEventsReported(const QString& value) {
    return value.size() >= 2 && value[1] == u'1';
}

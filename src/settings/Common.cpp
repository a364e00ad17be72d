/*
 * Reorders a panel clock text from time-then-date to date-then-time, cutting it at its colons and
 * slashes and padding each one-character part with a leading zero.
 */
#include "settings/Common.h"

#include "text/Digits.h"
#include "text/HexDigit.h"

#include <QStringList>

#include <algorithm>

namespace {

// A part of one character after trimming gets a "0" in front; an empty part stays empty, a longer
// one unchanged.
QString TwoDigits(const QString& part) {
    const QString trimmed = part.trimmed();
    return trimmed.size() == 1 ? QLatin1Char('0') + trimmed : trimmed;
}

} // namespace

QString FormatPanelDateTime(const QString& text) {
    const qsizetype colon1 = text.indexOf(QLatin1Char(':'));
    const QString hours = TwoDigits(text.left(std::max<qsizetype>(colon1, 0)));
    const QString afterHours = colon1 >= 0 ? text.mid(colon1 + 1) : QString();
    const qsizetype colon2 = afterHours.indexOf(QLatin1Char(':'));
    const QString minutes = TwoDigits(afterHours.left(std::max<qsizetype>(colon2, 0)));
    const QString afterMinutes = colon2 >= 0 ? afterHours.mid(colon2 + 1) : QString();
    // Seconds are the two characters after the second colon, so a lone digit's blank is trimmed
    // away: "9:5:7 3/12/24" gives "03/12/24 09:05:07".
    const QString seconds = TwoDigits(afterMinutes.left(2));
    const QString date = afterMinutes.mid(2).trimmed();
    const qsizetype slash1 = date.indexOf(QLatin1Char('/'));
    const QString day = TwoDigits(date.left(std::max<qsizetype>(slash1, 0)));
    const QString afterDay = slash1 >= 0 ? date.mid(slash1 + 1) : QString();
    const qsizetype slash2 = afterDay.indexOf(QLatin1Char('/'));
    const QString month = TwoDigits(afterDay.left(std::max<qsizetype>(slash2, 0)));
    const QString year = TwoDigits(slash2 >= 0 ? afterDay.mid(slash2 + 1, 2) : QString());
    return day + QLatin1Char('/') + month + QLatin1Char('/') + year + QLatin1Char(' ') + hours +
           QLatin1Char(':') + minutes + QLatin1Char(':') + seconds;
}

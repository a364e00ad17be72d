/*
 * Reads and writes the system-events page: the number of autotests in use and each autotest's hour
 * and minute, then the values behind "+AA", "+r", "+PO" and "+WI". Reading first sets every
 * autotest time on the page to 0. It then takes the in-use count from the panel, or from the
 * page's shown values when the reply is empty, and that count guides the decoding of the hour and
 * minute lists. Writing sends every autotest slot and zeroes those past the in-use count, both in
 * the panel and on the page. A cancel is checked between commands, and each routine turns any
 * exception into one logged line.
 */
#include "transfer/SystemEvents.h"

#include "settings/SystemEvents.h"
#include "transfer/Transfer.h"

#include <algorithm>
#include <exception>

namespace {

const QString kReadError = QStringLiteral("Ошибка при чтении системных событий!");

// Field names count from 1 while k counts from 0, so k = 0 gives "cbH1".
QString HourField(int k) {
    return QStringLiteral("cbH%1").arg(k + 1);
}

QString MinuteField(int k) {
    return QStringLiteral("cbM%1").arg(k + 1);
}

// Pads to two digits, so 7 becomes "07"; a value of 100 or more keeps all its digits.
QString TwoDigits(int value) {
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

// A list's index as values hold it; none (-1) or no number counts as the first item.
int IndexOf(const TPanelSettings& values, const QString& field) {
    // toInt gives 0 for text that is not a number, and max lifts -1 to 0, so the result is never
    // negative.
    return std::max(ValueOf(values, kSystemEventsSection, field).toInt(), 0);
}

} // namespace

// shown supplies the in-use count when the panel gives none.
void ReadSystemEvents(TTransfer& transfer, const TPanelSettings& shown) {
    if (transfer.Aborted())
        return;
    const auto malformed = [&transfer](const QString& field) {
        transfer.Marked({field}, TFieldState::Failed);
        transfer.Log(kReadError);
    };
    try {
        // The times are set to 0 first, so a cancel or an empty reply leaves them at 0 rather than
        // at an older time.
        for (int k = 0; k < kAutotestCount; ++k) {
            transfer.Shown(HourField(k), QStringLiteral("0"));
            transfer.Shown(MinuteField(k), QStringLiteral("0"));
        }
        if (transfer.Aborted())
            return;

        TAnswer answer = transfer.QueryField(QStringLiteral("+AN"), QStringLiteral("ComboBox1"));
        int inUse = 0;
        // The panel's count is told to the page and used for decoding; a reply DecodeAutotestCount
        // rejects marks ComboBox1 and ends the read.
        if (!answer.value.isEmpty()) {
            const std::optional<int> count = DecodeAutotestCount(answer.value);
            if (!count)
                return malformed(QStringLiteral("ComboBox1"));
            inUse = *count;
            transfer.Took(QStringLiteral("ComboBox1"), QString::number(inUse));
        } else {
            // With no reply, the page's own count is used, and toInt turns a missing value into 0.
            inUse = ValueOf(shown, kSystemEventsSection, QStringLiteral("ComboBox1")).toInt();
        }

        // The hours and the minutes share one label on the page; the first hour's field names it.
        const auto readTimes = [&](const QString& command, QString (*field)(int), int limit) {
            answer = transfer.QueryField(command, HourField(0));
            if (answer.value.isEmpty())
                return true;
            // The limit is 24 for hours and 60 for minutes. A reply the decoder rejects marks the
            // first hour's field, logs and ends the read.
            const std::optional<TAutotestTimes> times = DecodeAutotestTimes(answer.value, inUse, limit);
            if (!times) {
                malformed(HourField(0));
                return false;
            }
            // Every slot is told from the decoded list, not only the slots in use.
            for (int k = 0; k < kAutotestCount; ++k)
                transfer.Took(field(k), QString::number((*times)[size_t(k)]));
            return true;
        };
        // A cancel skips the request, and a false from readTimes ends the read before the minutes.
        if (transfer.Aborted() || !readTimes(QStringLiteral("+AH"), HourField, 24))
            return;
        if (transfer.Aborted() || !readTimes(QStringLiteral("+AM"), MinuteField, 60))
            return;
        if (transfer.Aborted())
            return;

        transfer.ReadNumberField(QStringLiteral("caa"), QStringLiteral("+AA"));
        if (transfer.Aborted())
            return;

        answer = transfer.QueryField(QStringLiteral("+r"), QStringLiteral("cbRstEvent"));
        // Only an exact "1" ticks the box; any other non-empty reply unticks it.
        if (!answer.value.isEmpty())
            transfer.Took(QStringLiteral("cbRstEvent"),
                          answer.value == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0"));
        if (transfer.Aborted())
            return;

        answer = transfer.QueryField(QStringLiteral("+PO"), QStringLiteral("cbVosst"));
        // MainsEventsReported decides the box from the reply; the write sends "110" or "000" for
        // the same field.
        if (!answer.value.isEmpty())
            transfer.Took(QStringLiteral("cbVosst"),
                          MainsEventsReported(answer.value) ? QStringLiteral("1") : QStringLiteral("0"));
        if (transfer.Aborted())
            return;

        transfer.ReadNumberField(QStringLiteral("ewi"), QStringLiteral("+WI"));
    } catch (const std::exception&) {
        transfer.Log(kReadError);
    }
}

void WriteSystemEvents(TTransfer& transfer, const TPanelSettings& values) {
    if (transfer.Aborted())
        return;
    const auto value = [&values](const char* field) {
        return ValueOf(values, kSystemEventsSection, QLatin1String(field));
    };
    try {
        // The in-use count is the list's index, sent as a plain decimal number.
        const int inUse = IndexOf(values, QStringLiteral("ComboBox1"));
        transfer.QueryField(QStringLiteral("+AN=") + QString::number(inUse), QStringLiteral("ComboBox1"));
        // Every autotest is sent; one not in use as 0:00, and the page shows it so.
        for (int k = 0; k < kAutotestCount; ++k) {
            if (transfer.Aborted())
                return;
            // Hours and minutes are list indexes read through IndexOf, so an unset list counts as
            // 0.
            int hours = IndexOf(values, HourField(k));
            int minutes = IndexOf(values, MinuteField(k));
            // With inUse 2, slots from k = 2 onward are forced to 0:00 and shown as such.
            if (k + 1 > inUse) {
                hours = 0;
                minutes = 0;
                transfer.Took(HourField(k), QStringLiteral("0"));
                transfer.Took(MinuteField(k), QStringLiteral("0"));
            }
            // The slot goes in decimal after the command, so slot 1 at seven o'clock is sent as
            // "+AH1=07".
            const QString number = QString::number(k);
            transfer.QueryField(QStringLiteral("+AH") + number + QLatin1Char('=') + TwoDigits(hours),
                                HourField(k));
            // A cancel between the hour and the minute leaves that slot's hour written and its
            // minute unsent.
            if (transfer.Aborted())
                return;
            transfer.QueryField(QStringLiteral("+AM") + number + QLatin1Char('=') + TwoDigits(minutes),
                                MinuteField(k));
        }
        if (transfer.Aborted())
            return;

        transfer.WriteNumberField(QStringLiteral("caa"), QStringLiteral("+AA="), 2, value("caa"));
        if (transfer.Aborted())
            return;
        // Only an exact "1" sends "+r=1".
        transfer.QueryField(value("cbRstEvent") == QLatin1String("1") ? QStringLiteral("+r=1")
                                                                      : QStringLiteral("+r=0"),
                            QStringLiteral("cbRstEvent"));
        if (transfer.Aborted())
            return;
        transfer.QueryField(QStringLiteral("+PO=") + (value("cbVosst") == QLatin1String("1")
                                                          ? QStringLiteral("110")
                                                          : QStringLiteral("000")),
                            QStringLiteral("cbVosst"));
        if (transfer.Aborted())
            return;
        // The last value is written through the same helper as "caa".
        transfer.WriteNumberField(QStringLiteral("ewi"), QStringLiteral("+WI="), 2, value("ewi"));
    } catch (const std::exception&) {
        // A throw ends the write at that step, and values already sent stay written in the panel.
        transfer.Log(QStringLiteral("Ошибка при записи системных событий!"));
    }
}

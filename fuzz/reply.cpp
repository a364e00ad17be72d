// Reply handling: the value of a reply, the link's verdict on it, blanks of the network page, the
// firmware version numbers and the panel's date and time.
#include "FuzzSupport.h"

#include "link/Modem.h"
#include "pages/f_common.h"
#include "protocol/DevOrvel.h"
#include "ui_queue/OutArray.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

void CheckStripReply(const QString& raw) {
    const QString value = StripReply(raw);
    FUZZ_CHECK(!value.contains(QLatin1Char('\r')), Shown(raw) + QStringLiteral(" -> ") + Shown(value));
    if (!raw.contains(QLatin1String("OK")))
        FUZZ_CHECK(value.isEmpty(), Shown(raw));
    // A value the panel sends back on its own line reads as itself, trimmed.
    const QString again = StripReply(value + QStringLiteral("\r\nOK\r\n"));
    FUZZ_CHECK(again == TrimBlanksAndControls(value), Shown(value) + QStringLiteral(" -> ") + Shown(again));
    FUZZ_CHECK(TrimBlanksAndControls(again) == again, Shown(again));
}

void CheckCheckReply(TModem& modem, const QString& reply) {
    const TReplyCheck check = modem.CheckReply(reply);
    const bool lost = reply.contains(QLatin1String("NO CARRIER")) ||
                      reply.contains(QLatin1String("DISCONNECT")) || reply.contains(QLatin1String("BUSY"));
    FUZZ_CHECK((check == LinkLost) == lost, Shown(reply));
    FUZZ_CHECK(!lost || modem.StopRequested(), Shown(reply)); // a lost link ends the connection
    FUZZ_CHECK(lost || (check == ReplyError) == reply.contains(QLatin1String("ERROR")), Shown(reply));
}

void CheckSpacesToZeros(const QString& text) {
    const QString out = SpacesToZeros(text);
    FUZZ_CHECK(out.size() == text.size() && !out.contains(QLatin1Char(' ')), Shown(text));
    for (qsizetype i = 0; i < text.size(); ++i)
        FUZZ_CHECK(text[i] == u' ' ? out[i] == u'0' : out[i] == text[i], Shown(text));
}

void CheckVersion(const QString& version) {
    const auto numbers = ParseVersionNumbers(version);
    if (!numbers)
        return;
    FUZZ_CHECK(numbers->major <= 999 && numbers->minor <= 999, Shown(version));
    // The same numbers in the panel's own shape read back alike.
    const QString shaped = QStringLiteral("ORVEL11 v.%1.%2")
                               .arg(numbers->major, 3, 10, QLatin1Char('0'))
                               .arg(numbers->minor, 3, 10, QLatin1Char('0'));
    const auto again = ParseVersionNumbers(shaped);
    FUZZ_CHECK(again && again->major == numbers->major && again->minor == numbers->minor, Shown(version));
}

void CheckDateTime(FuzzedDataProvider& input, const QString& text) {
    (void)FormatPanelDateTime(text); // any text: no crash
    // A panel time "h:m:s d/m/y", with or without leading zeros, comes out as "dd/mm/yy hh:mm:ss".
    const int parts[6] = {input.ConsumeIntegralInRange(0, 23), input.ConsumeIntegralInRange(0, 59),
                          input.ConsumeIntegralInRange(0, 59), input.ConsumeIntegralInRange(1, 31),
                          input.ConsumeIntegralInRange(1, 12), input.ConsumeIntegralInRange(0, 99)};
    const bool padded = input.ConsumeBool();
    const auto part = [&](int v) {
        return padded ? QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')) : QString::number(v);
    };
    const QString seconds =
        QStringLiteral("%1").arg(parts[2], 2, 10, QLatin1Char('0')); // the panel pads them
    const QString panel = part(parts[0]) + u':' + part(parts[1]) + u':' + seconds + u' ' + part(parts[3]) +
                          u'/' + part(parts[4]) + u'/' + part(parts[5]);
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    const QString wanted = two(parts[3]) + u'/' + two(parts[4]) + u'/' + two(parts[5]) + u' ' +
                           two(parts[0]) + u':' + two(parts[1]) + u':' + two(parts[2]);
    const QString shown = FormatPanelDateTime(panel);
    FUZZ_CHECK(shown == wanted, Shown(panel) + QStringLiteral(" -> ") + Shown(shown));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnsureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TOutArray queue;
    FuzzedDataProvider input(data, size);
    const QString text = LineText(data, size);
    CheckStripReply(text);
    TModem modem(
        QStringLiteral("/dev/null"), [](std::uint8_t) {}, queue);
    CheckCheckReply(modem, text);
    while (queue.Take()) // the log lines of a lost link: nobody shows them here
        ;
    CheckSpacesToZeros(text);
    CheckVersion(text);
    CheckDateTime(input, text);
    return 0;
}

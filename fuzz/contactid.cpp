// Contact ID messages: fields of any text, and the checksum rule.
#include "FuzzSupport.h"

#include "pages/ContactID.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = LineText(data, size);
    const TContactID message(text);
    const QString fields =
        message.account() + message.qualifier() + message.eventCode() + message.group() + message.zone();
    FUZZ_CHECK(fields.size() <= 13, Shown(text));
    const TChecksum check = message.ChecksumOk();
    const bool hexDigits =
        text.size() >= 16 && text.left(15).contains(QRegularExpression(QStringLiteral("^[0-9A-Fa-f]{15}$")));
    FUZZ_CHECK((check == TChecksum::Undecodable) == !hexDigits, Shown(text));
    if (!hexDigits)
        return 0;
    // Of the sixteen characters one could put last, exactly one makes the sum right.
    int passing = 0;
    for (QChar last : QStringLiteral("0123456789ABCDEF")) {
        const TChecksum c = TContactID(text.left(15) + last).ChecksumOk();
        FUZZ_CHECK(c != TChecksum::Undecodable, Shown(text.left(15) + last));
        passing += c == TChecksum::Ok;
    }
    FUZZ_CHECK(passing == 1, Shown(text.left(15)) + QStringLiteral(" passes with %1 endings").arg(passing));
    return 0;
}

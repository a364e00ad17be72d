/*
 * Reads and writes the network page's fields through TTransfer. Reads pass each reply through a
 * decoder from protocol/DevOrvel.h, with three outcomes. A decoded value is shown. A value that
 * does not fit marks only its field. Non-hexadecimal text marks the field, logs and ends the read.
 * Writes encode each page value just before its command and stop at the first one that cannot be
 * encoded, so later fields are never sent. The service bits go last in both directions as one
 * packed value, and neither routine catches exceptions.
 */
#include "transfer/NetworkSettings.h"

#include "protocol/DevOrvel.h"
#include "settings/Network.h"
#include "transfer/Transfer.h"

namespace {

// One message each way, shared by the helper and both routines, so every failure logs the same
// line.
const QString kReadError = QStringLiteral("Ошибка при чтении настроек связи!");
const QString kWriteError = QStringLiteral("Ошибка при записи настроек связи!");

// Reads one field whose value is decoded; false when the read is to end.
bool ReadDecodedField(TTransfer& transfer, const QString& command, const QString& field,
                      TDecodedField (*decode)(const QString&)) {
    // Returning false is what stops the caller's || chain, so a cancel skips every later field.
    if (transfer.Aborted())
        return false;
    const TAnswer answer = transfer.QueryField(command, field);
    // An empty value is no failure: the field keeps its old value and the read goes on.
    if (answer.value.isEmpty())
        return true;
    const TDecodedField decoded = decode(answer.value);
    switch (decoded.result) {
    case TNetDecode::Ok:
        transfer.Took(field, decoded.text);
        return true;
    // NoFit marks the field but lets the read continue, unlike NotHexadecimal.
    case TNetDecode::NoFit:
        transfer.Marked({field}, TFieldState::Failed);
        return true;
    case TNetDecode::NotHexadecimal:
        // NotHexadecimal leaves the switch, as would any result the switch does not list, and ends
        // the read below.
        break;
    }
    transfer.Marked({field}, TFieldState::Failed);
    transfer.Log(kReadError);
    return false;
}

} // namespace

void ReadNetworkSettings(TTransfer& transfer) {
    if (transfer.Aborted())
        return;
    // The password needs no decoding and is taken as the reply's text, only when it is non-empty
    // and within kPasswordLength.
    const QString password = transfer.QueryField(QStringLiteral("+ps"), QStringLiteral("etPswd")).value;
    if (password.size() > kPasswordLength) {
        // The field would cut it, and a write would then send the cut password: the page keeps what it
        // had and says why.
        transfer.Marked({QStringLiteral("etPswd")}, TFieldState::Failed);
        // The message carries the limit first and the reply's actual length second.
        transfer.Log(QStringLiteral("Пароль в панели длиннее %1 символов (%2): поле не изменено, чтобы "
                                    "не записать обрезанный пароль.")
                         .arg(kPasswordLength)
                         .arg(password.size()));
    } else if (!password.isEmpty()) {
        transfer.Took(QStringLiteral("etPswd"), password);
    }
    // The six fields are read in this order; || short-circuits, so the first false skips the rest
    // and the service bits.
    if (!ReadDecodedField(transfer, QStringLiteral("+rip"), QStringLiteral("meRIP"), DecodeAddress) ||
        !ReadDecodedField(transfer, QStringLiteral("+prt"), QStringLiteral("mePort"), DecodePort) ||
        !ReadDecodedField(transfer, QStringLiteral("+mac"), QStringLiteral("meMac"), DecodeMac) ||
        !ReadDecodedField(transfer, QStringLiteral("+mip"), QStringLiteral("meMIP"), DecodeAddress) ||
        !ReadDecodedField(transfer, QStringLiteral("+msk"), QStringLiteral("meMASK"), DecodeAddress) ||
        !ReadDecodedField(transfer, QStringLiteral("+gat"), QStringLiteral("meGAT"), DecodeAddress))
        return;
    if (transfer.Aborted())
        return;
    // The reply decodes to a result plus four bits, and only an Ok result is applied.
    const TAnswer answer = transfer.RequestQuiet(QStringLiteral("+s"));
    if (!answer.ok)
        return;
    const TDecodedServices services = DecodeServices(answer.value);
    // Non-hexadecimal text is logged as a read error, while other non-Ok results return silently.
    if (services.result == TNetDecode::NotHexadecimal) {
        transfer.Log(kReadError);
        return;
    }
    if (services.result != TNetDecode::Ok)
        return; // above 15: nothing the page knows
    const auto flag = [](bool set) { return set ? QStringLiteral("1") : QStringLiteral("0"); };
    transfer.Took(QStringLiteral("cbICMP"), flag(services.bits.icmp));
    // DHCP decides which of the two radio buttons receives "1"; the other is not cleared here.
    transfer.Took(services.bits.dhcp ? QStringLiteral("rb1") : QStringLiteral("rb2"), QStringLiteral("1"));
    transfer.Took(QStringLiteral("cbWEB"), flag(services.bits.web));
    transfer.Took(QStringLiteral("cbLAN"), flag(services.bits.trafficSaving));
}

void WriteNetworkSettings(TTransfer& transfer, const TPanelSettings& values) {
    if (transfer.Aborted())
        return;
    const auto value = [&values](const char* field) {
        return ValueOf(values, kNetworkSection, QLatin1String(field));
    };
    // A field that holds no value for its command: its label red, and the write ends.
    const auto failed = [&transfer](const char* field) {
        transfer.Marked({QLatin1String(field)}, TFieldState::Failed);
        transfer.Log(kWriteError);
    };

    // The password is sent as the page holds it, with no encoding or length check here.
    transfer.QueryField(QStringLiteral("+ps=") + value("etPswd"), QStringLiteral("etPswd"));
    if (transfer.Aborted())
        return;

    // EncodeAddress yields nothing for text it cannot encode. The field is then marked and nothing
    // after it is sent, including the service bits.
    const auto server = EncodeAddress(value("meRIP"));
    if (!server)
        return failed("meRIP");
    // The field is marked Asking before the slower exchange and then re-marked with its outcome.
    transfer.Marked({QStringLiteral("meRIP")}, TFieldState::Asking);
    // The panel takes its time over the server's address.
    TExchange serverWrite = transfer.Standard();
    // Only the delay and timeout differ from the standard exchange.
    serverWrite.delayMs = transfer.Timings().serverAddressDelayMs;
    serverWrite.timeoutMs = transfer.Timings().serverAddressTimeoutMs;
    transfer.Marked({QStringLiteral("meRIP")},
                    Confirmation(transfer.Exchange(QStringLiteral("+rip=") + *server, serverWrite).ok));
    if (transfer.Aborted())
        return; // an error reply ends the write

    const auto port = EncodePort(value("mePort"));
    if (!port)
        return failed("mePort");
    // The port is sent through QueryField with no separate Marked call.
    transfer.QueryField(QStringLiteral("+prt=") + *port, QStringLiteral("mePort"));
    if (transfer.Aborted())
        return;

    const auto mac = EncodeMac(value("meMac"));
    if (!mac)
        return failed("meMac");
    // No cancel check follows the MAC write; the loop checks at the top of each of its three steps
    // instead.
    transfer.QueryField(QStringLiteral("+mac=") + *mac, QStringLiteral("meMac"));

    for (const auto& [command, field] :
         {std::pair{"+mip=", "meMIP"}, {"+msk=", "meMASK"}, {"+gat=", "meGAT"}}) {
        if (transfer.Aborted())
            return;
        const auto digits = EncodeAddress(value(field));
        if (!digits)
            return failed(field);
        transfer.QueryField(QLatin1String(command) + *digits, QLatin1String(field));
    }
    if (transfer.Aborted())
        return;
    TServiceBits services;
    // Each bit is true only for an exact "1", and rb1 alone decides DHCP whatever rb2 holds.
    services.icmp = value("cbICMP") == QLatin1String("1");
    services.dhcp = value("rb1") == QLatin1String("1");
    services.web = value("cbWEB") == QLatin1String("1");
    services.trafficSaving = value("cbLAN") == QLatin1String("1");
    transfer.RequestQuiet(QStringLiteral("+s=") + EncodeServices(services));
}

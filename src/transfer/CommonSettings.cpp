/*
 * Reads and writes the common page's object number, panel clock, master key, alarm-button mode and
 * siren flag, one command per value, checking for a cancel between steps. A read value is handed
 * to the page only when its reply has text. The clock is the exception: it is cleared when no text
 * comes. The alarm mode is a single panel character matched against kAlarmModes, which ties each
 * character to a radio-button field. The write sends the character of the first ticked field in
 * that table's order, and each routine ends with one log line on any exception.
 */
#include "transfer/CommonSettings.h"

#include "settings/Common.h"
#include "text/Digits.h"
#include "transfer/Transfer.h"

#include <exception>

namespace {

// The alarm-button modes as the panel numbers them.
struct TAlarmMode {
    // The character this mode has in "+C" replies and writes.
    QChar code;
    // The page field that holds "1" when this mode is chosen.
    const char* field;
};
// Order matters when writing: if several fields hold "1", the earliest entry here decides the
// character sent.
constexpr TAlarmMode kAlarmModes[] = {
    {u'0', "rbAlarmBtnOn"}, {u'2', "rbAlarmBtnOn4"}, {u'1', "rbAlarmBtnOff"}};

// Lets all three radio buttons be marked together with one state.
QStringList AlarmModeFields() {
    QStringList fields;
    for (const TAlarmMode& mode : kAlarmModes)
        fields << QLatin1String(mode.field);
    return fields;
}

} // namespace

void ReadCommonSettings(TTransfer& transfer) {
    if (transfer.Aborted())
        return;
    try {
        // An empty value leaves etO as the page had it.
        TAnswer answer = transfer.QueryField(QStringLiteral("+o"), QStringLiteral("etO"));
        if (!answer.value.isEmpty())
            transfer.Took(QStringLiteral("etO"), answer.value);
        if (transfer.Aborted())
            return;
        // A non-empty clock reply is reformatted by FormatPanelDateTime before it is shown.
        answer = transfer.QueryField(QStringLiteral("+AC"), QStringLiteral("etTime"));
        // An old time beside the red label would pass for the panel's: without an answer it goes.
        transfer.Took(QStringLiteral("etTime"),
                      answer.value.isEmpty() ? QString() : FormatPanelDateTime(answer.value));
        if (transfer.Aborted())
            return;
        answer = transfer.QueryField(QStringLiteral("+FMR"), QStringLiteral("meMasterKey"));
        if (!answer.value.isEmpty())
            transfer.Took(QStringLiteral("meMasterKey"), answer.value);
        if (transfer.Aborted())
            return;
        answer = transfer.Request(QStringLiteral("+C"));
        // All mode fields are marked from the request's outcome before any is ticked. Only the
        // reply's first character is compared, and a character outside the table ticks none.
        transfer.Marked(AlarmModeFields(), Confirmation(answer.ok));
        if (answer.ok && !answer.value.isEmpty()) {
            for (const TAlarmMode& mode : kAlarmModes) {
                if (answer.value[0] == mode.code)
                    transfer.Took(QLatin1String(mode.field), QStringLiteral("1"));
            }
        }
        if (transfer.Aborted())
            return;
        answer = transfer.QueryField(QStringLiteral("+yt"), QStringLiteral("cbSyr"));
        // Only an exact "1" sets the flag; any other non-empty reply shows "0".
        if (!answer.value.isEmpty())
            transfer.Took(QStringLiteral("cbSyr"),
                          answer.value == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (const std::exception&) {
        // Any exception ends the read at whichever step threw, with earlier values already told.
        transfer.Log(QStringLiteral("Ошибка при чтении общих настроек!"));
    }
}

void WriteCommonSettings(TTransfer& transfer, const TPanelSettings& values) {
    if (transfer.Aborted())
        return;
    const auto value = [&values](const char* field) {
        return ValueOf(values, kCommonSection, QLatin1String(field));
    };
    try {
        // LastCharactersPadded shapes the object number to four characters before the default
        // check compares it with "0000".
        QString object = LastCharactersPadded(value("etO"), 4);
        if (object == QLatin1String("0000"))
            object = kObjectDefault; // the factory default takes its place
        // The adjusted number is told before it is sent, so the page holds what was attempted;
        // Marked then records whether the panel accepted it.
        transfer.Took(QStringLiteral("etO"), object);
        transfer.Marked({QStringLiteral("etO")},
                        Confirmation(transfer.Request(QStringLiteral("+o=") + object).ok));
        if (transfer.Aborted())
            return;

        // The master key gets the same four-character shaping as the object number, without the
        // default substitution.
        const QString key = LastCharactersPadded(value("meMasterKey"), 4);
        transfer.Took(QStringLiteral("meMasterKey"), key);
        transfer.Marked({QStringLiteral("meMasterKey")},
                        Confirmation(transfer.Request(QStringLiteral("+FMW=") + key).ok));
        if (transfer.Aborted())
            return;

        QString code;
        // code stays empty when no mode field holds "1", and "+C=" then goes out with no
        // character.
        for (const TAlarmMode& mode : kAlarmModes) {
            if (code.isEmpty() && value(mode.field) == QLatin1String("1"))
                code = mode.code;
        }
        transfer.Marked(AlarmModeFields(), Confirmation(transfer.Request(QStringLiteral("+C=") + code).ok));
        if (transfer.Aborted())
            return;

        // Only an exact "1" writes '1'. Unlike the earlier writes, no Marked call follows here;
        // the outcome is left to QueryField.
        const bool siren = value("cbSyr") == QLatin1String("1");
        transfer.QueryField(QStringLiteral("+yt=") + (siren ? QLatin1Char('1') : QLatin1Char('0')),
                            QStringLiteral("cbSyr"));
    } catch (const std::exception&) {
        // A throw skips every later step, so fields already sent stay written in the panel.
        transfer.Log(QStringLiteral("Ошибка при записи общих настроек!"));
    }
}

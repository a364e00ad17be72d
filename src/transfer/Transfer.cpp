/*
 * Wraps the protocol object's exchange in request flavours built from StandardRequest. Request
 * uses it as it is. RequestQuiet turns off abortOnError, and QueryField also turns off
 * separateAttempts and colours the field's own label. Number fields use NumberFieldRequest and
 * mark the field Asking, then Failed or Confirmed, passing the value to the events through Took.
 * Stop state, pauses and logging are forwarded to the device.
 */
#include "transfer/Transfer.h"

#include "protocol/DevOrvel.h"
#include "settings/PanelSettings.h"

TAnswer TTransfer::Request(const QString& command) {
    return Exchange(command, m_device.StandardRequest());
}

TAnswer TTransfer::RequestQuiet(const QString& command) {
    TExchange how = m_device.StandardRequest();
    how.abortOnError = false;
    return Exchange(command, how);
}

TAnswer TTransfer::QueryField(const QString& command, const QString& field) {
    TExchange how = m_device.StandardRequest();
    how.separateAttempts = false;
    how.abortOnError = false;
    // Only a field with its own label gets a caption and a marking callback. The callback copies
    // the field name and uses this, so it must not outlive the transfer.
    if (const std::optional<QString> caption = m_events.LabelCaption(field)) {
        how.caption = *caption;
        how.marked = [this, field](TFieldState state) { m_events.Marked({field}, state); };
    }
    return Exchange(command, how);
}

TAnswer TTransfer::Exchange(const QString& command, const TExchange& how) {
    const TExchangeResult result = m_device.Exchange(command, how);
    // Only ok and the value pass on from the device's result.
    return {result.ok, result.value};
}

TExchange TTransfer::Standard() const {
    return m_device.StandardRequest();
}

bool TTransfer::ReadNumberField(const QString& field, const QString& command) {
    // A stop request skips the field without marking it.
    if (m_device.StopRequested())
        return false;
    m_events.Marked({field}, TFieldState::Asking);
    const TExchangeResult result = m_device.Exchange(command, m_device.NumberFieldRequest());
    // A leading zero makes an empty value read as 0.
    bool ok = false;
    // Hex in, decimal out: a reply "1F" parses as "01F", which is 31, and "31" is what Took shows.
    const qulonglong value = (QLatin1Char('0') + result.value).toULongLong(&ok, 16);
    // A failed exchange and an unparsable reply both end as Failed, and nothing is taken.
    if (!result.ok || !ok) {
        m_events.Marked({field}, TFieldState::Failed);
        return false;
    }
    m_events.Took(field, QString::number(value));
    m_events.Marked({field}, TFieldState::Confirmed);
    return true;
}

void TTransfer::WriteNumberField(const QString& field, const QString& prefix, int digits,
                                 const QString& text) {
    if (m_device.StopRequested())
        return;
    m_events.Marked({field}, TFieldState::Asking);
    bool ok = false;
    // Decimal text only; a negative or non-numeric text fails before any exchange.
    const qlonglong number = text.trimmed().toLongLong(&ok, 10);
    if (!ok || number < 0) {
        m_events.Marked({field}, TFieldState::Failed);
        return;
    }
    // For example, "255" with 3 digits sends prefix + "0FF". A longer number is not cut: "4096"
    // sends "1000".
    const QString command =
        prefix + QString::number(number, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
    if (!m_device.Exchange(command, m_device.NumberFieldRequest()).ok) {
        m_events.Marked({field}, TFieldState::Failed);
        return;
    }
    // The text is passed on as given, not reformatted from the parsed number.
    m_events.Took(field, text);
    m_events.Marked({field}, TFieldState::Confirmed);
}

bool TTransfer::Aborted() const {
    return m_device.Aborted.load();
}

bool TTransfer::Stopped() const {
    // Stopped also covers a stop request, which Aborted ignores.
    return m_device.Aborted.load() || m_device.StopRequested();
}

void TTransfer::Pause(int ms) {
    m_device.Pause(ms);
}

void TTransfer::Log(const QString& text) {
    m_device.Log(text);
}

void TTransfer::Refuse(const QString& caption, const QString& text, const QString& logLine) {
    m_device.Refuse(caption, text, logLine);
}

void TTransfer::Shortfall(const QString& text) {
    m_device.LogShortfall(text);
}

const TTimings& TTransfer::Timings() const {
    return m_device.Timings();
}

QString ValueOf(const TPanelSettings& values, const QString& section, const QString& field) {
    const std::optional<TPanelSettings::TField> found = values.Field(section, field);
    // A missing field and an empty value both give an empty string.
    return found ? found->value : QString();
}

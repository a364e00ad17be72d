#include "transfer/Transfer.h"

#include "protocol/DevOrvel.h"
#include "settings/PanelSettings.h"

TAnswer TTransfer::Ask(const QString& command, TAsk how, const QString& statusField) {
    TExchange exchange = m_device.StandardRequest();
    switch (how) {
    case TAsk::Request:
        break;
    case TAsk::Field:
        exchange.separateAttempts = false;
        exchange.abortOnError = false;
        exchange.statusLabel = m_events.StatusLabel(statusField);
        break;
    case TAsk::Quiet:
        exchange.abortOnError = false;
        break;
    }
    return Ask(command, exchange);
}

TAnswer TTransfer::Ask(const QString& command, const TExchange& how) {
    const TExchangeResult result = m_device.Exchange(command, how);
    return {result.ok, result.value};
}

TExchange TTransfer::Standard() const {
    return m_device.StandardRequest();
}

bool TTransfer::ReadNumber(const QString& command, const QString& field) {
    if (m_device.StopRequested())
        return false;
    m_events.Marked({field}, TFieldState::Asking);
    const TExchangeResult result = m_device.Exchange(command, m_device.NumberFieldRequest());
    // A leading zero makes an empty value read as 0.
    bool ok = false;
    const qulonglong value = (QLatin1Char('0') + result.value).toULongLong(&ok, 16);
    if (!result.ok || !ok) {
        m_events.Marked({field}, TFieldState::Failed);
        return false;
    }
    m_events.Took(field, QString::number(value));
    m_events.Marked({field}, TFieldState::Confirmed);
    return true;
}

void TTransfer::WriteNumber(const QString& prefix, int digits, const QString& field, const QString& text) {
    if (m_device.StopRequested())
        return;
    m_events.Marked({field}, TFieldState::Asking);
    bool ok = false;
    const qlonglong number = text.trimmed().toLongLong(&ok, 10);
    if (!ok || number < 0) {
        m_events.Marked({field}, TFieldState::Failed);
        return;
    }
    const QString command =
        prefix + QString::number(number, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
    if (!m_device.Exchange(command, m_device.NumberFieldRequest()).ok) {
        m_events.Marked({field}, TFieldState::Failed);
        return;
    }
    m_events.Took(field, text);
    m_events.Marked({field}, TFieldState::Confirmed);
}

bool TTransfer::Aborted() const {
    return m_device.Aborted.load();
}

bool TTransfer::Stopped() const {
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

const TTimings& TTransfer::Timings() const {
    return m_device.Timings();
}

QString ValueOf(const TPanelSettings& values, const QString& section, const QString& field) {
    const std::optional<TPanelSettings::TField> found = values.Field(section, field);
    return found ? found->value : QString();
}

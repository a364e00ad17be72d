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

bool TTransfer::Aborted() const {
    return m_device.Aborted.load();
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

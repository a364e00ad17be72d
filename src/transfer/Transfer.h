#pragma once

#include "protocol/FieldState.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class TDevOrvel;
class TPanelSettings;
struct TExchange;
struct TTimings;

// What a page's transfer tells whoever shows the page, as each exchange ends (worker thread). Fields
// are named by their keys in the page's section of a settings file.
class TTransferEvents {
  public:
    virtual ~TTransferEvents() = default;
    // The panel answered a field's value, or took the value written, given as a settings file stores
    // it ("1" or "0" for a check box or a radio button, the text for an edit box).
    virtual void Took(const QString& field, const QString& value) = 0;
    // A value shown while the read runs, until the panel answers; not the panel's.
    virtual void Shown(const QString& field, const QString& value) = 0;
    // The panel's own value of a field whose list cannot show it (the field then shows none), kept so
    // that a write can send it back.
    virtual void Kept(const QString& field, const QString& value) {
        Q_UNUSED(field)
        Q_UNUSED(value)
    }
    // The thresholds of one loop input in the panel's own codes, as read (the sliders show them).
    virtual void ThresholdCodes(int input, const std::array<int, 5>& codes) {
        Q_UNUSED(input)
        Q_UNUSED(codes)
    }
    // The state of an exchange for fields that has no status label of its own.
    virtual void Marked(const QStringList& fields, TFieldState state) = 0;
    // The caption of the field's own status label, which its exchange marks while it runs; none
    // when the field has no label of its own.
    virtual std::optional<QString> LabelCaption(const QString& field) const = 0;
};

// Events nobody shows: a transfer run for its wire and its values alone.
class TSilentEvents : public TTransferEvents {
  public:
    void Took(const QString&, const QString&) override {}
    void Shown(const QString&, const QString&) override {}
    void Marked(const QStringList&, TFieldState) override {}
    std::optional<QString> LabelCaption(const QString&) const override { return std::nullopt; }
};

struct TAnswer {
    bool ok = false; // the panel confirmed
    QString value;   // the reply's value; empty unless ok
};

// One page's read or write: the one exchange of the protocol object, and the events of whoever
// shows the page. Runs on the worker thread.
class TTransfer {
  public:
    TTransfer(TDevOrvel& device, TTransferEvents& events) : m_device(device), m_events(events) {}

    // The standard request: separate attempts; an error reply stops the operation.
    TAnswer Request(const QString& command);
    // The same whose error reply stops nothing.
    TAnswer RequestQuiet(const QString& command);
    // A field's request: one exchange with its attempts inside, coloured on the field's label while it
    // runs; stops nothing.
    TAnswer QueryField(const QString& command, const QString& field);
    // An exchange made otherwise, starting from Standard().
    TAnswer Exchange(const QString& command, const TExchange& how);
    TExchange Standard() const;
    void Took(const QString& field, const QString& value) { m_events.Took(field, value); }
    void Shown(const QString& field, const QString& value) { m_events.Shown(field, value); }
    void Kept(const QString& field, const QString& value) { m_events.Kept(field, value); }
    void ThresholdCodes(int input, const std::array<int, 5>& codes) { m_events.ThresholdCodes(input, codes); }
    // A number field: the panel's hexadecimal value taken in decimal; false when it gave none.
    bool ReadNumberField(const QString& field, const QString& command);
    // Sends a number field's decimal text as `digits` upper-case hexadecimal digits after prefix;
    // a text that is no number sends nothing and marks the field failed.
    void WriteNumberField(const QString& field, const QString& prefix, int digits, const QString& text);
    void Marked(const QStringList& fields, TFieldState state) { m_events.Marked(fields, state); }
    // The window's cancel, or an error reply to a request, stopped the operation.
    bool Aborted() const;
    // Aborted, or the link is going.
    bool Stopped() const;
    // A pause between commands; none once the link is going.
    void Pause(int ms);
    // A routine that gives up says so here (it counts as failed).
    void Log(const QString& text);
    // The panel refuses part of the work: a result whoever runs the operation shows; counted as failed.
    void Refuse(const QString& caption, const QString& text, const QString& logLine);
    // Part of the page not sent, and why: logged, and the operation does not end as a success.
    void Shortfall(const QString& text);
    const TTimings& Timings() const;

  private:
    TDevOrvel& m_device;
    TTransferEvents& m_events;
};

// A field's value in a page's section of values; empty when values have none.
QString ValueOf(const TPanelSettings& values, const QString& section, const QString& field);

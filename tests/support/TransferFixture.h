#pragma once

#include "link/Modem.h"
#include "protocol/DevOrvel.h"
#include "settings/Common.h"
#include "settings/PanelSettings.h"
#include "sim/Panel.h"
#include "support/QtPrint.h"
#include "transfer/Transfer.h"
#include "ui_queue/OutArray.h"
#include "ui_queue/Synchronize.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

// What a transfer told its page, in order, as "field=value" lines.
class TRecordedEvents : public TTransferEvents {
  public:
    explicit TRecordedEvents(QString section) : m_section(std::move(section)) {}

    void Took(const QString& field, const QString& value) override {
        m_took << field + u'=' + value;
        m_values.Set(m_section, field, value, TOrigin::Panel);
    }
    void Shown(const QString& field, const QString& value) override { m_took << field + u'~' + value; }
    void Kept(const QString& field, const QString& value) override { m_took << field + u'#' + value; }
    // "=?" asking, "=1" confirmed, "=0" not.
    void Marked(const QStringList& fields, TFieldState state) override {
        const QString mark = state == TFieldState::Confirmed ? QStringLiteral("=1")
                             : state == TFieldState::Failed  ? QStringLiteral("=0")
                                                             : QStringLiteral("=?");
        for (const QString& field : fields)
            m_marks << field + mark;
    }
    void ThresholdCodes(int input, const std::array<int, 5>& codes) override {
        m_thresholdCodes.push_back({input, codes});
    }
    std::optional<QString> LabelCaption(const QString&) const override { return std::nullopt; }

    QStringList Took() const { return m_took; }
    const std::vector<std::pair<int, std::array<int, 5>>>& ThresholdCodes() const { return m_thresholdCodes; }
    QStringList Marks() const { return m_marks; }
    // What was taken, as the page's values.
    const TPanelSettings& Values() const { return m_values; }
    void Clear() {
        m_took.clear();
        m_marks.clear();
        m_values.Clear();
        m_thresholdCodes.clear();
    }

  private:
    QString m_section;
    TPanelSettings m_values;
    QStringList m_took;
    QStringList m_marks;
    std::vector<std::pair<int, std::array<int, 5>>> m_thresholdCodes;
};

// A page transfer on the protocol object, its port the simulated panel; the routines run on the
// test's thread and nothing shows them.
class TransferFixture : public ::testing::Test {
  public:
    // The page whose section the recorded values take.
    void UseSection(const QString& section) { events = TRecordedEvents(section); }

  protected:
    static TTimings Shortened() {
        TTimings timings;
        timings.requestTimeoutMs = 150;
        timings.requestAttempts = 2;
        timings.serverAddressDelayMs = 5;
        timings.codeCountDelayMs = 5;
        timings.codesWrittenPauseMs = 5;
        return timings;
    }

    TransferFixture() {
        device.SetWorker(&modem);
        modem.OpenPort();
    }
    ~TransferFixture() override {
        device.SetWorker(nullptr);
        while (queue.Take()) {
        }
    }
    void TearDown() override {
        // The queue holds the log lines nobody reads.
        while (queue.Take()) {
        }
    }

    // The command lines the panel received, "+" lines only.
    QStringList Commands() const {
        QStringList lines;
        for (const std::string& line : panel.Received()) {
            if (!line.empty() && line[0] == '+')
                lines << QString::fromStdString(line);
        }
        return lines;
    }

    sim::Panel panel;
    TOutArray queue;
    TSynchronizer sync{queue};
    TDevOrvel device{queue, sync, Shortened()};
    TModem modem{QString::fromStdString(panel.PortPath()), [](std::uint8_t) {}, queue};
    // The records the routines posted, refusals among them; log lines and the rest are dropped.
    std::vector<std::unique_ptr<TOutElement>> TakeRecords(int kind) {
        std::vector<std::unique_ptr<TOutElement>> taken;
        while (std::unique_ptr<TOutElement> record = queue.Take()) {
            if (record->Kind == kind)
                taken.push_back(std::move(record));
        }
        return taken;
    }

    TRecordedEvents events{kCommonSection};
    TTransfer transfer{device, events};
};

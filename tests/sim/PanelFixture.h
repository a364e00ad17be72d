#pragma once

#include "SimClient.h"
#include "sim/Panel.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <tuple>

// A fresh simulated panel and a client on its port.
class PanelTest : public ::testing::Test {
  protected:
    explicit PanelTest(sim::Options options = {}) : panel(std::move(options)), client(panel.PortPath()) {}

    void SetUp() override { ASSERT_TRUE(client.IsOpen()) << panel.PortPath(); }

    // The settings the commands can change, to compare before and after.
    auto Settings() {
        return panel.WithState([](const sim::PanelState& s) {
            return std::tuple(s.version, s.masterKey, s.objectNumber, s.alarmButtonMode, s.siren, s.clock,
                              s.texts, s.liveReadings, s.loggedIn, s.stopped, s.historyErased, s.partitions,
                              s.exitButtonMask, s.eventsPerPartition, s.sirenSeconds, s.sirenOffOnCancel,
                              s.zones, s.faultCode, s.loopType, s.programmingCode, s.codeCount, s.codeEntries,
                              s.thresholds, s.resistorRecord);
        });
    }

    sim::Panel panel;
    SimClient client;
};

// Sleeps until time, a moment the panel reported; false at once when it lies further off than limit.
inline bool WaitUntil(std::chrono::steady_clock::time_point time, std::chrono::milliseconds limit) {
    if (time - std::chrono::steady_clock::now() > limit)
        return false;
    std::this_thread::sleep_until(time);
    return true;
}

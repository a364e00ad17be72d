// The loop thresholds' read and write on values, against the simulated panel, with no window.

#include "transfer/Thresholds.h"

#include "settings/Thresholds.h"
#include "support/TransferFixture.h"

#include <gtest/gtest.h>

namespace {

// Selects the thresholds section and seeds the simulated panel with five codes for input 1 and a
// resistor record, so each test starts from known panel contents.
class ThresholdsTransfer : public TransferFixture {
  protected:
    ThresholdsTransfer() {
        UseSection(kThresholdsSection);
        panel.WithState([](sim::PanelState& s) {
            s.thresholds[1] = {20, 200, 300, 500, 800};
            s.resistorRecord = "08050A0A0A0A05FF0AFF";
        });
    }
};

TEST_F(ThresholdsTransfer, WhatIsReadWritesBackUnchanged) {
    // A full copy of the simulated state, taken so the panel can be compared with itself after the
    // write.
    const auto before = panel.WithState([](const sim::PanelState& s) { return s; });
    ReadLoopThresholds(transfer);
    const auto& heard = events.ThresholdCodes();
    // The read reports three sets of codes; the one at index 1 carries the five codes seeded
    // above.
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[1].second, (std::array<int, 5>{20, 200, 300, 500, 800}));
    const TPanelSettings values = events.Values();
    // Code 800 shows as the same text both in two-detector field 4 and in one-detector field 3.
    EXPECT_EQ(ValueOf(values, kThresholdsSection, TwoDetectorField(1, 4)), CodeToKOhmText(800, false));
    EXPECT_EQ(ValueOf(values, kThresholdsSection, OneDetectorField(1, 3)), CodeToKOhmText(800, false));
    EXPECT_EQ(ValueOf(values, kThresholdsSection, ResistorField(1, 2)), ""); // not set
    panel.ClearReceived();
    WriteLoopThresholds(transfer, values);
    // Five commands for each of the three sets, then the resistor record, sent last and equal to
    // the seeded record.
    EXPECT_EQ(Commands().size(), 3 * 5 + 1);
    EXPECT_EQ(Commands().last(), "+M=08050A0A0A0A05FF0AFF");
    const auto after = panel.WithState([](const sim::PanelState& s) { return s; });
    EXPECT_EQ(after.thresholds, before.thresholds);
    EXPECT_EQ(after.resistorRecord, before.resistorRecord);
}

TEST_F(ThresholdsTransfer, AnInputThePanelDoesNotAnswerKeepsItsValuesAndTheReadGoesOn) {
    // Input 1's request gets no answer. Its fields are missing, while input 2 and the resistor
    // fields still arrive.
    panel.SetFault("+t1", sim::Fault::Silence);
    ReadLoopThresholds(transfer);
    EXPECT_FALSE(events.Values().Field(kThresholdsSection, TwoDetectorField(1, 0)));
    EXPECT_TRUE(events.Values().Field(kThresholdsSection, TwoDetectorField(2, 0)));
    EXPECT_TRUE(events.Values().Field(kThresholdsSection, ResistorField(0, 0)));
}

} // namespace

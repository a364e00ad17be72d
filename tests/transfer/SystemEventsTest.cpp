// The system events' read and write on values, against the simulated panel, with no window.

#include "transfer/SystemEvents.h"

#include "settings/SystemEvents.h"
#include "support/TransferFixture.h"

#include <gtest/gtest.h>

namespace {

class SystemEventsTransfer : public TransferFixture {
  protected:
    SystemEventsTransfer() {
        UseSection(kSystemEventsSection);
        panel.WithState([](sim::PanelState& s) {
            s.systemEvents.autotestCount = 2;
            // There are three autotest slots but only two are in use; the third holds 0:00.
            s.systemEvents.autotestHours = {7, 19, 0};
            s.systemEvents.autotestMinutes = {30, 5, 0};
            // 26 hours is written in hexadecimal as "+AA=1A" and shown as "26".
            s.systemEvents.extraAutotestHours = 26;
            s.systemEvents.restartEvent = true;
            s.systemEvents.mainsEvents = "110";
            // 200 minutes is written as "+WI=C8" and shown as "200".
            s.systemEvents.mainsDelayMinutes = 200;
        });
    }
};

TEST_F(SystemEventsTransfer, WhatIsReadWritesBackUnchanged) {
    const sim::PanelState::SystemEvents before =
        panel.WithState([](const sim::PanelState& s) { return s.systemEvents; });
    // The read is given no shown values, so it starts from an empty page.
    ReadSystemEvents(transfer, {});
    // The times show 0 until the panel has answered them, and that is no answer of the panel's.
    EXPECT_EQ(events.Took().mid(0, 6),
              (QStringList{"cbH1~0", "cbM1~0", "cbH2~0", "cbM2~0", "cbH3~0", "cbM3~0"}));
    const TPanelSettings values = events.Values();
    EXPECT_EQ(ValueOf(values, kSystemEventsSection, "ComboBox1"), "2");
    EXPECT_EQ(ValueOf(values, kSystemEventsSection, "cbH2"), "19");
    EXPECT_EQ(ValueOf(values, kSystemEventsSection, "cbM1"), "30");
    EXPECT_EQ(ValueOf(values, kSystemEventsSection, "caa"), "26"); // sent in hexadecimal, shown in decimal
    EXPECT_EQ(ValueOf(values, kSystemEventsSection, "cbVosst"), "1");
    EXPECT_EQ(ValueOf(values, kSystemEventsSection, "ewi"), "200");

    panel.ClearReceived();
    WriteSystemEvents(transfer, values);
    // Hours and minutes go out as two decimal digits ("19", "05"), unlike AA and WI; the unused
    // third slot is still sent as "00".
    EXPECT_EQ(Commands(), (QStringList{"+AN=2", "+AH0=07", "+AM0=30", "+AH1=19", "+AM1=05", "+AH2=00",
                                       "+AM2=00", "+AA=1A", "+r=1", "+PO=110", "+WI=C8"}));
    // The write leaves the panel's system events exactly as they were before the read.
    EXPECT_EQ(panel.WithState([](const sim::PanelState& s) { return s.systemEvents; }), before);
}

TEST_F(SystemEventsTransfer, AnAutotestNotInUseIsWrittenAsMidnightAndShownSo) {
    TPanelSettings values;
    // With ComboBox1 at 1, only the first autotest is in use, so the typed 9:45 for the second is
    // not sent.
    for (const auto& [field, value] : {std::pair{"ComboBox1", "1"},
                                       {"cbH1", "6"},
                                       {"cbM1", "15"},
                                       {"cbH2", "9"},
                                       {"cbM2", "45"},
                                       {"caa", "0"},
                                       {"ewi", "15"}}) {
        values.Set(kSystemEventsSection, field, value, TOrigin::Typed);
    }
    WriteSystemEvents(transfer, values);
    // Command index 1 is the second autotest, the one the page shows as cbH2 and cbM2.
    EXPECT_TRUE(Commands().contains("+AH1=00"));
    EXPECT_TRUE(Commands().contains("+AM1=00"));
    // The page is told that the second autotest's hour is 0, so it shows what was actually
    // written.
    EXPECT_TRUE(events.Took().contains("cbH2=0"));
}

TEST_F(SystemEventsTransfer, AMalformedTimeEndsTheReadAndLeavesTheRestAsItWas) {
    // An "x" between hour and minute makes the time unreadable, so the read stops at the first
    // autotest: neither cbH1 nor the later "caa" is taken, +AA is never sent, and cbH1 is marked
    // bad.
    panel.WithState([](sim::PanelState& s) { s.systemEvents.timeSeparator = "x"; });
    ReadSystemEvents(transfer, {});
    EXPECT_FALSE(events.Values().Field(kSystemEventsSection, "cbH1"));
    EXPECT_FALSE(events.Values().Field(kSystemEventsSection, "caa"));
    EXPECT_FALSE(Commands().contains("+AA"));
    EXPECT_TRUE(events.Marks().contains("cbH1=0"));
}

} // namespace

// The partitions' read and write on values, against the simulated panel, with no window.

#include "transfer/Partitions.h"

#include "settings/Partitions.h"
#include "support/TransferFixture.h"

#include <gtest/gtest.h>

namespace {

class PartitionsTransfer : public TransferFixture {
  protected:
    PartitionsTransfer() {
        UseSection(kPartitionsSection);
        // The four partitions differ in their flags, so a read that swapped two partitions would
        // fail the checks below.
        panel.WithState([](sim::PanelState& s) {
            s.partitions[0].fire = true;
            s.partitions[0].quick1 = true;
            s.partitions[1].allDay = true;
            s.partitions[1].siren = true;
            s.partitions[2].exitDelay = 45;
            s.partitions[3].emptyLog = true;
            s.partitions[3].quick2 = true;
            // Mask 0x05 has bits 0 and 2 set, so partition 2's exit button is ticked and partition
            // 1's is not.
            s.exitButtonMask = 0x05;
            // 12 is shown as "012" and written as the hexadecimal "0C".
            s.eventsPerPartition = 12;
            // 90 seconds is shown as "090" and written as "+y=5A".
            s.sirenSeconds = 90;
            s.sirenOffOnCancel = true;
        });
    }

    // The body of a partition's write as the values read give it.
    QString Body(int n) const {
        // The expected body is built from the values that were read, using EncodePartition itself,
        // so the test checks the round trip rather than a copy of the encoding.
        TPartitionRecord r;
        const auto ticked = [this, n](TPartitionFlag flag) {
            return Value(PartitionFlagField(flag, n)) == "1";
        };
        r.quick1 = ticked(TPartitionFlag::Quick1);
        r.quick2 = ticked(TPartitionFlag::Quick2);
        r.emptyLog = ticked(TPartitionFlag::EmptyLog);
        r.siren = ticked(TPartitionFlag::Siren);
        r.allDay = ticked(TPartitionFlag::AllDay);
        r.fire = ticked(TPartitionFlag::Fire);
        // A write puts a 24-hour or fire partition under guard, so its expected state is 1 even
        // though the read took no state from the panel.
        r.state = r.allDay || r.fire ? 1 : 0;
        // The three-digit field "045" turns back into 45.
        r.exitDelay = Value(ExitDelayField(n)).toInt();
        return EncodePartition(r);
    }

    QString Value(const QString& field) const { return ValueOf(events.Values(), kPartitionsSection, field); }
};

TEST_F(PartitionsTransfer, WhatIsReadWritesBackUnchanged) {
    // The state is copied before the read so the write can be compared with it afterwards.
    const auto before = panel.WithState([](const sim::PanelState& s) { return s; });
    ReadPartitions(transfer);
    EXPECT_EQ(Value(PartitionFlagField(TPartitionFlag::Fire, 0)), "1");
    EXPECT_EQ(Value(PartitionFlagField(TPartitionFlag::AllDay, 1)), "1");
    EXPECT_EQ(Value(ExitDelayField(2)), "045");
    EXPECT_EQ(Value(PartitionFlagField(TPartitionFlag::ExitButton, 2)), "1");
    EXPECT_EQ(Value(PartitionFlagField(TPartitionFlag::ExitButton, 1)), "0");
    EXPECT_EQ(Value("cbWithoutLimit"), "0");
    EXPECT_EQ(Value("eca"), "012");
    EXPECT_EQ(Value("etSyr"), "090");
    EXPECT_EQ(Value("cbSyr1"), "1");

    const TPanelSettings values = events.Values();
    // Six partition lines are expected, p0 to p5, between the event limit and the exit-button
    // mask.
    const QStringList expected{"+y=5A",          "+CA=0C",         "+p0=" + Body(0), "+p1=" + Body(1),
                               "+p2=" + Body(2), "+p3=" + Body(3), "+p4=" + Body(4), "+p5=" + Body(5),
                               "+x=05",          "+yc=1"};
    panel.ClearReceived();
    events.Clear();
    WritePartitions(transfer, values);
    EXPECT_EQ(Commands(), expected);
    // Writing arms the fire and 24-hour partitions, and the page is told so.
    EXPECT_TRUE(events.Took().contains(PartitionStateField(0) + "=Под охраной"));
    EXPECT_TRUE(events.Took().contains(PartitionStateField(2) + "=Снято"));
    // Only partitions 0 and 1 (fire and 24-hour) change state, to '1'; the mask, the limit and the
    // siren time stay as they were read.
    auto armed = before.partitions;
    armed[0].state = '1';
    armed[1].state = '1';
    const auto after = panel.WithState([](const sim::PanelState& s) { return s; });
    EXPECT_EQ(after.partitions, armed);
    EXPECT_EQ(after.exitButtonMask, before.exitButtonMask);
    EXPECT_EQ(after.eventsPerPartition, before.eventsPerPartition);
    EXPECT_EQ(after.sirenSeconds, before.sirenSeconds);
}

// A limit of 0 means no limit: the tick is taken and "eca" is not.
TEST_F(PartitionsTransfer, NoEventLimitIsReadAndWrittenAsZero) {
    panel.WithState([](sim::PanelState& s) { s.eventsPerPartition = 0; });
    ReadPartitions(transfer);
    EXPECT_EQ(Value("cbWithoutLimit"), "1");
    EXPECT_FALSE(events.Values().Field(kPartitionsSection, "eca"));
    TPanelSettings values;
    values.Set(kPartitionsSection, "cbWithoutLimit", "1", TOrigin::Typed);
    values.Set(kPartitionsSection, "eca", "020", TOrigin::Typed);
    panel.ClearReceived();
    // With the tick set, the typed "020" is ignored and "+CA=00" is sent.
    WritePartitions(transfer, values);
    EXPECT_TRUE(Commands().contains("+CA=00"));
}

// The partitions that were already read stay taken; the exit buttons, the siren time and the event
// limit (+CA) after the error are neither taken nor asked.
TEST_F(PartitionsTransfer, AnErrorReplyEndsTheReadAndTakesNothingAfterIt) {
    panel.SetFault("+x", sim::Fault::Error);
    ReadPartitions(transfer);
    EXPECT_EQ(Value(PartitionFlagField(TPartitionFlag::Fire, 0)), "1");
    EXPECT_FALSE(
        events.Values().Field(kPartitionsSection, PartitionFlagField(TPartitionFlag::ExitButton, 0)));
    EXPECT_FALSE(events.Values().Field(kPartitionsSection, "etSyr"));
    EXPECT_FALSE(Commands().contains("+CA"));
}

} // namespace

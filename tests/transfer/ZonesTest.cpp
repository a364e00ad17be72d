// The zones' read and write on values, against the simulated panel, with no window.

#include "transfer/Zones.h"

#include "settings/Zones.h"
#include "support/TransferFixture.h"

#include <gtest/gtest.h>

namespace {

// A catalogue of four codes; the lists show them in this order.
class TFourCodes : public TEventCodes {
  public:
    // Looks a key up by its first three characters; an unknown key maps to item 0 rather than -1.
    // For example, "380…" gives 3 and "999" gives 0.
    int IndexOfCode(const QString& key) const override {
        return std::max<int>(kCodes.indexOf(key.left(3)), 0);
    }
    // The written code texts carry this prefix, as in "+AD0D=Text 3801".
    QString TextOfCode(const QString& key) const override { return QStringLiteral("Text ") + key; }
    // QStringList::value gives an empty string for an index outside the four codes.
    QString CodeOfItem(int index) const override { return kCodes.value(index); }

  private:
    const QStringList kCodes{"130", "133", "110", "380"};
};

class ZonesTransfer : public TransferFixture {
  protected:
    // Seeds four zones with differing states, partitions, codes and entry delays, plus the fault
    // code and the loop type, so both reads and writes have varied data.
    ZonesTransfer() {
        UseSection(kZonesSection);
        panel.WithState([](sim::PanelState& s) {
            s.zones[0] = {'1', '1', '0', "110", 0};
            s.zones[1] = {'0', '0', '1', "133", 20};
            s.zones[2] = {'2', '1', '6', "130", 35}; // partition 7: no item of the page's list
            s.zones[3] = {'1', '0', '5', "130", 255};
            s.faultCode = "1380";
            s.loopType = '1';
        });
    }

    // Reads one zones field's text from the values the last read reported.
    QString Value(const QString& field) const { return ValueOf(events.Values(), kZonesSection, field); }

    TFourCodes catalogue;
};

TEST_F(ZonesTransfer, AReadGivesEachZoneAndItsCodesAsListItems) {
    EXPECT_TRUE(ReadZones(transfer, &catalogue));
    // The fault code "1380" shows as list item 3, the catalogue's "380"; zone 0's "110" shows as
    // item 2.
    EXPECT_EQ(Value(kFaultCodeField), "3");
    EXPECT_EQ(Value(ZoneField(TZoneField::EventCode, 0)), "2");
    EXPECT_EQ(Value(ZoneField(TZoneField::NormalState, 1)), "0");
    EXPECT_EQ(Value(ZoneField(TZoneField::Partition, 1)), "1");
    EXPECT_EQ(Value(ZoneField(TZoneField::EntryDelay, 3)), "255");
    EXPECT_EQ(Value(ZoneField(TZoneField::State, 2)), "Аварийное");
    EXPECT_EQ(Value(kDryLoopsField), "1");
    // The list cannot show partition 7: it shows none, and the panel's digit is kept.
    EXPECT_EQ(Value(ZoneField(TZoneField::Partition, 2)), "-1");
    // The field that could not be shown is still recorded with the panel's digit 6, so a write can
    // send it back.
    EXPECT_TRUE(events.Took().contains(ZoneField(TZoneField::Partition, 2) + "#6"));
    EXPECT_EQ(events.Marks(), (QStringList{"rzt0=1", "rzt1=1"}));
}

TEST_F(ZonesTransfer, WhatIsReadWritesBackUnchanged) {
    panel.WithState([](sim::PanelState& s) {
        s.zones[2].partition = '2';
        s.zones[3].entryDelay = 200; // 255 goes back as the page's largest delay, 254
    });
    const auto before = panel.WithState([](const sim::PanelState& s) { return s; });
    ReadZones(transfer, &catalogue);
    const TPanelSettings values = events.Values();
    panel.ClearReceived();
    WriteZones(transfer, values, &catalogue);
    const QStringList sent = Commands();
    // The fault code goes first, then one command per zone, then code-text commands starting at
    // index 1 + kZoneCount, and the loop type "+T=1" last.
    ASSERT_EQ(sent.size(), 1 + kZoneCount + 1 + 2 * kZoneCount + 1);
    EXPECT_EQ(sent.first(), "+f=1380");
    EXPECT_EQ(sent[1 + kZoneCount], "+AD0D=Text 3801");
    EXPECT_EQ(sent[1 + kZoneCount + 1], "+AD0E=Text 1101");
    EXPECT_EQ(sent.last(), "+T=1");
    const auto after = panel.WithState([](const sim::PanelState& s) { return s; });
    // After a write of exactly what was read, zones, fault code and loop type are all unchanged in
    // the panel.
    EXPECT_TRUE(after.zones == before.zones);
    EXPECT_EQ(after.faultCode, before.faultCode);
    EXPECT_EQ(after.loopType, before.loopType);
}

TEST_F(ZonesTransfer, WithoutACatalogueNoCodeIsShownAndNothingIsWritten) {
    // With a null catalogue, code fields are never produced, and the write then sends no command
    // at all.
    ReadZones(transfer, nullptr);
    EXPECT_FALSE(events.Values().Field(kZonesSection, kFaultCodeField));
    EXPECT_FALSE(events.Values().Field(kZonesSection, ZoneField(TZoneField::EventCode, 0)));
    const TPanelSettings values = events.Values();
    panel.ClearReceived();
    WriteZones(transfer, values, nullptr);
    EXPECT_TRUE(Commands().isEmpty());
}

} // namespace

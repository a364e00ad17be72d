// The network settings' read and write on values, against the simulated panel, with no window.

#include "transfer/NetworkSettings.h"

#include "settings/Network.h"
#include "support/TransferFixture.h"

#include <gtest/gtest.h>

namespace {

class NetworkTransfer : public TransferFixture {
  protected:
    // The simulated panel holds its addresses and port as hexadecimal text, and the page shows
    // them in decimal.
    NetworkTransfer() {
        UseSection(kNetworkSection);
        panel.WithState([](sim::PanelState& s) {
            s.networkPassword = "Secret12";
            // Each byte becomes a three-digit decimal, so C0 A8 01 14 is shown as "192 . 168 . 001
            // . 020".
            s.serverAddress = "C0A80114";
            // 0x1F90 is 8080, which is shown padded to five digits as "08080".
            s.serverPort = "1F90";
            s.macAddress = "00A1B2C3D4E5";
            s.panelAddress = "0A000002";
            s.subnetMask = "FFFF0000";
            s.gateway = "0A000001";
            // The services value "5" is read into the four fields cbICMP, rb2, cbWEB and cbLAN.
            s.services = "5";
        });
    }
};

TEST_F(NetworkTransfer, WhatIsReadWritesBackUnchanged) {
    ReadNetworkSettings(transfer);
    EXPECT_EQ(events.Took(), (QStringList{"etPswd=Secret12", "meRIP=192 . 168 . 001 . 020", "mePort=08080",
                                          "meMac=00:A1:B2:C3:D4:E5", "meMIP=010 . 000 . 000 . 002",
                                          "meMASK=255 . 255 . 000 . 000", "meGAT=010 . 000 . 000 . 001",
                                          "cbICMP=1", "rb2=1", "cbWEB=1", "cbLAN=1"}));
    // rb1 is set to "0" beside the read's rb2=1; the write still sends the same "+s=5".
    TPanelSettings values = events.Values();
    values.Set(kNetworkSection, QStringLiteral("rb1"), QStringLiteral("0"), TOrigin::Typed);
    panel.ClearReceived();
    // The write turns every decimal field back into the panel's hexadecimal, so the commands
    // repeat the panel's own strings.
    WriteNetworkSettings(transfer, values);
    EXPECT_EQ(Commands(), (QStringList{"+ps=Secret12", "+rip=C0A80114", "+prt=1F90", "+mnm=58A4N7T6N3K7",
                                       "+mip=0A000002", "+msk=FFFF0000", "+gat=0A000001", "+s=5"}));
}

TEST_F(NetworkTransfer, AReadKeepsWhatDoesNotFitItsField) {
    struct Case {
        const char* what;
        std::function<void(sim::PanelState&)> set;
        QStringList notTaken;
        bool readEnds; // the fields after it are not asked
    };
    // The password and MAC cases lose only their own field, while a server address that is not
    // hexadecimal also stops the port and services fields from being read.
    const std::vector<Case> cases{
        {"a password longer than the field",
         [](sim::PanelState& s) { s.networkPassword = "Password123"; },
         {"etPswd"},
         false},
        {"a MAC with a letter past F",
         [](sim::PanelState& s) { s.macAddress = "00A1B2C3D4G5"; },
         {"meMac"},
         false},
        {"an address that is no hexadecimal number",
         [](sim::PanelState& s) { s.serverAddress = "C0A8011Z"; },
         {"meRIP", "mePort", "cbICMP"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the case's own change is applied; the loop restores the state at the end so later
        // cases do not inherit it.
        panel.WithState(c.set);
        panel.ClearReceived();
        events.Clear();
        ReadNetworkSettings(transfer);
        for (const QString& field : c.notTaken)
            EXPECT_FALSE(events.Values().Field(kNetworkSection, field)) << field.toStdString();
        // +s is the last field asked, so whether it is sent shows whether the read went on to the
        // end.
        EXPECT_EQ(Commands().contains("+s"), !c.readEnds);
        // The first field of each case is the one that failed, and it is marked bad.
        EXPECT_TRUE(events.Marks().contains(c.notTaken.first() + "=0"));
        panel.WithState([](sim::PanelState& s) {
            s.networkPassword = "Secret12";
            s.serverAddress = "C0A80114";
            s.macAddress = "00A1B2C3D4E5";
        });
    }
}

// The first three fields are converted and sent, and the empty MAC stops the write before anything
// after it is sent.
TEST_F(NetworkTransfer, AFieldWithoutAValueEndsTheWriteThere) {
    TPanelSettings values;
    for (const auto& [field, value] : {std::pair{"etPswd", "Secret12"},
                                       {"meRIP", "192 . 168 . 001 . 020"},
                                       {"mePort", "08080"},
                                       {"meMac", ""}}) {
        values.Set(kNetworkSection, field, value, TOrigin::Typed);
    }
    WriteNetworkSettings(transfer, values);
    EXPECT_EQ(Commands(), (QStringList{"+ps=Secret12", "+rip=C0A80114", "+prt=1F90"}));
    // meRIP is marked "?" before it is marked good; the empty MAC is marked bad.
    EXPECT_EQ(events.Marks(), (QStringList{"meRIP=?", "meRIP=1", "meMac=0"}));
}

} // namespace

// The common settings' read and write on values, against the simulated panel, with no window.

#include "transfer/CommonSettings.h"

#include "support/TransferFixture.h"

#include <gtest/gtest.h>

namespace {

using CommonTransfer = TransferFixture;

// With the panel answering every field, the read takes exactly five values and marks all three
// alarm-button radios as good, sending its five commands in this order.
TEST_F(CommonTransfer, ReadTakesWhatThePanelAnsweredAndNothingElse) {
    panel.WithState([](sim::PanelState& s) {
        s.objectNumber = "1A2B";
        s.masterKey = "4321";
        s.alarmButtonMode = '2';
        s.siren = true;
        // The clock answer "9:5:3 1/2/11" is taken as "01/02/11 09:05:03": each part is padded to
        // two digits and the date is put before the time.
        s.clock = "9:5:3 1/2/11";
    });
    ReadCommonSettings(transfer);
    // Mode '2' is taken as rbAlarmBtnOn4 alone, so the other two radio buttons get no value of
    // their own.
    EXPECT_EQ(events.Took(), (QStringList{"etO=1A2B", "etTime=01/02/11 09:05:03", "meMasterKey=4321",
                                          "rbAlarmBtnOn4=1", "cbSyr=1"}));
    EXPECT_EQ(events.Marks(), (QStringList{"rbAlarmBtnOn=1", "rbAlarmBtnOn4=1", "rbAlarmBtnOff=1"}));
    EXPECT_EQ(Commands(), (QStringList{"+o", "+AC", "+FMR", "+C", "+yt"}));
}

// Silence on the object number and the clock costs only those two fields; the read still goes on
// to send +FMR, +C and +yt.
TEST_F(CommonTransfer, AFieldThePanelDoesNotAnswerIsNotTakenAndTheReadGoesOn) {
    panel.SetFault("+o", sim::Fault::Silence);
    panel.SetFault("+AC", sim::Fault::Silence);
    ReadCommonSettings(transfer);
    // The clock is emptied rather than left beside a red label; the object number stays as it was.
    EXPECT_EQ(events.Took(), (QStringList{"etTime=", "meMasterKey=6183", "rbAlarmBtnOn=1", "cbSyr=0"}));
}

// An error reply is unlike silence: every alarm-button radio is marked bad, +yt is never sent and
// the device is left aborted.
TEST_F(CommonTransfer, AnErrorToTheModeStopsTheReadThere) {
    panel.SetFault("+C", sim::Fault::Error);
    ReadCommonSettings(transfer);
    EXPECT_EQ(events.Marks(), (QStringList{"rbAlarmBtnOn=0", "rbAlarmBtnOn4=0", "rbAlarmBtnOff=0"}));
    EXPECT_FALSE(Commands().contains("+yt"));
    EXPECT_TRUE(device.Aborted.load());
}

TEST_F(CommonTransfer, WriteSendsTheValuesAndTheFactoryObjectInPlaceOfZeros) {
    struct Case {
        const char* object;
        const char* sent;
    };
    // Worked cases: "0000" is sent as "0050", "12" is padded on the left to "0012", and "ABCDE"
    // keeps its last four characters, "BCDE".
    for (const Case& c : {Case{"0000", "0050"}, Case{"12", "0012"}, Case{"ABCDE", "BCDE"}}) {
        SCOPED_TRACE(c.object);
        // Both the received lines and the events are cleared, so each case checks only its own
        // write.
        panel.ClearReceived();
        events.Clear();
        TPanelSettings values;
        const auto set = [&values](const char* key, const char* value) {
            values.Set(kCommonSection, key, value, TOrigin::Typed);
        };
        set("etO", c.object);
        set("meMasterKey", "2468");
        set("rbAlarmBtnOn", "0");
        set("rbAlarmBtnOn4", "0");
        set("rbAlarmBtnOff", "1");
        set("cbSyr", "1");
        // rbAlarmBtnOff=1 goes out as "+C=1", and the panel then holds mode '1'.
        WriteCommonSettings(transfer, values);
        EXPECT_EQ(Commands(), (QStringList{QStringLiteral("+o=") + c.sent, "+FMW=2468", "+C=1", "+yt=1"}));
        // Only the object number and master key are told back, and the object number is told as it
        // was sent, not as it was typed.
        EXPECT_EQ(events.Took(), (QStringList{QStringLiteral("etO=") + c.sent, "meMasterKey=2468"}));
        panel.WithState([&](const sim::PanelState& s) {
            EXPECT_EQ(s.objectNumber, c.sent);
            EXPECT_EQ(s.masterKey, "2468");
            EXPECT_EQ(s.alarmButtonMode, '1');
            EXPECT_TRUE(s.siren);
        });
    }
}

} // namespace

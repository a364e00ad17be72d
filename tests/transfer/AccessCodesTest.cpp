// The codes' read and write on values, against the simulated panel, with no window.

#include "transfer/AccessCodes.h"

#include "settings/AccessCodes.h"
#include "support/TransferFixture.h"
#include "ui_queue/OutElement.h"

#include <gtest/gtest.h>

namespace {

class AccessCodesTransfer : public TransferFixture {
  protected:
    AccessCodesTransfer() { UseSection(kKeysSection); }

    // The page's values for a programming code and rows {code, partitions, duress}.
    static TPanelSettings Values(const QString& programmingCode, const std::vector<TAccessCode>& rows) {
        TPanelSettings values;
        values.Set(kKeysSection, kProgrammingCodeField, programmingCode, TOrigin::Typed);
        for (int n = 0; n < kAccessCodeRows; ++n) {
            const TAccessCode row = size_t(n) < rows.size() ? rows[size_t(n)] : TAccessCode{};
            for (const auto& [field, value] : AccessCodeFields(row, n))
                values.Set(kKeysSection, field, value, TOrigin::Typed);
        }
        return values;
    }
};

TEST_F(AccessCodesTransfer, AWholeReadGivesEveryRowAndTheProgrammingCode) {
    panel.WithState([](sim::PanelState& s) {
        s.programmingCode = "4321";
        s.codeCount = 2;
        s.codeEntries[0] = "1234030";
        s.codeEntries[1] = "0042201";
    });
    ReadAccessCodes(transfer);
    const TPanelSettings& values = events.Values();
    EXPECT_EQ(ValueOf(values, kKeysSection, kProgrammingCodeField), "4321");
    const TAccessCodes rows = AccessCodesOf(values);
    EXPECT_EQ(rows[0], (TAccessCode{"1234", 0x03, false}));
    EXPECT_EQ(rows[1], (TAccessCode{"0042", 0x20, true}));
    // Rows past the panel's count are empty in the panel, and so on the page.
    EXPECT_EQ(ValueOf(values, kKeysSection, CodeField(9)), "0000");
    EXPECT_EQ(Commands(), (QStringList{"+k", "+fmr", "+k0", "+k1"}));
}

TEST_F(AccessCodesTransfer, AReadThatStopsGivesNoRowItDidNotGet) {
    panel.WithState([](sim::PanelState& s) {
        s.codeCount = 3;
        s.codeEntries[0] = "1234030";
        s.codeEntries[1] = "5678010";
        s.codeEntries[2] = "9999010";
    });
    panel.SetFault("+k1", sim::Fault::Error);
    ReadAccessCodes(transfer);
    // An error reply ends the read before anything is shown: a page showing some rows emptied
    // would write the panel's codes away.
    EXPECT_TRUE(events.Took().isEmpty());
}

TEST_F(AccessCodesTransfer, WriteSendsThePackedRowsAndTellsThemAsWritten) {
    const TPanelSettings values =
        Values(QStringLiteral("9062"), {{"1111", 0x01, false},
                                        {"2222", 0x00, false}, // no partition: no code
                                        {"1111", 0x02, false}, // a duplicate
                                        {"3333", 0x05, true}});
    WriteAccessCodes(transfer, values);
    EXPECT_EQ(Commands(), (QStringList{"+k=2", "+fmw=9062", "+k0=1111010", "+k1=3333051"}));
    const TAccessCodes told = AccessCodesOf(events.Values());
    EXPECT_EQ(told[0], (TAccessCode{"1111", 0x01, false}));
    EXPECT_EQ(told[1], (TAccessCode{"3333", 0x05, true}));
    EXPECT_EQ(told[2], TAccessCode{});
    panel.WithState([](const sim::PanelState& s) {
        EXPECT_EQ(s.codeCount, 2);
        EXPECT_EQ(s.codeEntries[1], "3333051");
    });
    // The code left out is said, not dropped.
    QStringList logged;
    for (const auto& record : TakeRecords(kMemoOut))
        logged << static_cast<const TMemoOut&>(*record).Text;
    EXPECT_TRUE(logged.join(u'\n').contains("Код 2222 (строка 2) не записан: не отмечен ни один раздел."))
        << logged.join(u'\n').toStdString();
}

TEST_F(AccessCodesTransfer, AProgrammingCodeThatIsAlsoACodeIsRefusedAndNothingIsSent) {
    struct Case {
        const char* what;
        QString programmingCode;
        std::vector<TAccessCode> rows;
    };
    for (const Case& c : {Case{"a user code", "1111", {{"1111", 0x01, false}}},
                          Case{"an empty row's 0000", "0000", {{"1111", 0x01, false}}}}) {
        SCOPED_TRACE(c.what);
        panel.ClearReceived();
        WriteAccessCodes(transfer, Values(c.programmingCode, c.rows));
        EXPECT_TRUE(Commands().isEmpty());
        const auto refusals = TakeRecords(kRefusalOut);
        ASSERT_EQ(refusals.size(), 1u);
        EXPECT_EQ(static_cast<const TRefusalOut&>(*refusals[0]).Caption, "Внимание! \"Коды\" не записаны.");
    }
}

} // namespace

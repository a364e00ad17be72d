/*
 * Checks the access-code rows of the keys section. It covers decoding a panel's reply into a row,
 * writing a row back as a seven-character entry, and dropping rows with no partition. It also
 * covers packing the table so duplicates go and active rows move up, checking the programming code
 * against every row, and rewriting a settings set so its code fields hold the slots a write fills.
 * Rows are built with Row and Rows; a row built without a duress flag equals one decoded with
 * duress digit 0.
 */
#include "settings/AccessCodes.h"
#include "settings/PanelSettings.h"
#include "support/AccessCodeRows.h"
#include "support/QtPrint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <ostream>

// A reply is the code, a blank, the partition mask in hex and the duress digit last, and the code
// is padded on the left to four digits. For "12 201" the code becomes "0012", the mask is 0x20
// (partition 6 only) and the final 1 sets duress.
TEST(AccessCodeEntry, DecodesWhatThePanelReadsBack) {
    struct Case {
        const char* reply;
        TAccessCode row;
    };
    // clang-format off
    for (const Case& c : {
             Case{"6183 031", Row("6183", 0x03, true)},
             Case{"183 020", Row("0183", 0x02)},
             Case{"0 000", Row("0000", 0x00)},
             Case{" 9999 3F0 \r", Row("9999", 0x3F)},
             Case{"12 201", Row("0012", 0x20, true)},
             Case{"7 30", Row("0007", 0x03)},        // a mask of one digit
             Case{"5 FF1", Row("0005", 0x3F, true)}, // bits beyond partition 6 are no partition
         }) {
        // clang-format on
        const std::optional<TAccessCode> row = DecodeAccessCodeEntry(QString::fromLatin1(c.reply));
        ASSERT_TRUE(row.has_value()) << c.reply;
        EXPECT_EQ(*row, c.row) << c.reply;
    }
    // These are refused: no blank, an empty reply, a code with a letter, five digits or a sign, a
    // single character after the blank (no mask before the duress digit), a non-hex mask, and
    // nothing after the blank.
    for (const char* malformed :
         {"6183031", "", "61a3 031", "6183 1", "6183 G01", "12345 031", "-1 031", "6183 "})
        EXPECT_FALSE(DecodeAccessCodeEntry(QString::fromLatin1(malformed)).has_value()) << malformed;
}

// The entry is the four-digit code, then the mask as two uppercase hex digits, then 0 or 1 for
// duress, so mask 0x0A gives "0A" in "00070A0".
TEST(AccessCodeEntry, WrittenAsCodeMaskAndDuressDigit) {
    struct Case {
        TAccessCode row;
        const char* entry;
    };
    for (const Case& c : {Case{Row("6183", 0x03, true), "6183031"}, Case{Row("0042", 0x20, true), "0042201"},
                          Case{Row("9999", 0x3F), "99993F0"}, Case{Row("0007", 0x0A), "00070A0"}})
        EXPECT_EQ(AccessCodeEntry(c.row), c.entry);
}

// A mask of zero empties the row even with duress set, while any partition keeps the row as given.
TEST(AccessCodeRows, RowWithoutPartitionIsNoCode) {
    EXPECT_EQ(AccessCodeRow("1234", 0, true), TAccessCode{});
    EXPECT_EQ(AccessCodeRow("1234", 0x04, true), Row("1234", 0x04, true));
}

// Packing keeps the first row with each code, whatever its mask or duress, and drops later ones;
// empty rows vanish and the rest close up in their order.
TEST(AccessCodeRows, DuplicatesDroppedAndActiveRowsMovedUp) {
    struct Case {
        const char* what;
        TAccessCodes rows;
        TAccessCodes packed;
    };
    for (const Case& c : {
             Case{"gap", Rows({Row("1111", 1), {}, Row("3333", 2, true)}),
                  Rows({Row("1111", 1), Row("3333", 2, true)})},
             Case{"duplicate", Rows({Row("1111", 1), {}, {}, Row("1111", 3, true)}), Rows({Row("1111", 1)})},
             Case{"first of three wins",
                  Rows({{}, Row("2222", 4), Row("2222", 1), Row("5555", 2), Row("2222", 2)}),
                  Rows({Row("2222", 4), Row("5555", 2)})},
             Case{"nothing", Rows({}), Rows({})},
             Case{"last row only",
                  [] {
                      TAccessCodes rows{};
                      rows.back() = Row("9090", 0x20, true);
                      return rows;
                  }(),
                  Rows({Row("9090", 0x20, true)})},
         }) {
        EXPECT_EQ(PackAccessCodes(c.rows), c.packed) << c.what;
    }
    // Ten distinct codes 1000 to 1009, each with a nonzero mask, so packing changes nothing, and
    // an ActiveCount of 10 requires kAccessCodeRows to be 10.
    TAccessCodes full{};
    for (int n = 0; n < kAccessCodeRows; ++n)
        full[size_t(n)] = Row(QByteArray::number(1000 + n).constData(), quint8(1 + n % 3));
    EXPECT_EQ(PackAccessCodes(full), full);
    EXPECT_EQ(ActiveCount(full), 10);
    EXPECT_EQ(ActiveCount(Rows({Row("1111", 1), {}, Row("3333", 2)})), 2);
}

// The full table has no empty row, so "0000" meets nothing there, while "1009" is the code of its
// last row.
TEST(AccessCodeRows, ProgrammingCodeMustDifferFromEveryRow) {
    TAccessCodes full{};
    for (int n = 0; n < kAccessCodeRows; ++n)
        full[size_t(n)] = Row(QByteArray::number(1000 + n).constData(), 1);
    struct Case {
        TAccessCodes rows;
        const char* programming;
        bool clashes;
    };
    for (const Case& c : {
             Case{Rows({Row("1234", 1)}), "1234", true},
             Case{Rows({Row("1234", 1)}), "0000", true}, // an empty row is "0000"
             Case{Rows({Row("1234", 1)}), "9062", false},
             Case{full, "0000", false},
             Case{full, "1009", true},
         }) {
        EXPECT_EQ(ProgrammingCodeClashes(c.rows, c.programming), c.clashes) << c.programming;
    }
}

// The comparison before a write sees the codes in the slots the write fills: a code without a partition
// is no code, the next moves up into its slot, and the slots left over are empty.
TEST(AccessCodeRows, ValuesAsWrittenHoldTheSlotsTheWriteFills) {
    TPanelSettings values;
    values.Set(kKeysSection, kProgrammingCodeField, "9062", TOrigin::Typed);
    values.Set(kKeysSection, "cbForce1", "1", TOrigin::Typed);                   // not a code field
    for (const auto& [field, value] : AccessCodeFields(Row("1111", 0, true), 0)) // no partition
        values.Set(kKeysSection, field, value, TOrigin::Typed);
    for (const auto& [field, value] : AccessCodeFields(Row("3333", 0x05, true), 2))
        values.Set(kKeysSection, field, value, TOrigin::Panel);

    // Slot 0's code has mask 0, so it is dropped and "3333" from slot 2 moves up; its mask 0x05
    // sets partition fields 0 and 2 and clears field 1.
    const TPanelSettings written = AccessCodesAsWritten(values);
    // The lambda dereferences without a check, so each field asked for must exist in the result.
    const auto value = [&written](const QString& field) { return written.Field(kKeysSection, field)->value; };
    EXPECT_EQ(value(CodeField(0)), "3333");
    EXPECT_EQ(value(PartitionField(0, 0)), "1");
    EXPECT_EQ(value(PartitionField(0, 1)), "0");
    EXPECT_EQ(value(PartitionField(0, 2)), "1");
    EXPECT_EQ(value(DuressField(0)), "1");
    for (int n : {1, 2, 9}) {
        EXPECT_EQ(value(CodeField(n)), "0000") << n;
        EXPECT_EQ(value(PartitionField(n, 0)), "0") << n;
        EXPECT_EQ(value(DuressField(n)), "0") << n;
    }
    // Fields other than the code rows pass through unchanged.
    EXPECT_EQ(value(kProgrammingCodeField), "9062");
    EXPECT_EQ(value("cbForce1"), "1");
}

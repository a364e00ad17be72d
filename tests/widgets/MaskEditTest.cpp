#include "widgets/MaskEdit.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

TEST(EditMask, TranslatesToQtInputMask) {
    const struct {
        const char* mask;
        const char* qt;
        int positions;
        bool leadingBlanks;
        bool saveLiterals;
        char blank;
    } cases[] = {
        {"!9999;1;_", "0000;_", 4, true, true, '_'},
        {"!999 . 999 . 999 . 999;1;_", "000 . 000 . 000 . 000;_", 21, true, true, '_'},
        {"!999;1;_", "000;_", 3, true, true, '_'},
        {"0000;1;_", "9999;_", 4, false, true, '_'},
        {"!AA:AA:AA:AA:AA:AA;1;_", "NN:NN:NN:NN:NN:NN;_", 17, true, true, '_'},
        {"LlCc#;0;*", "AaXx#;*", 5, false, false, '*'},
        {">LL<>ll<L", ">AA!aa<A;_", 5, false, true, '_'},
        {"\\9\\A0_\\;9", "\\9\\A9 \u037E0;_", 6, false, true, '_'}, // Qt cuts a mask at any ';'
    };
    for (const auto& c : cases) {
        const TEditMask mask = ParseEditMask(QString::fromUtf8(c.mask));
        EXPECT_EQ(mask.QtMask, QString::fromUtf8(c.qt)) << c.mask;
        EXPECT_EQ(mask.InputPositions.size(), c.positions) << c.mask;
        EXPECT_EQ(mask.LeadingBlanks, c.leadingBlanks) << c.mask;
        EXPECT_EQ(mask.SaveLiterals, c.saveLiterals) << c.mask;
        EXPECT_EQ(mask.Blank, QChar(c.blank)) << c.mask;
    }
    EXPECT_EQ(ParseEditMask(u"").QtMask, "");
}

// A literal ';' (escaped in the mask) keeps the field as long as the parser says, and reads and
// takes ';' at its place.
TEST(MaskEdit, EscapedSemicolonIsALiteralOfTheField) {
    TMaskEdit edit(QStringLiteral("!99\\;99;1;_"));
    const TEditMask mask = ParseEditMask(edit.Mask());
    EXPECT_EQ(edit.displayText().size(), mask.InputPositions.size());
    EXPECT_EQ(edit.EditText(), "  ;  ");
    edit.SetEditText(QStringLiteral("12;34"));
    EXPECT_EQ(edit.EditText(), "12;34");
    edit.SetEditText(QStringLiteral("1 ; 4"));
    EXPECT_EQ(edit.EditText(), "1 ; 4");
    edit.setText(QStringLiteral("56;78"));
    EXPECT_EQ(edit.EditText(), "56;78");
}

TEST(MaskEdit, ShowsLiteralsAndBlanks) {
    const struct {
        const char* mask;
        const char* value;
        const char* shown;   // displayText, with the mask's blank character
        const char* edit;    // EditText
        const char* aligned; // AlignedText
    } cases[] = {
        {"!9999;1;_", "5", "5___", "5   ", "   5"},
        {"!9999;1;_", "", "____", "    ", "    "},
        {"!999;1;_", "015", "015", "015", "015"},
        {"!999 . 999 . 999 . 999;1;_", "192 . 168 . 1", "192 . 168 . 1__ . ___", "192 . 168 . 1   .    ",
         "192 . 168 .   1 .    "},
        {"999 . 999;1;_", "1_5 . 7", "1_5 . 7__", "1 5 . 7  ", "15  . 7  "},
    };
    for (const auto& c : cases) {
        TMaskEdit edit(QString::fromUtf8(c.mask));
        edit.setText(QString::fromUtf8(c.value));
        EXPECT_EQ(edit.displayText(), QString::fromUtf8(c.shown)) << c.mask << " " << c.value;
        EXPECT_EQ(edit.EditText(), QString::fromUtf8(c.edit)) << c.mask << " " << c.value;
        EXPECT_EQ(edit.AlignedText(), QString::fromUtf8(c.aligned)) << c.mask << " " << c.value;
        EXPECT_EQ(edit.Mask(), QString::fromUtf8(c.mask));
    }
}

TEST(MaskEdit, EditTextPlacedBackPositionForPosition) {
    const char* const kIp = "!999 . 999 . 999 . 999;1;_";
    const struct {
        const char* mask;
        const char* text;
    } cases[] = {{"!9999;1;_", "  15"},
                 {"!9999;1;_", "1 5 "},
                 {kIp, "192 . 1   .     . 5  "},
                 {kIp, "000 . 000 . 000 . 000"}};
    for (const auto& c : cases) {
        TMaskEdit edit(QString::fromUtf8(c.mask));
        edit.SetEditText(QString::fromUtf8(c.text));
        EXPECT_EQ(edit.EditText(), QString::fromUtf8(c.text));
    }
}

// A settings file trims the blanks at the ends of a value; read back, the value lands in its
// positions instead of moving into the next group.
TEST(MaskEdit, TrimmedEditTextLandsInItsPositions) {
    const char* const kIp = "!999 . 999 . 999 . 999;1;_";
    const struct {
        const char* mask;
        const char* stored;
        const char* shown;
    } cases[] = {
        {kIp, "192 . 168 .   1 .", "192 . 168 .   1 .    "},   // trailing blanks trimmed
        {kIp, "1 . 168 .   1 .   2", "  1 . 168 .   1 .   2"}, // leading blanks trimmed
        {kIp, ". 168 .   1 .", "    . 168 .   1 .    "},       // both ends
        {"!9999;1;_", "15", "15  "},                           // no literals: as typed, from the left
        {kIp, "19216811", "192 . 168 . 11  .    "},            // no fit: typed input
    };
    for (const auto& c : cases) {
        TMaskEdit edit(QString::fromUtf8(c.mask));
        edit.SetEditText(QString::fromUtf8(c.stored));
        EXPECT_EQ(edit.EditText(), QString::fromUtf8(c.shown)) << c.mask << " / " << c.stored;
    }
}

TEST(MaskEdit, ChangeRuleSeesTypedDigitAsLastOne) {
    // The master key's rule: blanks become zeros and the number is shown with four digits.
    TMaskEdit edit("!9999;1;_");
    edit.setCursorPosition(0);
    QObject::connect(&edit, &QLineEdit::textChanged, &edit, [&edit] { edit.ApplyNumberRule(4); });
    QKeyEvent key(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, "5");
    QApplication::sendEvent(&edit, &key);
    EXPECT_EQ(edit.EditText(), "0005");
}

// The network page's masks: a value from a file or the panel keeps every position, blanks in
// required positions included (setText would move what follows into them).
TEST(MaskEdit, EditTextWithBlanksLandsPositionForPositionOnEveryNetworkMask) {
    const char* const kIp = "!999 . 999 . 999 . 999;1;_";
    const char* const kPort = "00000;1;_";
    const char* const kMac = "!AA:AA:AA:AA:AA:AA;1;_";
    const struct {
        const char* mask;
        const char* text;
        const char* shown; // displayText
    } cases[] = {
        {kIp, "  1 . 168 . 001 . 010", "__1 . 168 . 001 . 010"}, // start
        {kIp, "192 . 1 8 .     . 010", "192 . 1_8 . ___ . 010"}, // middle
        {kIp, "192 . 168 . 001 . 0  ", "192 . 168 . 001 . 0__"}, // end
        {kPort, "  808", "__808"},                               // start
        {kPort, "80 8 ", "80_8_"},                               // middle and end
        {kPort, "808  ", "808__"},                               // end
        {kPort, "     ", "_____"},                               // nothing
        {kMac, "  :BC:DE:F0:12:34", "__:BC:DE:F0:12:34"},        // start
        {kMac, " B:CD:EF:01:23:45", "_B:CD:EF:01:23:45"},        // start of a pair
        {kMac, "AB:CD:  :F0:1 :34", "AB:CD:__:F0:1_:34"},        // middle
        {kMac, "AB:CD:EF:01:23:  ", "AB:CD:EF:01:23:__"},        // end
        {kMac, "00:11:22:33:44:55", "00:11:22:33:44:55"},        // full
    };
    for (const auto& c : cases) {
        TMaskEdit edit(QString::fromUtf8(c.mask));
        edit.setText("99999");
        int changes = 0;
        QString announced;
        QObject::connect(&edit, &QLineEdit::textChanged, &edit, [&](const QString& text) {
            ++changes;
            announced = text;
        });
        edit.SetEditText(QString::fromUtf8(c.text));
        EXPECT_EQ(edit.EditText(), QString::fromUtf8(c.text)) << c.mask << " / " << c.text;
        EXPECT_EQ(edit.displayText(), QString::fromUtf8(c.shown)) << c.mask << " / " << c.text;
        // One change, carrying the final text, as setText gives; and not a change the user made.
        EXPECT_EQ(changes, 1) << c.mask << " / " << c.text;
        EXPECT_EQ(announced, edit.text()) << c.mask << " / " << c.text;
        EXPECT_FALSE(edit.isModified()) << c.mask << " / " << c.text;
    }
}

// What a settings file gives back (blanks at the ends trimmed) and characters a position does not
// take, on the network page's masks.
TEST(MaskEdit, TrimmedOrForeignTextOnRequiredMasks) {
    const char* const kPort = "00000;1;_";
    const char* const kMac = "!AA:AA:AA:AA:AA:AA;1;_";
    const struct {
        const char* mask;
        const char* stored;
        const char* shown;
    } cases[] = {
        {kMac, "B:CD:EF:01:23:45", " B:CD:EF:01:23:45"},  // leading blank trimmed
        {kMac, "AB:CD:EF:01:23:4", "AB:CD:EF:01:23:4 "},  // trailing blank trimmed
        {kMac, ":CD:EF:01:  :", "  :CD:EF:01:  :  "},     // both ends
        {kMac, "A-:BC:DE:F0:12:34", "A :BC:DE:F0:12:34"}, // '-' is no letter or digit: left unfilled
        {kPort, "8x080", "8 080"},                        // a letter in a digit position
        {kPort, "80", "80   "},                           // no literals: as typed, from the left
        {kPort, "08080", "08080"},
    };
    for (const auto& c : cases) {
        TMaskEdit edit(QString::fromUtf8(c.mask));
        edit.SetEditText(QString::fromUtf8(c.stored));
        EXPECT_EQ(edit.EditText(), QString::fromUtf8(c.shown)) << c.mask << " / " << c.stored;
    }
}

// A numeric code field with a maximum refuses an entry that would go above it and keeps its number.
TEST(MaskEdit, NumberEntryRefusesWhatExceedsTheMaximum) {
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"8080", "08080"},  {"65535", "65535"},  {"65536", "06553"},
        {"70000", "07000"}, {"123456", "12345"}, {"0", "00000"},
    };
    for (const auto& c : cases) {
        TMaskEdit edit("00000;1;_");
        edit.SetNumberEntry(5, 65535);
        edit.setText("00000");
        for (const char* key = c.typed; *key; ++key) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (*key - '0'), Qt::NoModifier, QString(QChar(*key)));
            QApplication::sendEvent(&edit, &press);
        }
        EXPECT_EQ(edit.EditText(), QString::fromUtf8(c.shown)) << c.typed;
    }
}

/*
 * Tests the settings-page framework on a fixture page. It covers how the clear rule, the mark
 * reset and the two default rules treat edits, ticks, combo boxes, spin boxes, radio groups and
 * label colours. It also covers field lookup by name, the page builders, and a masked value stored
 * to a settings file and read back. gtest builds a new fixture for every TEST_F, so no test sees
 * the page state another one left.
 */
#include "support/FixturePage.h"

#include "settings/PanelSettings.h"
#include "settings/SettingsCodec.h"
#include "text/IniFile.h"
#include "ui_queue/StatusColour.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using TRule = void (*)(TPageForm&);

// Holds one fixture page per test; each test changes its controls and then checks what a rule kept
// or replaced.
struct PageFixture : ::testing::Test {
    TFixturePage page;
};

} // namespace

// Every kind of control is moved away from its start state first, so each check shows whether the
// clear rule reached it.
TEST_F(PageFixture, ClearRuleEmptiesEditsAndTicksAndKeepsTheRest) {
    page.etCode1->setText("1234");
    page.meDelay->setText("015");
    page.cbSyr->setChecked(true);
    page.rbOff->click();
    page.cbKind->setCurrentIndex(2);
    page.seCount->setValue(7);
    SetStatusColour(page.lbCode, kStatusBlue);

    ApplyClearRule(page);

    // The mask edit still shows "015", so the clear rule passes over mask edits even though it
    // empties plain edits.
    EXPECT_EQ(page.meDelay->EditText(), "015");
    EXPECT_EQ(page.etCode1->text(), "");
    EXPECT_FALSE(page.cbSyr->isChecked());
    // An invalid colour means the label carries no status colour at all.
    EXPECT_FALSE(StatusColour(page.lbCode).isValid());
    EXPECT_TRUE(page.rbOff->isChecked());
    EXPECT_EQ(page.cbKind->currentIndex(), 2);
    EXPECT_EQ(page.seCount->value(), 7);
}

// The line edit and the check box are filled first so the checks show that ResetMarks touches
// nothing but label colours.
TEST_F(PageFixture, MarkResetTouchesOnlyLabelColours) {
    page.etCode1->setText("1234");
    page.cbSyr->setChecked(true);
    SetStatusColour(page.lbCode, kStatusRed);

    page.ResetMarks();

    EXPECT_FALSE(StatusColour(page.lbCode).isValid());
    EXPECT_EQ(page.etCode1->text(), "1234");
    EXPECT_TRUE(page.cbSyr->isChecked());
}

// Both tick states are tried: SetDefaults leaves cbSyr as it was either way, while
// ApplyHintDefaults unticks it both times.
TEST_F(PageFixture, EmptyHintCheckBoxKeptByItemTextRuleClearedByIndexRule) {
    for (const bool ticked : {false, true}) {
        page.cbSyr->setChecked(ticked);
        page.SetDefaults();
        EXPECT_EQ(page.cbSyr->isChecked(), ticked);
        ApplyHintDefaults(page);
        EXPECT_FALSE(page.cbSyr->isChecked());
    }
}

// The starting values differ from the hints, so each check proves that SetDefaults wrote that
// control.
TEST_F(PageFixture, ItemTextRuleSetsEditsTicksAndItemsFromHints) {
    page.etCode1->setText("1");
    page.meDelay->setText("2");
    page.cbFlag->setChecked(false);
    page.cbIndex->setCurrentIndex(0);

    page.SetDefaults();

    EXPECT_EQ(page.etCode1->text(), "0050");
    EXPECT_EQ(page.meDelay->EditText(), "015");
    EXPECT_TRUE(page.cbFlag->isChecked());
    EXPECT_EQ(page.cbKind->currentIndex(), 1); // "замкнутое" names "Замкнутое", case ignored
    EXPECT_EQ(page.cbIndex->currentIndex(), -1); // no item is called "2"
}

// A whole number counts as true unless it is zero, so 1 and -3 tick and 0 unticks. True and false
// are read in any letter case. Any other text, such as "yes", leaves the tick alone, which the two
// "yes" rows show with both starting states.
TEST_F(PageFixture, ItemTextRuleReadsWholeNumbersAsBooleans) {
    const struct {
        const char* hint;
        bool before;
        bool after;
    } cases[] = {
        {"1", false, true},    {"-3", false, true}, {"0", true, false},    {"FALSE", true, false},
        {"True", false, true}, {"yes", true, true}, {"yes", false, false},
    };
    for (const auto& c : cases) {
        SetFactoryDefault(page.cbFlag, c.hint);
        page.cbFlag->setChecked(c.before);
        page.SetDefaults();
        EXPECT_EQ(page.cbFlag->isChecked(), c.after) << c.hint;
    }
}

// The index rule selects the item at the hint's number; the page's own hint gives 2. A number past
// the items or below zero clears the selection to -1, and text that is no number leaves the index
// at 0, where the loop set it.
TEST_F(PageFixture, IndexRuleSelectsByNumberAndIgnoresOtherHints) {
    page.cbIndex->setCurrentIndex(0);
    ApplyHintDefaults(page);
    EXPECT_EQ(page.cbIndex->currentIndex(), 2);

    const struct {
        const char* hint;
        int expected;
    } cases[] = {{"1", 1}, {"7", -1}, {"-1", -1}, {"один", 0}};
    for (const auto& c : cases) {
        page.cbIndex->setCurrentIndex(0);
        SetFactoryDefault(page.cbIndex, c.hint);
        ApplyHintDefaults(page);
        EXPECT_EQ(page.cbIndex->currentIndex(), c.expected) << c.hint;
    }
}

// Unlike the item-text rule, the index rule ticks only on the word true, in any case; "1", "yes"
// and an empty hint all untick.
TEST_F(PageFixture, IndexRuleTicksOnlyOnTheWordTrue) {
    for (const char* hint : {"1", "yes", ""}) {
        SetFactoryDefault(page.cbFlag, hint);
        page.cbFlag->setChecked(true);
        ApplyHintDefaults(page);
        EXPECT_FALSE(page.cbFlag->isChecked()) << hint;
    }
    SetFactoryDefault(page.cbFlag, "TRUE");
    ApplyHintDefaults(page);
    EXPECT_TRUE(page.cbFlag->isChecked());
}

// The member lookup, the free lookup and the typed Field all match object names without regard to
// case. Field returns null when the name matches but the widget has another type.
TEST_F(PageFixture, LookupIgnoresLetterCase) {
    EXPECT_EQ(page.FindField(u"ETCODE1"), page.etCode1);
    EXPECT_EQ(FindField(page, u"etcode1"), page.etCode1);
    EXPECT_EQ(page.Field<QComboBox>(u"CBKIND"), page.cbKind);
    EXPECT_EQ(page.FindField(u"etCode2"), nullptr);
    EXPECT_EQ(page.Field<QLineEdit>(u"cbKind"), nullptr); // found, but of another kind
}

// Both rules go through the radios in order: rbOn4 and then rbOn are checked, each running its
// click rule. The later one wins, so clicks lists both and only rbOn stays checked.
TEST_F(PageFixture, LaterTrueRadioWinsUnderBothRulesAndRunsItsClickRule) {
    for (const TRule rule : {TRule(&ApplyItemTextDefaults), TRule(&ApplyHintDefaults)}) {
        page.rbOff->click();
        page.clicks.clear();
        rule(page);
        EXPECT_TRUE(page.rbOn->isChecked());
        EXPECT_FALSE(page.rbOn4->isChecked());
        EXPECT_FALSE(page.rbOff->isChecked());
        EXPECT_EQ(page.clicks, QStringList({"rbOn4", "rbOn"}));
    }
}

// Being disabled neither keeps the radio from being checked nor skips its click rule, and the rule
// leaves it disabled.
TEST_F(PageFixture, DisabledRadioStillSelectedWithItsRule) {
    page.rbOff->click();
    page.rbOn->setEnabled(false);
    page.clicks.clear();
    ApplyHintDefaults(page);
    EXPECT_TRUE(page.rbOn->isChecked());
    EXPECT_FALSE(page.rbOn->isEnabled());
    EXPECT_TRUE(page.clicks.contains("rbOn"));
}

// With every hint false, the rule unchecks all three radios.
TEST_F(PageFixture, RadioGroupCanBeLeftWithoutSelection) {
    page.rbOn->click();
    for (QRadioButton* radio : {page.rbOff, page.rbOn4, page.rbOn})
        SetFactoryDefault(radio, "false");
    ApplyHintDefaults(page);
    EXPECT_FALSE(page.rbOff->isChecked() || page.rbOn4->isChecked() || page.rbOn->isChecked());
    // The group still excludes afterwards.
    page.rbOff->click();
    page.rbOn4->click();
    EXPECT_FALSE(page.rbOff->isChecked());
}

// Each builder parents its control to the layout's widget. AddEdit stores the hint as the factory
// default, puts it in the tool tip and sets the maximum length. Controls lists every control in
// creation order.
TEST(PageForm, BuildersPlaceControlsAndKeepCreationOrder) {
    TPageForm page("formCommon");
    auto* layout = new QVBoxLayout(&page);
    auto* box = page.AddGroupBox(layout, "gbObject", "Объект");
    auto* boxLayout = new QVBoxLayout(box);
    auto* edit = page.AddEdit(boxLayout, "etO", "0050", 4);
    auto* label = page.AddLabel(layout, "lbO", "Номер объекта");

    EXPECT_TRUE(page.property("settingsPage").toBool());
    EXPECT_EQ(page.PageName(), "formCommon");
    EXPECT_EQ(edit->parentWidget(), box);
    EXPECT_EQ(FactoryDefault(edit), "0050");
    EXPECT_EQ(edit->toolTip(), "По умолчанию: 0050");
    EXPECT_EQ(edit->maxLength(), 4);
    EXPECT_EQ(label->text(), "Номер объекта");
    EXPECT_EQ(page.Controls(), QList<QWidget*>({box, edit, label}));

    edit->deleteLater(); // a control that goes away early drops out of the list
    // Running the posted DeferredDelete events deletes the edit now, without an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page.Controls(), QList<QWidget*>({box, label}));
}

// A settings file trims the blanks around a value: a masked value still comes back in its positions.
TEST(StoreRule, MaskedValueKeepsItsPositionsThroughAFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("mask.ini");
    // The last group is all blanks, so the shown text ends in spaces that a file trimming values
    // would lose.
    const QString shown = "192 . 168 .   1 .    ";
    TformIncl saved("formLAN");
    auto* address = saved.AddMaskEdit(&saved, "meIP", "", "!999 . 999 . 999 . 999;1;_");
    address->SetEditText(shown);
    ASSERT_EQ(address->EditText(), shown);
    {
        TIniFile ini;
        ASSERT_EQ(ini.Open(path), "");
        TPanelSettings values;
        saved.StoreValues(values);
        WriteSettings(ini, values);
        ASSERT_EQ(ini.Save(), "");
    }
    // A second form with the same page name and mask reads the file the first one saved.
    TformIncl loaded("formLAN");
    auto* back = loaded.AddMaskEdit(&loaded, "meIP", "", "!999 . 999 . 999 . 999;1;_");
    TIniFile ini;
    ASSERT_EQ(ini.Open(path), "");
    loaded.LoadSettings(ini);
    EXPECT_EQ(back->EditText(), shown);
}

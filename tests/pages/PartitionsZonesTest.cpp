/*
 * Tests the partitions page and the zones page as one linked pair. The first group drives only the
 * window and checks how each page reacts to the other: fire and all-day partitions, entry and exit
 * delays deciding a zone's type, the loop type, settings files and defaults. The second group runs
 * against the simulated panel and checks what the pages show after a read, what the panel holds
 * after a write, and the order of the commands it heard. LinkedPages supplies both pages with the
 * factory zones. PartitionsZonesPanel adds a connection and helpers that read or write one shown
 * page and list the command names sent since a mark.
 */
#include "pages/MsgFileU.h"
#include "pages/f_Keys.h"
#include "pages/f_razd.h"
#include "pages/f_sh.h"
#include "shell/SettingsFile.h"
#include "support/Files.h"
#include "support/Typing.h"
#include "support/WindowFixture.h"
#include "text/IniFile.h"
#include "ui_queue/StatusColour.h"
#include "widgets/MaskEdit.h"
#include "widgets/Panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QtTest/QTest>

#include <algorithm>

// ---- Conversions ------------------------------------------------------------------------------
// ---- The two pages together -------------------------------------------------------------------

namespace {

// Picks an item of a list box the way the keyboard does, so its user rule runs.
void ChooseItem(QComboBox* box, int index) {
    // The box needs focus for the key clicks to reach it. Home goes to item 0 and each Down moves
    // one item, so index 2 is Home followed by two Downs.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    // Fails the test if the box has fewer items than asked for or its rule moved the selection
    // elsewhere.
    ASSERT_EQ(box->currentIndex(), index);
}

// Gives every test both pages from the fixture's main form, so changes on one page reach the other
// through the form's links.
class LinkedPages : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        razd = form->PageAs<TformRazd>(TPageId::Razd);
        zones = form->PageAs<TformShleif>(TPageId::Shleif);
        // The tests dereference both pointers without further checks, so a missing page stops the
        // test here.
        ASSERT_TRUE(razd && zones);
        // The factory zones: zone 1 in partition 1, zones 2 to 6 in partition 2.
        zones->SetDefaults();
    }
    TformRazd* razd = nullptr;
    TformShleif* zones = nullptr;
};

} // namespace

// Ticking the fire box of partition 3 arms it, ticks both quick arming boxes and locks them, locks
// the all-day and empty boxes, and zeroes the exit delay.
TEST_F(LinkedPages, FirePartitionPairsItsZonesAndLetsThemGoTogether) {
    razd->cbFire[2]->click();
    EXPECT_EQ(razd->etState[2]->text(), "Под охраной");
    EXPECT_TRUE(razd->cbQuick1[2]->isChecked() && razd->cbQuick2[2]->isChecked());
    for (QCheckBox* box : {razd->cbQuick1[2], razd->cbQuick2[2], razd->cb24h[2], razd->cbEmpty[2]})
        EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    EXPECT_EQ(razd->meIN[2]->text(), "000");

    // Zone 1 into fire partition 3 takes zone 2 with it.
    ChooseItem(zones->cbRazdNum[0], 2);
    // Item 2 is partition 3, which is a fire partition, so zone 2 is moved along to form the pair.
    EXPECT_EQ(zones->cbRazdNum[1]->currentIndex(), 2);
    for (int i : {0, 1}) {
        EXPECT_FALSE(zones->imFire[size_t(i)]->isHidden()) << i;
        // Both zones of the pair have their normal state forced to open and locked, their entry
        // delay set to zero and locked, and their type set to fire.
        EXPECT_EQ(zones->cbNorm[size_t(i)]->currentText(), "Разомкнутое") << i;
        EXPECT_FALSE(zones->cbNorm[size_t(i)]->isEnabled()) << i;
        EXPECT_FALSE(zones->cbAdemco[size_t(i)]->isEnabled()) << i;
        EXPECT_EQ(zones->meTO[size_t(i)]->text(), "000") << i;
        EXPECT_FALSE(zones->meTO[size_t(i)]->isEnabled()) << i;
        EXPECT_EQ(zones->etType[size_t(i)]->text(), "пожарный") << i;
    }
    // The pair gets two different fire codes, one for each zone of the pair.
    EXPECT_EQ(zones->cbAdemco[0]->currentText(), "118: Возможность пожара");
    EXPECT_EQ(zones->cbAdemco[1]->currentText(), "110: Пожарная тревога");
    // Zone 3 is not part of the pair, so its fire mark stays hidden.
    EXPECT_TRUE(zones->imFire[2]->isHidden());

    // Zone 2 back to ordinary partition 1 takes zone 1 along; the codes stay until changed.
    ChooseItem(zones->cbRazdNum[1], 0);
    EXPECT_EQ(zones->cbRazdNum[0]->currentIndex(), 0);
    for (int i : {0, 1}) {
        EXPECT_TRUE(zones->imFire[size_t(i)]->isHidden()) << i;
        EXPECT_TRUE(zones->cbNorm[size_t(i)]->isEnabled()) << i;
        EXPECT_TRUE(zones->cbAdemco[size_t(i)]->isEnabled()) << i;
    }
    // Leaving the fire partition unlocks the code boxes but does not change the codes they show.
    EXPECT_EQ(zones->cbAdemco[0]->currentText(), "118: Возможность пожара");
    EXPECT_EQ(zones->cbAdemco[1]->currentText(), "110: Пожарная тревога");

    // Clearing the fire box unlocks the partition and leaves the quick arming ticks.
    razd->cbFire[2]->click();
    for (QCheckBox* box : {razd->cbQuick1[2], razd->cbQuick2[2], razd->cb24h[2], razd->cbEmpty[2]})
        EXPECT_TRUE(box->isEnabled()) << box->objectName().toStdString();
    EXPECT_TRUE(razd->cbQuick1[2]->isChecked() && razd->cbQuick2[2]->isChecked());
    EXPECT_FALSE(razd->cbEmpty[2]->isChecked());
    EXPECT_EQ(razd->etState[2]->text(), "Снято");
}

// The all-day box of partition 2 also affects zones 2 to 6, and it lowers the siren maximum by
// one.
TEST_F(LinkedPages, AllDayPartitionLocksItsZonesEntryDelaysAndTheSirenMaximum) {
    TypeNumber(razd->etSyr, "255");
    EXPECT_EQ(razd->etSyr->text(), "255");
    razd->cb24h[1]->click(); // zones 2 to 6 are in partition 2
    // The siren time goes from 255 to 254 when the all-day box is ticked, and later typing cannot
    // go above 254 while it stays ticked.
    EXPECT_EQ(razd->etSyr->text(), "254");
    EXPECT_EQ(razd->etState[1]->text(), "Под охраной");
    EXPECT_FALSE(razd->cbFire[1]->isEnabled());
    // Index 0 is zone 1, which is in partition 1, so the loop starts at index 1.
    for (int i = 1; i < kZoneCount; ++i) {
        EXPECT_EQ(zones->meTO[size_t(i)]->text(), "000") << i;
        EXPECT_FALSE(zones->meTO[size_t(i)]->isEnabled()) << i;
        EXPECT_EQ(zones->etType[size_t(i)]->text(), "мгновенный") << i;
    }
    TypeNumber(razd->etSyr, "255");
    EXPECT_EQ(razd->etSyr->text(), "254");

    razd->cb24h[1]->click();
    EXPECT_TRUE(razd->cbFire[1]->isEnabled());
    EXPECT_TRUE(zones->meTO[1]->isEnabled());
    struct Case {
        TMaskEdit* field;
        const char* typed;
        const char* shown;
    };
    // Each case shows a range check. A siren value of 999 is capped at 255 and 12 is raised to
    // 030, while 120 stays. For the other field, 5 is raised to 010, 300 is capped at 254, and 42
    // stays as 042.
    for (const Case& c :
         {Case{razd->etSyr, "999", "255"}, Case{razd->etSyr, "12", "030"}, Case{razd->etSyr, "120", "120"},
          Case{razd->eca, "5", "010"}, Case{razd->eca, "300", "254"}, Case{razd->eca, "42", "042"}}) {
        // Enables the field first so the typed keys are accepted even if an earlier step locked
        // it.
        c.field->setEnabled(true);
        TypeNumber(c.field, c.typed);
        EXPECT_EQ(c.field->text(), c.shown) << c.typed;
    }
}

// A zone's type depends on two values: whether its own entry delay is zero, and whether its
// partition's exit delay is zero. The four cases cover every combination.
TEST_F(LinkedPages, ZoneTypeFollowsItsEntryDelayAndItsPartitionsExitDelay) {
    struct Case {
        const char* entry;
        const char* exit;
        const char* type;
    };
    for (const Case& c : {Case{"030", "000", "входной"}, Case{"000", "000", "мгновенный"},
                          Case{"030", "045", "вход/выход"}, Case{"000", "045", "выходной"}}) {
        TypeNumber(zones->meTO[0], c.entry);
        TypeNumber(razd->meIN[0], c.exit);
        // The zone page's exit delay column copies the exit delay typed for partition 1, because
        // zone 1 is in partition 1.
        EXPECT_EQ(zones->meIN[0]->text(), c.exit);
        EXPECT_EQ(zones->etType[0]->text(), c.type) << c.entry << " " << c.exit;
    }
}

// The exit button box and the exit delay of a partition are enabled only when some zone is in that
// partition.
TEST_F(LinkedPages, ExitButtonNeedsAZoneAndDryLoopsCountOnlyTheFirstThree) {
    // Factory zones: zone 1 in partition 1, zones 2 to 6 in partition 2.
    for (int n : {3, 4, 5, 6}) {
        EXPECT_FALSE(razd->CheckBox[size_t(n - 1)]->isEnabled()) << n;
        EXPECT_FALSE(razd->meIN[size_t(n - 1)]->isEnabled()) << n;
    }
    EXPECT_TRUE(razd->CheckBox[0]->isEnabled());
    // Moving zone 5 into partition 4 gives that partition a zone, so its exit button box is
    // enabled.
    ChooseItem(zones->cbRazdNum[4], 3);
    EXPECT_TRUE(razd->CheckBox[3]->isEnabled());
    razd->CheckBox[3]->click();
    razd->cbFire[0]->click();

    // With the other loop type, Panel1 is shown and only zones 1 to 3 count. Zone 5 no longer
    // gives partition 4 a zone, so its box is cleared and locked. Every fire box is also cleared
    // and locked.
    zones->rzt1->click();
    EXPECT_FALSE(zones->Panel1->isHidden());
    EXPECT_FALSE(razd->CheckBox[3]->isEnabled());
    EXPECT_FALSE(razd->CheckBox[3]->isChecked());
    for (QCheckBox* box : razd->cbFire) {
        EXPECT_FALSE(box->isChecked());
        EXPECT_FALSE(box->isEnabled());
    }
    EXPECT_EQ(razd->etState[0]->text(), "Снято"); // the fire rule ran for the cleared box

    // Switching back restores both locks. The ticks cleared before are not restored.
    zones->rzt0->click();
    EXPECT_TRUE(zones->Panel1->isHidden());
    EXPECT_TRUE(razd->CheckBox[3]->isEnabled());
    EXPECT_TRUE(razd->cbFire[0]->isEnabled());
}

// The settings file stores whether the quick arming and empty columns are shown, as "0" or "1"
// under showQuick1Empty. Label4 is shown only when those columns are hidden.
TEST_F(LinkedPages, QuickArmingOneAndEmptyLogColumnsFollowTheSettingsFile) {
    // current.ini had no key: the two columns are hidden.
    EXPECT_TRUE(razd->cbQuick1[0]->isHidden());
    EXPECT_TRUE(razd->cbEmpty[0]->isHidden());
    EXPECT_FALSE(razd->Label4->isHidden());
    const QString path = dir.filePath("columns.ini");
    ASSERT_EQ(SaveSettingsFile(path, form->SettingsTargets()), "");
    TIniFile saved;
    ASSERT_EQ(saved.Open(path), "");
    EXPECT_EQ(saved.ReadString("formRazd", "showQuick1Empty"), "0");

    saved.WriteString("formRazd", "showQuick1Empty", "1");
    ASSERT_EQ(saved.Save(), "");
    ASSERT_EQ(LoadSettingsFile(path, form->SettingsTargets()), "");
    EXPECT_FALSE(razd->cbQuick1[0]->isHidden());
    EXPECT_FALSE(razd->Edit[12]->isHidden());
    EXPECT_TRUE(razd->Label4->isHidden());
    EXPECT_TRUE(razd->ColumnsShown());
}

TEST_F(LinkedPages, SettingsFileKeepsPartitionsAndZones) {
    razd->cbFire[2]->click();
    // Zone 3 goes to partition 3, which the first click made a fire partition, so zone 4 joins it
    // as its pair.
    ChooseItem(zones->cbRazdNum[2], 2); // zones 3 and 4: a fire pair in partition 3
    razd->cb24h[0]->click();
    razd->cbSiren[1]->click();
    TypeNumber(razd->meIN[1], "045");
    TypeNumber(zones->meTO[4], "020");
    zones->rzt0->click();
    razd->cbSyr1->click();
    const QString path = dir.filePath("pages.ini");
    ASSERT_EQ(SaveSettingsFile(path, form->SettingsTargets()), "");

    // Both pages are reset before the load, so every check afterwards shows what the file brought
    // back.
    zones->SetDefaults();
    razd->SetDefaults();
    EXPECT_FALSE(razd->cbFire[2]->isChecked());

    ASSERT_EQ(LoadSettingsFile(path, form->SettingsTargets()), "");
    EXPECT_TRUE(razd->cbFire[2]->isChecked());
    EXPECT_TRUE(razd->cb24h[0]->isChecked());
    EXPECT_TRUE(razd->cbSiren[1]->isChecked());
    EXPECT_EQ(razd->meIN[1]->text(), "045");
    EXPECT_TRUE(razd->cbSyr1->isChecked());
    EXPECT_EQ(zones->cbRazdNum[2]->currentIndex(), 2);
    EXPECT_EQ(zones->cbRazdNum[3]->currentIndex(), 2);
    EXPECT_FALSE(zones->imFire[2]->isHidden());
    EXPECT_FALSE(zones->imFire[3]->isHidden());
    EXPECT_EQ(zones->cbAdemco[2]->currentText(), "118: Возможность пожара");
    EXPECT_EQ(zones->meTO[4]->text(), "020");
    // Zone 5 is in partition 2, so it shows that partition's exit delay of 045. With an entry
    // delay of 020 its type becomes entry/exit.
    EXPECT_EQ(zones->meIN[4]->text(), "045");
    EXPECT_EQ(zones->etType[4]->text(), "вход/выход");
}

// Resetting the partitions page also resets the zones' delays and partitions, but not the loop
// type.
TEST_F(LinkedPages, DefaultsOfEitherPageResetBoth) {
    razd->cbFire[1]->click();
    TypeNumber(zones->meTO[0], "099");
    zones->rzt1->click();
    razd->SetDefaults();
    EXPECT_TRUE(zones->rzt1->isChecked()); // only the zones page's own defaults reset the loop type
    for (int n = 0; n < kPartitionCount; ++n) {
        EXPECT_TRUE(razd->cbQuick1[size_t(n)]->isChecked()) << n;
        EXPECT_FALSE(razd->cbFire[size_t(n)]->isChecked()) << n;
    }
    EXPECT_EQ(zones->meTO[0]->text(), "030");
    EXPECT_EQ(zones->etType[0]->text(), "входной");
    // Zone 2 is back in partition 2, at item index 1.
    EXPECT_EQ(zones->cbRazdNum[1]->currentIndex(), 1);

    zones->SetDefaults();
    EXPECT_TRUE(zones->rzt0->isChecked());
    EXPECT_TRUE(zones->Panel1->isHidden());
    EXPECT_TRUE(razd->cbFire[0]->isEnabled());
    EXPECT_EQ(zones->cbCode->currentText(), "380: Неисправность датчика зоны");
    EXPECT_EQ(zones->cbAdemco[3]->currentText(), "130: Тревога по зоне");
}

// On the keys page, row r and column p-1 is the box that gives code r access to partition p. The
// test uses rows 0 to 9.
TEST_F(LinkedPages, CodeColumnsOnlyForPartitionsWithZonesThatAreNotAllDay) {
    auto* keys = form->PageAs<TformKeys>(TPageId::Keys);
    const auto column = [&](int partition) {
        std::vector<QCheckBox*> boxes;
        for (size_t row = 0; row < 10; ++row)
            boxes.push_back(keys->cbRazd[row][size_t(partition - 1)]);
        return boxes;
    };
    for (QCheckBox* box : column(2))
        EXPECT_TRUE(box->isEnabled());
    for (QCheckBox* box : column(3))
        EXPECT_FALSE(box->isEnabled()); // no zone in partition 3

    keys->cbRazd[0][1]->click();
    // Making partition 2 all-day both locks its column and clears the box ticked just before.
    razd->cb24h[1]->click();
    for (QCheckBox* box : column(2)) {
        EXPECT_FALSE(box->isEnabled());
        EXPECT_FALSE(box->isChecked());
    }

    ChooseItem(zones->cbRazdNum[5], 2); // zone 6 into partition 3
    for (QCheckBox* box : column(3))
        EXPECT_TRUE(box->isEnabled());
    // Zone 6 is not among the first three zones, so with dry loops partition 3 has no counted zone
    // again.
    zones->rzt1->click(); // dry contacts: zone 6 no longer counts
    for (QCheckBox* box : column(3))
        EXPECT_FALSE(box->isEnabled());
}

// ---- Against the simulated panel --------------------------------------------------------------

namespace {

// Adds a connected panel to LinkedPages. Every test here starts with the link already established.
class PartitionsZonesPanel : public LinkedPages {
  protected:
    void SetUp() override {
        LinkedPages::SetUp();
        ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    }
    // Read and Write act on the page the form shows, so the page is shown first.
    void ReadPage(TPageForm* page) {
        form->ShowPage(page);
        form->tbtnReadClick();
        WaitForIdle();
    }
    void WritePage(TPageForm* page) {
        form->ShowPage(page);
        form->tbtnWriteClick();
        WaitForIdle();
    }
    // Names of the commands heard since the mark, in order ("p", "z3", "AD0D").
    std::vector<std::string> NamesSince(size_t mark) const {
        std::vector<std::string> names;
        const auto lines = Commands();
        for (size_t i = mark; i < lines.size(); ++i) {
            // Drops the first character of the line, then stops before any '='. For example
            // "+z3=…" gives "z3", and a line with no '=' keeps the rest of the line.
            std::string name = lines[i].substr(
                1, lines[i].find('=') == std::string::npos ? std::string::npos : lines[i].find('=') - 1);
            names.push_back(name);
        }
        return names;
    }
    // Sets only the four given fields of the partition. Every other field keeps its default, and
    // quick2 is set separately where a test needs it.
    static sim::PanelState::Partition P(char state, bool allDay, bool fire, int delay) {
        sim::PanelState::Partition p;
        p.state = state;
        p.allDay = allDay;
        p.fire = fire;
        p.exitDelay = delay;
        return p;
    }
};

// Compares first occurrences only. It returns false when either name is missing, so a command that
// was never sent fails the order check.
bool Before(const std::vector<std::string>& names, const std::string& a, const std::string& b) {
    const auto ia = std::find(names.begin(), names.end(), a);
    const auto ib = std::find(names.begin(), names.end(), b);
    return ia != names.end() && ib != names.end() && ia < ib;
}

} // namespace

TEST_F(PartitionsZonesPanel, ReadingThePartitionsPageReadsZonesToo) {
    panel->WithState([](sim::PanelState& s) {
        s.partitions[0] = P('0', false, false, 60);
        s.partitions[0].quick2 = true;
        s.partitions[1] = P('2', false, false, 0);
        s.partitions[2] = P('1', false, true, 0);
        s.partitions[3] = P('1', true, false, 0);
        s.exitButtonMask = 0x01;
        s.eventsPerPartition = 0x0A;
        s.sirenSeconds = 0x78;
        s.sirenOffOnCancel = true;
        s.zones[0] = {'0', '1', '0', "130", 30};
        s.zones[1] = {'2', '0', '9', "131", 0};
        s.zones[2] = {'1', '0', '2', "118", 0};
        s.zones[3] = {'1', '0', '2', "110", 0};
        s.zones[4] = {'1', '1', '5', "130", 0};
        s.zones[5] = {'1', '1', '1', "130", 0};
        s.faultCode = "1380";
    });
    // The mark is taken before the read, so the names counted include only this read's commands.
    const size_t mark = Commands().size();
    ReadPage(razd);

    EXPECT_EQ(razd->etState[0]->text(), "Снято");
    EXPECT_TRUE(razd->cbQuick2[0]->isChecked());
    EXPECT_EQ(razd->meIN[0]->text(), "060");
    EXPECT_EQ(razd->etState[1]->text(), "Была тревога");
    EXPECT_TRUE(razd->cbFire[2]->isChecked());
    EXPECT_TRUE(razd->cb24h[3]->isChecked());
    EXPECT_TRUE(razd->CheckBox[0]->isChecked());
    EXPECT_FALSE(razd->cbWithoutLimit->isChecked());
    EXPECT_EQ(razd->eca->text(), "010");
    EXPECT_EQ(razd->etSyr->text(), "120");
    EXPECT_TRUE(razd->cbSyr1->isChecked());
    for (QLabel* label : {razd->lca, razd->lbWithoutLimit, razd->lbSyr, razd->lbSyr1})
        EXPECT_EQ(StatusColour(label), kStatusBlue) << label->objectName().toStdString();

    EXPECT_EQ(zones->etState[0]->text(), "Нарушенное");
    EXPECT_EQ(zones->etState[1]->text(), "Аварийное");
    EXPECT_EQ(zones->cbRazdNum[1]->currentIndex(), 0); // digit 9
    EXPECT_EQ(zones->cbRazdNum[4]->currentIndex(), 5); // digit 5
    EXPECT_EQ(zones->cbAdemco[0]->currentText(), "130: Тревога по зоне");
    EXPECT_EQ(zones->meTO[0]->text(), "030");
    EXPECT_EQ(zones->etType[0]->text(), "вход/выход");
    // Zones 3 and 4 are the fire pair of partition 3 once the read has paired them.
    EXPECT_FALSE(zones->imFire[2]->isHidden());
    EXPECT_FALSE(zones->imFire[3]->isHidden());
    EXPECT_FALSE(zones->cbNorm[2]->isEnabled());
    EXPECT_EQ(zones->cbCode->currentText(), "380: Неисправность датчика зоны");
    EXPECT_EQ(StatusColour(zones->lzt0), kStatusBlue);

    const auto names = NamesSince(mark);
    // The read asks for the partitions before x, yc before f, f before the zones, and the zones
    // before T.
    EXPECT_TRUE(Before(names, "p", "x") && Before(names, "yc", "f") && Before(names, "f", "z") &&
                Before(names, "z", "T"));
}

TEST_F(PartitionsZonesPanel, WritingTheZonesPageSendsZonesTextsLoopTypeAndPartitions) {
    // Moves zone 3 to partition 1 with an entry delay of 45 and normal state item 0. It then makes
    // partition 2 all-day and moves zone 1 into partition 2.
    ChooseItem(zones->cbRazdNum[2], 0);
    TypeNumber(zones->meTO[2], "045");
    ChooseItem(zones->cbNorm[2], 0);
    razd->cb24h[1]->click();
    ChooseItem(zones->cbRazdNum[0], 1);
    panel->WithState([](sim::PanelState& s) { s.partitions[0].state = '2'; });
    const size_t mark = Commands().size();
    WritePage(zones);

    const auto names = NamesSince(mark);
    // A zones-page write sends 13 AD commands, all after the last zone and before T.
    EXPECT_EQ(
        std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.starts_with("AD"); }),
        13);
    EXPECT_TRUE(Before(names, "f", "z0") && Before(names, "z5", "AD0D") && Before(names, "AD19", "T") &&
                Before(names, "T", "y") && Before(names, "p5", "x"));
    panel->WithState([&](const sim::PanelState& s) {
        EXPECT_EQ(s.zones[0].partition, '1');
        EXPECT_EQ(s.zones[2].partition, '0');
        EXPECT_EQ(s.zones[2].normalState, '0');
        EXPECT_EQ(s.zones[2].entryDelay, 45);
        EXPECT_EQ(s.zones[0].eventCode, "130");
        EXPECT_EQ(s.partitions[1].state, '1'); // 24-hour partitions are armed by a write
        EXPECT_TRUE(s.partitions[1].allDay);
        EXPECT_EQ(s.partitions[0].state, '0'); // the alarm partition is disarmed
        EXPECT_EQ(s.texts[0x0E],
                  "\xD2\xF0\xE5\xE2\xEE\xE3\xE0 \xEF\xEE \xE7\xEE\xED\xE5"); // "Тревога по зоне"
        // Loop type item 0 was left as set, so the panel holds '0'.
        EXPECT_EQ(s.loopType, '0');
    });
    EXPECT_EQ(razd->etState[1]->text(), "Под охраной");
    EXPECT_EQ(razd->etState[0]->text(), "Снято");
    EXPECT_EQ(StatusColour(zones->lzt1), kStatusBlue);
}

// Read-all and write-all end with a message box that the script accepts and whose text is checked.
// A write uses the names p0 and z0, and a read uses p and z.
TEST_F(PartitionsZonesPanel, ReadAllAndWriteAllTransferEachPartOnce) {
    for (bool write : {false, true}) {
        const size_t mark = Commands().size();
        ModalScript script;
        QString boxText;
        script.Then([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                    [&](QWidget* modal) {
                        boxText = static_cast<QMessageBox*>(modal)->text();
                        static_cast<QMessageBox*>(modal)->accept();
                    });
        if (write)
            form->tbtnWriteAllClick();
        else
            form->tbtnReadAllClick();
        WaitForIdle();
        EXPECT_TRUE(WaitUntil([&] { return script.Finished(); }));
        EXPECT_EQ(boxText, write ? "Запись всех параметров завершена!" : "Чтение всех параметров завершено!");
        const auto names = NamesSince(mark);
        // Each of these names must appear exactly once, which shows the shared partitions and
        // zones are not transferred twice.
        const std::string partitions = write ? "p0" : "p";
        const std::string zone = write ? "z0" : "z";
        EXPECT_EQ(std::count(names.begin(), names.end(), partitions), 1) << write;
        EXPECT_EQ(std::count(names.begin(), names.end(), zone), 1) << write;
        EXPECT_TRUE(Before(names, zone, partitions)) << write; // the zones page comes first in the walk
    }
}

TEST_F(PartitionsZonesPanel, FailedZoneReadKeepsThePageAndSaysSo) {
    ChooseItem(zones->cbRazdNum[3], 4);
    TypeNumber(zones->meTO[3], "077");
    // A garbled zone reply leaves the zones page unchanged.
    panel->SetFault("+z", sim::Fault::Garbage);
    ReadPage(zones);
    EXPECT_EQ(zones->cbRazdNum[3]->currentIndex(), 4);
    EXPECT_EQ(zones->meTO[3]->text(), "077");

    panel->SetFault("+z", sim::Fault::Silence, 0);
    // A zone whose partition is 'x' cannot be decoded, so the read logs an error and keeps the
    // entry delay typed earlier.
    panel->WithState([](sim::PanelState& s) { s.zones[5].partition = 'x'; });
    ReadPage(zones);
    EXPECT_TRUE(form->Memo1->toPlainText().contains("Ошибка при чтении параметров шлейфов!"));
    EXPECT_EQ(zones->meTO[3]->text(), "077");
}

TEST_F(PartitionsZonesPanel, FailedZoneCommandStopsBeforeTextsAndLoopType) {
    // An error reply to zone 3's write ends the write there. Nothing after it is sent: no later
    // zones, no AD texts and no T.
    panel->SetFault("+z2=", sim::Fault::Error);
    const size_t mark = Commands().size();
    WritePage(zones);
    const auto names = NamesSince(mark);
    EXPECT_EQ(std::count(names.begin(), names.end(), "z3"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "T"), 0);
    EXPECT_EQ(
        std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.starts_with("AD"); }),
        0);
}

// A loop type of '1' from the panel selects dry loops with the same locks as a click.
TEST_F(PartitionsZonesPanel, LoopTypeFromThePanelOrKeptWhenItSaysNothing) {
    panel->WithState([](sim::PanelState& s) { s.loopType = '1'; });
    ReadPage(zones);
    EXPECT_TRUE(zones->rzt1->isChecked());
    EXPECT_FALSE(zones->Panel1->isHidden());
    EXPECT_FALSE(razd->cbFire[0]->isEnabled());
    EXPECT_EQ(StatusColour(zones->lzt1), kStatusBlue);

    // A blank loop type keeps the current choice, turns both labels red and logs a message.
    panel->WithState([](sim::PanelState& s) { s.loopType = ' '; });
    ReadPage(zones);
    EXPECT_TRUE(zones->rzt1->isChecked());
    EXPECT_EQ(StatusColour(zones->lzt0), kStatusRed);
    EXPECT_EQ(StatusColour(zones->lzt1), kStatusRed);
    EXPECT_TRUE(form->Memo1->toPlainText().contains("Ошибка при расшифровке типа нумерации шлейфов!"));
}

TEST_F(PartitionsZonesPanel, WritingThePartitionsPageAloneSendsEveryPartitionSetting) {
    razd->cbSiren[0]->click();
    razd->cbFire[2]->click();
    TypeNumber(razd->meIN[0], "045");
    razd->CheckBox[0]->click();
    TypeNumber(razd->etSyr, "100");
    // Clears the "without limit" box only if it is ticked, so the number typed into eca is the one
    // sent.
    if (razd->cbWithoutLimit->isChecked())
        razd->cbWithoutLimit->click();
    TypeNumber(razd->eca, "42");
    razd->cbSyr1->click();
    const size_t mark = Commands().size();
    WritePage(razd);

    const auto names = NamesSince(mark);
    // A partitions-page write sends the zones first, then y, CA, the partitions p0 to p5, x, yc
    // and k.
    EXPECT_TRUE(Before(names, "z5", "y") && Before(names, "y", "CA") && Before(names, "CA", "p0") &&
                Before(names, "p5", "x") && Before(names, "x", "yc") && Before(names, "yc", "k"));
    panel->WithState([](const sim::PanelState& s) {
        EXPECT_EQ(s.sirenSeconds, 100);
        EXPECT_EQ(s.eventsPerPartition, 42);
        EXPECT_EQ(s.exitButtonMask, 0x01);
        EXPECT_TRUE(s.sirenOffOnCancel);
        EXPECT_TRUE(s.partitions[0].siren);
        EXPECT_EQ(s.partitions[0].exitDelay, 45);
        // Partition 1 is sent disarmed, while fire partition 3 is sent armed with both quick
        // arming flags set.
        EXPECT_EQ(s.partitions[0].state, '0');
        EXPECT_TRUE(s.partitions[2].fire);
        EXPECT_EQ(s.partitions[2].state, '1');
        EXPECT_TRUE(s.partitions[2].quick1 && s.partitions[2].quick2);
    });
    for (QLabel* label : {razd->lbSyr, razd->lca, razd->lbWithoutLimit, razd->lbSyr1})
        EXPECT_EQ(StatusColour(label), kStatusBlue) << label->objectName().toStdString();

    // Without a limit the panel gets "00", and reading that back ticks the box and locks the field.
    razd->cbWithoutLimit->click();
    WritePage(razd);
    EXPECT_EQ(panel->WithState([](const sim::PanelState& s) { return s.eventsPerPartition; }), 0);
    // The box is cleared before the read, so only the read can tick it again and lock eca.
    razd->cbWithoutLimit->click();
    ReadPage(razd);
    EXPECT_TRUE(razd->cbWithoutLimit->isChecked());
    EXPECT_FALSE(razd->eca->isEnabled());
}

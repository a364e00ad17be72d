/*
 * Exercises the system-events page (TformATests) in two settings. Alone, it checks the page's
 * field rules, defaults and settings-file reading and writing. Inside the main form, it checks
 * them against a simulated panel reached over a connection. Shown and Fill convert between the
 * page's widgets and a TPageValues record, so a test compares whole-page states in one assertion.
 * Panel tests mark the command log before an action and compare only the commands sent after it,
 * and they set per-command faults to make the panel refuse or trickle a reply.
 */
#include "link/Modem.h"
#include "pages/f_ATests.h"
#include "protocol/DevOrvel.h"
#include "settings/PanelSettings.h"
#include "settings/SettingsCodec.h"
#include "shell/SettingsFile.h"
#include "support/Files.h"
#include "support/WindowFixture.h"
#include "text/IniFile.h"
#include "ui_queue/StatusColour.h"
#include "widgets/MaskEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <optional>

using Times = std::array<int, kAutotestCount>;

// ---- Pure rules -------------------------------------------------------------------------------
// ---- The page's own rules ---------------------------------------------------------------------

namespace {

// Selects an item by keyboard, as a user would, so the box's change signals fire: Home goes to the
// first item and each Down moves one on, so index 3 takes three Down presses. ASSERT_EQ in a void
// helper ends only this helper on failure, not the calling test.
void ChooseItem(QComboBox* box, int index) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(box->currentIndex(), index);
}

// Types into a field as a user does: all selected, the keys, and Enter when the entry is confirmed.
void Type(QLineEdit* field, const QString& keys, bool confirm = true) {
    field->setFocus();
    // Selecting all first makes the typed keys replace the whole old text rather than join it.
    field->selectAll();
    QTest::keyClicks(field, keys);
    if (confirm)
        QTest::keyClick(field, Qt::Key_Return);
}

// A field's value as the settings file and the update queue give it.
QString ValueOf(const TformATests& page, const QString& name) {
    // Gives combo boxes as their index and check boxes as "true" or "false", so one string
    // compares against any field kind. A name the page does not find falls through every cast and
    // gives a text no expected value matches.
    QWidget* field = page.FindField(name);
    if (auto* combo = qobject_cast<QComboBox*>(field))
        return QString::number(combo->currentIndex());
    if (auto* box = qobject_cast<QCheckBox*>(field))
        return box->isChecked() ? "true" : "false";
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        return edit->text();
    return "no field " + name;
}

// Every value the page holds, by control name.
struct TPageValues {
    // Index of ComboBox1, the number of autotests in use, 0 to 3 in these tests.
    int count = 0;
    // Per autotest, the indexes of the hour and minute combos; the lists hold 24 and 60 items, and
    // the writes send index 7 as hour "07".
    Times hours{};
    Times minutes{};
    // Period and delay are kept as the shown text, so the delay's zero padding, as in "015", is
    // part of every comparison.
    QString period;
    bool restart = false;
    bool mains = false;
    QString delay;
    // Defaulted equality lets EXPECT_EQ compare whole page states; PrintTo below makes a failed
    // comparison readable.
    bool operator==(const TPageValues&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a TPageValues comparison fails. It
// prints autotests 0 to 2 only.
void PrintTo(const TPageValues& v, std::ostream* os) {
    *os << "{count " << v.count << ", " << v.hours[0] << ":" << v.minutes[0] << " " << v.hours[1] << ":"
        << v.minutes[1] << " " << v.hours[2] << ":" << v.minutes[2] << ", period " << v.period.toStdString()
        << (v.restart ? ", restart" : "") << (v.mains ? ", mains" : "") << ", delay " << v.delay.toStdString()
        << "}";
}

// Reads each control directly rather than through ValueOf, so the record reflects the widgets
// after any page rule has acted.
TPageValues Shown(const TformATests& page) {
    TPageValues v;
    v.count = page.ComboBox1->currentIndex();
    for (size_t k = 0; k < kAutotestCount; ++k) {
        v.hours[k] = page.cbH[k]->currentIndex();
        v.minutes[k] = page.cbM[k]->currentIndex();
    }
    v.period = page.caa->text();
    v.restart = page.cbRstEvent->isChecked();
    v.mains = page.cbVosst->isChecked();
    v.delay = page.ewi->text();
    return v;
}

// Fills the page the way the program does (settings file, panel): the page rules still run.
void Fill(TformATests& page, const TPageValues& v) {
    // The count goes in before the times, in the same order the settings file lists the keys.
    page.ComboBox1->setCurrentIndex(v.count);
    for (size_t k = 0; k < kAutotestCount; ++k) {
        page.cbH[k]->setCurrentIndex(v.hours[k]);
        page.cbM[k]->setCurrentIndex(v.minutes[k]);
    }
    page.caa->setText(v.period);
    page.cbRstEvent->setChecked(v.restart);
    page.cbVosst->setChecked(v.mains);
    page.ewi->setText(v.delay);
}

// Differs from kFactory in every field, so a load or reset that misses one field shows up.
const TPageValues kFilled{3, {8, 12, 20}, {1, 30, 59}, "24", true, true, "030"};
// What a new page shows and what RestoreDefaults brings back: no autotests, period 0, and delay 15
// shown as "015".
const TPageValues kFactory{0, {0, 0, 0}, {0, 0, 0}, "0", false, false, "015"};

// Page-only fixture: a fresh page for each test, with no form or panel.
struct SystemEventsFields : ::testing::Test {
    TformATests page;
};

} // namespace

TEST_F(SystemEventsFields, StartsAndResetsToTheFactoryDefaults) {
    // FactoryDefault reports each entry field's own default text, checked alongside what the new
    // page shows.
    EXPECT_EQ(Shown(page), kFactory);
    EXPECT_EQ(FactoryDefault(page.caa), "0");
    EXPECT_EQ(FactoryDefault(page.ewi), "015");
    Fill(page, kFilled);
    ASSERT_EQ(Shown(page), kFilled);
    page.RestoreDefaults();
    EXPECT_EQ(Shown(page), kFactory);
}

// The rule runs once the delay is confirmed, so a number typed digit by digit is not clamped on
// its way; a write confirms an entry still open.
TEST_F(SystemEventsFields, TypedDelayIsClampedWhenTheEntryEnds) {
    // typed is the keys, whileTyping the text before Enter (already padded to three digits), and
    // shown the text once the entry ends.
    struct Case {
        const char* typed;
        const char* whileTyping;
        const char* shown;
    };
    // Traced: "5" reads "005" while open and "015" once confirmed, so values below 15 are raised
    // to 15 ("0" too). "300" is lowered to 255, and "15" and "200" are kept.
    for (const Case& c : {Case{"5", "005", "015"}, Case{"300", "300", "255"}, Case{"15", "015", "015"},
                          Case{"200", "200", "200"}, Case{"0", "000", "015"}}) {
        Type(page.ewi, c.typed, false);
        EXPECT_EQ(page.ewi->text(), c.whileTyping) << c.typed;
        QTest::keyClick(page.ewi, Qt::Key_Return);
        EXPECT_EQ(page.ewi->text(), c.shown) << c.typed;

        // The same keys again, left open; PrepareForWrite must then give the same clamped text
        // that Enter gave.
        Type(page.ewi, c.typed, false);
        page.PrepareForWrite();
        EXPECT_EQ(page.ewi->text(), c.shown) << c.typed << " before a write";
    }
}

TEST_F(SystemEventsFields, PeriodFieldTakesDigitsAndClamps) {
    Type(page.caa, "24");
    EXPECT_EQ(page.caa->text(), "24");
    // Above 254 the period is clamped to 254.
    Type(page.caa, "300");
    EXPECT_EQ(page.caa->text(), "254");
    // Letters and signs are dropped, so "1a-" leaves only the digit 1.
    Type(page.caa, "1a-");
    EXPECT_EQ(page.caa->text(), "1");
    // Emptied, it shows 0, and the next digit takes its place.
    QTest::keyClick(page.caa, Qt::Key_Backspace);
    EXPECT_EQ(page.caa->text(), "0");
    QTest::keyClicks(page.caa, "7");
    EXPECT_EQ(page.caa->text(), "7");
}

TEST_F(SystemEventsFields, OnlyAutotestsInUseTakeATime) {
    // For each count, autotests with an index below it are enabled and the rest disabled; count 0
    // disables all three.
    for (int count = 0; count <= 3; ++count) {
        ChooseItem(page.ComboBox1, count);
        for (size_t k = 0; k < kAutotestCount; ++k) {
            EXPECT_EQ(page.cbH[k]->isEnabled(), int(k) < count) << count << " " << k;
            EXPECT_EQ(page.cbM[k]->isEnabled(), int(k) < count) << count << " " << k;
        }
    }
    // After the loop the count is 3, and the list's last item is checked by its text.
    EXPECT_EQ(page.ComboBox1->currentText(), "Три");
    EXPECT_EQ(page.cbH[0]->count(), 24);
    EXPECT_EQ(page.cbM[0]->count(), 60);
}

TEST_F(SystemEventsFields, ClickOnAnEventTextTicksItsBox) {
    // A click on lRstEv ticks cbRstEvent, and a click on lbEvents toggles cbVosst, so the second
    // click on lbEvents clears it again.
    QTest::mouseClick(page.lRstEv, Qt::LeftButton);
    EXPECT_TRUE(page.cbRstEvent->isChecked());
    QTest::mouseClick(page.lbEvents, Qt::LeftButton);
    EXPECT_TRUE(page.cbVosst->isChecked());
    QTest::mouseClick(page.lbEvents, Qt::LeftButton);
    EXPECT_FALSE(page.cbVosst->isChecked());
}

// The page's own reading rule: what a key that is absent, or does not read, leaves in each field.
TEST_F(SystemEventsFields, SettingsFileKeysAbsentOrMalformed) {
    struct Case {
        const char* lines; // the section's lines besides the full set, each replacing its key or, "-",
                           // dropping it
        const char* field;
        const char* value;
        bool ticked; // the boxes' state before the load
    };
    // clang-format off
    const Case cases[] = {
        {"caa=-",         "caa",        "0",     true},  // empty, and the field's rule shows 0
        {"caa=",          "caa",        "0",     true},
        {"caa=300",       "caa",        "254",   true},
        {"ewi=-",         "ewi",        "015",   true},
        {"ewi=5",         "ewi",        "015",   true},
        {"ewi=30",        "ewi",        "030",   true},
        {"cbVosst=-",     "cbVosst",    "true",  true},  // absent: as it was
        {"cbVosst=-",     "cbVosst",    "false", false},
        {"cbRstEvent=-",  "cbRstEvent", "true",  true},
        {"cbRstEvent=x",  "cbRstEvent", "true",  true},  // no integer counts as absent
        {"cbVosst=0",     "cbVosst",    "false", true},
        {"cbVosst=7",     "cbVosst",    "true",  false},
        {"ComboBox1=-",   "ComboBox1",  "0",     true},
        {"cbH2=-",        "cbH2",       "0",     true},
        {"cbM3=-",        "cbM3",       "0",     true},
        {"ComboBox1=4",   "ComboBox1",  "0",     true},  // outside the list: as absent
        {"cbH1=24",       "cbH1",       "0",     true},
        {"cbM1=-1",       "cbM1",       "0",     true},
        {"cbM1=x",        "cbM1",       "0",     true},
        {"cbM1=59",       "cbM1",       "59",    true},
    };
    // clang-format on
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("settings.ini");
    // The section every case starts from. Its text and combo values differ from kFilled's, so a
    // case shows whether the load took the file's value or the field's fallback.
    const QStringList full{"ComboBox1=2", "cbH1=7",  "cbH2=19",      "cbH3=0",    "cbM1=30", "cbM2=5",
                           "cbM3=0",      "caa=100", "cbRstEvent=1", "cbVosst=1", "ewi=200"};
    for (const Case& c : cases) {
        const QString line = c.lines;
        // For "caa=300" the key is "caa" and the value "300". For "caa=" the value is empty, which
        // still writes the line, while "-" drops the key.
        const QString key = line.section('=', 0, 0);
        const QString value = line.section('=', 1);
        QStringList lines;
        // Each key of the full set is kept as it is, replaced by the case's line, or left out when
        // the case's value is "-".
        for (const QString& entry : full) {
            if (entry.section('=', 0, 0) != key)
                lines << entry;
            else if (value != "-")
                lines << line;
        }
        // The section header and every line end with CR LF, as the page's own writes do.
        WriteBytes(path, ("[formATests]\r\n" + lines.join("\r\n") + "\r\n").toLatin1());
        // Refilled for each case so that an earlier case's load does not carry over; the boxes
        // then take the case's starting state.
        Fill(page, kFilled);
        page.cbRstEvent->setChecked(c.ticked);
        page.cbVosst->setChecked(c.ticked);

        TIniFile ini;
        // Open reports success as an empty text.
        ASSERT_EQ(ini.Open(path, TIniOpen::MustExist), "");
        page.LoadSettings(ini);
        EXPECT_EQ(ValueOf(page, c.field), c.value) << c.lines;
    }
}

TEST_F(SystemEventsFields, SettingsFileHoldsTheFieldsInTheirOrder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("settings.ini");
    Fill(page, kFilled);
    {
        TIniFile ini;
        ASSERT_EQ(ini.Open(path), "");
        TPanelSettings values;
        // The page's values pass through a TPanelSettings record before WriteSettings puts them in
        // the file.
        page.StoreValues(values);
        WriteSettings(ini, values);
        ASSERT_EQ(ini.Save(), "");
    }
    // Keys follow the page's order (count, hours, minutes, period, boxes, delay), with boxes as 1
    // and the delay keeping its padding.
    EXPECT_EQ(ReadBytes(path), "[formATests]\r\nComboBox1=3\r\ncbH1=8\r\ncbH2=12\r\ncbH3=20\r\ncbM1=1\r\n"
                               "cbM2=30\r\ncbM3=59\r\ncaa=24\r\ncbRstEvent=1\r\ncbVosst=1\r\newi=030\r\n");
    // Reset first, so that the load alone must bring kFilled back.
    page.RestoreDefaults();
    TIniFile ini;
    ASSERT_EQ(ini.Open(path, TIniOpen::MustExist), "");
    page.LoadSettings(ini);
    EXPECT_EQ(Shown(page), kFilled);
}

// ---- Against the simulated panel --------------------------------------------------------------

namespace {

using Events = sim::PanelState::SystemEvents;

// Runs the whole main form connected to the simulated panel and shows this page, so clicks on the
// form's read and write buttons act on it.
class SystemEventsPanel : public WindowFixture {
  protected:
    void SetUp() override {
        panelOptions.trickleMsPerByte = 10; // a trickled reply still comes within the short time-out
        WindowFixture::SetUp();
        // Connect returns the status text the form shows; every panel test needs the connection up
        // before any page action.
        ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
        page = form->PageAs<TformATests>(TPageId::ATests);
        ASSERT_NE(page, nullptr);
        form->ShowPage(page);
    }
    // Read and Write click the form's buttons and wait until the exchange is over, so assertions
    // see the finished result.
    void Read() {
        form->tbtnReadClick();
        WaitForIdle();
    }
    void Write() {
        form->tbtnWriteClick();
        WaitForIdle();
    }
    // PanelHolds and Held set and read the panel's system events through its WithState access.
    void PanelHolds(const Events& events) {
        panel->WithState([&](sim::PanelState& s) { s.systemEvents = events; });
    }
    Events Held() const {
        return panel->WithState([](const sim::PanelState& s) { return s.systemEvents; });
    }
    // Returns the commands sent after a mark; a mark past the log's size gives an empty list
    // rather than running past its end.
    std::vector<std::string> CommandsSince(size_t mark) const {
        const auto all = Commands();
        return {all.begin() + std::ptrdiff_t(std::min(mark, all.size())), all.end()};
    }
    // The labels whose colour reports each field group's transfer result.
    QList<QLabel*> Labels() const {
        return {page->Label1, page->Label3, page->laa, page->lRstEv, page->lbEvents, page->lwi};
    }
    bool LogSays(const QString& text) const { return form->Memo1->toPlainText().contains(text); }

    TformATests* page = nullptr;
};

// Builds the panel's stored events. Period and delay are numbers the page shows in decimal, so
// 0x18 appears as "24". The separator sets timeSeparator, which the malformed-times test changes
// to "/".
Events PanelEvents(int count, Times hours, Times minutes, int period, bool restart, const char* mains,
                   int delay, const char* separator = " ") {
    Events e;
    e.autotestCount = count;
    e.autotestHours = hours;
    e.autotestMinutes = minutes;
    e.timeSeparator = separator;
    e.extraAutotestHours = period;
    e.restartEvent = restart;
    e.mainsEvents = mains;
    e.mainsDelayMinutes = delay;
    return e;
}

// The queries a page read sends, in order: count, hours, minutes, period, restart, mains, delay.
const std::vector<std::string> kReadCommands{"+AN", "+AH", "+AM", "+AA", "+r", "+PO", "+WI"};

} // namespace

TEST_F(SystemEventsPanel, ReadShowsWhatThePanelHolds) {
    // Traced: 0x18 and 0x1E show as "24" and "030", and 0xFE and 0xFF as "254" and "255". In these
    // cases mains strings "010" and "110" tick cbVosst, while "100" leaves it clear.
    struct Case {
        Events held;
        TPageValues shown;
    };
    // clang-format off
    const Case cases[] = {
        {PanelEvents(3, {8, 12, 20}, {0, 30, 59}, 0x18, true, "010", 0x1E, "   "),
         {3, {8, 12, 20}, {0, 30, 59}, "24", true, true, "030"}},
        // The third autotest is not in use: its time stays at 0 whatever the panel holds.
        {PanelEvents(2, {7, 19, 23}, {30, 5, 45}, 0xFE, false, "100", 0xFF),
         {2, {7, 19, 0}, {30, 5, 0}, "254", false, false, "255"}},
        {PanelEvents(0, {1, 2, 3}, {4, 5, 6}, 0, false, "110", 0x0F),
         {0, {0, 0, 0}, {0, 0, 0}, "0", false, true, "015"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The page starts with values unlike each case's, with both boxes set against the expected
        // result, so every field must be changed by the read.
        Fill(*page, {1, {5, 6, 7}, {8, 9, 10}, "100", !c.shown.restart, !c.shown.mains, "200"});
        PanelHolds(c.held);
        const size_t mark = Commands().size();
        Read();
        EXPECT_EQ(Shown(*page), c.shown);
        EXPECT_EQ(CommandsSince(mark), kReadCommands);
        // Each group's label shows kStatusBlue after the read.
        for (QLabel* label : Labels())
            EXPECT_EQ(StatusColour(label), kStatusBlue) << label->objectName().toStdString();
    }
}

// The clear rule empties the period and the boxes before a read, and the delay shows its default;
// a field the panel does not answer for gets its value back and its label turns red.
TEST_F(SystemEventsPanel, FieldsWithoutReplyKeepTheirValues) {
    // The page holds hour 5 and minute 45 for autotest one, while the panel holds 9:10.
    const TPageValues before{1, {5, 0, 0}, {45, 0, 0}, "100", true, true, "200"};
    Fill(*page, before);
    PanelHolds(PanelEvents(1, {9, 0, 0}, {10, 0, 0}, 0x18, false, "000", 0x1E));
    // Faults match by command prefix, so these five queries fail while +AN and +AM answer.
    for (const char* command : {"+AH", "+AA", "+r", "+PO", "+WI"})
        panel->SetFault(command, sim::Fault::Error);
    Read();
    // Only the count and the minutes come from the panel. Every failed field shows its earlier
    // value again, with its label red.
    EXPECT_EQ(Shown(*page), (TPageValues{1, {5, 0, 0}, {10, 0, 0}, "100", true, true, "200"}));
    EXPECT_EQ(StatusColour(page->Label1), kStatusBlue);
    for (QLabel* label : {page->laa, page->lRstEv, page->lbEvents, page->lwi})
        EXPECT_EQ(StatusColour(label), kStatusRed) << label->objectName().toStdString();
    panel->ClearFaults(); // "+r" would also catch the "+rb" that ends the connection
}

TEST_F(SystemEventsPanel, MalformedTimesEndTheReadAndSaySo) {
    const TPageValues before{3, {5, 6, 7}, {8, 9, 10}, "100", true, false, "200"};
    Fill(*page, before);
    // A "/" separator makes the hour reply unreadable, so the read stops after +AH, writes an
    // error to the log and turns Label3 red.
    PanelHolds(PanelEvents(3, {8, 12, 20}, {0, 30, 59}, 0x18, false, "010", 0x1E, "/"));
    const size_t mark = Commands().size();
    Read();
    EXPECT_TRUE(LogSays("Ошибка при чтении системных событий!"));
    EXPECT_EQ(CommandsSince(mark), (std::vector<std::string>{"+AN", "+AH"}));
    EXPECT_EQ(StatusColour(page->Label3), kStatusRed);
    EXPECT_EQ(Shown(*page), before); // nothing read after it, nothing lost
}

TEST_F(SystemEventsPanel, CancelledReadGivesBackWhatItDidNotRead) {
    const TPageValues before{2, {5, 6, 0}, {8, 9, 0}, "100", true, false, "200"};
    Fill(*page, before);
    PanelHolds(PanelEvents(2, {8, 12, 0}, {0, 30, 0}, 0x18, false, "010", 0x1E));
    // Trickling the +AA reply keeps the read waiting on the period, which leaves time to cancel.
    panel->SetFault("+AA", sim::Fault::Trickle);
    form->tbtnReadClick();
    ASSERT_TRUE(WaitForCommand("+AA"));
    // tbtnCalcelClick stops the read under way.
    form->tbtnCalcelClick();
    WaitForIdle();
    // The read ended at the period, so no restart query was ever sent.
    for (const std::string& command : Commands())
        EXPECT_NE(command, "+r");
    // The count and times read before the cancel stay, and the period shows the panel's 0x18 as
    // "24". Restart, mains and delay were never queried and keep their earlier values.
    EXPECT_EQ(Shown(*page), (TPageValues{2, {8, 12, 0}, {0, 30, 0}, "24", true, false, "200"}));
}

TEST_F(SystemEventsPanel, WriteSendsEveryAutotestAndThePanelKeepsThem) {
    // sent lists every command exactly. Times go as two decimal digits and period and delay as two
    // hexadecimal digits: 24 as "18", 254 as "FE", 15 as "0F". Autotests past the count are sent
    // as 00. cbVosst sends "110" when ticked and "000" otherwise.
    struct Case {
        int count;
        Times hours;
        Times minutes;
        const char* period;
        const char* delay;
        bool confirmDelay;
        bool restart;
        bool mains;
        std::vector<std::string> sent;
        TPageValues shown;
    };
    // clang-format off
    const Case cases[] = {
        {2, {7, 19, 23}, {30, 5, 45}, "24", "15", true, true, true,
         {"+AN=2", "+AH0=07", "+AM0=30", "+AH1=19", "+AM1=05", "+AH2=00", "+AM2=00", "+AA=18", "+r=1",
          "+PO=110", "+WI=0F"},
         {2, {7, 19, 0}, {30, 5, 0}, "24", true, true, "015"}},
        // An entry still open is confirmed by the write.
        {3, {0, 12, 23}, {0, 0, 59}, "300", "300", false, false, false,
         {"+AN=3", "+AH0=00", "+AM0=00", "+AH1=12", "+AM1=00", "+AH2=23", "+AM2=59", "+AA=FE", "+r=0",
          "+PO=000", "+WI=FF"},
         {3, {0, 12, 23}, {0, 0, 59}, "254", false, false, "255"}},
        {0, {1, 2, 3}, {4, 5, 6}, "0", "5", true, true, false,
         {"+AN=0", "+AH0=00", "+AM0=00", "+AH1=00", "+AM1=00", "+AH2=00", "+AM2=00", "+AA=00", "+r=1",
          "+PO=000", "+WI=0F"},
         {0, {0, 0, 0}, {0, 0, 0}, "0", true, false, "015"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Times are given while every autotest is in use, then the count is chosen.
        ChooseItem(page->ComboBox1, 3);
        for (size_t k = 0; k < kAutotestCount; ++k) {
            ChooseItem(page->cbH[k], c.hours[k]);
            ChooseItem(page->cbM[k], c.minutes[k]);
        }
        // Choosing the count last checks that lowering it returns the unused times to 0, both on
        // the page and in what is sent.
        ChooseItem(page->ComboBox1, c.count);
        Type(page->caa, c.period);
        // In the second case the delay "300" is left open; the write confirms it and clamps it to
        // 255, sent as "FF".
        Type(page->ewi, c.delay, c.confirmDelay);
        // Each click toggles the box, so a box is clicked only when its state differs from the
        // case.
        if (page->cbRstEvent->isChecked() != c.restart)
            page->cbRstEvent->click();
        if (page->cbVosst->isChecked() != c.mains)
            page->cbVosst->click();
        const size_t mark = Commands().size();
        Write();

        EXPECT_EQ(CommandsSince(mark), c.sent);
        EXPECT_EQ(Shown(*page), c.shown);
        const Events held = Held();
        // The panel's state must match what the page shows after the write, including the clamped
        // period and delay.
        EXPECT_EQ(held.autotestCount, c.count);
        EXPECT_EQ(held.autotestHours, c.shown.hours);
        EXPECT_EQ(held.autotestMinutes, c.shown.minutes);
        EXPECT_EQ(QString::number(held.extraAutotestHours), c.shown.period);
        EXPECT_EQ(held.restartEvent, c.restart);
        EXPECT_EQ(held.mainsEvents, c.mains ? "110" : "000");
        // The panel keeps the delay as a number, so it is padded to three digits to compare with
        // the page's text.
        EXPECT_EQ(QString::number(held.mainsDelayMinutes).rightJustified(3, '0'), c.shown.delay);
        for (QLabel* label :
             {page->Label1, page->lbH[0], page->lbM[2], page->laa, page->lRstEv, page->lbEvents, page->lwi})
            EXPECT_EQ(StatusColour(label), kStatusBlue) << label->objectName().toStdString();
    }
}

TEST_F(SystemEventsPanel, RefusedWriteTurnsItsLabelRedAndTheRestGoesOn) {
    // The panel holds hour 4 for the second autotest, and the "+AH1=" write is made to fail.
    PanelHolds(PanelEvents(0, {0, 4, 0}, {0, 0, 0}, 0, false, "000", 15));
    Fill(*page, {3, {1, 2, 3}, {4, 5, 6}, "10", true, true, "020"});
    panel->SetFault("+AH1=", sim::Fault::Error);
    Write();
    // Only that hour's label turns red; the second autotest's minute and the later delay are still
    // written.
    EXPECT_EQ(StatusColour(page->lbH[1]), kStatusRed);
    EXPECT_EQ(StatusColour(page->lbM[1]), kStatusBlue);
    EXPECT_EQ(StatusColour(page->lwi), kStatusBlue);
    const Events held = Held();
    EXPECT_EQ(held.autotestHours, (Times{1, 4, 3})); // the panel keeps its old hour
    EXPECT_EQ(held.autotestMinutes, (Times{4, 5, 6}));
    // Delay "020" reached the panel as 20 after the refused hour.
    EXPECT_EQ(held.mainsDelayMinutes, 20);
}

// Within a walk the page is read and written once, its commands one after another.
TEST_F(SystemEventsPanel, ReadAllAndWriteAllTransferThePageOnce) {
    // The panel holds 0x30 and 0x3C, which the read-all shows as "48" and "060".
    PanelHolds(PanelEvents(1, {6, 0, 0}, {15, 0, 0}, 0x30, true, "110", 0x3C));
    Fill(*page, kFilled);
    const TPageValues written{2, {22, 23, 0}, {58, 59, 0}, "200", false, false, "100"};
    for (bool write : {false, true}) {
        const size_t mark = Commands().size();
        // Read-all and write-all end with a message box; the script records its text and accepts
        // it so the walk can finish.
        ModalScript script;
        QString boxText;
        script.Then([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                    [&](QWidget* modal) {
                        boxText = static_cast<QMessageBox*>(modal)->text();
                        static_cast<QMessageBox*>(modal)->accept();
                    });
        if (write) {
            Fill(*page, written);
            form->tbtnWriteAllClick();
        } else {
            form->tbtnReadAllClick();
        }
        WaitForIdle();
        EXPECT_TRUE(WaitUntil([&] { return script.Finished(); }));
        EXPECT_EQ(boxText, write ? "Запись всех параметров завершена!" : "Чтение всех параметров завершено!");
        const auto sent = CommandsSince(mark);
        // Written values: period 200 goes as "C8" and delay 100 as "64", and the unused third
        // autotest is sent as 00.
        const std::vector<std::string> expected =
            write ? std::vector<std::string>{"+AN=2",   "+AH0=22", "+AM0=58", "+AH1=23", "+AM1=59", "+AH2=00",
                                             "+AM2=00", "+AA=C8",  "+r=0",    "+PO=000", "+WI=64"}
                  : kReadCommands;
        // Other pages send their own commands in the walk, so each of this page's commands need
        // only appear exactly once.
        for (const std::string& command : expected)
            EXPECT_EQ(std::count(sent.begin(), sent.end(), command), 1) << command;
        // From the first of them, the page's commands must follow one another with no other
        // command between.
        const auto first = std::find(sent.begin(), sent.end(), expected.front());
        // Guards the slice below. If the first command is absent, first is the end and this
        // assertion fails.
        ASSERT_LE(expected.size(), size_t(sent.end() - first));
        EXPECT_EQ(std::vector<std::string>(first, first + std::ptrdiff_t(expected.size())), expected);
        if (!write) {
            EXPECT_EQ(Shown(*page), (TPageValues{1, {6, 0, 0}, {15, 0, 0}, "48", true, true, "060"}));
        }
    }
    // After both walks, the panel holds the write-all's values.
    const Events held = Held();
    EXPECT_EQ(held.autotestCount, 2);
    EXPECT_EQ(held.autotestHours, (Times{22, 23, 0}));
    EXPECT_EQ(held.autotestMinutes, (Times{58, 59, 0}));
    EXPECT_EQ(held.extraAutotestHours, 200);
    EXPECT_FALSE(held.restartEvent);
    EXPECT_EQ(held.mainsEvents, "000");
    EXPECT_EQ(held.mainsDelayMinutes, 100);
}

TEST_F(SystemEventsPanel, SettingsFileKeepsThePage) {
    // Values are set by keys and clicks, so the page's entry rules act before the save; cbVosst is
    // clicked once from its starting state.
    ChooseItem(page->ComboBox1, 2);
    ChooseItem(page->cbH[0], 7);
    ChooseItem(page->cbM[1], 5);
    Type(page->caa, "24");
    Type(page->ewi, "30");
    page->cbVosst->click();
    const TPageValues filled = Shown(*page);
    const QString path = dir.filePath("events.ini");
    ASSERT_EQ(SaveSettingsFile(path, form->SettingsTargets()), "");

    TIniFile file;
    ASSERT_EQ(file.Open(path, TIniOpen::MustExist), "");
    // The page's section holds its eleven keys in page order and is the file's last section.
    EXPECT_EQ(file.Keys("formATests"), QStringList({"ComboBox1", "cbH1", "cbH2", "cbH3", "cbM1", "cbM2",
                                                    "cbM3", "caa", "cbRstEvent", "cbVosst", "ewi"}));
    EXPECT_EQ(file.Sections().last(), "formATests");

    form->N1Click(); // defaults of the shown page
    ASSERT_EQ(Shown(*page), kFactory);
    ASSERT_EQ(LoadSettingsFile(path, form->SettingsTargets()), "");
    EXPECT_EQ(Shown(*page), filled);

    // A file without the page's section (another page's only): the absent-key rules.
    Fill(*page, kFilled);
    const QString bare = dir.filePath("bare.ini");
    // The file has a Connect section and an empty formCommon section, with nothing for this page.
    WriteBytes(bare, "[Connect]\r\nComPort=x\r\n[formCommon]\r\n");
    ASSERT_EQ(LoadSettingsFile(bare, form->SettingsTargets()), "");
    // With the section absent, the combos go to index 0, the period to "0" and the delay to "015",
    // while both boxes keep the ticks Fill gave them.
    EXPECT_EQ(Shown(*page), (TPageValues{0, {0, 0, 0}, {0, 0, 0}, "0", true, true, "015"}));
}

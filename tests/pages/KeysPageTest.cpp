/*
 * Tests the access-code page. First it is tested alone: factory values, the calculator-style code
 * fields and the tab order. Then it is tested through the window against the simulated panel.
 * KeysPage puts the zones to their defaults so that partitions 1 and 2 can be ticked, and
 * connects. Enter, EnterProgrammingCode and FillPage change the page the way a user does, while
 * Shown and ShownRows read it back as TAccessCode rows. PanelHolds sets the panel's count, entries
 * and programming code. A panel entry is the four-digit code, two digits of the partition mask and
 * a duress digit: "3333021" is code 3333, mask 02, duress 1. Reads and writes are checked by the
 * rows shown, the exact commands and the panel state.
 */
#include "link/Modem.h"
#include "pages/f_Keys.h"
#include "pages/f_sh.h"
#include "protocol/DevOrvel.h"
#include "shell/SettingsFile.h"
#include "support/AccessCodeRows.h"
#include "support/WindowFixture.h"
#include "text/IniFile.h"
#include "widgets/MaskEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QtTest/QTest>

#include <functional>
#include <ostream>

// ---- Pure rules -------------------------------------------------------------------------------
// ---- The page on its own ----------------------------------------------------------------------

TEST(KeysPageAlone, CodesShow6183UntilAValueComesAndDefaultsAreTheFactoryState) {
    TformKeys page;
    // Before any value arrives, every code field shows 6183.
    for (TMaskEdit* field : page.etCode)
        EXPECT_EQ(field->text(), "6183");
    EXPECT_EQ(page.meMCode->text(), "9062");
    EXPECT_EQ(FactoryDefault(page.meMCode), "9062");

    page.etCode[5]->setText("1");
    page.cbRazd[7][4]->setChecked(true);
    page.cbForce[9]->setChecked(true);
    page.meMCode->setText("1111");
    // SetDefaults resets codes, ticks, duress boxes and the programming code altogether after the
    // changes above.
    page.SetDefaults();
    // The factory state has row 1 as 6183 in partitions 1 and 2, and row 2 as 7394 in the same
    // partitions with duress.
    const TAccessCodes factory = Rows({Row("6183", 0x03), Row("7394", 0x03, true)});
    for (int n = 0; n < kAccessCodeRows; ++n) {
        const TAccessCode& row = factory[size_t(n)];
        EXPECT_EQ(page.etCode[size_t(n)]->text(), row.code) << n;
        for (int m = 0; m < kAccessCodePartitions; ++m)
            EXPECT_EQ(page.cbRazd[size_t(n)][size_t(m)]->isChecked(), ((row.partitions >> m) & 1) != 0)
                << n << m;
        EXPECT_EQ(page.cbForce[size_t(n)]->isChecked(), row.duress) << n;
    }
    EXPECT_EQ(page.meMCode->text(), "9062");
}

TEST(KeysPageAlone, CodesAreTypedLikeACalculator) {
    TformKeys page;
    struct Case {
        TMaskEdit* field;
        const char* typed;
        const char* shown;
    };
    // Digits push in from the right into four places: "7" shows 0007, and "123456" keeps its last
    // four, 3456. Letters are ignored, so "x1y" shows 0001.
    for (const Case& c : {Case{page.etCode[0], "7", "0007"}, Case{page.etCode[9], "42", "0042"},
                          Case{page.etCode[3], "123456", "3456"}, Case{page.meMCode, "5", "0005"},
                          Case{page.meMCode, "x1y", "0001"}}) {
        c.field->selectAll();
        QTest::keyClick(c.field, Qt::Key_Delete); // empty: the rule shows "0000"
        EXPECT_EQ(c.field->text(), "0000");
        QTest::keyClicks(c.field, QString::fromLatin1(c.typed));
        EXPECT_EQ(c.field->text(), c.shown) << c.typed;
    }
}

TEST(KeysPageAlone, TabGoesFromCodeToCodeAndSkipsTheTicks) {
    QWidget window;
    auto* page = new TformKeys(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    // The window must be active before focus and Tab keys reach the page.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    page->etCode[0]->setFocus();
    for (int n = 1; n < kAccessCodeRows; ++n) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), page->etCode[size_t(n)]) << n;
    }
    // After the last code, Tab goes to the programming code field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->meMCode);
    // The mouse still ticks them.
    QTest::mouseClick(page->cbRazd[2][3], Qt::LeftButton);
    EXPECT_TRUE(page->cbRazd[2][3]->isChecked());
}

// ---- With the window and the simulated panel ---------------------------------------------------

namespace {

class KeysPage : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // The factory zones put zones in partitions 1 and 2, whose code columns may then be ticked.
        form->PageAs<TformShleif>(TPageId::Shleif)->SetDefaults();
        page = form->PageAs<TformKeys>(TPageId::Keys);
        form->ShowPage(page);
        ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    }
    void Read() {
        // Received commands are cleared first, so Commands lists only this operation.
        panel->ClearReceived();
        form->tbtnReadClick();
        WaitForIdle();
    }
    void Write() {
        panel->ClearReceived();
        form->tbtnWriteClick();
        WaitForIdle();
    }

    // What the user does: types the code and clicks the boxes that are not as wanted.
    void Enter(int n, const char* code, quint8 partitions, bool duress = false) {
        TMaskEdit* field = page->etCode[size_t(n)];
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(code));
        for (int m = 0; m < kAccessCodePartitions; ++m) {
            QCheckBox* check = page->cbRazd[size_t(n)][size_t(m)];
            if (check->isChecked() != (((partitions >> m) & 1) != 0))
                check->click();
        }
        if (page->cbForce[size_t(n)]->isChecked() != duress)
            page->cbForce[size_t(n)]->click();
    }
    void EnterProgrammingCode(const char* code) {
        page->meMCode->selectAll();
        QTest::keyClicks(page->meMCode, QString::fromLatin1(code));
    }
    TAccessCode Shown(int n) const {
        quint8 partitions = 0;
        for (int m = 0; m < kAccessCodePartitions; ++m)
            partitions |= page->cbRazd[size_t(n)][size_t(m)]->isChecked() ? quint8(1u << m) : 0;
        return {page->etCode[size_t(n)]->text(), partitions, page->cbForce[size_t(n)]->isChecked()};
    }
    TAccessCodes ShownRows() const {
        TAccessCodes rows;
        for (int n = 0; n < kAccessCodeRows; ++n)
            rows[size_t(n)] = Shown(n);
        return rows;
    }
    // A page unlike the panel's and unlike the factory state, with empty rows showing other codes.
    void FillPage() {
        // Row 1 with duress, row 2 in partition 2, row 3 with no partition and row 6 in both
        // partitions; the other rows stay as they were.
        Enter(0, "1357", 0x01, true);
        Enter(1, "2468", 0x02);
        Enter(2, "1111", 0x00);
        Enter(5, "8080", 0x03);
        EnterProgrammingCode("4321");
    }
    sim::PanelState Held() const {
        return panel->WithState([](const sim::PanelState& s) { return s; });
    }
    void PanelHolds(std::initializer_list<const char*> entries, const char* programming = "9062") {
        panel->WithState([&](sim::PanelState& s) {
            // The count equals the number of entries given, which fill the entry slots from the
            // first.
            s.codeCount = int(entries.size());
            std::size_t i = 0;
            for (const char* entry : entries)
                s.codeEntries[i++] = entry;
            s.programmingCode = programming;
        });
    }

    TformKeys* page = nullptr;
};

} // namespace

TEST_F(KeysPage, ReadShowsWhatThePanelHolds) {
    FillPage();
    PanelHolds({"0183031", "7394020", "0042010"}, "1350");
    Read();
    // Rows beyond the panel's count are emptied, including rows FillPage had filled.
    EXPECT_EQ(ShownRows(), Rows({Row("0183", 0x03, true), Row("7394", 0x02), Row("0042", 0x01)}));
    EXPECT_EQ(page->meMCode->text(), "1350");
    // The count and programming code come first, then one request per counted entry.
    EXPECT_EQ(Commands(), (std::vector<std::string>{"+k", "+fmr", "+k0", "+k1", "+k2"}));
}

TEST_F(KeysPage, ReadOfNoCodesEmptiesEveryRow) {
    FillPage();
    PanelHolds({}, "0770");
    Read();
    // With a count of zero, no entries are requested and every row ends empty.
    EXPECT_EQ(ShownRows(), TAccessCodes{});
    EXPECT_EQ(page->meMCode->text(), "0770");
    EXPECT_EQ(Commands(), (std::vector<std::string>{"+k", "+fmr"}));
}

TEST_F(KeysPage, CountAboveTenReadsTheFirstTenAndSaysSo) {
    panel->WithState([](sim::PanelState& s) {
        // Only ten entries are set although the count is 12: the page asks for no more than its
        // ten rows.
        s.codeCount = 12;
        for (int i = 0; i < 10; ++i)
            s.codeEntries[size_t(i)] = std::to_string(2000 + i) + "010";
    });
    Read();
    for (int n = 0; n < kAccessCodeRows; ++n)
        EXPECT_EQ(Shown(n), Row(QByteArray::number(2000 + n).constData(), 0x01)) << n;
    EXPECT_EQ(Commands().size(), 12u); // "+k", "+fmr", "+k0" ... "+k9"
    EXPECT_TRUE(form->Memo1->toPlainText().contains("Панель сообщила о 12 кодах, прочитаны первые 10"));
}

// All or nothing: the ticks the window cleared for the read come back, codes stay.
TEST_F(KeysPage, FailedReadLeavesThePageAsItWas) {
    struct Case {
        const char* what;
        std::function<void()> stage;
        bool logged;
    };
    for (const Case& c : {
             // Three refusals at different steps, and one malformed entry, which is the only case
             // that writes the error line to the log.
             Case{"+k refused", [&] { panel->SetFault("+k", sim::Fault::Error); }, false},
             Case{"+fmr refused", [&] { panel->SetFault("+fmr", sim::Fault::Error); }, false},
             Case{"entry refused", [&] { panel->SetFault("+k1", sim::Fault::Error); }, false},
             Case{"entry without a blank",
                  [&] { panel->WithState([](sim::PanelState& s) { s.codeEntries[1] = "7394020X"; }); }, true},
         }) {
        FillPage();
        const TAccessCodes before = ShownRows();
        PanelHolds({"0183031", "7394020"}, "1350");
        c.stage();
        form->Memo1->clear();
        Read();
        // Faults are cleared each time, so the next case starts with a panel that answers.
        panel->ClearFaults();
        EXPECT_EQ(ShownRows(), before) << c.what;
        // The programming code keeps the typed 4321 even when its own request succeeded before a
        // later step failed.
        EXPECT_EQ(page->meMCode->text(), "4321") << c.what;
        EXPECT_EQ(form->Memo1->toPlainText().contains("Ошибка при чтении кодов!"), c.logged) << c.what;
    }
}

// A panel that answers slowly enough for the user to cancel while it answers.
class KeysPageSlowPanel : public KeysPage {
  protected:
    void SetUp() override {
        // A reply sent at 30 ms per byte, with a timeout long enough that it does not run out
        // before the cancel. Both are set before the base SetUp runs.
        panelOptions.trickleMsPerByte = 30;
        timings.requestTimeoutMs = 3000;
        KeysPage::SetUp();
    }
};

// A cancel after "+k" is no failure: what was read is shown, every row not read keeps what it showed
// (shown empty, a write would remove the panel's code).
TEST_F(KeysPageSlowPanel, CancelAfterTheCountShowsWhatWasReadAndKeepsTheRest) {
    struct Case {
        const char* slow; // the request during which the user cancels
        const char* programming;
        TAccessCodes read; // the rows read, the others as before
        int rowsRead;
    };
    for (const Case& c : {
             // A cancel during the count reads nothing, so every row and the typed programming
             // code stay.
             Case{"+k", "4321", TAccessCodes{}, 0},
             Case{"+k1", "1350", Rows({Row("0183", 0x03, true), Row("7394", 0x02)}), 2},
         }) {
        FillPage();
        TAccessCodes expected = ShownRows();
        // The first rowsRead rows come from the read, and the rest are what the page showed
        // before.
        std::copy(c.read.begin(), c.read.begin() + c.rowsRead, expected.begin());
        PanelHolds({"0183031", "7394020", "0042010"}, "1350");
        panel->SetFault(c.slow, sim::Fault::Trickle, 1);
        panel->ClearReceived();
        form->tbtnRead->click();
        ASSERT_TRUE(WaitForCommand(c.slow));
        form->tbtnCalcel->click();
        WaitForIdle();
        EXPECT_EQ(ShownRows(), expected) << c.slow;
        EXPECT_EQ(page->meMCode->text(), c.programming) << c.slow;
        // The request being answered is the last one sent: nothing goes out after the cancel.
        EXPECT_EQ(Commands().back(), c.slow);
    }
}

TEST_F(KeysPage, WriteDropsDuplicatesAndPacksTheRows) {
    Enter(0, "1111", 0x01);
    Enter(1, "2222", 0x00);       // a code without a partition is no code
    Enter(2, "3333", 0x02, true); // moves up into row 2
    Enter(3, "1111", 0x03);       // the same code as row 1
    EnterProgrammingCode("9062");
    PanelHolds({"5555010", "6666010", "7777010"}, "0001");

    Write();
    // The page then shows the packed rows: the duplicate 1111 and the partitionless 2222 are gone,
    // and 3333 moved up.
    EXPECT_EQ(ShownRows(), Rows({Row("1111", 0x01), Row("3333", 0x02, true)}));
    // The count goes first, then the programming code, then the packed entries from index 0.
    EXPECT_EQ(Commands(), (std::vector<std::string>{"+k=2", "+fmw=9062", "+k0=1111010", "+k1=3333021"}));
    const sim::PanelState held = Held();
    // The panel's third old entry no longer counts, because the count is now 2.
    EXPECT_EQ(held.codeCount, 2);
    EXPECT_EQ(held.codeEntries[0], "1111010");
    EXPECT_EQ(held.codeEntries[1], "3333021");
    EXPECT_EQ(held.programmingCode, "9062");

    // And read back as written.
    FillPage();
    Read();
    EXPECT_EQ(ShownRows(), Rows({Row("1111", 0x01), Row("3333", 0x02, true)}));
    EXPECT_EQ(page->meMCode->text(), "9062");
}

TEST_F(KeysPage, ClashWithTheProgrammingCodeSendsNothing) {
    const QString caption = "Внимание! \"Коды\" не записаны.";
    const QString text = "Код для программирования совпадает с кодом постановки/снятия.\n\r"
                         "Измените код постановки/снятия или код для программирования\n\r"
                         "и перезапишите \"Коды\".";
    struct Case {
        const char* what;
        const char* programming;
    };
    // A clash is the programming code equal to any active row's code, or 0000 while some row is
    // empty.
    for (const Case& c : {Case{"an active row's code", "2468"}, Case{"0000 with an empty row", "0000"}}) {
        FillPage();
        EnterProgrammingCode(c.programming);
        const TAccessCodes before = ShownRows();
        PanelHolds({"5555010"}, "0001");
        QString shownText;
        QWidget* over = nullptr;
        ModalScript script;
        script.Then(
            [&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                return box && box->windowTitle() == caption;
            },
            [&](QWidget* modal) {
                auto* box = static_cast<QMessageBox*>(modal);
                shownText = box->text();
                // The box is recorded as a child of the window, which the test checks, before Ok
                // closes it.
                over = box->parentWidget();
                box->button(QMessageBox::Ok)->click();
            });
        Write();
        EXPECT_TRUE(script.Finished()) << c.what;
        EXPECT_EQ(shownText, text) << c.what;
        EXPECT_EQ(over, form.get()) << c.what;
        // Nothing is sent, the page keeps its rows and the panel keeps its count and programming
        // code.
        EXPECT_TRUE(Commands().empty()) << c.what;
        EXPECT_EQ(ShownRows(), before) << c.what;
        const sim::PanelState held = Held();
        EXPECT_EQ(held.codeCount, 1) << c.what;
        EXPECT_EQ(held.programmingCode, "0001") << c.what;
    }
}

// The zones page disables the column of a partition without zones; such a box is no tick.
TEST_F(KeysPage, DisabledPartitionBoxCountsAsNotTickedAndIsCleared) {
    FillPage();
    Enter(0, "1357", 0x03);
    for (auto& row : page->cbRazd)
        row[1]->setEnabled(false);
    Write();
    // Row 1's mask 0x03 and row 6's 0x03 both lose partition 2 and become 0x01. Row 2 was only in
    // partition 2, so it is dropped like row 3, leaving two entries.
    EXPECT_EQ(ShownRows(), Rows({Row("1357", 0x01), Row("8080", 0x01)}));
    EXPECT_EQ(Commands(), (std::vector<std::string>{"+k=2", "+fmw=4321", "+k0=1357010", "+k1=8080010"}));
}

TEST_F(KeysPage, FailedProgrammingCodeWriteSendsNoEntries) {
    FillPage();
    panel->SetFault("+fmw", sim::Fault::Error);
    Write();
    for (const std::string& command : Commands())
        EXPECT_TRUE(command == "+k=3" || command == "+fmw=4321") << command;
}

// The panel keeps its old count when it refuses the new one, so entries are not sent: a removed code
// could stay active.
TEST_F(KeysPage, RefusedCountSendsNoEntries) {
    FillPage();
    panel->SetFault("+k=", sim::Fault::Error);
    Write();
    ASSERT_FALSE(Commands().empty());
    for (const std::string& command : Commands())
        EXPECT_EQ(command, "+k=3"); // its attempts, and nothing after them
    EXPECT_TRUE(form->Memo1->toPlainText().contains("Коды не записаны: панель не приняла количество кодов."));
}

// The page's fields go to a settings file in their control order and come back from it.
TEST_F(KeysPage, SettingsFileKeepsThePage) {
    FillPage();
    const TAccessCodes filled = ShownRows();
    const QString path = dir.filePath("keys.ini");
    ASSERT_EQ(SaveSettingsFile(path, form->SettingsTargets()), "");

    TIniFile file;
    ASSERT_EQ(file.Open(path, TIniOpen::MustExist), "");
    // Expected key order: meMCode, codes 1 to 10, then the partition boxes row by row (cbRazd11 to
    // cbRazd106), then the duress boxes, then Edit11 to Edit30.
    QStringList keys{"meMCode"};
    for (int n = 1; n <= 10; ++n)
        keys << QStringLiteral("etCode%1").arg(n);
    for (int n = 1; n <= 10; ++n) {
        for (int m = 1; m <= 6; ++m)
            keys << QStringLiteral("cbRazd%1%2").arg(n).arg(m);
    }
    for (int n = 1; n <= 10; ++n)
        keys << QStringLiteral("cbForce%1").arg(n);
    for (int n = 11; n <= 30; ++n)
        keys << QStringLiteral("Edit%1").arg(n);
    EXPECT_EQ(file.Keys("formKeys"), keys);
    // File keys count from 1: etCode6 is page row index 5, which FillPage set to 8080, and
    // cbRazd62 is that row's partition 2 box, ticked.
    EXPECT_EQ(file.ReadString("formKeys", "etCode6"), "8080");
    EXPECT_EQ(file.ReadString("formKeys", "cbRazd62"), "1");
    EXPECT_EQ(file.ReadString("formKeys", "Edit30"), "");

    // The reset to defaults comes before the load, so the comparison proves the file restored the
    // rows.
    page->SetDefaults();
    ASSERT_EQ(LoadSettingsFile(path, form->SettingsTargets()), "");
    EXPECT_EQ(ShownRows(), filled);
    EXPECT_EQ(page->meMCode->text(), "4321");
}

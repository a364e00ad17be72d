#include "pages/f_LAN.h"
#include "shell/SettingsFile.h"
#include "support/WindowFixture.h"
#include "text/IniFile.h"
#include "ui_queue/StatusColour.h"
#include "widgets/FieldAccess.h"
#include "widgets/MaskEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QtTest/QTest>

#include <algorithm>
#include <functional>

// ---- Conversions ------------------------------------------------------------------------------
// ---- The page's rules -------------------------------------------------------------------------

namespace {

// Types the characters one key at a time, Cyrillic ones included.
void Type(QWidget* field, const QString& keys) {
    for (QChar c : keys) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &release);
    }
}

} // namespace

TEST(NetworkPageRules, FactoryDefaultsAndDhcpRule) {
    TformLAN page;
    EXPECT_EQ(page.etPswd->text(), "WispWisp");
    EXPECT_EQ(page.meRIP->EditText(), "000 . 000 . 000 . 000");
    EXPECT_EQ(page.mePort->EditText(), "00000");
    EXPECT_EQ(page.meMASK->EditText(), "255 . 255 . 255 . 000");
    EXPECT_EQ(page.meMac->EditText(), "FF:FF:FF:FF:FF:FF");
    EXPECT_TRUE(page.cbLAN->isHidden());
    EXPECT_FALSE(page.cbICMP->isChecked());

    const std::vector<QWidget*> fixedAddress{page.meMIP, page.meMASK, page.meGAT,
                                             page.lbMIP, page.lbMASK, page.lbGAT};
    const auto enabled = [&](bool expected) {
        for (QWidget* control : fixedAddress)
            EXPECT_EQ(control->isEnabled(), expected) << control->objectName().toStdString();
    };
    EXPECT_TRUE(page.rb1->isChecked());
    EXPECT_FALSE(page.rb2->isChecked());
    enabled(false);
    page.rb2->click();
    EXPECT_FALSE(page.rb1->isChecked());
    enabled(true);
    page.rb1->click();
    EXPECT_FALSE(page.rb2->isChecked());
    enabled(false);
}

// A field's tooltip says its factory default in words; the default itself stays as the page's rules
// and files take it.
TEST(NetworkPageRules, TooltipsSayTheDefaultsInWords) {
    TformLAN page;
    const struct {
        QWidget* field;
        const char* factory;
        const char* tip;
    } cases[] = {
        {page.cbICMP, "", "По умолчанию: выключено"},
        {page.rb1, "true", "По умолчанию: выбрано"},
        {page.rb2, "false", "По умолчанию: не выбрано"},
        {page.etPswd, "WispWisp", "По умолчанию: WispWisp"},
        {page.meRIP, "000 . 000 . 000 . 000", "По умолчанию: 000.000.000.000"},
        {page.meMASK, "255 . 255 . 255 . 000", "По умолчанию: 255.255.255.000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FactoryDefault(c.field), c.factory) << c.field->objectName().toStdString();
        EXPECT_EQ(c.field->toolTip(), c.tip) << c.field->objectName().toStdString();
    }
}

TEST(NetworkPageRules, TypingAnAddress) {
    TformLAN page;
    struct Case {
        const char* typed;
        const char* shown;
    };
    // Typed from the start of the field over what it shows: digits fill the octet, "." or a full
    // octet moves to the next, a short octet is its number; an octet gets the rule once finished.
    for (const Case& c :
         {Case{"192.168.1.10", "192 . 168 . 001 . 010"}, Case{"10.0.0.5", "010 . 000 . 000 . 005"},
          Case{"172.16.254.3", "172 . 016 . 254 . 003"}, Case{"192168001010", "192 . 168 . 001 . 010"},
          Case{"300", "255 . 000 . 000 . 000"}, Case{"25612", "255 . 012 . 000 . 000"},
          Case{"1x9.2", "019 . 002 . 000 . 000"}, Case{"1.2.3.4.5", "001 . 002 . 003 . 045"}}) {
        page.meRIP->SetEditText("000 . 000 . 000 . 000");
        page.meRIP->setCursorPosition(0);
        Type(page.meRIP, c.typed);
        QTest::keyClick(page.meRIP, Qt::Key_Return); // the entry is finished
        EXPECT_EQ(page.meRIP->EditText(), c.shown) << c.typed;
    }
    // Typed over a selection: the selection goes first.
    page.meRIP->SetEditText("192 . 168 . 001 . 010");
    QTest::keyClick(page.meRIP, Qt::Key_A, Qt::ControlModifier);
    Type(page.meRIP, "10.0.0.5");
    QTest::keyClick(page.meRIP, Qt::Key_Return);
    EXPECT_EQ(page.meRIP->EditText(), "010 . 000 . 000 . 005");
    // Backspace across a separator takes the last digit of the octet before it.
    page.meRIP->SetEditText("192 . 168 . 001 . 010");
    page.meRIP->setCursorPosition(6);
    QTest::keyClick(page.meRIP, Qt::Key_Backspace);
    Type(page.meRIP, "8");
    EXPECT_EQ(page.meRIP->EditText(), "198 . 168 . 001 . 010");
    // A write or a settings file takes an octet still being typed as the rule makes it.
    page.meRIP->setCursorPosition(18);
    Type(page.meRIP, "7");
    page.FinishTypedEntries();
    EXPECT_EQ(page.meRIP->EditText(), "198 . 168 . 001 . 007");
}

// Typed after a click, an address takes what was typed from the octet clicked in, wherever in it
// the click landed; a click past the end takes the last octet.
TEST(NetworkPageRules, TypingAnAddressAfterAClick) {
    TformLAN page;
    page.rb2->click();
    page.show();
    TMaskEdit* field = page.meMIP;
    // The point of the field whose click puts the cursor at a position.
    const auto pointOf = [&](int position) {
        for (int x = 0; x < field->width(); ++x) {
            const QPoint point(x, field->height() / 2);
            if (field->cursorPositionAt(point) == position)
                return point;
        }
        ADD_FAILURE() << "no point for position " << position;
        return QPoint();
    };
    struct Case {
        const char* what;
        std::function<QPoint()> click;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"inside the first octet", [&] { return pointOf(1); }, "192.168.1.20", "192 . 168 . 001 . 020"},
        {"at the end of the first octet", [&] { return pointOf(3); }, "10.0.0.5", "010 . 000 . 000 . 005"},
        {"inside the second octet", [&] { return pointOf(8); }, "16.1.20", "172 . 016 . 001 . 020"},
        {"at the start of the second octet", [&] { return pointOf(6); }, "16", "172 . 016 . 003 . 004"},
        {"past the end", [&] { return QPoint(field->width() - 3, field->height() / 2); }, "20",
         "172 . 002 . 003 . 020"},
    };
    for (const Case& c : cases) {
        field->SetEditText("172 . 002 . 003 . 004");
        QTest::mouseClick(field, Qt::LeftButton, {}, c.click());
        Type(field, c.typed);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(field->EditText(), c.shown) << c.what;
    }
    // A selection dragged over the field stays the installer's, as does Ctrl+A's.
    field->SetEditText("172 . 002 . 003 . 004");
    QTest::mouseClick(field, Qt::LeftButton, {}, pointOf(1));
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    Type(field, "10.0.0.5");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->EditText(), "010 . 000 . 000 . 005");
}

TEST(NetworkPageRules, TypingPortMacAndPassword) {
    TformLAN page;
    struct Case {
        QWidget* field;
        const char* start;
        const char* typed;
        const char* shown;
    };
    for (const Case& c : {
             Case{page.mePort, "00000", "8080", "08080"},
             Case{page.mePort, "00000", "65535", "65535"},
             Case{page.mePort, "08080", "9", "08080"}, // 80809 is no port: refused
             Case{page.mePort, "06553", "6", "06553"},
             Case{page.meMac, "FF:FF:FF:FF:FF:FF", "0a1-Gb2", "0A:1B:2F:FF:FF:FF"},
             Case{page.etPswd, "", "Ab1-я_ Z9", "Ab1Z9"},
             Case{page.etPswd, "", "abcdefghijkl", "abcdefghij"},
         }) {
        SetFieldText(c.field, c.start);
        if (auto* line = qobject_cast<QLineEdit*>(c.field))
            line->setCursorPosition(0);
        Type(c.field, QString::fromUtf8(c.typed));
        EXPECT_EQ(FieldText(c.field), QString::fromUtf8(c.shown)) << c.typed;
    }
    // Backspace takes the port's last digit; selecting all and typing starts a new number.
    page.mePort->SetEditText("08080");
    QTest::keyClick(page.mePort, Qt::Key_Backspace);
    EXPECT_EQ(page.mePort->EditText(), "00808");
    page.mePort->selectAll();
    Type(page.mePort, "21");
    EXPECT_EQ(page.mePort->EditText(), "00021");

    // A paste keeps to the typing rules.
    page.meMac->SetEditText("FF:FF:FF:FF:FF:FF");
    page.meMac->setCursorPosition(0);
    QGuiApplication::clipboard()->setText("00-1a-zz-2B");
    QTest::keyClick(page.meMac, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(page.meMac->EditText(), "00:1A:2B:FF:FF:FF");
    page.etPswd->setText("Wisp");
    page.etPswd->selectAll();
    QGuiApplication::clipboard()->setText("pass word");
    QTest::keyClick(page.etPswd, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(page.etPswd->text(), "Wisp");
}

// ---- Against the simulated panel --------------------------------------------------------------

namespace {

class NetworkPage : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        page = form->PageAs<TformLAN>(TPageId::LAN);
        ASSERT_NE(page, nullptr);
        form->ShowPage(page);
        ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    }
    void Read() {
        mark = Commands().size();
        form->tbtnReadClick();
        WaitForIdle();
    }
    void Write() {
        mark = Commands().size();
        form->tbtnWriteClick();
        WaitForIdle();
    }
    // Lines the panel heard since the last read or write began.
    std::vector<std::string> Sent() const {
        const auto lines = Commands();
        return {lines.begin() + std::ptrdiff_t(std::min(mark, lines.size())), lines.end()};
    }
    std::string State(std::string sim::PanelState::*field) {
        return panel->WithState([&](const sim::PanelState& s) { return s.*field; });
    }
    std::vector<QLabel*> Labels() const {
        return {page->lbPswd, page->lbRIP, page->lbPort, page->lbMac, page->lbMIP, page->lbMASK, page->lbGAT};
    }
    TformLAN* page = nullptr;
    size_t mark = 0;
};

} // namespace

TEST_F(NetworkPage, ReadShowsWhatThePanelHolds) {
    panel->WithState([](sim::PanelState& s) {
        s.networkPassword = "Secret42";
        s.serverAddress = "C0A8010A";
        s.serverPort = "1F90";
        s.macAddress = "00a1b2c3d4e5";
        s.panelAddress = "0A000002";
        s.subnetMask = "FFFF0000";
        s.gateway = "0A000001";
        s.services = "5"; // ICMP, WEB, static address, traffic saving on
    });
    Read();
    EXPECT_EQ(page->etPswd->text(), "Secret42");
    EXPECT_EQ(page->meRIP->EditText(), "192 . 168 . 001 . 010");
    EXPECT_EQ(page->mePort->EditText(), "08080");
    EXPECT_EQ(page->meMac->EditText(), "00:A1:B2:C3:D4:E5");
    EXPECT_EQ(page->meMIP->EditText(), "010 . 000 . 000 . 002");
    EXPECT_EQ(page->meMASK->EditText(), "255 . 255 . 000 . 000");
    EXPECT_EQ(page->meGAT->EditText(), "010 . 000 . 000 . 001");
    EXPECT_TRUE(page->cbICMP->isChecked());
    EXPECT_TRUE(page->cbWEB->isChecked());
    EXPECT_TRUE(page->cbLAN->isChecked());
    EXPECT_TRUE(page->rb2->isChecked());
    EXPECT_TRUE(page->meMIP->isEnabled());
    for (QLabel* label : Labels())
        EXPECT_EQ(StatusColour(label), kStatusBlue) << label->objectName().toStdString();
    EXPECT_EQ(Sent(),
              (std::vector<std::string>{"+ps", "+rip", "+prt", "+mac", "+mip", "+msk", "+gat", "+s"}));
}

// A field the panel does not answer for, or whose value does not fit, keeps what it showed before
// the read (not the default the clear put there), and a value that does not fit turns its label red.
TEST_F(NetworkPage, ValuesThatDoNotFitKeepTheFieldAndTurnTheLabelRed) {
    panel->WithState([](sim::PanelState& s) {
        s.serverAddress = "123";
        s.panelAddress = "0A80102"; // one digit short: a zero in front
        s.serverPort = "50";
        s.services = "10";
    });
    panel->SetFault("+mac", sim::Fault::Error);
    page->meRIP->SetEditText("010 . 010 . 010 . 010");
    page->meMac->SetEditText("12:34:56:78:9A:BC");
    page->cbICMP->setChecked(true);
    page->rb2->click();
    Read();
    EXPECT_EQ(page->meRIP->EditText(), "010 . 010 . 010 . 010");
    EXPECT_EQ(StatusColour(page->lbRIP), kStatusRed);
    EXPECT_EQ(page->meMac->EditText(), "12:34:56:78:9A:BC");
    EXPECT_EQ(StatusColour(page->lbMac), kStatusRed);
    EXPECT_EQ(page->meMIP->EditText(), "000 . 168 . 001 . 002");
    EXPECT_EQ(page->mePort->EditText(), "00080");
    EXPECT_EQ(StatusColour(page->lbGAT), kStatusBlue);
    // "+s" 10 is above 15: the service fields keep what they showed.
    EXPECT_TRUE(page->cbICMP->isChecked());
    EXPECT_TRUE(page->rb2->isChecked());
    EXPECT_TRUE(page->meMIP->isEnabled());
    EXPECT_FALSE(form->Memo1->toPlainText().contains("Ошибка при чтении настроек связи!"));
}

TEST_F(NetworkPage, ValueThatIsNotHexadecimalEndsTheRead) {
    panel->WithState([](sim::PanelState& s) {
        s.serverPort = "1F90";
        s.panelAddress = "0A00000X";
    });
    Read();
    EXPECT_EQ(page->mePort->EditText(), "08080"); // read before stays
    EXPECT_EQ(StatusColour(page->lbMIP), kStatusRed);
    EXPECT_TRUE(form->Memo1->toPlainText().contains("Ошибка при чтении настроек связи!"));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"+ps", "+rip", "+prt", "+mac", "+mip"}));
}

TEST_F(NetworkPage, WriteSendsTheFieldsAndThePanelKeepsThem) {
    page->etPswd->setText("Abc123");
    page->meRIP->SetEditText("192 . 168 . 001 . 010");
    page->mePort->SetEditText("08080");
    page->meMac->SetEditText("00:A1:B2:C3:D4:E5");
    page->rb2->click();
    page->meMIP->SetEditText("010 . 000 . 000 . 002");
    page->meMASK->SetEditText("255 . 255 . 000 . 000");
    page->meGAT->SetEditText("010 . 000 . 000 . 001");
    // The last octet of the server address is still being typed: the write takes it as a number.
    page->meRIP->setCursorPosition(18);
    QTest::keyClicks(page->meRIP, "7");
    Write();
    EXPECT_EQ(page->meRIP->EditText(), "192 . 168 . 001 . 007");
    EXPECT_EQ(Sent(),
              (std::vector<std::string>{"+ps=Abc123", "+rip=C0A80107", "+prt=1F90", "+mac=00A1B2C3D4E5",
                                        "+mip=0A000002", "+msk=FFFF0000", "+gat=0A000001", "+s=8"}));
    EXPECT_EQ(State(&sim::PanelState::networkPassword), "Abc123");
    EXPECT_EQ(State(&sim::PanelState::serverAddress), "C0A80107");
    EXPECT_EQ(State(&sim::PanelState::serverPort), "1F90");
    EXPECT_EQ(State(&sim::PanelState::macAddress), "00A1B2C3D4E5");
    EXPECT_EQ(State(&sim::PanelState::panelAddress), "0A000002");
    EXPECT_EQ(State(&sim::PanelState::subnetMask), "FFFF0000");
    EXPECT_EQ(State(&sim::PanelState::gateway), "0A000001");
    EXPECT_EQ(State(&sim::PanelState::services), "8"); // all cleared, static address
    for (QLabel* label : Labels())
        EXPECT_EQ(StatusColour(label), kStatusBlue) << label->objectName().toStdString();

    // All four options set.
    page->cbICMP->click();
    page->cbWEB->click();
    page->cbLAN->setChecked(true);
    page->rb1->click();
    page->mePort->SetEditText("65535");
    Write();
    EXPECT_EQ(State(&sim::PanelState::services), "7");
    EXPECT_EQ(State(&sim::PanelState::serverPort), "FFFF");
}

TEST_F(NetworkPage, ErrorReplyToTheServerAddressEndsTheWrite) {
    panel->SetFault("+rip=", sim::Fault::Error);
    Write();
    EXPECT_EQ(StatusColour(page->lbRIP), kStatusRed);
    EXPECT_EQ(StatusColour(page->lbPswd), kStatusBlue);
    // Three attempts, nothing after them.
    EXPECT_EQ(Sent(),
              (std::vector<std::string>{"+ps=WispWisp", "+rip=00000000", "+rip=00000000", "+rip=00000000"}));
}

// A write-all reads the panel first (its comparison and backup): its writes are the lines that send
// a value.
TEST_F(NetworkPage, ReadAllAndWriteAllTakeEachNetworkCommandOnce) {
    page->mePort->SetEditText("00080");
    for (bool write : {true, false}) {
        if (!write)
            panel->WithState([](sim::PanelState& s) { s.serverPort = "1F90"; });
        ModalScript script;
        script.Then([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                    [](QWidget* modal) { static_cast<QMessageBox*>(modal)->accept(); });
        mark = Commands().size();
        if (write)
            form->tbtnWriteAllClick();
        else
            form->tbtnReadAllClick();
        WaitForIdle();
        EXPECT_TRUE(WaitUntil([&] { return script.Finished(); }));
        std::vector<std::string> names;
        for (const std::string& line : Sent()) {
            if (!write || line.find('=') != std::string::npos)
                names.push_back(line.substr(0, line.find('=')));
        }
        for (const char* name : {"+ps", "+rip", "+prt", "+mac", "+mip", "+msk", "+gat", "+s"})
            EXPECT_EQ(std::count(names.begin(), names.end(), std::string(name)), 1) << name << " " << write;
    }
    EXPECT_EQ(page->mePort->EditText(), "08080");
}

TEST_F(NetworkPage, SettingsFileKeepsThePage) {
    page->etPswd->setText("Pass1");
    page->meRIP->SetEditText("192 . 168 . 001 . 010");
    page->mePort->SetEditText("00443");
    page->meMac->SetEditText("00:A1:B2:C3:D4:E5");
    page->cbWEB->click();
    page->cbLAN->setChecked(true);
    page->rb2->click();
    page->meGAT->SetEditText("010 . 000 . 000 . 001");
    const QString path = dir.filePath("network.ini");
    ASSERT_EQ(SaveSettingsFile(path, form->SettingsTargets()), "");

    page->RestoreDefaults();
    EXPECT_TRUE(page->rb1->isChecked());
    ASSERT_EQ(LoadSettingsFile(path, form->SettingsTargets()), "");
    EXPECT_EQ(page->etPswd->text(), "Pass1");
    EXPECT_EQ(page->meRIP->EditText(), "192 . 168 . 001 . 010");
    EXPECT_EQ(page->mePort->EditText(), "00443");
    EXPECT_EQ(page->meMac->EditText(), "00:A1:B2:C3:D4:E5");
    EXPECT_TRUE(page->cbWEB->isChecked());
    EXPECT_TRUE(page->cbLAN->isChecked());
    EXPECT_FALSE(page->cbICMP->isChecked());
    EXPECT_TRUE(page->rb2->isChecked());
    EXPECT_TRUE(page->meGAT->isEnabled()); // the DHCP rule ran after the load
    EXPECT_EQ(page->meGAT->EditText(), "010 . 000 . 000 . 001");

    // Values with blanks (the file trims those at the ends): each character lands in its own
    // position and the rules make the blanks zeros.
    TIniFile ini;
    ASSERT_EQ(ini.Open(path), "");
    ini.WriteString("formLAN", "meMac", " B:CD:EF:01:23:45");
    ini.WriteString("formLAN", "mePort", "1 443");
    ini.WriteString("formLAN", "rb1", "1");
    ini.WriteString("formLAN", "rb2", "0");
    ASSERT_EQ(ini.Save(), "");
    ASSERT_EQ(LoadSettingsFile(path, form->SettingsTargets()), "");
    EXPECT_EQ(page->meMac->EditText(), "0B:CD:EF:01:23:45");
    EXPECT_EQ(page->mePort->EditText(), "10443");
    EXPECT_TRUE(page->rb1->isChecked());
    EXPECT_FALSE(page->meGAT->isEnabled());

    // What was loaded is what is written.
    Write();
    EXPECT_EQ(State(&sim::PanelState::macAddress), "0BCDEF012345");
    EXPECT_EQ(State(&sim::PanelState::serverPort), "28CB");
    EXPECT_EQ(State(&sim::PanelState::services), "6"); // DHCP and WEB, traffic saving on
}

// The field holds ten characters: a longer password from the panel is not cut silently, and a write
// never sends a cut one.
TEST_F(NetworkPage, PasswordLongerThanTheFieldKeepsTheFieldAndSaysSo) {
    page->etPswd->setText("Mine");
    panel->WithState([](sim::PanelState& s) { s.networkPassword = "ABCDEFGHIJKLMN"; });
    Read();
    EXPECT_EQ(page->etPswd->text(), "Mine");
    EXPECT_EQ(StatusColour(page->lbPswd), kStatusRed);
    EXPECT_TRUE(form->Memo1->toPlainText().contains("Пароль в панели длиннее 10 символов"));
    Write();
    for (const std::string& line : Sent())
        EXPECT_NE(line, "+ps=ABCDEFGHIJ");
}

/*
 * Drives the Common page through the window against the simulated panel, with the link connected
 * in SetUp. Read and Write click the window's toolbar actions and wait until the queue is idle;
 * State copies one member of the panel state through a pointer-to-member inside WithState. The
 * tests check the fields shown after a read and the status colour of each label, the exact
 * commands and their order, and what the panel holds after a write. They also cover the object
 * number's input filter for typing, paste and insert, the writing of system texts from the message
 * catalogue, and the service buttons, which follow the connection.
 */
#include "link/Modem.h"
#include "pages/MsgFileU.h"
#include "pages/f_common.h"
#include "protocol/DevOrvel.h"
#include "support/WindowFixture.h"
#include "text/Cp1251.h"
#include "ui_queue/StatusColour.h"
#include "widgets/MaskEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>
namespace {

// Fixture connected to the simulated panel with the Common page shown.
class CommonPage : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
        page = form->PageAs<TformCommon>(TPageId::Common);
        form->ShowPage(page);
    }
    void Read() {
        form->tbtnReadClick();
        WaitForIdle();
    }
    void Write() {
        form->tbtnWriteClick();
        WaitForIdle();
    }
    // Reads one field of the panel state under its lock and returns a copy, for example
    // State(&sim::PanelState::siren).
    template <typename T> T State(T sim::PanelState::*field) {
        return panel->WithState([&](const sim::PanelState& s) { return s.*field; });
    }
    TformCommon* page = nullptr;
};

} // namespace

TEST_F(CommonPage, ReadShowsWhatThePanelHolds) {
    panel->WithState([](sim::PanelState& s) {
        s.objectNumber = "1A2B";
        // The panel's clock comes unpadded and time first; the page shows it date first, with two
        // digits in each part.
        s.clock = "23:59:7 31/12/9";
        s.masterKey = "0420";
        s.alarmButtonMode = '2';
        s.siren = true;
    });
    // A value different from the panel's, so the read visibly replaces it.
    page->etO->setText("FFFF");
    Read();
    EXPECT_EQ(page->etO->text(), "1A2B");
    EXPECT_EQ(page->etTime->text(), "31/12/09 23:59:07");
    EXPECT_EQ(page->meMasterKey->text(), "0420");
    EXPECT_TRUE(page->rbAlarmBtnOn4->isChecked());
    EXPECT_TRUE(page->cbSyr->isChecked());
    // Each label a reply arrived for turns blue.
    for (QLabel* label : {page->lbO, page->lbetTime, page->lbKey, page->lbAlarmBtnOn, page->lbAlarmBtnOn4,
                          page->lbAlarmBtnOff, page->lbSyr})
        EXPECT_EQ(StatusColour(label), kStatusBlue) << label->objectName().toStdString();
    const auto commands = Commands();
    // The read ends with one request per field: object number, clock, master key, alarm-button
    // mode and siren.
    EXPECT_EQ(std::vector<std::string>(commands.end() - 5, commands.end()),
              (std::vector<std::string>{"+o", "+AC", "+FMR", "+C", "+yt"}));
}

TEST_F(CommonPage, UnknownAlarmModeSelectsNothingButConfirmsTheLabels) {
    panel->WithState([](sim::PanelState& s) {
        s.alarmButtonMode = '5';
        s.siren = false;
    });
    // The user's choice of Off stands, because an unknown mode from the panel checks no radio
    // button.
    page->rbAlarmBtnOff->click();
    page->cbSyr->setChecked(true);
    Read();
    EXPECT_TRUE(page->rbAlarmBtnOff->isChecked());
    EXPECT_EQ(StatusColour(page->lbAlarmBtnOn4), kStatusBlue);
    EXPECT_FALSE(page->cbSyr->isChecked()); // "+yt" 0 clears it
}

// The clear rule empties the page before a read; a field the panel does not answer for gets its
// value back instead of staying empty (and being written so later).
TEST_F(CommonPage, FieldWithoutReplyKeepsItsValueAndTurnsRed) {
    // Silence gives no reply at all and EchoOnly gives the echo without a value; both count as an
    // unanswered field.
    panel->SetFault("+yt", sim::Fault::Silence);
    panel->SetFault("+AC", sim::Fault::EchoOnly);
    page->cbSyr->setChecked(true);
    page->etTime->setText("01/02/11 09:05:03");
    Read();
    EXPECT_TRUE(page->cbSyr->isChecked());
    // The clock is no setting: an old time beside the red label would pass for the panel's.
    EXPECT_EQ(page->etTime->text(), "");
    EXPECT_EQ(StatusColour(page->lbSyr), kStatusRed);
    EXPECT_EQ(StatusColour(page->lbetTime), kStatusRed);
    EXPECT_EQ(StatusColour(page->lbO), kStatusBlue);
}

TEST_F(CommonPage, WriteSendsTheFieldsAndThePanelKeepsThem) {
    // A one-digit object number is sent padded to four digits, and the field is rewritten with the
    // padded value.
    page->etO->setText("7");
    page->meMasterKey->setText("1234");
    page->rbAlarmBtnOff->click();
    page->cbSyr->setChecked(true);
    Write();
    EXPECT_EQ(State(&sim::PanelState::objectNumber), "0007");
    EXPECT_EQ(State(&sim::PanelState::masterKey), "1234");
    // The Off button is mode '1' and the On4 button is mode '2', as the second write below
    // confirms.
    EXPECT_EQ(State(&sim::PanelState::alarmButtonMode), '1');
    EXPECT_TRUE(State(&sim::PanelState::siren));
    EXPECT_EQ(page->etO->text(), "0007");
    for (QLabel* label : {page->lbO, page->lbKey, page->lbAlarmBtnOff, page->lbSyr})
        EXPECT_EQ(StatusColour(label), kStatusBlue) << label->objectName().toStdString();
    const auto commands = Commands();
    // A write sends no clock: the commands are the object number, master key, mode and siren only.
    EXPECT_EQ(std::vector<std::string>(commands.end() - 4, commands.end()),
              (std::vector<std::string>{"+o=0007", "+FMW=1234", "+C=1", "+yt=1"}));

    page->rbAlarmBtnOn4->click();
    page->cbSyr->setChecked(false);
    Write();
    EXPECT_EQ(State(&sim::PanelState::alarmButtonMode), '2');
    EXPECT_FALSE(State(&sim::PanelState::siren));
}

TEST_F(CommonPage, ZeroOrEmptyObjectNumberBecomesTheFactoryDefault) {
    // "0000" and the empty text both end as 0050 on the panel and on the page, whatever the panel
    // held before.
    for (const char* text : {"0000", ""}) {
        panel->WithState([](sim::PanelState& s) { s.objectNumber = "1111"; });
        page->etO->setText(text);
        Write();
        EXPECT_EQ(State(&sim::PanelState::objectNumber), "0050") << text;
        EXPECT_EQ(page->etO->text(), "0050") << text;
    }
}

TEST_F(CommonPage, ErrorReplyEndsTheRemainingSteps) {
    panel->SetFault("+o=", sim::Fault::Error);
    page->etO->setText("1234");
    panel->ClearReceived();
    Write();
    EXPECT_EQ(StatusColour(page->lbO), kStatusRed);
    for (const std::string& command : Commands())
        EXPECT_EQ(command, "+o=1234"); // all three attempts, nothing after them
    // The panel keeps the 0050 it started with.
    EXPECT_EQ(State(&sim::PanelState::objectNumber), "0050");
}

TEST_F(CommonPage, ObjectNumberTakesOnlyHexDigitsInUpperCase) {
    page->etO->clear();
    page->etO->setFocus();
    for (const char* typed : {"a", "g", "1", "-", "F", "z", "0"}) {
        // Raw key events with text, so they go through the field's key filter as typed characters
        // do.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(typed));
        QApplication::sendEvent(page->etO, &press);
    }
    // Letters a to f become upper case, and g, - and z are dropped: "a g 1 - F z 0" leaves A1F0.
    EXPECT_EQ(page->etO->text(), "A1F0");
}

// Pasting or inserting obeys the typing rule: only hexadecimal digits, upper case.
TEST_F(CommonPage, ObjectNumberTakesPastedAndInsertedTextLikeTypedText) {
    struct Case {
        const char* in;
        const char* shown;
    };
    // Non-hex characters are dropped, letters are raised and at most four digits are kept: "12345"
    // shows as "1234".
    for (const Case& c : {Case{"ZZ12", "12"}, Case{"ab", "AB"}, Case{"1-f", "1F"}, Case{"12345", "1234"}}) {
        QGuiApplication::clipboard()->setText(c.in);
        page->etO->selectAll();
        QTest::keyClick(page->etO, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(page->etO->text(), c.shown) << "paste " << c.in;

        // A drop inserts its text the way insert() does.
        page->etO->clear();
        page->etO->insert(c.in);
        EXPECT_EQ(page->etO->text(), c.shown) << "insert " << c.in;
    }
    // The write then sends what the field shows.
    page->etO->setText("");
    QGuiApplication::clipboard()->setText("ZZ12");
    QTest::keyClick(page->etO, Qt::Key_V, Qt::ControlModifier);
    Write();
    // The pasted "12" is sent padded, as a typed value would be.
    EXPECT_EQ(State(&sim::PanelState::objectNumber), "0012");
    EXPECT_EQ(StatusColour(page->lbKey), kStatusBlue); // the rest of the write went on
}

// Without Messages.txt every text would be a blank: nothing is sent and the log says why.
TEST_F(CommonPage, WriteTextsWithoutCatalogueSendsNothing) {
    // The window is closed and reopened so that it starts without the catalogue.
    form->tbtnDisconnectClick();
    CloseWindow();
    ASSERT_TRUE(QFile::remove(dir.filePath("Messages.txt")));
    ModalScript script;
    // Opening without the catalogue shows a message box, which the script accepts so the window
    // can finish opening.
    script.Then([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                [](QWidget* modal) { static_cast<QMessageBox*>(modal)->accept(); });
    OpenWindow();
    ASSERT_TRUE(WaitUntil([&] { return script.Finished(); }));
    ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    panel->ClearReceived();
    form->PageAs<TformCommon>(TPageId::Common)->btnWriteText->click();
    WaitForIdle();
    // No command starts with "+AD", which is the text-slot write.
    for (const std::string& command : Commands())
        EXPECT_NE(command.substr(0, 3), "+AD") << command;
    EXPECT_TRUE(form->Memo1->toPlainText().contains("Текстовые сообщения не записаны"));
}

TEST_F(CommonPage, WriteTextsFillsTheSystemSlotsFromTheCatalogue) {
    form->PageAs<TformCommon>(TPageId::Common)->btnWriteText->click();
    WaitForIdle();
    // Each system slot holds its catalogue text, converted to CP1251, and no text is the
    // single-space blank.
    for (int slot = 0; slot < int(kSystemTextKeys.size()); ++slot) {
        const QString text = form->Catalogue().TextOfCode(QLatin1String(kSystemTextKeys[size_t(slot)]));
        EXPECT_NE(text, " ") << slot;
        EXPECT_EQ(panel->WithState([&](const sim::PanelState& s) { return s.texts[size_t(slot)]; }),
                  ToCp1251(text).toStdString())
            << slot;
    }
}

TEST_F(CommonPage, WriteTextsStopsAtTheFirstFailingSlot) {
    panel->SetFault("+AD05", sim::Fault::Error);
    panel->ClearReceived();
    form->PageAs<TformCommon>(TPageId::Common)->btnWriteText->click();
    WaitForIdle();
    std::vector<std::string> sentSlots;
    for (const std::string& command : Commands())
        sentSlots.push_back(command.substr(0, 5));
    // Slots 0 to 4 go once each; slot 5 is tried three times and nothing is sent after it.
    EXPECT_EQ(sentSlots, (std::vector<std::string>{"+AD00", "+AD01", "+AD02", "+AD03", "+AD04", "+AD05",
                                                   "+AD05", "+AD05"}));
    EXPECT_TRUE(
        panel->WithState([](const sim::PanelState& s) { return s.texts[5].empty() && !s.texts[4].empty(); }));
}

TEST_F(CommonPage, ServiceButtonsFollowTheConnection) {
    // The service buttons start enabled while connected and are all disabled once the link is
    // dropped.
    EXPECT_TRUE(page->btnStop->isEnabled());
    form->tbtnDisconnectClick();
    for (QPushButton* button :
         {page->btnStop, page->btnStart, page->btnReboot, page->btLamptest, page->btnWriteText})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
}

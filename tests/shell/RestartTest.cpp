/*
 * Checks that settings survive closing and reopening the window, and that file problems are
 * reported without losing data. Tests edit the common page and the connect dialog, close the
 * window, then read current.ini as raw bytes before reopening. The exact bytes fix the section
 * order, CRLF line ends and key order, not just the values that come back. Other tests cover the
 * save and load commands, a missing message catalogue, and an unreadable current.ini next to an
 * unwritable windows.ini, counting how many message boxes each raises.
 */
#include "pages/MsgFileU.h"
#include "pages/f_common.h"
#include "shell/ConnectDlg.h"
#include "shell/SettingsFile.h"
#include "support/WindowFixture.h"
#include "widgets/MaskEdit.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>

namespace {

using Settings = WindowFixture;

void EditCommonPage(TformCommon& page) {
    page.etO->setText("0ABC");
    page.meMasterKey->setText("1234");
    // Clicking, not setChecked, lets the radio group uncheck the other alarm buttons as a user
    // click would.
    page.rbAlarmBtnOff->click();
    page.cbSyr->setChecked(true);
    page.etTime->setText("01/02/11 09:05:03");
}

void ExpectEditedCommonPage(TformCommon& page) {
    EXPECT_EQ(page.etO->text(), "0ABC");
    EXPECT_EQ(page.meMasterKey->text(), "1234");
    EXPECT_TRUE(page.rbAlarmBtnOff->isChecked());
    EXPECT_FALSE(page.rbAlarmBtnOn->isChecked());
    EXPECT_TRUE(page.cbSyr->isChecked());
    EXPECT_EQ(page.etTime->text(), "01/02/11 09:05:03");
}

} // namespace

TEST_F(Settings, EverythingComesBackAfterARestart) {
    EditCommonPage(*form->PageAs<TformCommon>(TPageId::Common));
    form->ConnectDialog().ComPorts->setEditText("/dev/ttyS3");
    form->ConnectDialog().meMasterKey->setText("4321");
    form->setGeometry(120, 90, 900, 650);
    const QRect geometry = form->geometry();
    CloseWindow();

    QFile current(dir.filePath("current.ini"));
    ASSERT_TRUE(current.open(QIODevice::ReadOnly));
    const QByteArray text = current.readAll();
    // [Connect] has to be the very first section, with CRLF line ends, ComPort and then MasterKey.
    EXPECT_TRUE(text.startsWith("[Connect]\r\nComPort=/dev/ttyS3\r\nMasterKey=4321\r\n"))
        << text.left(80).constData();
    // The key order is fixed, and every radio button of the alarm group is stored, including
    // rbAlarmBtnOn4, which was never touched.
    EXPECT_TRUE(text.contains(
        "[formCommon]\r\netTime=01/02/11 09:05:03\r\netO=0ABC\r\nmeMasterKey=1234\r\ncbSyr=1\r\n"
        "rbAlarmBtnOff=1\r\nrbAlarmBtnOn4=0\r\nrbAlarmBtnOn=0\r\n"))
        << text.constData();

    OpenWindow();
    ExpectEditedCommonPage(*form->PageAs<TformCommon>(TPageId::Common));
    EXPECT_EQ(form->ConnectDialog().ComPorts->currentText(), "/dev/ttyS3");
    EXPECT_EQ(form->ConnectDialog().meMasterKey->text(), "4321");
    // Geometry is read back after setGeometry because the window may adjust the requested
    // rectangle.
    EXPECT_EQ(form->geometry(), geometry);
}

TEST_F(Settings, SaveAndLoadCommandsCarryTheCommonPage) {
    EditCommonPage(*form->PageAs<TformCommon>(TPageId::Common));
    const QString path = dir.filePath("objekt.ini");
    ASSERT_EQ(SaveSettingsFile(path, form->SettingsTargets()), "");
    ModalScript confirm;
    confirm.Then([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                 [](QWidget* modal) { static_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click(); });
    form->N2Click(); // all defaults
    // The box is shown and answered inside N2Click, so the script must already be finished when it
    // returns.
    ASSERT_TRUE(confirm.Finished());
    // These defaults differ from every edited value, so a passing load afterwards proves the file
    // was actually read.
    EXPECT_EQ(form->PageAs<TformCommon>(TPageId::Common)->etO->text(), "0050");
    EXPECT_TRUE(form->PageAs<TformCommon>(TPageId::Common)->rbAlarmBtnOn->isChecked());
    EXPECT_FALSE(form->PageAs<TformCommon>(TPageId::Common)->cbSyr->isChecked());
    ASSERT_EQ(LoadSettingsFile(path, form->SettingsTargets()), "");
    ExpectEditedCommonPage(*form->PageAs<TformCommon>(TPageId::Common));
}

TEST_F(Settings, MissingCatalogueIsReportedOnceAndTheToolStarts) {
    CloseWindow();
    // With the window closed, the catalogue file is deleted before the next start, which then has
    // to cope without it.
    ASSERT_TRUE(QFile::remove(dir.filePath("Messages.txt")));
    QStringList boxes;
    ModalScript script;
    script.Then([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                [&](QWidget* modal) {
                    boxes << static_cast<QMessageBox*>(modal)->text();
                    static_cast<QMessageBox*>(modal)->accept();
                });
    OpenWindow();
    Pump(300);
    // Exactly one box shows that the missing file is reported once, not on every lookup.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(dir.filePath("Messages.txt")));
    EXPECT_EQ(form->Catalogue().count(), 0);
    // With an empty catalogue, an unknown code yields a single space, not an empty string.
    EXPECT_EQ(form->Catalogue().TextOfCode("1301"), " ");
}

// A current.ini that exists but cannot be read is said once at start and left as it is at exit;
// a windows.ini that cannot be written is said at exit like a failed current.ini.
TEST_F(Settings, UnreadableFilesAreSaidAndNotOverwritten) {
    CloseWindow();
    const QString current = dir.filePath("current.ini");
    QFile::remove(current);
    QFile::remove(dir.filePath("windows.ini"));
    // A directory named current.ini exists but cannot be opened as a file, and its kept child
    // shows later whether it was replaced.
    ASSERT_TRUE(QDir().mkpath(current + "/kept"));           // exists, cannot be read as a file
    ASSERT_TRUE(QDir().mkpath(dir.filePath("windows.ini"))); // cannot be written as a file
    QStringList boxes;
    ModalScript script;
    script
        .Then([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
              [&](QWidget* modal) {
                  boxes << static_cast<QMessageBox*>(modal)->text();
                  static_cast<QMessageBox*>(modal)->accept();
              })
        .Then([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
              [&](QWidget* modal) {
                  boxes << static_cast<QMessageBox*>(modal)->text();
                  static_cast<QMessageBox*>(modal)->accept();
              });
    OpenWindow();
    // Exactly one box is expected at start, for current.ini; the windows.ini problem only shows at
    // exit.
    ASSERT_TRUE(WaitUntil([&] { return boxes.size() == 1; })) << boxes.join(" / ").toStdString();
    EXPECT_TRUE(boxes[0].contains(QDir::toNativeSeparators(current))) << boxes[0].toStdString();
    CloseWindow();
    ASSERT_EQ(boxes.size(), 2); // one more, at exit: windows.ini only
    EXPECT_TRUE(boxes[1].contains(QDir::toNativeSeparators(dir.filePath("windows.ini"))))
        << boxes[1].toStdString();
    // The unreadable current.ini is not written at exit, so it raises no second complaint.
    EXPECT_FALSE(boxes[1].contains("current.ini")) << boxes[1].toStdString();
    EXPECT_TRUE(QFileInfo(current + "/kept").isDir());
    // Hidden files are included in the listing, so no file with current in its name was created as
    // a replacement or a temporary copy.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter("current"), QStringList());
}

/*
 * Tests of the main window as the installer meets it: the title, the standard button and file
 * dialog texts, menu Alt letters, what Enter does at risky questions, clipboard keys, tab order,
 * status marks and words, and whether layouts show their texts whole. The Screens fixture runs the
 * application's own configuration before the shared window fixture builds the window, so every
 * test sees the window set up as at program start. Modal windows are answered by ModalScript steps
 * queued before the action that opens them. Each step names the kind of modal it takes and what to
 * do with it. The last test checks nothing and only saves screenshots when disabled tests are run.
 */
#include "firmware/fUpdateIns.h"
#include "firmware/fUpdateInsertion.h"
#include "history/HistoryCsvDlg.h"
#include "history/f_history.h"
#include "link/Modem.h"
#include "pages/MsgFileU.h"
#include "pages/f_common.h"
#include "pages/f_sh.h"
#include "protocol/OpCodes.h"
#include "shell/Application.h"
#include "shell/Compare.h"
#include "shell/ConnectDlg.h"
#include "shell/SettingsFile.h"
#include "shell/fWaiting.h"
#include "sim/HistoryLog.h"
#include "support/WindowFixture.h"
#include "ui_queue/StatusColour.h"
#include "widgets/MaskEdit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QtTest/QTest>

namespace {

// The window as the program starts it: with the application's own set-up.
class Screens : public WindowFixture {
  protected:
    // ConfigureApplication comes first so the window is built under the application-wide set-up;
    // the checks of standard button texts below run under it.
    void SetUp() override {
        ConfigureApplication(*qApp);
        WindowFixture::SetUp();
    }
    TformCommon* Common() { return form->PageAs<TformCommon>(TPageId::Common); }
    // Shows the window and waits until it takes the keyboard.
    void ShowActive() {
        // Key clicks and shortcuts reach a window only once it is active. The ASSERT inside this
        // void helper leaves only the helper, not the calling test.
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
};

// Removes every '&' so mnemonic markers do not affect text comparisons. For example, "&Да" becomes
// "Да". The argument is taken by value, so the caller's string is left as it was.
QString Plain(QString text) {
    return text.remove(u'&');
}

// Presses Enter in the next message box, as an installer who does not read it would.
void EnterAtNextMessageBox(ModalScript& script, QString* text = nullptr) {
    // The step takes the first modal that is a QMessageBox. It records the box's text, if a
    // pointer was given, before pressing Return. Return clicks the box's default button, so the
    // test learns which answer that default gives.
    script.Then([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                [text](QWidget* modal) {
                    if (text)
                        *text = static_cast<QMessageBox*>(modal)->text();
                    QTest::keyClick(modal, Qt::Key_Return);
                });
}

} // namespace

// The title is joined to the display name the way the desktop shows it, and the program's name
// must appear exactly once in the result.
TEST_F(Screens, TitleNamesTheProgramOnce) {
    // The desktop appends a display name to every title; the main title holds the name already.
    const QString shown =
        form->windowTitle() + QStringLiteral(" — ") + QGuiApplication::applicationDisplayName();
    EXPECT_EQ(shown.count(QStringLiteral("Орвел 11")), 1) << shown.toStdString();
}

// The check is of translated texts with the mnemonic '&' removed. Yes, No and Cancel are all
// requested so that each button exists.
TEST_F(Screens, StandardButtonsAndDialogsSpeakRussian) {
    QMessageBox box(QMessageBox::Question, "t", "q",
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(Plain(box.button(QMessageBox::Yes)->text()), "Да");
    EXPECT_EQ(Plain(box.button(QMessageBox::No)->text()), "Нет");
    EXPECT_EQ(Plain(box.button(QMessageBox::Cancel)->text()), "Отмена");
    QFileDialog dialog;
    // Without the non-native option the dialog may have no Qt child widgets, and findChild would
    // find no button box to inspect.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(Plain(buttons->button(QDialogButtonBox::Save)->text()), "Сохранить");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    EXPECT_EQ(Plain(buttons->button(QDialogButtonBox::Open)->text()), "Открыть");
}

// Enter at a destructive question keeps what it would destroy.
// Every menu and every entry has an Alt letter, none shared within its bar or menu.
TEST_F(Screens, MenusHaveTheirOwnAltLetters) {
    // Gives the lower-cased character after the first '&', or a null QChar when there is none or
    // '&' is last. For example, "&Файл" gives 'ф', and "&A" and "&a" count as the same letter.
    const auto letterOf = [](const QString& text) {
        const qsizetype at = text.indexOf(u'&');
        return at < 0 || at + 1 >= text.size() ? QChar() : text[at + 1].toLower();
    };
    QSet<QChar> titles;
    // titles collects the letters across the whole menu bar. entries starts empty for each menu,
    // so a letter may recur in two different menus but not twice in one.
    for (QAction* title : form->menuBar()->actions()) {
        const QChar letter = letterOf(title->text());
        EXPECT_FALSE(letter.isNull()) << title->text().toStdString();
        EXPECT_FALSE(titles.contains(letter)) << title->text().toStdString();
        titles.insert(letter);
        QSet<QChar> entries;
        for (QAction* entry : title->menu()->actions()) {
            // Separators have no text and so no letter to check.
            if (entry->isSeparator())
                continue;
            const QChar own = letterOf(entry->text());
            EXPECT_FALSE(own.isNull()) << entry->text().toStdString();
            EXPECT_FALSE(entries.contains(own)) << entry->text().toStdString();
            entries.insert(own);
        }
    }
    EXPECT_EQ(Plain(form->mnuReadAll->text()), "Прочитать все настройки");
}

TEST_F(Screens, EnterAtAllDefaultsKeepsThePages) {
    // etO is set to a non-default value so that a reset would be visible. N2 is enabled by hand
    // before being triggered.
    Common()->etO->setText("1234");
    form->N2->setEnabled(true);
    ModalScript refused;
    QString question;
    EnterAtNextMessageBox(refused, &question);
    form->N2->trigger();
    // The question is modal, so the script's answer is checked straight after trigger returns,
    // with no waiting.
    ASSERT_TRUE(refused.Finished());
    EXPECT_FALSE(question.isEmpty());
    EXPECT_EQ(Common()->etO->text(), "1234");

    ModalScript accepted;
    accepted.Then(
        [](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
        [](QWidget* modal) { static_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click(); });
    form->N2->trigger();
    ASSERT_TRUE(accepted.Finished());
    // Only after Yes does etO show the default "0050".
    EXPECT_EQ(Common()->etO->text(), "0050");
}

TEST_F(Screens, EnterInTheFlashDialogsDoesNotFlash) {
    // The spies count clicks. Return on the dialog must reach btnExit and never btnUpdateVer.
    TformUpdateIns& flash = form->UpdateDialog();
    QSignalSpy flashed(flash.btnUpdateVer, &QPushButton::clicked);
    QSignalSpy left(flash.btnExit, &QPushButton::clicked);
    flash.show();
    QTest::keyClick(&flash, Qt::Key_Return);
    EXPECT_EQ(flashed.count(), 0);
    EXPECT_EQ(left.count(), 1);

    TformUpdateInsertion& fromFile = form->UpdateInsertionDialog();
    QSignalSpy accepted(&fromFile, &QDialog::accepted);
    fromFile.show();
    // Return typed in etPath must close the second dialog without emitting accepted.
    fromFile.etPath->setFocus();
    QTest::keyClick(fromFile.etPath, Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_FALSE(fromFile.isVisible());
}

TEST_F(Screens, EnterAtTheEraseQuestionKeepsTheLog) {
    ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    auto* history = form->PageAs<TformHistory>(TPageId::History);
    ModalScript script;
    // Enter at the first box of the erase. Pump then gives any follow-up question time to open
    // before the test checks that none did.
    EnterAtNextMessageBox(script);
    history->btnClear->click();
    ASSERT_TRUE(script.Finished());
    Pump(50);
    EXPECT_FALSE(QApplication::activeModalWidget()); // no further question
    const auto commands = Commands();
    // No +FH command went out, and the connection stays up.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "+FH"), 0);
    EXPECT_TRUE(form->Connected());
}

TEST_F(Screens, CopyAndCutTakeSelectedTextOnly) {
    // The copy keys are tried only once the window is active, since shortcuts are not delivered
    // otherwise.
    ShowActive();
    {
        bool dialogShown = false;
        ModalScript noDialog(1000);
        // This step matches any modal at all, so dialogShown catches a dialog opened wrongly by
        // Ctrl+C or Ctrl+X. The braces destroy noDialog before connectDialog is queued.
        noDialog.Then([](QWidget*) { return true; },
                      [&](QWidget* modal) {
                          dialogShown = true;
                          static_cast<QDialog*>(modal)->reject();
                      });
        QLineEdit* object = Common()->etO;
        object->setFocus();
        object->selectAll();
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(object, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "0050");
        // Ctrl+X cuts the selected "0050", leaving the field empty, and the window must still be
        // shown afterwards.
        QTest::keyClick(object, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(object->text(), "");
        EXPECT_TRUE(form->isVisible()); // not the exit short-cut

        form->Memo1->setPlainText("строка журнала");
        form->Memo1->setFocus();
        form->Memo1->selectAll();
        QTest::keyClick(form->Memo1, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "строка журнала");
        // Gives a wrongly triggered dialog time to appear before dialogShown is checked.
        Pump(100);
        EXPECT_FALSE(dialogShown);
    }

    // Elsewhere the key is the window's: Ctrl+C connects.
    ModalScript connectDialog;
    bool connectShown = false;
    connectDialog.Then([](QWidget* modal) { return qobject_cast<TdlgConnect*>(modal) != nullptr; },
                       [&](QWidget* modal) {
                           connectShown = true;
                           static_cast<QDialog*>(modal)->reject();
                       });
    // tv1 is no text field, so Ctrl+C falls to the window's shortcut. The connect dialog it opens
    // is rejected, so no connection is made.
    form->tv1->setFocus();
    QTest::keyClick(form->tv1, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(WaitUntil([&] { return connectDialog.Finished(); }));
    EXPECT_TRUE(connectShown);
}

TEST_F(Screens, TabFollowsTheCommonPageAndEntersTheRadioGroupAtItsSelection) {
    ShowActive();
    TformCommon* page = Common();
    // Checking rbAlarmBtnOff first makes Tab enter the radio group at that button rather than at
    // the group's first one.
    page->rbAlarmBtnOff->click();
    page->etO->setFocus();
    // Presses Tab, or Shift+Tab, on whatever has focus and returns the widget that has focus
    // afterwards.
    const auto next = [](Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        return QApplication::focusWidget();
    };
    EXPECT_EQ(next(), page->meMasterKey);
    EXPECT_EQ(next(), page->rbAlarmBtnOff);
    EXPECT_EQ(next(), page->cbSyr);
    EXPECT_EQ(next(Qt::ShiftModifier), page->rbAlarmBtnOff);
    // The arrow keys move within the group.
    QTest::keyClick(page->rbAlarmBtnOff, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), page->rbAlarmBtnOn4);
    EXPECT_TRUE(page->rbAlarmBtnOn4->isChecked());
    EXPECT_EQ(next(), page->cbSyr);
    EXPECT_EQ(next(Qt::ShiftModifier), page->rbAlarmBtnOn4);
}

// A blue label means the panel confirmed what its field shows.
TEST_F(Screens, MarksGoWhenTheValuesNoLongerCameFromThePanel) {
    ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    TformCommon* page = Common();
    // Returns the object names of those of the five labels whose status colour is blue; the checks
    // expect all five or none.
    const auto blue = [&] {
        QStringList labels;
        for (QLabel* label : {page->lbO, page->lbetTime, page->lbKey, page->lbAlarmBtnOn, page->lbSyr}) {
            if (StatusColour(label) == kStatusBlue)
                labels << label->objectName();
        }
        return labels;
    };
    const QString file = dir.filePath("objekt.ini");
    // The file is saved before any read, so it holds the pages' values with no panel confirmation
    // behind them.
    ASSERT_EQ(SaveSettingsFile(file, form->SettingsTargets()), "");
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"defaults of this page", [&] { form->N1Click(); }},
        {"all defaults",
         [&] {
             // The script lives inside the lambda, and its step clicks Yes at the question N2Click
             // opens.
             ModalScript script;
             script.Then(
                 [](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                 [](QWidget* modal) { static_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click(); });
             form->N2Click();
         }},
        {"a settings file", [&] { ASSERT_EQ(LoadSettingsFile(file, form->SettingsTargets()), ""); }},
    };
    for (const Case& c : cases) {
        // Each case first reads the page so that all five labels are blue, then runs its action
        // and expects none to be blue.
        form->ShowPage(page);
        form->tbtnReadClick();
        WaitForIdle();
        ASSERT_EQ(blue().size(), 5) << c.what;
        c.act();
        EXPECT_EQ(blue(), QStringList()) << c.what;
    }
}

// Every operation ends with a word in the status bar and the log; while it runs, the status bar says
// where it is.
TEST_F(Screens, EveryOperationEndsWithAWord) {
    ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    TformCommon* page = Common();
    QStringList seen;
    // Clicks the button and polls until the worker is idle and tbtnRead is enabled again. A status
    // text is appended to seen only when it differs from the last one recorded, so seen holds the
    // sequence of distinct words. The final Pump lets the last records arrive before the ending
    // word is returned.
    const auto runUntilIdle = [&](QAbstractButton* button) {
        seen.clear();
        button->click();
        EXPECT_TRUE(WaitUntil([&] {
            if (seen.isEmpty() || seen.back() != form->lbOperation->text())
                seen << form->lbOperation->text();
            return form->Worker()->CurrentOperation() == OpIdle && form->tbtnRead->isEnabled();
        }));
        Pump(50); // the last records
        return form->lbOperation->text();
    };
    const auto logged = [&](const QString& text) { return form->Memo1->toPlainText().contains(text); };

    struct Case {
        const char* what;
        QAbstractButton* button;
        const char* result;
    };
    const Case cases[] = {
        {"lamp test", page->btLamptest, "Тест светодиодов панели выполнен."},
        {"panel start", page->btnStart, "Панель запущена."},
        {"panel stop", page->btnStop, "Панель остановлена."},
        {"texts", page->btnWriteText, "Текстовые сообщения записаны в панель (%1)."},
        {"page read", form->tbtnRead, "Чтение страницы «Общие настройки» завершено."},
        {"page write", form->tbtnWrite, "Запись страницы «Общие настройки» завершена."},
    };
    for (const Case& c : cases) {
        QString expected = QString::fromUtf8(c.result);
        // The texts case names how many texts were written, so "%1" is filled with the size of
        // kSystemTextKeys.
        if (expected.contains(u"%1"))
            expected = expected.arg(kSystemTextKeys.size());
        EXPECT_EQ(runUntilIdle(c.button), expected) << c.what;
        EXPECT_TRUE(logged(expected)) << c.what;
    }

    // A silent field names itself while its attempts run, and the read ends saying it had errors.
    panel->SetFault("+AC", sim::Fault::Silence);
    const QString result = runUntilIdle(form->tbtnRead);
    EXPECT_TRUE(seen.contains("Панель не отвечает: «Время на устройстве», попытка 2 из 3"))
        << seen.join('\n').toStdString();
    EXPECT_TRUE(result.startsWith("Чтение страницы «Общие настройки» завершено с ошибками"))
        << result.toStdString();
    panel->ClearFaults();

    // A read-all shows its page of how many, and a cancel says where it stopped: here on the second
    // page, whose first field the panel does not answer.
    panel->SetFault("+AN", sim::Fault::Silence);
    seen.clear();
    form->tbtnReadAll->click();
    // The wait ends at the first "no answer" word. By then seen must include the page counter for
    // page 2 of 8.
    ASSERT_TRUE(WaitUntil([&] {
        if (seen.isEmpty() || seen.back() != form->lbOperation->text())
            seen << form->lbOperation->text();
        return form->lbOperation->text().startsWith("Панель не отвечает");
    }));
    EXPECT_TRUE(seen.contains("Чтение всех параметров: страница 2 из 8, «Системные события»"))
        << seen.join('\n').toStdString();
    // The cancel goes through tbtnCalcel. The ending word must name the page where the read
    // stopped, end with the user-stop phrase, and also appear in the log.
    form->tbtnCalcel->click();
    ASSERT_TRUE(WaitUntil(
        [&] { return form->Worker()->CurrentOperation() == OpIdle && form->tbtnRead->isEnabled(); }));
    Pump(50);
    EXPECT_TRUE(form->lbOperation->text().startsWith("Чтение всех параметров прервано на странице «"))
        << form->lbOperation->text().toStdString();
    EXPECT_TRUE(form->lbOperation->text().endsWith(": остановлено пользователем."))
        << form->lbOperation->text().toStdString();
    EXPECT_TRUE(logged(form->lbOperation->text()));
}

// The commands that are no operation of the worker's, and those that end the connection, end with a
// word too: no word of an earlier operation is left standing.
TEST_F(Screens, DefaultsPagingEraseRebootAndDisconnectEndWithAWord) {
    // History is filled before connecting so that the read gives records to page through.
    panel->WithState([](sim::PanelState& s) { sim::FillHistory(s, 120, 100, 5); });
    ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    const auto word = [&] { return form->lbOperation->text(); };
    const auto logged = [&](const QString& text) { return form->Memo1->toPlainText().contains(text); };
    // The connect dialog of a reconnection, accepted as the installer would.
    const auto acceptReconnection = [](ModalScript& script) {
        // Queues a step that clicks OK in the next TdlgConnect, the way the installer would accept
        // a reconnection.
        script.Then([](QWidget* modal) { return qobject_cast<TdlgConnect*>(modal) != nullptr; },
                    [](QWidget* modal) { static_cast<TdlgConnect*>(modal)->OKBtn->click(); });
    };

    form->tbtnDefault->click();
    // No wait is used here: the word must already be set when click returns.
    EXPECT_EQ(word(),
              "Значения по умолчанию установлены на странице «Общие настройки», в панель они не записаны.");
    ModalScript allDefaults;
    allDefaults.Then(
        [](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
        [](QWidget* modal) { static_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click(); });
    form->tbtnDefaultAll->click();
    ASSERT_TRUE(allDefaults.Finished());
    EXPECT_EQ(word(), "Значения по умолчанию установлены на всех страницах, в панель они не записаны.");
    EXPECT_TRUE(logged(word()));

    // Paging says which records the page shows.
    auto* history = form->PageAs<TformHistory>(TPageId::History);
    form->ShowPage(history);
    form->tbtnRead->click();
    // btnBackward turning enabled is taken as the sign that records arrived. WaitForIdle then lets
    // the read finish before paging.
    ASSERT_TRUE(WaitUntil([&] { return history->btnBackward->isEnabled(); }));
    WaitForIdle();
    history->btnBackward->click();
    ASSERT_TRUE(WaitUntil([&] { return word().startsWith("Журнал событий: записи с "); }))
        << word().toStdString();
    WaitForIdle();

    // The erase says its result, and the reconnection after it whether it was made.
    ModalScript erase;
    // The erase is answered through three message boxes in this order: Yes, Ok, Yes. The
    // reconnection's connect dialog follows, accepted with OK.
    for (const QMessageBox::StandardButton yes : {QMessageBox::Yes, QMessageBox::Ok, QMessageBox::Yes})
        erase.Then([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                   [yes](QWidget* modal) { static_cast<QMessageBox*>(modal)->button(yes)->click(); });
    acceptReconnection(erase);
    history->btnClear->click();
    // All three conditions are needed, because the word changes only after the reconnection has
    // been made.
    ASSERT_TRUE(WaitUntil([&] {
        return erase.Finished() && form->Connected() && word().endsWith("восстановлено.");
    })) << word().toStdString();
    EXPECT_EQ(word(), "Журнал событий панели очищен. Соединение с панелью восстановлено.");

    // The reboot asks no question; only the reconnection's connect dialog is answered.
    ModalScript reboot;
    acceptReconnection(reboot);
    form->PageAs<TformCommon>(TPageId::Common)->btnReboot->click();
    ASSERT_TRUE(WaitUntil([&] {
        return reboot.Finished() && form->Connected() && word().endsWith("восстановлено.");
    })) << word().toStdString();
    EXPECT_EQ(word(), "Панель перезагружена. Соединение с панелью восстановлено.");
    // The word is checked again after a pause; it must still be the reboot's.
    Pump(200); // the ended worker's disconnect click changes nothing
    EXPECT_EQ(word(), "Панель перезагружена. Соединение с панелью восстановлено.");

    form->tbtnDisconnect->click();
    EXPECT_EQ(word(), "Соединение с панелью закрыто.");
    EXPECT_TRUE(logged(word()));
    // The status tip holds the whole word, however narrow the bar.
    form->show();
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), form->lbOperation->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(form->lbOperation, &help);
    EXPECT_EQ(QToolTip::text(), word());

    // A connection that fails shows no version of the panel before it.
    ASSERT_FALSE(form->StatusPanels[2]->text().isEmpty());
    // A port path in the test folder that does not exist makes the connection fail. The failure
    // must clear the version panel that the earlier connection filled.
    const QString missing = dir.filePath("no-port");
    Connect("6183", "Ошибка при открытии COM порта: " + missing, missing);
    EXPECT_EQ(form->StatusPanels[2]->text(), "");
    EXPECT_EQ(word(), "Соединение с панелью не установлено.");
}

// The tree keeps its width on every page; the history grid's columns show their headers whole; the
// erase waiting window shows its text whole; a long drop-down scrolls.
TEST_F(Screens, LayoutsShowTheirTextsWhole) {
    form->show();
    // Two sizes are tried: the window's own, then 1024x768. For each size, every page is selected
    // in turn and the tree's width is recorded; the set must end with one width.
    for (const QSize size : {form->size(), QSize(1024, 768)}) {
        form->resize(size);
        QSet<int> widths;
        for (int node = 0; node < form->tv1->topLevelItemCount(); ++node) {
            form->tv1->setCurrentItem(form->tv1->topLevelItem(node));
            // Pump(0) lets the layout settle before the width and size hints are read.
            Pump(0);
            widths << form->tv1->width();
            // Every page fits a 1024x768 screen beside the tree.
            EXPECT_LE(form->minimumSizeHint().width(), 1024) << node;
            EXPECT_LE(form->minimumSizeHint().height(), 768) << node;
            const QTreeWidgetItem* item = form->tv1->topLevelItem(node);
            // Each item's text, drawn from the item's left edge, must end within the viewport.
            EXPECT_LE(form->tv1->visualItemRect(item).left() +
                          form->tv1->fontMetrics().horizontalAdvance(item->text(0)),
                      form->tv1->viewport()->width())
                << item->text(0).toStdString();
        }
        EXPECT_EQ(widths.size(), 1) << size.width();
    }

    auto* history = form->PageAs<TformHistory>(TPageId::History);
    const QFontMetrics header = history->StringGrid1->horizontalHeader()->fontMetrics();
    for (int c = 0; c < history->StringGrid1->columnCount(); ++c) {
        const QString text = history->StringGrid1->horizontalHeaderItem(c)->text();
        // Each header needs its text's width plus 8 pixels, which leaves room for the header's
        // margins.
        EXPECT_GE(history->StringGrid1->columnWidth(c), header.horizontalAdvance(text) + 8)
            << text.toStdString();
    }
    EXPECT_GE(history->StringGrid1->columnWidth(4),
              history->StringGrid1->fontMetrics().horizontalAdvance("Восстановление"));
    // The message takes what its 16 digits need; the event's text, the longest, has the rest.
    const QFontMetrics cells = history->StringGrid1->fontMetrics();
    EXPECT_GE(history->StringGrid1->columnWidth(8), cells.horizontalAdvance("0123456789ABCDEF"));
    EXPECT_GE(history->StringGrid1->columnWidth(5), cells.horizontalAdvance("Снятие с охраны пользователем"));
    // Columns 5 and 8 share a fixed 350 pixels, so widening one narrows the other. Both must still
    // meet the minimum widths checked just above.
    EXPECT_EQ(history->StringGrid1->columnWidth(5) + history->StringGrid1->columnWidth(8), 140 + 210);

    TfWaiting waiting(form.get());
    waiting.show();
    auto* text = waiting.findChild<QLabel*>();
    ASSERT_NE(text, nullptr);
    // The label is at least as wide as its size hint, so its text is not cut.
    EXPECT_GE(text->width(), text->sizeHint().width());

    QComboBox* ademco = form->PageAs<TformShleif>(TPageId::Shleif)->cbAdemco[0];
    // More than 40 entries are needed so that the popup has to scroll.
    ASSERT_GT(ademco->count(), 40);
    // The fourth top-level page is selected before the popup is opened.
    form->tv1->setCurrentItem(form->tv1->topLevelItem(3));
    ademco->showPopup();
    EXPECT_TRUE(WaitUntil([&] { return ademco->view()->isVisible(); }));
    // The popup may be at most 21 rows high. It must show a scrollbar and be wide enough for its
    // widest entry.
    EXPECT_LE(ademco->view()->height(), 21 * ademco->view()->sizeHintForRow(0));
    EXPECT_TRUE(ademco->view()->verticalScrollBar()->isVisible());
    EXPECT_GE(ademco->view()->viewport()->width(), ademco->view()->sizeHintForColumn(0));
    ademco->hidePopup();
}

// Not a check: pictures of every page at the default size and at 1024x768, for looking at them
// (--gtest_also_run_disabled_tests, ORVEL_SHOTS names the folder).
TEST_F(Screens, DISABLED_Pictures) {
    // The folder comes from the environment variable, with /tmp used when the variable is unset.
    const QString folder = qEnvironmentVariable("ORVEL_SHOTS", QStringLiteral("/tmp"));
    const auto save = [&](QWidget* widget, const QString& name) {
        // Pump lets the widget paint before grab captures it.
        Pump(20);
        widget->grab().save(QStringLiteral("%1/%2.png").arg(folder, name));
    };
    form->show();
    for (const QSize size : {form->size(), QSize(1024, 768)}) {
        form->resize(size);
        const QString suffix = QStringLiteral("-%1x%2").arg(size.width()).arg(size.height());
        for (int node = 0; node < form->tv1->topLevelItemCount(); ++node) {
            form->tv1->setCurrentItem(form->tv1->topLevelItem(node));
            save(form.get(), QStringLiteral("page%1").arg(node) + suffix);
        }
    }
    // The dialogs, each as it opens.
    const auto modal = [&](const QString& name, const std::function<void()>& open) {
        ModalScript script;
        script.Then([](QWidget* m) { return m != nullptr; },
                    [&](QWidget* m) {
                        save(m, name);
                        static_cast<QDialog*>(m)->reject();
                    });
        open();
    };
    modal("connect", [&] { form->mnuConnectClick(); });
    modal("about", [&] { form->mnuAboutClick(); });
    modal("defaults", [&] { form->N2Click(); });
    // These dialogs are not modal, so each is shown, grabbed and hidden directly.
    form->UpdateInsertionDialog().show();
    save(&form->UpdateInsertionDialog(), "flash-file");
    form->UpdateInsertionDialog().hide();
    form->UpdateDialog().show();
    save(&form->UpdateDialog(), "flash");
    form->UpdateDialog().hide();
    TfWaiting waiting(form.get());
    waiting.show();
    save(&waiting, "erase-waiting");
    TdlgHistoryCsv csv(form.get());
    csv.show();
    save(&csv, "history-csv");
    // Two sample rows give the compare dialog something to show in its picture.
    TdlgCompare compare(
        {{"Общие настройки", "Объект: Номер объекта", "0050", "1234"},
         {"Параметры шлейфов", "Шлейф 1: AdemcoID", "100: Медицинская тревога", "110: Пожарная тревога"}},
        form.get());
    compare.show();
    save(&compare, "compare");
}

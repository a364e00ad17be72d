#include "pages/f_Keys.h"
#include "pages/f_common.h"
#include "pages/f_razd.h"
#include "pages/f_sh.h"
#include "shell/Compare.h"
#include "shell/SettingsFile.h"
#include "support/Files.h"
#include "support/Typing.h"
#include "support/WindowFixture.h"
#include "text/IniFile.h"
#include "widgets/FieldMark.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

namespace {

const char* const kSirenCaption = "Общие настройки разделов: Длительность сирены (сек.)";

// What the modal windows of a command showed; each is answered as it opens.
struct TModals {
    QStringList boxes;                // message box texts (each accepted)
    QList<QList<QStringList>> tables; // each compare dialog's rows
    QStringList sirenWhileComparing;  // the siren field as each compare dialog found it
    QStringList notes;                // what each compare dialog said above its list
    QStringList words;                // the status bar's word as each compare dialog opened
};

class SafeWrite : public WindowFixture {
  protected:
    void SetUp() override {
        compareBeforeWrite = true;
        WindowFixture::SetUp();
        ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
        razd = form->PageAs<TformRazd>(TPageId::Razd);
    }

    // Clicks a tool button and answers what opens: message boxes are accepted, a compare dialog
    // is written (write) or cancelled. Returns once the operation has ended, the window has acted
    // on its end, and that many message boxes have been shown.
    TModals Click(QToolButton* button, bool write, int boxes) {
        TModals seen;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                seen.boxes << box->text();
                box->accept();
            } else if (auto* dialog = qobject_cast<TdlgCompare*>(modal)) {
                QList<QStringList> rows;
                for (int r = 0; r < dialog->Table->rowCount(); ++r) {
                    QStringList row;
                    for (int c = 0; c < dialog->Table->columnCount(); ++c)
                        row << dialog->Table->item(r, c)->text();
                    rows << row;
                }
                seen.tables << rows;
                seen.sirenWhileComparing << razd->etSyr->text();
                seen.words << form->lbOperation->text();
                if (const auto* note = dialog->findChild<QLabel*>("lbCompareNote"))
                    seen.notes << note->text();
                (write ? dialog->WriteBtn : dialog->CancelBtn)->click();
            }
        });
        answer.start(10);
        button->click();
        WaitForIdle();
        EXPECT_TRUE(WaitUntil([&] { return seen.boxes.size() >= boxes && !form->AwaitingOperationEnd(); }))
            << seen.boxes.join(u'|').toStdString();
        return seen;
    }

    int SirenSeconds() {
        return panel->WithState([](const sim::PanelState& s) { return s.sirenSeconds; });
    }
    QStringList Backups() const { return QDir(dir.filePath("backups")).entryList(QDir::Files, QDir::Name); }
    QString Log() const { return form->Memo1->toPlainText(); }

    TformRazd* razd = nullptr;
};

QStringList SirenRow(const char* panelValue, const char* newValue) {
    return {"Настройка разделов", QString::fromUtf8(kSirenCaption), QString::fromUtf8(panelValue),
            QString::fromUtf8(newValue)};
}

} // namespace

// ---- What the installer sees ------------------------------------------------------------------

// However long the captions and values, both value columns stay in view at the dialog's own size.
TEST_F(SafeWrite, BothValueColumnsStayInView) {
    const QString longText = QString(120, u'Ш');
    TdlgCompare dialog({{"Параметры шлейфов", longText, longText, longText},
                        {"Общие настройки", "Объект: Номер объекта", "0050", "0123"}});
    dialog.show();
    ASSERT_TRUE(WaitUntil([&] { return dialog.isVisible(); }));
    EXPECT_LE(dialog.width(), 1024);
    const int viewport = dialog.Table->viewport()->width();
    for (const int column : {2, 3}) {
        EXPECT_GE(dialog.Table->columnViewportPosition(column), 0) << column;
        EXPECT_LE(dialog.Table->columnViewportPosition(column) + dialog.Table->columnWidth(column), viewport)
            << column;
    }
}

TEST_F(SafeWrite, ValuesAreShownAsTheFieldsShowThem) {
    const auto* common = form->PageAs<TformCommon>(TPageId::Common);
    const auto* keys = form->PageAs<TformKeys>(TPageId::Keys);
    const auto* zones = form->PageAs<TformShleif>(TPageId::Shleif);
    const struct {
        const QWidget* field;
        const char* stored;
        const char* shown;
    } cases[] = {
        {keys->FindField(u"cbForce1"), "1", "да"},
        {keys->FindField(u"cbForce1"), "0", "нет"},
        {common->FindField(u"rbAlarmBtnOff"), "1", "да"},
        {zones->cbNorm[0], "0", "Разомкнутое"},
        {zones->cbNorm[0], "-1", "(не выбрано)"},
        {zones->cbNorm[0], "7", "7"},
        {common->etO, "0050", "0050"},
        {common->etO, "", "(пусто)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownValue(c.field, QString::fromUtf8(c.stored)), QString::fromUtf8(c.shown)) << c.stored;
}

// ---- Comparing before a write -----------------------------------------------------------------

TEST_F(SafeWrite, WriteAllListsTheEditedFieldAndWritesOnlyWhenTold) {
    ReadAllSettings();
    ASSERT_EQ(razd->etSyr->text(), "030");
    TypeNumber(razd->etSyr, "045");

    const TModals cancelled = Click(form->tbtnWriteAll, false, 0);
    ASSERT_EQ(cancelled.tables.size(), 1);
    EXPECT_EQ(cancelled.tables[0], QList<QStringList>{SirenRow("030", "045")});
    EXPECT_TRUE(cancelled.boxes.isEmpty());
    EXPECT_EQ(SirenSeconds(), 30);
    EXPECT_TRUE(form->tbtnWriteAll->isEnabled());
    EXPECT_EQ(form->lbOperation->text(), "Запись всех параметров отменена, в панель ничего не записано.");

    const TModals written = Click(form->tbtnWriteAll, true, 1);
    ASSERT_EQ(written.tables.size(), 1);
    EXPECT_EQ(written.tables[0], QList<QStringList>{SirenRow("030", "045")});
    EXPECT_EQ(written.boxes, QStringList{"Запись всех параметров завершена!"});
    EXPECT_EQ(SirenSeconds(), 45);

    // What was written is what the panel now holds.
    const TModals again = Click(form->tbtnWriteAll, false, 1);
    EXPECT_TRUE(again.tables.isEmpty());
    EXPECT_EQ(again.boxes, QStringList{"Запись всех параметров завершена!"});
}

// Codes are compared as the slots the write fills: a code typed into the second row of a panel
// without codes goes into the first slot, and that is what the list names.
TEST_F(SafeWrite, CodesAreListedByTheSlotTheWriteFills) {
    ReadAllSettings();
    auto* keys = form->PageAs<TformKeys>(TPageId::Keys);
    TypeNumber(keys->etCode[1], "1234");
    EXPECT_TRUE(keys->CodeMarkedUnwritten(1));
    keys->cbRazd[1][0]->click();
    EXPECT_FALSE(keys->CodeMarkedUnwritten(1));
    // A tick the zones make unusable counts as cleared.
    keys->cbRazd[1][0]->setEnabled(false);
    EXPECT_TRUE(keys->CodeMarkedUnwritten(1));
    keys->cbRazd[1][0]->setEnabled(true);
    EXPECT_FALSE(keys->CodeMarkedUnwritten(1));

    const TModals seen = Click(form->tbtnWriteAll, true, 1);
    ASSERT_EQ(seen.tables.size(), 1);
    EXPECT_EQ(seen.tables[0], (QList<QStringList>{{"Коды", "Коды: 1, Код", "0000", "1234"},
                                                  {"Коды", "Коды: 1, Номера разделов 1", "нет", "да"}}));
    EXPECT_EQ(panel->WithState([](const sim::PanelState& s) { return s.codeEntries[0]; }), "1234010");
}

// A code typed without a partition is not written: the field turns red, the list says so before,
// the log and the closing message after.
TEST_F(SafeWrite, ACodeWithoutAPartitionIsAnnouncedNotDropped) {
    auto* keys = form->PageAs<TformKeys>(TPageId::Keys);
    TypeNumber(keys->etCode[0], "1234");
    EXPECT_TRUE(keys->CodeMarkedUnwritten(0));
    const TModals seen = Click(form->tbtnWriteAll, true, 1);
    ASSERT_EQ(seen.tables.size(), 1);
    EXPECT_TRUE(seen.tables[0].contains(
        QStringList{"Коды", "Код 1234 (строка 1)", "—", "не будет записан: не отмечен ни один раздел"}));
    // Counted apart from the changes.
    const auto leftOut =
        std::count_if(seen.tables[0].begin(), seen.tables[0].end(),
                      [](const QStringList& row) { return row[3].startsWith("не будет записан"); });
    ASSERT_EQ(seen.notes.size(), 1);
    EXPECT_TRUE(seen.notes[0].startsWith(QStringLiteral("Запись изменит в панели следующие параметры: %1. "
                                                        "Не будут записаны: %2.\n")
                                             .arg(seen.tables[0].size() - leftOut)
                                             .arg(leftOut)))
        << seen.notes[0].toStdString();
    EXPECT_EQ(seen.boxes,
              QStringList{"Запись всех параметров завершена с ошибками: часть страниц записана не "
                          "полностью. Подробности в отладочных сообщениях."});
    EXPECT_TRUE(Log().contains("Код 1234 (строка 1) не записан: не отмечен ни один раздел."))
        << Log().toStdString();
}

// A change made at the panel's keypad after the read is listed: the comparison is with what the
// panel holds when the write starts, read just then, not with what this connection last read.
TEST_F(SafeWrite, AChangeAtThePanelSinceTheReadIsListed) {
    ReadAllSettings();
    panel->WithState([](sim::PanelState& s) { s.sirenSeconds = 99; });
    const TModals seen = Click(form->tbtnWriteAll, true, 1);
    ASSERT_EQ(seen.tables.size(), 1);
    EXPECT_EQ(seen.tables[0], QList<QStringList>{SirenRow("099", "030")});
    // The accepted change stays in the log.
    EXPECT_TRUE(Log().contains("Записываются изменения (1):"));
    EXPECT_TRUE(Log().contains(
        QStringLiteral("Настройка разделов: %1: 099 -> 030").arg(QString::fromUtf8(kSirenCaption))))
        << Log().toStdString();
    ASSERT_EQ(seen.notes.size(), 1);
    EXPECT_EQ(seen.notes[0], "Запись изменит в панели следующие параметры: 1.\n"
                             "Значения в панели: прочитано из панели только что.");
    EXPECT_EQ(SirenSeconds(), 30);

    // Nothing different: said, and written all the same.
    const TModals again = Click(form->tbtnWriteAll, false, 1);
    EXPECT_TRUE(again.tables.isEmpty());
    EXPECT_TRUE(
        Log().contains("Записываемые значения не отличаются от настроек в панели; запись выполняется."));
    EXPECT_EQ(SirenSeconds(), 30);
}

TEST_F(SafeWrite, PageWriteComparesThePagesItWrites) {
    form->ShowPage(razd);
    const TModals read = Click(form->tbtnRead, false, 0);
    EXPECT_TRUE(read.boxes.isEmpty());
    TypeNumber(razd->etSyr, "120");
    auto* zones = form->PageAs<TformShleif>(TPageId::Shleif);
    zones->cbNorm[1]->setFocus();
    QTest::keyClick(zones->cbNorm[1], Qt::Key_Home); // the zones are written with the partitions

    Click(form->tbtnWrite, false, 0);
    EXPECT_EQ(form->lbOperation->text(),
              "Запись страницы «Настройка разделов» отменена, в панель ничего не записано.");
    EXPECT_EQ(SirenSeconds(), 30);
    const TModals seen = Click(form->tbtnWrite, true, 0);
    ASSERT_EQ(seen.tables.size(), 1);
    // The read before a page write is of its pages only, and says so.
    EXPECT_TRUE(seen.words.value(0).startsWith("Чтение настроек панели: страница "))
        << seen.words.value(0).toStdString();
    EXPECT_EQ(seen.tables[0], (QList<QStringList>{SirenRow("030", "120"),
                                                  {"Параметры шлейфов", "№ шлейфа 2, Нормальное состояние",
                                                   "Замкнутое", "Разомкнутое"}}));
    EXPECT_EQ(SirenSeconds(), 120);
}

TEST_F(SafeWrite, TheSettingInCurrentIniTurnsTheComparisonOff) {
    CloseWindow();
    WriteBytes(dir.filePath("current.ini"), "[Options]\r\nCompareBeforeWrite=0\r\n");
    OpenWindow();
    ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    razd = form->PageAs<TformRazd>(TPageId::Razd);
    ReadAllSettings();
    TypeNumber(razd->etSyr, "045");
    const TModals seen = Click(form->tbtnWriteAll, false, 1);
    EXPECT_TRUE(seen.tables.isEmpty());
    EXPECT_EQ(SirenSeconds(), 45);
}

// Another panel with the same factory object number: what the first one held, and its backup,
// are no baseline for the second.
TEST_F(SafeWrite, ASecondPanelWithTheSameObjectNumberIsComparedAsItIs) {
    ReadAllSettings(); // panel A, and its backup
    form->tbtnDisconnectClick();
    panel->WithState([](sim::PanelState& s) { s.sirenSeconds = 120; }); // panel B, also 0050
    ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    form->ShowPage(form->PageAs<TformCommon>(TPageId::Common));
    Click(form->tbtnRead, false, 0);
    form->ShowPage(razd);
    TypeNumber(razd->etSyr, "060");
    const TModals seen = Click(form->tbtnWrite, false, 0);
    ASSERT_EQ(seen.tables.size(), 1);
    EXPECT_EQ(seen.tables[0], QList<QStringList>{SirenRow("120", "060")});
    EXPECT_EQ(SirenSeconds(), 120);
}

// A page write whose read of the panel fails asks first; the answer offered is no.
TEST_F(SafeWrite, APageWriteThatCannotReadThePanelAsksFirst) {
    panel->SetFault("+x", sim::Fault::Error); // a read of the partitions page only
    form->ShowPage(razd);
    TypeNumber(razd->etSyr, "045");
    for (const bool answer : {false, true}) {
        QStringList questions;
        bool noOffered = false;
        QTimer reply;
        QObject::connect(&reply, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                questions << box->text();
                noOffered = box->defaultButton() == box->button(QMessageBox::No);
                box->button(answer ? QMessageBox::Yes : QMessageBox::No)->click();
            } else if (auto* dialog = qobject_cast<TdlgCompare*>(QApplication::activeModalWidget())) {
                dialog->CancelBtn->click(); // no comparison is expected: nothing is written
            }
        });
        reply.start(10);
        form->tbtnWrite->click();
        WaitForIdle();
        ASSERT_EQ(questions.size(), 1) << answer;
        EXPECT_EQ(questions[0], "Не удалось прочитать из панели то, что запишет страница.\n"
                                "Записать страницу без сравнения с настройками панели?");
        EXPECT_TRUE(noOffered);
        if (answer)
            EXPECT_TRUE(WaitUntil([&] { return SirenSeconds() == 45; }));
        else
            EXPECT_EQ(SirenSeconds(), 30);
        WaitUntil([&] { return !form->AwaitingOperationEnd(); });
    }
}

// ---- Backups ----------------------------------------------------------------------------------

TEST_F(SafeWrite, ReadAllSavesABackupThatLoadsBack) {
    panel->WithState([](sim::PanelState& s) { s.sirenSeconds = 77; });
    ReadAllSettings();
    const QStringList backups = Backups();
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(backups[0].startsWith("Объект 0050 ")) << backups[0].toStdString();

    TypeNumber(razd->etSyr, "005");
    ModalScript script;
    script.ThenFileName(dir.filePath("backups/" + backups[0]));
    form->mnuLoadClick();
    ASSERT_TRUE(WaitUntil([&] { return script.Finished(); }));
    EXPECT_EQ(razd->etSyr->text(), "077");

    // A read-all that does not go through saves nothing.
    panel->SetFault("+FMR", sim::Fault::Silence); // read only
    Click(form->tbtnReadAll, false, 1);
    EXPECT_EQ(Backups().size(), 1);
}

TEST_F(SafeWrite, WriteAllWithoutAReadBacksUpFirstAndKeepsTheEdits) {
    panel->WithState([](sim::PanelState& s) { s.sirenSeconds = 77; });
    TypeNumber(razd->etSyr, "045");
    const TModals seen = Click(form->tbtnWriteAll, true, 1);
    EXPECT_TRUE(Log().contains("Чтение всех настроек панели для резервной копии перед записью"));
    // The backup holds the panel's values, the pages the installer's.
    const QStringList backups = Backups();
    ASSERT_EQ(backups.size(), 1);
    TIniFile backup;
    ASSERT_EQ(backup.Open(dir.filePath("backups/" + backups[0]), TIniOpen::MustExist), "");
    EXPECT_EQ(backup.ReadString("formRazd", "etSyr"), "077");
    EXPECT_EQ(seen.sirenWhileComparing, QStringList{"045"});
    ASSERT_EQ(seen.tables.size(), 1);
    EXPECT_TRUE(seen.tables[0].contains(SirenRow("077", "045")));
    EXPECT_EQ(razd->etSyr->text(), "045");
    EXPECT_EQ(SirenSeconds(), 45);

    // Each write-all keeps what the panel held just before it; one that finds nothing changed keeps
    // no second copy.
    Click(form->tbtnWriteAll, true, 1);
    ASSERT_EQ(Backups().size(), 2);
    ASSERT_EQ(backup.Open(dir.filePath("backups/" + Backups()[1]), TIniOpen::MustExist), "");
    EXPECT_EQ(backup.ReadString("formRazd", "etSyr"), "045");
    Click(form->tbtnWriteAll, true, 1);
    EXPECT_EQ(Backups().size(), 2);
}

TEST_F(SafeWrite, AFailedBackupReadWritesNothingUnlessTheInstallerSaysSo) {
    panel->SetFault("+FMR", sim::Fault::Silence); // read only
    TypeNumber(razd->etSyr, "045");
    for (const bool answer : {false, true}) {
        QStringList questions;
        QTimer reply;
        QObject::connect(&reply, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                questions << box->text();
                if (box->text().contains("без резервной копии"))
                    box->button(answer ? QMessageBox::Yes : QMessageBox::No)->click();
                else
                    box->accept();
            } else if (auto* dialog = qobject_cast<TdlgCompare*>(modal)) {
                dialog->WriteBtn->click();
            }
        });
        reply.start(10);
        form->tbtnWriteAll->click();
        WaitForIdle();
        ASSERT_FALSE(questions.isEmpty()) << answer;
        EXPECT_TRUE(questions[0].contains("Записать настройки в панель без резервной копии?")) << answer;
        if (answer)
            EXPECT_TRUE(WaitUntil([&] { return SirenSeconds() == 45; }));
        else
            EXPECT_EQ(SirenSeconds(), 30);
        EXPECT_EQ(razd->etSyr->text(), "045");
        EXPECT_TRUE(Backups().isEmpty());
        WaitUntil([&] { return !QApplication::activeModalWidget() && !form->AwaitingOperationEnd(); });
    }
}

// A panel whose slow replies leave the installer time to type while a read runs.
class SafeWriteSlowPanel : public SafeWrite {
  protected:
    void SetUp() override {
        panelOptions.trickleMsPerByte = 4;
        SafeWrite::SetUp();
    }
};

TEST_F(SafeWriteSlowPanel, WhatIsTypedWhileAReadRunsStaysOutOfTheBackupAndThePanelsMemory) {
    panel->WithState([](sim::PanelState& s) {
        s.objectNumber = "9999";
        s.sirenSeconds = 77;
    });
    // The event log's position comes slowly: the installer types while the read still runs.
    panel->SetFault("+FP", sim::Fault::Trickle);
    auto* common = form->PageAs<TformCommon>(TPageId::Common);
    bool typedWhileReading = false;
    QTimer type;
    QObject::connect(&type, &QTimer::timeout, [&] {
        if (typedWhileReading || common->etO->text() != "9999" || razd->etSyr->text() != "077")
            return;
        typedWhileReading = form->AwaitingOperationEnd();
        common->etO->setFocus();
        common->etO->selectAll();
        QTest::keyClicks(common->etO, "7777");
        TypeNumber(razd->etSyr, "045");
    });
    type.start(5);
    Click(form->tbtnReadAll, false, 1);
    type.stop();
    ASSERT_TRUE(typedWhileReading);

    // The pages keep what was typed; the backup, named by the panel's number, holds the panel's.
    EXPECT_EQ(common->etO->text(), "7777");
    EXPECT_EQ(razd->etSyr->text(), "045");
    const QStringList backups = Backups();
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(backups[0].startsWith("Объект 9999 ")) << backups[0].toStdString();
    TIniFile backup;
    ASSERT_EQ(backup.Open(dir.filePath("backups/" + backups[0]), TIniOpen::MustExist), "");
    EXPECT_EQ(backup.ReadString("formCommon", "etO"), "9999");
    EXPECT_EQ(backup.ReadString("formRazd", "etSyr"), "077");

    // The comparison reads what the panel holds: the typed siren time differs.
    const TModals seen = Click(form->tbtnWriteAll, false, 0);
    ASSERT_EQ(seen.tables.size(), 1);
    EXPECT_TRUE(seen.tables[0].contains(SirenRow("077", "045")));
    EXPECT_EQ(SirenSeconds(), 77);
}

// ---- Values that cannot go as shown ------------------------------------------------------------

// A value a file gives that its field cannot take is not changed into another: the field keeps what
// it showed, red, and the log names the line. No write goes out until it is put right.
TEST_F(SafeWrite, AFileValueItsFieldCannotTakeIsMarkedAndNotWritten) {
    auto* keys = form->PageAs<TformKeys>(TPageId::Keys);
    const QString path = dir.filePath("odd.ini");
    ASSERT_EQ(SaveSettingsFile(path, form->SettingsTargets()), "");
    TIniFile ini;
    ASSERT_EQ(ini.Open(path), "");
    ini.WriteString("formKeys", "etCode1", "12a4");
    ini.WriteString("formRazd", "etSyr", "9x9");
    ASSERT_EQ(ini.Save(), "");
    const QString code = keys->etCode[0]->text();
    const QString siren = razd->etSyr->text();
    QStringList logged;
    ASSERT_EQ(LoadSettingsFile(path, form->SettingsTargets(), [&](const QString& line) { logged << line; }),
              "");
    EXPECT_EQ(keys->etCode[0]->text(), code);
    EXPECT_EQ(razd->etSyr->text(), siren);
    EXPECT_TRUE(HasFieldMark(keys->etCode[0], TFieldMark::Invalid));
    EXPECT_TRUE(HasFieldMark(razd->etSyr, TFieldMark::Invalid));
    EXPECT_FALSE(HasFieldMark(keys->etCode[1], TFieldMark::Invalid));
    EXPECT_TRUE(logged.join(u'\n').contains(
        QStringLiteral("строка %1: etCode1=12a4 — недопустимое значение; поле «Коды: 1, Код» сохранило "
                       "прежнее значение и отмечено красным.")
            .arg(QString::fromLatin1(ReadBytes(path).left(ReadBytes(path).indexOf("\netCode1=") + 1))
                     .count(u'\n') +
                 1)))
        << logged.join(u'\n').toStdString();

    panel->ClearReceived();
    const TModals refused = Click(form->tbtnWriteAll, true, 1);
    EXPECT_TRUE(refused.tables.isEmpty());
    ASSERT_EQ(refused.boxes.size(), 1);
    EXPECT_TRUE(refused.boxes[0].contains("«Коды»: Коды: 1, Код: в файле было «12a4»"))
        << refused.boxes[0].toStdString();
    EXPECT_TRUE(refused.boxes[0].contains("в файле было «9x9»")) << refused.boxes[0].toStdString();
    EXPECT_TRUE(panel->Received().empty());
    EXPECT_TRUE(form->tbtnWriteAll->isEnabled());

    // A file that gives the field a value it takes ends the mark, even one the field already shows.
    ini.WriteString("formRazd", "etSyr", siren);
    ASSERT_EQ(ini.Save(), "");
    ASSERT_EQ(LoadSettingsFile(path, form->SettingsTargets()), "");
    EXPECT_FALSE(HasFieldMark(razd->etSyr, TFieldMark::Invalid));
    EXPECT_TRUE(HasFieldMark(keys->etCode[0], TFieldMark::Invalid));

    // Typed right, the field loses its mark and the write goes on to its comparison.
    TypeNumber(keys->etCode[0], "1234");
    EXPECT_FALSE(HasFieldMark(keys->etCode[0], TFieldMark::Invalid));
    const TModals compared = Click(form->tbtnWriteAll, false, 0);
    EXPECT_EQ(compared.tables.size(), 1);
}

// A value a field holds but its write cannot encode (a list with nothing selected) is listed and
// nothing is sent.
TEST_F(SafeWrite, AFieldItsWriteCannotEncodeIsListedNotSent) {
    form->PageAs<TformShleif>(TPageId::Shleif)->cbAdemco[0]->setCurrentIndex(-1);
    panel->ClearReceived();
    const TModals refused = Click(form->tbtnWriteAll, true, 1);
    EXPECT_TRUE(refused.tables.isEmpty());
    ASSERT_EQ(refused.boxes.size(), 1);
    EXPECT_TRUE(refused.boxes[0].contains("«Параметры шлейфов»: № шлейфа 1, AdemcoID: «(не выбрано)»"))
        << refused.boxes[0].toStdString();
    EXPECT_TRUE(panel->Received().empty());
}

/*
 * Drives the main window's page walks against a simulated panel and checks what each leaves
 * behind: the tree nodes visited, the closing message box, the commands sent and whether the
 * controls are unlocked again. The fixture connects first, then records the top-level index of
 * every node the tree moves to, so each test compares the walk order as a plain list. A test that
 * expects a closing message queues a modal script before the click, so the box is accepted while
 * the walk is still pumping events.
 */
#include "history/f_history.h"
#include "link/Modem.h"
#include "pages/f_common.h"
#include "protocol/DevOrvel.h"
#include "support/WindowFixture.h"

#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Counts how often a widget's enabled state changes.
struct EnableChanges : QObject {
    int count = 0;
    // Only counts, and returns false so the widget still receives every event, including the
    // enable changes it counts.
    bool eventFilter(QObject*, QEvent* event) override {
        // The comparison adds 1 for an EnabledChange and 0 for any other event type.
        count += event->type() == QEvent::EnabledChange;
        return false;
    }
};

class Orchestration : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // Every test here needs a live link, so a failed connect stops the test before any walk
        // starts.
        ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
        QObject::connect(form->tv1, &QTreeWidget::currentItemChanged,
                         [this](QTreeWidgetItem* node, QTreeWidgetItem*) {
                             // Only the new node is recorded; indexOfTopLevelItem gives -1 for a
                             // node that is not top level or is null.
                             visited.push_back(form->tv1->indexOfTopLevelItem(node));
                         });
    }
    // Accepts the closing message box and remembers its text.
    void ExpectMessageBox(ModalScript& script) {
        // The step matches the first modal that is a QMessageBox and ignores other kinds of modal.
        script.Then([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                    [this](QWidget* modal) {
                        boxText = static_cast<QMessageBox*>(modal)->text();
                        static_cast<QMessageBox*>(modal)->accept();
                    });
    }
    std::vector<int> visited;
    QString boxText;
};

} // namespace

TEST_F(Orchestration, ReadAllShowsEveryPageInTurnAndEndsOnTheCommonPage) {
    ModalScript script;
    ExpectMessageBox(script);
    form->tbtnReadAllClick();
    WaitForIdle();
    EXPECT_TRUE(WaitUntil([&] { return script.Finished(); }));
    EXPECT_EQ(boxText, "Чтение всех параметров завершено!");
    // The walk starts on the node already selected, so the first change is to node 1.
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 0}));
    EXPECT_EQ(form->ShownPage(), form->PageAs<TformCommon>(TPageId::Common));
    EXPECT_EQ(form->tv1->currentItem()->text(0), "Общие настройки");
    EXPECT_TRUE(form->tv1->isEnabled());
    EXPECT_TRUE(form->tbtnRead->isEnabled());
    EXPECT_FALSE(form->Device().BulkMode.load());
    EXPECT_TRUE(form->Memo1->toPlainText().contains("-> com: +yt")); // the common page was read
}

TEST_F(Orchestration, WriteAllNeverWritesTheHistoryPage) {
    ReadAllSettings(); // the backup a write-all reads first otherwise
    visited.clear();
    ModalScript script;
    ExpectMessageBox(script);
    form->tbtnWriteAllClick();
    WaitForIdle();
    EXPECT_TRUE(WaitUntil([&] { return script.Finished(); }));
    EXPECT_EQ(boxText, "Запись всех параметров завершена!");
    // Compared with the read-all order, node 7 is missing: the walk goes from node 6 straight back
    // to node 0.
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 3, 4, 5, 6, 0}));
    // The panel's object number after the walk shows the values were written, not only shown.
    EXPECT_EQ(panel->WithState([](const sim::PanelState& s) { return s.objectNumber; }), "0050");
}

TEST_F(Orchestration, CancelStopsAWalkWithoutTheMessageBox) {
    // The fault on +AC keeps the walk on its first page long enough for the cancel to arrive
    // mid-step.
    panel->SetFault("+AC", sim::Fault::Trickle);
    bool boxShown = false;
    ModalScript script;
    script.Then([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                [&](QWidget* modal) {
                    boxShown = true;
                    static_cast<QMessageBox*>(modal)->accept();
                });
    form->tbtnReadAllClick();
    // Waiting until +AC has reached the panel makes sure the cancel lands after the step has
    // started.
    ASSERT_TRUE(WaitForCommand("+AC"));
    Pump(100);
    EXPECT_FALSE(form->tv1->isEnabled()); // locked while the walk runs
    form->tbtnCalcelClick();
    // Up to ten seconds are allowed here, because the worker only goes idle once the faulted
    // command gives up.
    EXPECT_TRUE(WaitUntil([&] { return form->Worker()->CurrentOperation() == OpIdle; }, 10000));
    Pump(300);
    EXPECT_FALSE(boxShown);
    EXPECT_TRUE(visited.empty()); // the walk stopped on its first page
    EXPECT_EQ(form->ShownPage(), form->PageAs<TformCommon>(TPageId::Common));
    EXPECT_TRUE(form->tv1->isEnabled());
    EXPECT_TRUE(form->tbtnReadAll->isEnabled());
    // +FMR must not appear anywhere in the list, which shows the walk sent nothing after the
    // cancelled step.
    for (const std::string& command : Commands())
        EXPECT_NE(command, "+FMR"); // nothing after the cancelled step
}

TEST_F(Orchestration, WritePageOnTheHistoryPageSendsNothing) {
    form->ShowPage(form->PageAs<TformHistory>(TPageId::History));
    // Any commands already received are dropped, so the emptiness check below covers only this
    // click.
    panel->ClearReceived();
    EnableChanges changes;
    form->tv1->installEventFilter(&changes);
    form->tbtnWriteClick();
    WaitForIdle();
    EXPECT_TRUE(Commands().empty());
    // Exactly two changes mean the tree was locked and unlocked once, even though nothing was
    // sent.
    EXPECT_EQ(changes.count, 2); // locked, then unlocked
    EXPECT_TRUE(form->tv1->isEnabled());
    EXPECT_TRUE(form->tbtnWrite->isEnabled());
}

TEST_F(Orchestration, ReadPageClearsTheShownPageFirst) {
    form->PageAs<TformCommon>(TPageId::Common)->etTime->setText("stale");
    // The fault keeps the read outstanding, so the check below runs while the read is still going.
    panel->SetFault("+AC", sim::Fault::Trickle);
    form->tbtnReadClick();
    EXPECT_EQ(form->PageAs<TformCommon>(TPageId::Common)->etTime->text(),
              ""); // the clear rule ran before the read
    // The read is cancelled and awaited so the fixture does not tear down in the middle of it.
    form->tbtnCalcelClick();
    WaitForIdle();
}

// A cancel given at any moment of a walk stops it, even before the worker has begun it.
TEST_F(Orchestration, CancelRightAfterTheClickStopsTheWalk) {
    ReadAllSettings(); // the backup a write-all reads first otherwise
    for (QToolButton* walk : {form->tbtnReadAll, form->tbtnWriteAll}) {
        bool boxShown = false;
        ModalScript script(3000);
        script.Then([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                    [&](QWidget* modal) {
                        boxShown = true;
                        static_cast<QMessageBox*>(modal)->accept();
                    });
        panel->ClearReceived();
        // The cancel follows the click with no event pumping between them, before the worker can
        // have started the walk.
        walk->click();
        form->tbtnCalcel->click();
        WaitForIdle();
        Pump(200);
        EXPECT_FALSE(boxShown) << walk->objectName().toStdString();
        // The second page; a write-all reads the panel before its walk starts.
        const std::string secondPage = walk == form->tbtnWriteAll ? "+AN=" : "+AN";
        for (const std::string& command : Commands())
            EXPECT_NE(command.substr(0, secondPage.size()), secondPage) << walk->objectName().toStdString();
        EXPECT_TRUE(form->tv1->isEnabled());
    }
}

// The closing message says what went wrong: unconfirmed fields with labels, requests without one,
// answers that could not be decoded.
TEST_F(Orchestration, ReadAllWithErrorsSaysWhatHappened) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* says;
    };
    const Case cases[] = {
        {"silent labelled field", [&] { panel->SetFault("+yt", sim::Fault::Silence); },
         "панель не подтвердила часть полей, их подписи выделены красным"},
        {"silent request without a label", [&] { panel->SetFault("+s", sim::Fault::Silence); },
         "панель не ответила на часть запросов без подписи на странице"},
        {"undecodable answer", [&] { panel->WithState([](sim::PanelState& s) { s.services = "Z"; }); },
         "часть ответов панели не удалось расшифровать"},
    };
    for (const Case& c : cases) {
        // Each case begins with no faults and a decodable services value, so only its own fault
        // shapes the message.
        panel->ClearFaults();
        panel->WithState([](sim::PanelState& s) { s.services = "A"; });
        c.arrange();
        boxText.clear();
        ModalScript script;
        ExpectMessageBox(script);
        form->tbtnReadAll->click();
        WaitForIdle();
        ASSERT_TRUE(WaitUntil([&] { return script.Finished(); })) << c.what;
        EXPECT_TRUE(boxText.startsWith("Чтение всех параметров завершено с ошибками: ")) << c.what;
        // The inner loop then checks that the phrases of the other cases are absent, so each cause
        // is reported on its own.
        EXPECT_TRUE(boxText.contains(QString::fromUtf8(c.says))) << c.what << ": " << boxText.toStdString();
        for (const Case& other : cases) {
            if (std::string(other.says) != c.says) {
                EXPECT_FALSE(boxText.contains(QString::fromUtf8(other.says))) << c.what;
            }
        }
    }
}

/*
 * Checks the ring of UI records (log lines, control values, clicks, menu flags, message boxes)
 * that threads post and DrainQueue applies on the main thread. The fixture wires the drain to a
 * memo and to a window where controls are found by page and name. The tests cover posting order,
 * batched log lines, index edge cases for combos and trees, a modal box holding later records,
 * index wrap-around, a full ring blocking its producer, and a stop check releasing it.
 */
#include "ui_queue/ApplyRecord.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

struct RingFixture : ::testing::Test {
    TOutArray queue;
    QPlainTextEdit memo;
    QWidget window; // where the drain finds the controls records name
    // SetUp runs before each test body, so every drain already has the memo and the window to
    // apply records to.
    void SetUp() override {
        TApplyContext context;
        context.memo = &memo;
        context.find = ViewFinder(&window);
        queue.SetDrainTarget(WindowDrainTarget(context));
    }
    // Puts control into the window under name; the name records give it.
    TViewTarget Place(QObject& control, const char* name, QWidget* parent = nullptr) {
        control.setObjectName(QLatin1String(name));
        // QWidget needs its own setParent to become a child widget; non-widgets such as QAction
        // take QObject::setParent.
        if (auto* widget = qobject_cast<QWidget*>(&control))
            widget->setParent(parent ? parent : &window);
        else
            control.setParent(parent ? parent : &window);
        return ViewTargetOf(&control);
    }
};

} // namespace

TEST_F(RingFixture, AppliesRecordsInPostingOrder) {
    QPushButton button;
    const TViewTarget target = Place(button, "button");
    // As these tests use them, the second flag shows the line in the memo and the third prefixes
    // it with a stamp.
    queue.PostLog("first", true, false);
    queue.PostControl(target, "false");
    queue.PostControl(target, "true");
    queue.PostLog("hidden", false, false);
    queue.PostLog("second", true, false);
    queue.DrainQueue();
    // Both control records are applied in order, so the later "true" wins.
    EXPECT_TRUE(button.isEnabled());                // "false" then "true" leaves it enabled
    EXPECT_EQ(memo.toPlainText(), "first\nsecond"); // the hidden line never shows
    // Kind 0 means nothing is left to take.
    EXPECT_EQ(queue.PeekKind(), 0);
}

// Log lines are appended in batches, yet a record between them sees exactly the lines posted before it.
TEST_F(RingFixture, RecordBetweenLogLinesSeesTheLinesBeforeIt) {
    QPushButton button;
    const TViewTarget target = Place(button, "button");
    QString seen;
    // The handler copies the memo at click time, proving the batched lines before the click were
    // flushed before it ran.
    QObject::connect(&button, &QPushButton::clicked, [&] { seen = memo.toPlainText(); });
    queue.PostLog("one", true, false);
    // "\r\n" splits into two memo lines, and the empty post below adds an empty line: five blocks
    // in all.
    queue.PostLog("two\r\nlines", true, false);
    queue.PostClick(target);
    queue.PostLog("", true, false);
    queue.PostLog("three", true, false);
    queue.DrainQueue();
    EXPECT_EQ(seen, "one\ntwo\nlines");
    EXPECT_EQ(memo.toPlainText(), "one\ntwo\nlines\n\nthree");
    EXPECT_EQ(memo.blockCount(), 5);
}

// The flag form of a menu entry's record posts one record with its text (it once called itself).
TEST_F(RingFixture, MenuEntryFlagPostsOneRecord) {
    QAction entry;
    const TViewTarget target = Place(entry, "entry");
    // False, true, false leaves the entry disabled; the later true re-enables it.
    queue.PostMenuItem(target, false);
    queue.PostMenuItem(target, true);
    queue.PostMenuItem(target, false);
    queue.DrainQueue();
    EXPECT_FALSE(entry.isEnabled());
    queue.PostMenuItem(target, true);
    queue.DrainQueue();
    EXPECT_TRUE(entry.isEnabled());
    EXPECT_EQ(queue.PeekKind(), 0);
}

TEST_F(RingFixture, StampedLinesStartWithDateAndTime) {
    queue.PostLog("text", true, true);
    queue.DrainQueue();
    const QString line = memo.toPlainText();
    EXPECT_TRUE(line.endsWith(" text"));
    // Only the first eight characters of a fresh stamp are compared, since Stamp is called again
    // after the drain.
    EXPECT_TRUE(line.startsWith(TOutArray::Stamp().left(8)));
}

TEST_F(RingFixture, ComboIndexOutOfRangeSelectsNothing) {
    QComboBox combo;
    const TViewTarget target = Place(combo, "combo");
    combo.addItems({"a", "b", "c"});
    combo.setCurrentIndex(1);
    struct Case {
        const char* text;
        int index;
    };
    // Out-of-range ("7", "-1") and non-numeric ("x") texts clear the selection to -1 instead of
    // keeping the old index.
    for (const Case& c : {Case{"2", 2}, Case{"7", -1}, Case{"x", -1}, Case{"0", 0}, Case{"-1", -1}}) {
        queue.PostControl(target, c.text);
        queue.DrainQueue();
        EXPECT_EQ(combo.currentIndex(), c.index) << c.text;
    }
}

TEST_F(RingFixture, TreeRecordSelectsNodeByPositionAndRunsChangeHandler) {
    QTreeWidget tree;
    const TViewTarget target = Place(tree, "tree");
    for (const char* text : {"zero", "one", "two", "three", "four"})
        new QTreeWidgetItem(&tree, QStringList{text});
    QString changedTo;
    QObject::connect(&tree, &QTreeWidget::currentItemChanged,
                     [&](QTreeWidgetItem* item, QTreeWidgetItem*) { changedTo = item->text(0); });
    queue.PostControl(target, "3");
    // Unlike the combo, the tree keeps its current node ("three") when the position is out of
    // range.
    queue.PostControl(target, "99"); // out of range: ignored
    queue.PostControl(target, "false");
    queue.DrainQueue();
    EXPECT_EQ(changedTo, "three");
    EXPECT_EQ(tree.currentItem()->text(0), "three");
    EXPECT_FALSE(tree.isEnabled());
}

TEST_F(RingFixture, MessageBoxHoldsLaterRecordsUntilClosed) {
    queue.PostLog("before", true, false);
    queue.PostMessageBox("Чтение всех параметров завершено!");
    queue.PostLog("after", true, false);
    QString seenWhileOpen;
    QString boxText;
    // Fires inside the message box's modal loop, after the box is shown; a re-entrant drain there
    // must leave "after" pending.
    QTimer::singleShot(50, [&] {
        seenWhileOpen = memo.toPlainText();
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxText = box->text();
            // A second drain while the box is open must not apply anything.
            queue.DrainQueue();
            seenWhileOpen += "|" + memo.toPlainText();
            box->accept();
        }
    });
    // Blocks in the box until the timer accepts it; only then is "after" applied.
    queue.DrainQueue();
    EXPECT_EQ(boxText, "Чтение всех параметров завершено!");
    EXPECT_EQ(seenWhileOpen, "before|before");
    EXPECT_EQ(memo.toPlainText(), "before\nafter");
}

TEST_F(RingFixture, IndicesWrapBackToOne) {
    // Posting and taking one record at a time for kSlots rounds walks both indices once around the
    // ring, back to 1, with the ring empty again.
    for (int i = 0; i < TOutArray::kSlots; ++i) {
        queue.PostLog(QString::number(i), false, false);
        auto record = queue.Take();
        ASSERT_TRUE(record);
        EXPECT_EQ(static_cast<TMemoOut&>(*record).Text, QString::number(i));
    }
    EXPECT_EQ(queue.Head(), 1);
    EXPECT_EQ(queue.Tail(), 1);
    EXPECT_EQ(queue.Take(), nullptr);
}

TEST_F(RingFixture, FullRingMakesProducerWaitAndLosesNothing) {
    constexpr int kRecords = 5000; // several times the ring
    std::atomic<bool> producerDone{false};
    std::thread producer([&] {
        for (int i = 0; i < kRecords; ++i)
            queue.PostLog(QString::number(i), false, false);
        producerDone = true;
    });
    // Let the producer fill the ring before anything is taken.
    while (queue.Tail() != TOutArray::kSlots)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(producerDone.load());
    int expected = 0;
    // Taking in order and checking every number proves that none of the 5000 records was lost or
    // reordered while the producer waited.
    while (expected < kRecords) {
        if (auto record = queue.Take()) {
            ASSERT_EQ(static_cast<TMemoOut&>(*record).Text, QString::number(expected));
            ++expected;
        } else {
            std::this_thread::yield();
        }
    }
    producer.join();
    EXPECT_EQ(queue.PeekKind(), 0);
}

TEST_F(RingFixture, WaitingProducerGivesUpWhenAskedToStop) {
    std::atomic<bool> stop{false};
    std::thread producer([&] {
        // Set on the producer thread, whose blocked PostLog polls it. Once it returns true, the
        // posts that could not find room are given up.
        queue.SetStopCheck([&] { return stop.load(); });
        for (int i = 0; i < TOutArray::kSlots + 10; ++i)
            queue.PostLog(QString::number(i), false, false);
    });
    while (queue.Tail() != TOutArray::kSlots)
        std::this_thread::yield();
    stop = true;
    producer.join();
    // The 1023 pending records are all still there, in order.
    for (int i = 0; i < TOutArray::kSlots - 1; ++i) {
        auto record = queue.Take();
        ASSERT_TRUE(record);
        ASSERT_EQ(static_cast<TMemoOut&>(*record).Text, QString::number(i));
    }
    EXPECT_EQ(queue.Take(), nullptr);
}

// A record names its control, scope and name: a page's field is found on its own page, never as a
// control of the same name on another page or of the window; a name nobody has is dropped.
TEST_F(RingFixture, RecordsFindTheirControlByPageAndName) {
    QWidget pageA;
    QWidget pageB;
    Place(pageA, "formA");
    Place(pageB, "formB");
    // The property marks these widgets as pages, the scopes in which record names are looked up.
    for (QWidget* page : {&pageA, &pageB})
        page->setProperty("settingsPage", true);
    QLineEdit onA;
    QLineEdit onB;
    QLineEdit onWindow;
    const TViewTarget a = Place(onA, "etSame", &pageA);
    const TViewTarget b = Place(onB, "etSame", &pageB);
    const TViewTarget own = Place(onWindow, "etSame");
    // A control on a page is named by page and control; a page itself has an empty control name.
    EXPECT_EQ(a, (TViewTarget{"formA", "etSame"}));
    EXPECT_EQ(ViewTargetOf(&pageB), (TViewTarget{"formB", ""}));
    queue.PostControl(b, "b");
    queue.PostControl(own, "window");
    queue.PostControl(a, "a");
    // A page nobody has and an empty target are dropped without touching any control, and the
    // queue still ends empty.
    queue.PostControl({"formC", "etSame"}, "nowhere");
    queue.PostControl({"", ""}, "unnamed");
    queue.DrainQueue();
    EXPECT_EQ(onA.text(), "a");
    EXPECT_EQ(onB.text(), "b");
    EXPECT_EQ(onWindow.text(), "window");
    EXPECT_EQ(queue.PeekKind(), 0);
}

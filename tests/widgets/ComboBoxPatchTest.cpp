#include "widgets/ComboBoxPatch.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// A narrow combo box whose list holds a short and a long item, its list open.
class ComboBoxPatchFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        window.resize(300, 200);
        combo = new QComboBox(&window);
        combo->setGeometry(10, 10, 80, 24);
        combo->addItems({"1", "2", QString(300, QLatin1Char('x')) + "конец", "3"});
        other = new QPushButton("other", &window);
        other->setGeometry(10, 100, 80, 24);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        combo->showPopup();
        ASSERT_TRUE(QTest::qWaitFor([&] { return combo->view()->isVisible(); }));
    }
    void TearDown() override { combo->hidePopup(); }

    // Moves the mouse over a widget the way Qt delivers it: through the application's filters.
    static void MoveOver(QWidget* widget, QPoint pos) {
        QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(widget->mapToGlobal(pos)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    QPoint ItemPoint(int row, int dx = 0) const {
        const QRect rect = combo->view()->visualRect(combo->model()->index(row, 0));
        return rect.center() + QPoint(dx, 0);
    }
    QRect ItemRectOnScreen(int row) const {
        const QRect rect = combo->view()->visualRect(combo->model()->index(row, 0));
        return QRect(combo->view()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }

    QWidget window;
    QComboBox* combo = nullptr;
    QPushButton* other = nullptr;
};

} // namespace

TEST_F(ComboBoxPatchFixture, HintFollowsTheItemUnderTheCursorAndHidesOffTheList) {
    TComboBoxPatch patch;
    patch.AlwaysShowHint = true;
    QWidget* viewport = combo->view()->viewport();
    QLabel* hint = patch.HintWindow();

    MoveOver(viewport, ItemPoint(0));
    ASSERT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), "1"); // a short item too, with the hint always shown
    EXPECT_EQ(hint->pos(), ItemRectOnScreen(0).topLeft() + QPoint(10, 13));
    EXPECT_EQ(patch.LastItem, 0);

    // Within the same item nothing is redrawn: the hint stays where it is even if moved by hand.
    hint->move(hint->pos() + QPoint(5, 5));
    const QPoint moved = hint->pos();
    MoveOver(viewport, ItemPoint(0, 3));
    EXPECT_EQ(hint->pos(), moved);

    MoveOver(viewport, ItemPoint(2));
    EXPECT_EQ(patch.LastItem, 2);
    EXPECT_TRUE(hint->text().endsWith("конец")); // the whole text, however long
    EXPECT_EQ(hint->pos(), ItemRectOnScreen(2).topLeft() + QPoint(10, 13));
    EXPECT_LE(hint->width(), 1000);

    MoveOver(other, QPoint(5, 5));
    EXPECT_FALSE(hint->isVisible());
    EXPECT_EQ(patch.LastItem, -1);
}

TEST_F(ComboBoxPatchFixture, WithoutAlwaysShowOnlyTextsWiderThanTheirItem) {
    TComboBoxPatch patch;
    QWidget* viewport = combo->view()->viewport();
    MoveOver(viewport, ItemPoint(1));
    EXPECT_FALSE(patch.HintWindow()->isVisible());
    MoveOver(viewport, ItemPoint(2));
    EXPECT_TRUE(patch.HintWindow()->isVisible());

    // Inactive: the lists are not watched.
    patch.SetActive(false);
    MoveOver(viewport, ItemPoint(1));
    EXPECT_TRUE(patch.HintWindow()->isVisible());
    EXPECT_EQ(patch.LastItem, 2);
}

TEST(ComboBoxPatch, OnlyOneInstancePerApplication) {
    auto first = std::make_unique<TComboBoxPatch>();
    try {
        TComboBoxPatch second;
        FAIL() << "a second instance was made";
    } catch (const EComboBoxPatchException& e) {
        EXPECT_STREQ(e.what(), "Only one TComboBoxPatch can exist per application.");
    }
    EXPECT_TRUE(first->Active());
    first.reset();
    EXPECT_NO_THROW(TComboBoxPatch again);
}

/*
 * Checks that saving writes the main window's position, size and maximised state, and the sizes of
 * chosen child widgets, into an ini section named after the window, and that restoring puts them
 * back. Each test builds the same widget tree, then saves it, or writes the ini file by hand, in a
 * temporary directory, and restores onto a fresh tree. Restoring must also follow placement rules.
 * A missing Left centres the window horizontally, and a missing file centres it at its current
 * size. Any rectangle is pulled wholly onto the primary screen's available area and never drops
 * below the window's minimum size.
 */
#include "shell/WindowGeometry.h"
#include "pages/framework/fIn.h"
#include "text/IniFile.h"

#include "support/Files.h"

#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

// ---------------------------------------------------------------------------------------------------
// windows.ini

namespace {

// Google Test builds a new fixture for each test, so each test gets its own temporary directory
// and never sees a file that another test wrote.
struct GeometryFixture : ::testing::Test {
    QTemporaryDir dir;
    QString path;
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("windows.ini");
    }

    // A main window: a tool bar, a page tree that opts out, a plain panel and a page with a grid.
    static std::unique_ptr<QWidget> MakeWindow() {
        auto window = std::make_unique<QWidget>();
        window->setObjectName("Form1");
        (new QToolBar(window.get()))->setObjectName("ToolBar1");
        auto* tree = new QTreeWidget(window.get());
        tree->setObjectName("tv1");
        // The false property keeps tv1 out of the saved keys, as the key list in
        // SavesWindowAndSizedChildren shows.
        tree->setProperty("storesGeometry", false);
        auto* panel = new QFrame(window.get());
        panel->setObjectName("pLog");
        panel->setProperty("plainPanel", true);
        // Neither this page nor its grid appears among the saved keys, while tvInner inside the
        // plain panel does.
        auto* page = new TPageForm("formHistory", window.get());
        (new QTableWidget(page))->setObjectName("sgHistory");
        (new QTreeWidget(panel))->setObjectName("tvInner");
        return window;
    }
};

} // namespace

TEST_F(GeometryFixture, SavesWindowAndSizedChildren) {
    auto window = MakeWindow();
    window->setGeometry(100, 120, 640, 480);
    window->findChild<QToolBar*>("ToolBar1")->resize(300, 30);
    window->findChild<QFrame*>("pLog")->resize(200, 90);
    ASSERT_EQ(SaveWindowGeometry(*window, path), "");

    TIniFile ini;
    ASSERT_EQ(ini.Open(path), "");
    // The list pins both the set of keys and their order: the window's entries first, then
    // ToolBar1 with its width only, then pLog and then the tree inside it.
    EXPECT_EQ(ini.Keys("Form1"), QStringList({"xForm.Left", "xForm.Top", "xForm.Height", "xForm.Width",
                                              "xForm.WindowState", "ToolBar1.Width", "pLog.Width",
                                              "pLog.Height", "tvInner.Width", "tvInner.Height"}));
    EXPECT_EQ(ini.ReadInteger("Form1", "xForm.Left", 0), 100);
    EXPECT_EQ(ini.ReadInteger("Form1", "xForm.Top", 0), 120);
    EXPECT_EQ(ini.ReadInteger("Form1", "xForm.Height", 0), 480);
    EXPECT_EQ(ini.ReadInteger("Form1", "xForm.Width", 0), 640);
    // The state reads back as a string, "0" for a normal window and "1" for a maximised one.
    EXPECT_EQ(ini.ReadString("Form1", "xForm.WindowState"), "0");
    EXPECT_EQ(ini.ReadInteger("Form1", "ToolBar1.Width", 0), 300);
    EXPECT_EQ(ini.ReadInteger("Form1", "pLog.Height", 0), 90);

    auto restored = MakeWindow();
    ASSERT_EQ(RestoreWindowGeometry(*restored, path), "");
    EXPECT_EQ(restored->geometry(), QRect(100, 120, 640, 480));
    EXPECT_EQ(restored->findChild<QFrame*>("pLog")->size(), QSize(200, 90));
    EXPECT_FALSE(restored->windowState() & Qt::WindowMaximized);
}

TEST_F(GeometryFixture, MaximisedWindowKeepsItsNormalGeometry) {
    auto window = MakeWindow();
    window->setGeometry(100, 120, 640, 480);
    window->show();
    window->showMaximized();
    // Lets the maximise take effect before the state is asserted and saved.
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->isMaximized());
    ASSERT_EQ(SaveWindowGeometry(*window, path), "");

    TIniFile ini;
    ASSERT_EQ(ini.Open(path), "");
    EXPECT_EQ(ini.ReadString("Form1", "xForm.WindowState"), "1");
    // A maximised window still stores its normal 640 by 480 size rather than the screen's.
    EXPECT_EQ(ini.ReadInteger("Form1", "xForm.Width", 0), 640);
    EXPECT_EQ(ini.ReadInteger("Form1", "xForm.Height", 0), 480);

    auto restored = MakeWindow();
    ASSERT_EQ(RestoreWindowGeometry(*restored, path), "");
    // The restored maximised state is checked only after the window is shown and its events are
    // processed.
    restored->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(restored->isMaximized());
}

TEST_F(GeometryFixture, WithoutLeftTheWindowIsCentredThenTopApplies) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* file;
        int top; // -1: centred
    } cases[] = {
        {"[Form1]\nxForm.Top=37\nxForm.Width=300\nxForm.Height=200\n", 37},
        {"[Form1]\nxForm.Width=300\nxForm.Height=200\n", -1},
    };
    for (const auto& c : cases) {
        WriteBytes(path, c.file);
        auto window = MakeWindow();
        ASSERT_EQ(RestoreWindowGeometry(*window, path), "");
        EXPECT_EQ(window->size(), QSize(300, 200));
        // With Left absent, x is centred whether or not Top is given; on an area 1920 wide
        // starting at 0, that is (1920 - 300) / 2 = 810.
        EXPECT_EQ(window->x(), area.x() + (area.width() - 300) / 2) << c.file;
        EXPECT_EQ(window->y(), c.top >= 0 ? c.top : area.y() + (area.height() - 200) / 2) << c.file;
    }
    // No file at all: centred at the designed size.
    QFile::remove(path);
    auto window = MakeWindow();
    // With no file, the window keeps the size it already has and is only centred.
    window->resize(983, 728);
    ASSERT_EQ(RestoreWindowGeometry(*window, path), "");
    EXPECT_EQ(window->size(), QSize(983, 728));
    EXPECT_EQ(window->x(), area.x() + (area.width() - 983) / 2);
}

// A window from a larger screen, or a file edited by hand, opens wholly on the screen it opens on,
// and a first start is centred at the size the window will have: never below its minimum.
TEST_F(GeometryFixture, TheRestoredWindowStaysWhollyOnItsScreenAndIsCentredAtItsMinimum) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* what;
        QString file; // none: no file
        QSize minimum;
        QRect expected;
    } cases[] = {
        {"larger than the screen",
         QStringLiteral("[Form1]\nxForm.Left=200\nxForm.Top=100\nxForm.Width=%1\nxForm.Height=%2\n")
             .arg(area.width() + 400)
             .arg(area.height() + 100),
         {},
         area},
        {"beyond the right and bottom edges",
         QStringLiteral("[Form1]\nxForm.Left=%1\nxForm.Top=%2\nxForm.Width=300\nxForm.Height=200\n")
             .arg(area.right() - 50)
             .arg(area.bottom() - 20),
         {},
         QRect(area.x() + area.width() - 300, area.y() + area.height() - 200, 300, 200)},
        {"left of and above the screen",
         QStringLiteral("[Form1]\nxForm.Left=-500\nxForm.Top=-80\n"),
         {},
         QRect(area.topLeft(), QSize(300, 200))},
        {"first start, the minimum above the designed size", QString(), QSize(360, 240),
         QRect(area.x() + (area.width() - 360) / 2, area.y() + (area.height() - 240) / 2, 360, 240)},
    };
    for (const auto& c : cases) {
        if (c.file.isEmpty())
            QFile::remove(path);
        else
            WriteBytes(path, c.file.toUtf8());
        auto window = MakeWindow();
        // Every case starts from a 300 by 200 window, so the third file, which has no Width or
        // Height, keeps that size.
        window->resize(300, 200);
        if (c.minimum.isValid())
            window->setMinimumSize(c.minimum);
        ASSERT_EQ(RestoreWindowGeometry(*window, path), "");
        // For example, Left = area.right() - 50 would leave 249 pixels past the edge, so the
        // window moves back until its right edge meets the area's.
        EXPECT_EQ(window->geometry(), c.expected) << c.what;
    }
}

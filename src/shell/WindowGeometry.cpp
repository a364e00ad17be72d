/*
 * Saves and restores a top-level window's position, size and maximised flag, and the sizes of
 * chosen child controls, in the INI section named by the window's objectName. SizeKindOf decides
 * which children take part and whether they keep a height as well. CollectSizedChildren finds them
 * the same way in both directions, so each child's keys are its objectName plus ".Width" or
 * ".Height". Restore opens the file through TIniFile's default mode, so with a missing file it
 * restores nothing but still fits the window to its screen and centres it.
 */
#include "shell/WindowGeometry.h"

#include "text/IniFile.h"

#include <QGuiApplication>
#include <QLayout>
#include <QList>
#include <QScreen>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace {

enum class TSizeKind { None, WidthOnly, WidthAndHeight };

TSizeKind SizeKindOf(const QWidget* child) {
    const QVariant stores = child->property("storesGeometry");
    // Only an explicit false leaves a child out; an unset property gives an invalid variant, and
    // the type checks below decide.
    if (stores.isValid() && !stores.toBool())
        return TSizeKind::None;
    if (qobject_cast<const QToolBar*>(child))
        return TSizeKind::WidthOnly;
    if (child->property("plainPanel").toBool() || qobject_cast<const QTreeView*>(child) ||
        qobject_cast<const QTableView*>(child))
        return TSizeKind::WidthAndHeight;
    return TSizeKind::None;
}

// The window's own controls in creation order: other windows and settings pages are not entered.
void CollectSizedChildren(const QWidget* parent, QList<QWidget*>& found) {
    for (QObject* object : parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow() || child->property("settingsPage").toBool())
            continue;
        const QString name = child->objectName();
        // The name is the key prefix, so unnamed and Qt-internal "qt_" children are skipped, yet
        // the recursion below still enters them, so their named descendants are found.
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")) && SizeKindOf(child) != TSizeKind::None)
            found.append(child);
        CollectSizedChildren(child, found);
    }
}

const QString kLeft = QStringLiteral("xForm.Left");
const QString kTop = QStringLiteral("xForm.Top");
const QString kHeight = QStringLiteral("xForm.Height");
const QString kWidth = QStringLiteral("xForm.Width");
const QString kState = QStringLiteral("xForm.WindowState");

} // namespace

QString SaveWindowGeometry(QWidget& window, const QString& path) {
    TIniFile ini;
    if (QString error = ini.Open(path); !error.isEmpty())
        return error;
    const QString section = window.objectName();
    const bool maximized = window.windowState() & Qt::WindowMaximized;
    // A maximised window keeps the size it returns to, not the size of the screen.
    QRect rect = maximized ? window.normalGeometry() : window.geometry();
    // Falls back to the current geometry when no valid normal geometry is known.
    if (!rect.isValid())
        rect = window.geometry();
    ini.WriteInteger(section, kLeft, rect.x());
    ini.WriteInteger(section, kTop, rect.y());
    ini.WriteInteger(section, kHeight, rect.height());
    ini.WriteInteger(section, kWidth, rect.width());
    ini.WriteBool(section, kState, maximized);
    QList<QWidget*> children;
    CollectSizedChildren(&window, children);
    for (QWidget* child : children) {
        const QString name = child->objectName();
        ini.WriteInteger(section, name + QStringLiteral(".Width"), child->width());
        if (SizeKindOf(child) == TSizeKind::WidthAndHeight)
            ini.WriteInteger(section, name + QStringLiteral(".Height"), child->height());
    }
    return ini.Save();
}

QString RestoreWindowGeometry(QWidget& window, const QString& path) {
    TIniFile ini;
    if (QString error = ini.Open(path); !error.isEmpty())
        return error;
    const QString section = window.objectName();
    // Size first, as the window will have it (never below its minimum, never beyond the screen),
    // so a window without a stored left edge is centred at that size.
    // The minimum as the laid-out window has it, not as it stood before its last children came.
    window.ensurePolished();
    if (window.layout())
        window.layout()->activate();
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    QSize size(ini.ReadInteger(section, kWidth, window.width()),
               ini.ReadInteger(section, kHeight, window.height()));
    // Example: a stored width of 200 against a minimum size hint of 320 becomes 320; a stored 2500
    // on an available area 1920 wide becomes 1920.
    size = size.expandedTo(window.minimumSizeHint()).expandedTo(window.minimumSize());
    if (area.isValid())
        size = size.boundedTo(area.size());
    int left = window.x();
    int top = window.y();
    if (ini.ValueExists(section, kLeft)) {
        left = ini.ReadInteger(section, kLeft, 0);
    } else if (area.isValid()) {
        // Example: an area at x 0 and 1920 wide, with a window 1000 wide, gives left 460.
        left = area.x() + (area.width() - size.width()) / 2;
        top = area.y() + (area.height() - size.height()) / 2;
    }
    if (ini.ValueExists(section, kTop))
        top = ini.ReadInteger(section, kTop, 0);
    // Wholly on the screen it opens on, whatever the file says (a larger screen before, or a
    // hand-edited file).
    if (area.isValid()) {
        // std::clamp needs its low bound not above its high one, which the boundedTo above
        // guarantees; a stored left of 3000 with a 1000-wide window on a 1920-wide area becomes
        // 920.
        left = std::clamp(left, area.left(), area.x() + area.width() - size.width());
        top = std::clamp(top, area.top(), area.y() + area.height() - size.height());
    }
    window.setGeometry(left, top, size.width(), size.height());
    const bool maximized = ini.ReadBool(section, kState, false);
    // The geometry is set before the state, so a maximised window returns to the restored size
    // when it is no longer maximised.
    window.setWindowState(maximized ? window.windowState() | Qt::WindowMaximized
                                    : window.windowState() & ~Qt::WindowMaximized);

    QList<QWidget*> children;
    CollectSizedChildren(&window, children);
    for (QWidget* child : children) {
        const QString name = child->objectName();
        // Each child keeps its current size for any key the file lacks; a tool bar's height is
        // never read.
        const int childWidth = ini.ReadInteger(section, name + QStringLiteral(".Width"), child->width());
        int childHeight = child->height();
        if (SizeKindOf(child) == TSizeKind::WidthAndHeight)
            childHeight = ini.ReadInteger(section, name + QStringLiteral(".Height"), childHeight);
        child->resize(childWidth, childHeight);
    }
    return {};
}

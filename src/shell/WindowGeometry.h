#pragma once

#include <QString>

class QWidget;

// windows.ini: section = the window's objectName, keys xForm.Left/Top/Height/Width/WindowState and
// the child keys. Children that store their size: tool bars (name.Width), tree views, table views
// and widgets with the property "plainPanel" set (name.Width, name.Height). A child with the
// property "storesGeometry" set to false is left out; settings pages and their controls are never
// visited. Both return an error text, empty on success.
QString SaveWindowGeometry(QWidget& window, const QString& path);
QString RestoreWindowGeometry(QWidget& window, const QString& path);

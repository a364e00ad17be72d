#include "shell/Application.h"

#include "operations/AppFolders.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTranslator>

#include <memory>

void ConfigureApplication(QApplication& app) {
    // No display name: the desktop would append it to the main window's title, which holds it already.
    QApplication::setApplicationName(kProgramName);
    // The installed theme's icon, else the one the program carries (drawn by Qt's SVG plugin).
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("orvel11-config"), QIcon(QStringLiteral(":/orvel11-config.svg"))));
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* catalogue : {"qtbase_ru", "qtserialport_ru"}) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(QLatin1String(catalogue), folder))
            continue;
        translator->setParent(&app);
        QApplication::installTranslator(translator.release());
    }
    // The window's icons are named after the freedesktop theme. Without a desktop session Qt looks
    // in no folder of the system and in no theme, and every icon would be a style's stand-in.
    if (!QIcon::hasThemeIcon(QStringLiteral("go-bottom"))) {
        QStringList paths = QIcon::themeSearchPaths();
        for (const QString& folder :
             QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                       QStandardPaths::LocateDirectory)) {
            if (!paths.contains(folder))
                paths << folder;
        }
        QIcon::setThemeSearchPaths(paths);
        if (!QIcon::hasThemeIcon(QStringLiteral("go-bottom")))
            QIcon::setThemeName(QStringLiteral("Adwaita"));
    }
}

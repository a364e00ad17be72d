/*
 * Builds the fuzz window in a temporary folder that holds a copy of the message catalogue. Checks
 * that the pages' settings survive a save, a load and a second save. Both files are read back
 * through the INI reader and compared entry by entry, in order.
 */
#include "WindowSupport.h"

#include "FuzzSupport.h"

#include "shell/SettingsFile.h"
#include "text/IniFile.h"

#include <QFile>
#include <QStringList>

TFuzzWindow::TFuzzWindow(TTimings timings) {
    QFile::copy(QStringLiteral(ORVEL_DATA_DIR "/Messages.txt"), dir.filePath(QStringLiteral("Messages.txt")));
    TForm1::TOptions options;
    // The folder is the window's application directory, so the files it reads and writes stay
    // inside it.
    options.appDir = dir.path() + QLatin1Char('/');
    options.connectOnFirstShow = false;
    options.timings = timings;
    options.firmwareImage = dir.filePath(QStringLiteral("no-firmware-image"));
    window = std::make_unique<TForm1>(options);
}

namespace {

// The file as its format reads it: every section, key and value in order, blanks at the ends of a
// value not counting.
QStringList Entries(const QString& path, const std::function<bool(const QString&)>& ignored) {
    TIniFile ini;
    // With MustExist, a missing file is an error, and that error becomes a finding.
    const QString error = ini.Open(path, TIniOpen::MustExist);
    FUZZ_CHECK(error.isEmpty(), error);
    QStringList entries;
    for (const QString& section : ini.Sections()) {
        for (const QString& key : ini.Keys(section)) {
            // An empty ignored function keeps every key.
            if (!ignored || !ignored(key))
                entries.append(section + u'/' + key + u'=' + ini.ReadString(section, key));
        }
    }
    return entries;
}

} // namespace

void CheckSettingsRoundTrip(TFuzzWindow& world, const char* promise,
                            const std::function<bool(const QString&)>& ignored) {
    const TSettingsTargets targets = world.window->SettingsTargets();
    const QString first = world.dir.filePath(QStringLiteral("first.ini"));
    const QString second = world.dir.filePath(QStringLiteral("second.ini"));
    // The second save shows what the load put back on the pages, so comparing it with the first
    // tests the load as well as the save.
    QString error = SaveSettingsFile(first, targets);
    FUZZ_CHECK(error.isEmpty(), error);
    error = LoadSettingsFile(first, targets);
    FUZZ_CHECK(error.isEmpty(), error);
    error = SaveSettingsFile(second, targets);
    FUZZ_CHECK(error.isEmpty(), error);
    const QStringList a = Entries(first, ignored);
    const QStringList b = Entries(second, ignored);
    if (a == b)
        return;
    QString diff;
    // Entries are compared by index, and value(i) gives an empty string past the shorter list's
    // end. The report is cut to 2000 characters.
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        if (a.value(i) != b.value(i))
            diff += Shown(a.value(i)) + QStringLiteral(" became ") + Shown(b.value(i)) + u'\n';
    }
    Broken(promise, diff.left(2000));
}

#include "WindowSupport.h"

#include "FuzzSupport.h"

#include "shell/SettingsFile.h"

#include <QFile>

TFuzzWindow::TFuzzWindow(TTimings timings) {
    QFile::copy(QStringLiteral(ORVEL_DATA_DIR "/Messages.txt"), dir.filePath(QStringLiteral("Messages.txt")));
    TForm1::TOptions options;
    options.appDir = dir.path() + QLatin1Char('/');
    options.connectOnFirstShow = false;
    options.timings = timings;
    options.firmwareImage = dir.filePath(QStringLiteral("no-firmware-image"));
    window = std::make_unique<TForm1>(options);
}

namespace {

QList<QByteArray> Lines(const QString& path, const std::function<bool(const QByteArray&)>& ignored) {
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly), path);
    QList<QByteArray> lines = file.readAll().split('\n');
    if (ignored)
        lines.removeIf(ignored);
    return lines;
}

} // namespace

void CheckSettingsRoundTrip(TFuzzWindow& world, const char* promise,
                            const std::function<bool(const QByteArray&)>& ignored) {
    const TSettingsTargets targets = world.window->SettingsTargets();
    const QString first = world.dir.filePath(QStringLiteral("first.ini"));
    const QString second = world.dir.filePath(QStringLiteral("second.ini"));
    QString error = SaveSettingsFile(first, targets);
    FUZZ_CHECK(error.isEmpty(), error);
    error = LoadSettingsFile(first, targets);
    FUZZ_CHECK(error.isEmpty(), error);
    error = SaveSettingsFile(second, targets);
    FUZZ_CHECK(error.isEmpty(), error);
    const QList<QByteArray> a = Lines(first, ignored);
    const QList<QByteArray> b = Lines(second, ignored);
    if (a == b)
        return;
    QString diff;
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        if (a.value(i) != b.value(i))
            diff += QString::fromLocal8Bit(a.value(i)) + QStringLiteral(" became ") +
                    QString::fromLocal8Bit(b.value(i)) + u'\n';
    }
    Broken(promise, diff.left(2000));
}

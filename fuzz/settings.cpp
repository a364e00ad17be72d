// A settings file of any bytes loaded into the real pages: no crash, and what the pages then save
// loads and saves again to the same file, so a load and a save change no value.
#include "FuzzSupport.h"

#include "shell/MainForm.h"
#include "shell/SettingsFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {

struct TWorld {
    QTemporaryDir dir;
    std::unique_ptr<TForm1> window;
};

TWorld& World() {
    static TWorld* world = [] {
        auto* w = new TWorld; // lives as long as the process, like the fuzzer
        QFile::copy(QStringLiteral(ORVEL_DATA_DIR "/Messages.txt"),
                    w->dir.filePath(QStringLiteral("Messages.txt")));
        TForm1::TOptions options;
        options.appDir = w->dir.path() + QLatin1Char('/');
        options.connectOnFirstShow = false;
        w->window = std::make_unique<TForm1>(options);
        return w;
    }();
    return *world;
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly), path);
    return file.readAll();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnsureApplication();
    TWorld& world = World();
    // ORVEL_FUZZ_SEED=path writes the pages' defaults as a settings file: the seed of the corpus.
    if (const char* seed = std::getenv("ORVEL_FUZZ_SEED")) {
        const QString error = SaveSettingsFile(QString::fromLocal8Bit(seed), world.window->SettingsTargets());
        FUZZ_CHECK(error.isEmpty(), error);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TWorld& world = World();
    const TSettingsTargets targets = world.window->SettingsTargets();
    const QString input = world.dir.filePath(QStringLiteral("input.ini"));
    {
        QFile out(input);
        FUZZ_CHECK(out.open(QIODevice::WriteOnly | QIODevice::Truncate), input);
        out.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    (void)LoadSettingsFile(input, targets); // an error text is a fine answer to a bad file
    const QString first = world.dir.filePath(QStringLiteral("first.ini"));
    const QString second = world.dir.filePath(QStringLiteral("second.ini"));
    QString error = SaveSettingsFile(first, targets);
    FUZZ_CHECK(error.isEmpty(), error);
    error = LoadSettingsFile(first, targets);
    FUZZ_CHECK(error.isEmpty(), error);
    error = SaveSettingsFile(second, targets);
    FUZZ_CHECK(error.isEmpty(), error);
    const QByteArray a = Contents(first);
    const QByteArray b = Contents(second);
    if (a != b) {
        const QList<QByteArray> la = a.split('\n');
        const QList<QByteArray> lb = b.split('\n');
        QString diff;
        for (qsizetype i = 0; i < std::max(la.size(), lb.size()); ++i) {
            if (la.value(i) != lb.value(i))
                diff += QString::fromLocal8Bit(la.value(i)) + QStringLiteral(" became ") +
                        QString::fromLocal8Bit(lb.value(i)) + u'\n';
        }
        Broken("a loaded file saves as it was", diff.left(2000));
    }
    return 0;
}

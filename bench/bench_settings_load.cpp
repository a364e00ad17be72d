// Loading malformed settings files of growing size into all pages of the window: prints the time of
// each and the time per MiB, which stays flat when loading is linear in the size of the file.
#include "shell/MainForm.h"
#include "shell/SettingsFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Kinds of damage, each repeated to the wanted size.
struct TPattern {
    const char* name;
    // Returns the i-th chunk of the pattern; Fill calls it with i counting up from 0.
    std::function<QByteArray(int i)> piece;
};

// Builds the file body by appending pieces until the wanted size is reached.
QByteArray Fill(const TPattern& pattern, qsizetype bytes) {
    QByteArray out;
    out.reserve(bytes + 256);
    // The test runs before each append, so the result can be longer than `bytes` by part of the
    // last piece.
    for (int i = 0; out.size() < bytes; ++i)
        out += pattern.piece(i);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QFile::copy(QStringLiteral(ORVEL_DATA_DIR "/Messages.txt"), dir.filePath("Messages.txt"));
    TForm1::TOptions options;
    options.appDir = dir.path() + QLatin1Char('/');
    options.connectOnFirstShow = false;
    TForm1 form(options);
    // The targets are taken once and reused for every load, so each timing covers only the loading
    // itself.
    const TSettingsTargets targets = form.SettingsTargets();

    const std::vector<TPattern> patterns = {
        {"unclosed section lines",
         [](int i) { return QByteArray("[formCommon") + QByteArray::number(i) + "\r\n"; }},
        {"keys of one page, again and again",
         [](int i) {
             // i % 40 repeats the same 40 keys in the same section while their values keep
             // changing.
             return QByteArray("[formRazd]\r\nEdit") + QByteArray::number(i % 40) + "=" +
                    QByteArray::number(i) + "\r\n";
         }},
        {"many sections", [](int i) { return "[s" + QByteArray::number(i) + "]\r\nk=1\r\n"; }},
        {"one line without a break", [](int) { return QByteArray(4096, 'x'); }},
        {"binary noise", [](int i) { return QByteArray(1, char((i * 131 + 7) & 0xFF)); }},
    };
    const qsizetype mib = 1024 * 1024;
    bool linear = true;
    for (const TPattern& pattern : patterns) {
        double perMibAtOne = 0;
        // The sizes double, and only the 8 MiB result is compared with the 1 MiB one.
        for (int size : {1, 2, 4, 8}) {
            const QString path = dir.filePath("bad.ini");
            QFile file(path);
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            file.write(Fill(pattern, size * mib));
            file.close();
            QElapsedTimer clock;
            clock.start();
            // An empty error means the file was accepted; refused loads are timed and printed too.
            const QString error = LoadSettingsFile(path, targets);
            const double ms = clock.nsecsElapsed() / 1e6;
            const double perMib = ms / size;
            if (size == 1)
                perMibAtOne = perMib;
            std::printf("%-36s %d MiB: %8.1f ms, %6.1f ms/MiB%s\n", pattern.name, size, ms, perMib,
                        error.isEmpty() ? "" : " (refused)");
            // With 10 ms/MiB at 1 MiB, the limit is 25 ms/MiB, so an 8 MiB load over 200 ms marks
            // the run as not linear.
            if (size == 8 && perMib > 2.5 * perMibAtOne)
                linear = false;
        }
    }
    std::printf("time per MiB at 8 MiB within 2.5 times that at 1 MiB for every pattern: %s\n",
                linear ? "yes" : "NO");
    return 0;
}

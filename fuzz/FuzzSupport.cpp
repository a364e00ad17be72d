/*
 * Helpers shared by the fuzz targets: starting a QApplication once per process, aborting with a
 * message when a checked promise fails, decoding input bytes as Cp1251 text, trimming spaces and
 * tabs from both ends, and quoting text for reports.
 */
#include "FuzzSupport.h"

#include "text/Cp1251.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

void EnsureApplication() {
    if (QApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps argc and argv for the application's lifetime.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives until the process ends, as libFuzzer never returns
}

void Broken(const char* promise, const QString& detail) {
    std::fprintf(stderr, "\n*** broken promise: %s\n*** %s\n", promise, detail.toUtf8().constData());
    std::fflush(stderr);
    // Aborting ends the process at once, so the fuzzer records the current input as a crash.
    std::abort();
}

QString LineText(const std::uint8_t* data, std::size_t size) {
    return FromCp1251(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
}

QString WithoutEdgeBlanks(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    // Only spaces and tabs count as blanks; an all-blank string ends with from equal to to and
    // yields an empty string.
    while (from < to && (text[from] == u' ' || text[from] == u'\t'))
        ++from;
    while (to > from && (text[to - 1] == u' ' || text[to - 1] == u'\t'))
        --to;
    return text.mid(from, to - from);
}

QString Shown(const QString& text) {
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        // Control characters and backslashes become \xHH, so a tab shows as \x09 and a backslash
        // as \x5c, keeping the report on one line.
        if (c.unicode() < 32 || c == u'\\')
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

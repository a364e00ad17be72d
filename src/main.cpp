/*
 * Parses the arguments, with the key taken from the ORVEL_KEY environment variable, and then picks
 * one of two paths. The window path builds a full QApplication and the main form. Every other
 * action runs under a QCoreApplication and creates no widget: help, version, a usage error or a
 * batch run. A batch run sends its report lines to stderr and its output lines to stdout, and its
 * exit code becomes the process's.
 */
#include "cli/BatchRun.h"
#include "cli/CommandLine.h"
#include "shell/Application.h"
#include "shell/MainForm.h"
#include "shell/Version.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>

namespace {

// Flushes after each line so that every line leaves the stdio buffer at once, even when the stream
// is a pipe.
void PrintLine(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // The arguments include argv[0], just as argv holds it.
    const TCommandLine commandLine = ParseCommandLine(arguments, qEnvironmentVariable("ORVEL_KEY"));
    if (commandLine.action == TCommandLine::Window) {
        QApplication app(argc, argv);
        ConfigureApplication(app);
        TForm1 window(TForm1::TOptions{});
        window.show();
        return app.exec();
    }
    // A command needs no display: no widget exists.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(kProgramName);
    switch (commandLine.action) {
    case TCommandLine::Help:
        // The help text is printed as it stands; no newline is added.
        std::fputs(CommandLineHelp().toLocal8Bit().constData(), stdout);
        return ExitSuccess;
    case TCommandLine::Version:
        PrintLine(stdout, kProgramName + u' ' + QLatin1String(kProgramVersionText));
        return ExitSuccess;
    case TCommandLine::Usage:
        PrintLine(stderr, kProgramName + QStringLiteral(": ") + commandLine.error);
        PrintLine(stderr, QStringLiteral("Справка: %1 --help").arg(kProgramName));
        // The error and a hint to run --help both go to stderr, and the exit code is ExitUsage,
        // not ExitSuccess.
        return ExitUsage;
    case TCommandLine::Batch: {
        TBatchEnvironment environment;
        environment.folders = AppFolders();
        environment.report = [](const QString& line) { PrintLine(stderr, line); };
        environment.output = [](const QString& line) { PrintLine(stdout, line); };
        return RunBatch(commandLine.batch, environment);
    }
    // Window returns above, so this case only completes the switch; control then falls to
    // ExitSuccess.
    case TCommandLine::Window:
        break;
    }
    return ExitSuccess;
}

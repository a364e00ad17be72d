#include "cli/BatchRun.h"
#include "cli/CommandLine.h"
#include "shell/Application.h"
#include "shell/MainForm.h"
#include "shell/Version.h"

#include <QApplication>

#include <cstdio>

namespace {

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
    const TCommandLine commandLine = ParseCommandLine(arguments);
    // A command runs without a window: the pages exist, hidden, on the offscreen platform.
    if (commandLine.action != TCommandLine::Window && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ConfigureApplication(app);
    switch (commandLine.action) {
    case TCommandLine::Help:
        std::fputs(CommandLineHelp().toLocal8Bit().constData(), stdout);
        return ExitSuccess;
    case TCommandLine::Version:
        PrintLine(stdout, QStringLiteral("orvel11-config ") + QLatin1String(kProgramVersionText));
        return ExitSuccess;
    case TCommandLine::Usage:
        PrintLine(stderr, QStringLiteral("orvel11-config: ") + commandLine.error);
        PrintLine(stderr, QStringLiteral("Try 'orvel11-config --help'."));
        return ExitUsage;
    case TCommandLine::Batch: {
        TBatchEnvironment environment;
        environment.folders = AppFolders();
        environment.report = [](const QString& line) { PrintLine(stderr, line); };
        return RunBatch(commandLine.batch, environment);
    }
    case TCommandLine::Window:
        break;
    }
    TForm1 window(TForm1::TOptions{});
    window.show();
    return app.exec();
}

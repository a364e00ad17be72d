/*
 * Tests the configurator's command line in two ways. In-process, ParseCommandLine and
 * KeyFromFileText are checked for the action, batch command, options and refusals each argument
 * list yields. Out-of-process, the built binary is started through RunProgram and its exit status,
 * standard output and standard error are checked. The last test installs a copy of the binary and
 * its message file under a temporary prefix, then reads a simulated panel through a pipe that
 * closes early.
 */
#include "cli/CommandLine.h"
#include "sim/Panel.h"
#include "support/QtPrint.h"

#include <QDir>
#include <QFile>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Puts a program name first, as argv has it, so ParseCommandLine sees only the given words as
// arguments.
TCommandLine Parse(std::initializer_list<const char*> arguments) {
    QStringList list{QStringLiteral("orvel11-config")};
    for (const char* argument : arguments)
        list << QString::fromUtf8(argument);
    return ParseCommandLine(list);
}

// Result of one run; status stays -1 when the process does not finish in time or ends by a crash,
// so any comparison with an exit code fails.
struct TRun {
    int status = -1;
    QString out;
    QString err;
};

// The program itself, as a user runs it from a shell.
TRun RunProgram(const QStringList& arguments) {
    // A fresh, empty HOME for each run, removed when the function returns, so settings left by an
    // earlier run or in the user's own home never reach the program.
    QTemporaryDir home;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.remove(QStringLiteral("QT_QPA_PLATFORM")); // a command needs no display of its own
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ORVEL_CONFIG_BIN), arguments);
    TRun run;
    // After 20 seconds the run is given up, returning status -1 with empty output.
    if (!process.waitForFinished(20000))
        return run;
    // A crash counts as -1, never as the exit code the crashed process happened to leave.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

} // namespace

TEST(CommandLine, CommandsAndTheirOptions) {
    EXPECT_EQ(Parse({}).action, TCommandLine::Window);
    EXPECT_EQ(Parse({"--help"}).action, TCommandLine::Help);
    EXPECT_EQ(Parse({"-v"}).action, TCommandLine::Version);

    TCommandLine read = Parse({"-r", "a.ini", "-p", "/dev/ttyUSB0"});
    ASSERT_EQ(read.action, TCommandLine::Batch) << read.error.toStdString();
    EXPECT_EQ(read.batch.command, TBatchCommand::ReadAll);
    EXPECT_EQ(read.batch.file, "a.ini");
    EXPECT_EQ(read.batch.port, "/dev/ttyUSB0");
    EXPECT_EQ(read.batch.masterKey, "6183"); // the factory key by default
    EXPECT_EQ(int(read.batch.verbosity), int(TVerbosity::Normal));
    EXPECT_EQ(int(Parse({"-r", "a.ini", "-p", "p", "-q"}).batch.verbosity), int(TVerbosity::Quiet));
    EXPECT_EQ(int(Parse({"-r", "a.ini", "-p", "p", "--verbose"}).batch.verbosity), int(TVerbosity::Verbose));

    // Long options take their value either after "=" or as the next word.
    TCommandLine write = Parse({"--write-all=b.ini", "--port", "COM1", "--key", "12", "--backups", "kept"});
    ASSERT_EQ(write.action, TCommandLine::Batch) << write.error.toStdString();
    EXPECT_EQ(write.batch.command, TBatchCommand::WriteAll);
    EXPECT_EQ(write.batch.masterKey, "12");
    EXPECT_EQ(write.batch.backups, "kept");
    EXPECT_FALSE(write.batch.dryRun);
    EXPECT_TRUE(Parse({"-w", "b.ini", "-p", "p", "--dry-run"}).batch.dryRun);

    // The log format follows the file's extension regardless of case (log.CSV gives Csv) unless
    // --format names one, which wins: log.csv with --format text exports text.
    const struct {
        std::initializer_list<const char*> arguments;
        TLogFormat format;
    } exports[] = {
        {{"-e", "log.CSV", "-p", "p"}, TLogFormat::Csv},
        {{"-e", "log.txt", "-p", "p"}, TLogFormat::Text},
        {{"-e", "log.csv", "-p", "p", "--format", "text"}, TLogFormat::Text},
        {{"-e", "log", "-p", "p", "--format", "CSV"}, TLogFormat::Csv},
        {{"-e", "log.xlsx", "-p", "p"}, TLogFormat::Xlsx},
        {{"-e", "log", "-p", "p", "--format", "xlsx"}, TLogFormat::Xlsx},
    };
    for (const auto& e : exports) {
        const TCommandLine parsed = Parse(e.arguments);
        ASSERT_EQ(parsed.action, TCommandLine::Batch) << parsed.error.toStdString();
        EXPECT_EQ(parsed.batch.command, TBatchCommand::ExportLog);
        EXPECT_EQ(int(parsed.batch.format), int(e.format)) << *e.arguments.begin();
    }
    // Where the master key comes from: an option first, then ORVEL_KEY, then the factory key.
    const struct {
        QStringList arguments;
        const char* environment;
        const char* key;     // the key taken, or
        const char* keyFile; // the key file to read, or
        const char* error;   // why the command line is refused
    } keys[] = {
        {{}, "", "6183", "", ""},
        {{}, "42", "42", "", ""},
        {{"-k", "7"}, "42", "7", "", ""},
        {{"--key-file", "k.txt"}, "42", "", "k.txt", ""},
        {{}, "12a", "", "", "ORVEL_KEY: мастер-код из 1–4 цифр"},
        {{"-k", "7", "--key-file", "k.txt"}, "", "", "", "мастер-код задаётся один раз"},
    };
    // Each row adds its options to "-r a.ini -p p" and hands its ORVEL_KEY value to
    // ParseCommandLine directly, so the real environment never decides the result. An empty value
    // falls back to the factory key 6183.
    for (const auto& k : keys) {
        QStringList arguments{"orvel11-config", "-r", "a.ini", "-p", "p"};
        arguments << k.arguments;
        const TCommandLine parsed = ParseCommandLine(arguments, QString::fromLatin1(k.environment));
        SCOPED_TRACE(arguments.join(u' ').toStdString() + " ORVEL_KEY=" + k.environment);
        // A non-empty error marks a row that must be refused with Usage.
        if (*k.error) {
            EXPECT_EQ(parsed.action, TCommandLine::Usage);
            EXPECT_TRUE(parsed.error.contains(QString::fromUtf8(k.error))) << parsed.error.toStdString();
            EXPECT_FALSE(parsed.error.contains(QLatin1String("12a"))) << "a key is never repeated";
            continue;
        }
        ASSERT_EQ(parsed.action, TCommandLine::Batch) << parsed.error.toStdString();
        EXPECT_EQ(parsed.batch.keyFile, k.keyFile);
        // With --key-file only the file name is recorded, so masterKey is not checked.
        if (!*k.keyFile) {
            EXPECT_EQ(parsed.batch.masterKey, k.key);
        }
    }
    // KeyFromFileText returns an empty message on success and writes the key into read. Spaces and
    // the line ending around the first line are dropped, and later lines are ignored: " 77
    // \r\nrest" gives 77.
    for (const auto& [text, key] : {std::pair{"1234\n", "1234"}, std::pair{" 77 \r\nrest", "77"}}) {
        QString read;
        EXPECT_TRUE(KeyFromFileText(text, read).isEmpty()) << text;
        EXPECT_EQ(read, key);
    }
    // Refused: empty text, five digits, a key not on the first line, and letters.
    for (const char* text : {"", "12345\n", "\n1234", "abcd"}) {
        QString read;
        EXPECT_FALSE(KeyFromFileText(text, read).isEmpty()) << text;
    }

    // --flash is accepted only together with --confirm-flash.
    const TCommandLine flash = Parse({"--flash", "f.hex", "--confirm-flash", "-p", "p"});
    ASSERT_EQ(flash.action, TCommandLine::Batch) << flash.error.toStdString();
    EXPECT_EQ(flash.batch.command, TBatchCommand::Flash);
}

// Help must name every option and list each non-success exit status.
TEST(CommandLine, HelpListsEveryOptionAndStatus) {
    const TRun run = RunProgram({QStringLiteral("--help")});
    ASSERT_EQ(run.status, ExitSuccess) << run.err.toStdString();
    for (const char* option :
         {"--read-all", "--write-all", "--export-log", "--flash", "--confirm-flash", "--port", "--key",
          "--key-file", "--format", "--backups", "--help", "--version"})
        EXPECT_TRUE(run.out.contains(QLatin1String(option))) << option;
    for (int status :
         {ExitUsage, ExitNoConnection, ExitWrongKey, ExitRefused, ExitFileError, ExitInterrupted})
        EXPECT_TRUE(run.out.contains(QStringLiteral("\n  %1 ").arg(status))) << status;
    const TRun version = RunProgram({QStringLiteral("--version")});
    EXPECT_EQ(version.status, ExitSuccess);
    EXPECT_TRUE(version.out.startsWith("orvel11-config 1.")) << version.out.toStdString();
}

// Every case must be refused before any port is opened: the port "p" does not exist, so an attempt
// to open it would end with ExitNoConnection instead of ExitUsage. The reason goes to standard
// error and standard output stays empty.
TEST(CommandLine, BadUsageSaysWhatIsWrongAndTouchesNoPort) {
    const struct {
        QStringList arguments;
        const char* says;
    } cases[] = {
        {{"--port", "p"}, "Нет команды"},
        {{"-r", "a.ini", "-w", "b.ini", "-p", "p"}, "Одна команда за раз"},
        {{"-r", "a.ini"}, "Нужен --port"},
        {{"-r", "a.ini", "-p", "p", "-p", "q"}, "--port задан больше одного раза"},
        {{"-r", "a.ini", "-p", "p", "--key", "12a"}, "--key: мастер-код из 1–4 цифр"},
        {{"-r", "a.ini", "-p", "p", "--key", "12345"}, "--key: мастер-код из 1–4 цифр"},
        {{"-f", "f.hex", "-p", "p"}, "--flash требует --confirm-flash"},
        {{"-r", "a.ini", "-p", "p", "--confirm-flash"}, "--confirm-flash относится к --flash"},
        {{"-r", "a.ini", "-p", "p", "--format", "csv"}, "--format относится к --export-log"},
        {{"-e", "log", "-p", "p", "--format", "xls"}, "--format: text, csv или xlsx"},
        {{"-r", "a.ini", "-p", "p", "--backups", "b"}, "--backups относится к"},
        {{"-r", "a.ini", "-p", "p", "extra"}, "Лишний аргумент: extra"},
        {{"-r", "a.ini", "-p", "p", "-q", "--verbose"}, "--verbose и --quiet"},
        {{"-r", "a.ini", "-p", "p", "--dry-run"}, "--dry-run относится к --write-all"},
        {{"--frobnicate"}, "Неизвестный параметр «frobnicate»"},
        {{"-r"}, "Нет значения после «-r»"},
    };
    for (const auto& c : cases) {
        const TRun run = RunProgram(c.arguments);
        EXPECT_EQ(run.status, ExitUsage) << c.says;
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says))) << c.says << ": " << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << c.says;
    }
    // A port that does not exist is no connection, not bad usage.
    QTemporaryDir dir;
    // A path inside an empty temporary directory names no port, so the open fails and the run must
    // end with ExitNoConnection and the port-open message.
    const TRun run =
        RunProgram({QStringLiteral("-r"), dir.filePath("a.ini"), QStringLiteral("-p"), dir.filePath("none")});
    EXPECT_EQ(run.status, ExitNoConnection) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("Ошибка при открытии COM порта")) << run.err.toStdString();
}

// A run whose output is piped into a reader that leaves early (head) goes on to its end.
TEST(CommandLine, OutputThatGoesNowhereDoesNotStopTheWork) {
    // The simulated panel serves the port whose path is handed to the program below, for as long
    // as the test runs.
    sim::Panel panel;
    QTemporaryDir dir;
    // The program installed apart from the build, so its files go under HOME, not beside it.
    ASSERT_TRUE(QDir(dir.path()).mkpath("bin") && QDir(dir.path()).mkpath("share/orvel11-config"));
    // bin and share/orvel11-config under one prefix, the layout of an installed program, away from
    // the build tree.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEL_CONFIG_BIN), dir.filePath("bin/orvel11-config")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEL_DATA_DIR "/Messages.txt"),
                            dir.filePath("share/orvel11-config/Messages.txt")));
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // HOME points into the temporary directory, so files the program keeps there land beside the
    // test's own and are removed with it.
    environment.insert(QStringLiteral("HOME"), dir.filePath("home"));
    shell.setProcessEnvironment(environment);
    // The binary, output file and port reach the script as $0, $1 and $2, not spliced into its
    // text, so spaces in the paths need no quoting. head leaves after one line, closing the pipe,
    // and PIPESTATUS[0] is the program's own status, not head's, echoed as the shell's only
    // output.
    shell.start(QStringLiteral("/bin/bash"),
                {QStringLiteral("-c"),
                 QStringLiteral("\"$0\" --read-all \"$1\" --port \"$2\" 2>&1 | head -n 1 >/dev/null; "
                                "echo \"${PIPESTATUS[0]}\""),
                 dir.filePath("bin/orvel11-config"), dir.filePath("panel.ini"),
                 QString::fromStdString(panel.PortPath())});
    ASSERT_TRUE(shell.waitForFinished(30000));
    // "0" together with the written panel.ini shows the read ran to its end despite writing into a
    // closed pipe.
    EXPECT_EQ(shell.readAllStandardOutput().trimmed(), "0") << shell.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("panel.ini")));
}

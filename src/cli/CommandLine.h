#pragma once

#include <QString>
#include <QStringList>

// The program's command line: without arguments it opens the window; with a command it works on a
// panel without one and ends with one of these statuses.
enum TExitCode : int {
    ExitSuccess = 0,
    ExitDiffers = 1,      // --dry-run: the write would change something in the panel
    ExitUsage = 2,        // the command line itself is wrong
    ExitNoConnection = 3, // the port did not open, the panel did not answer, or the link was lost
    ExitWrongKey = 4,     // the panel refused the master key (or ignores the tool after wrong ones)
    ExitRefused = 5,      // the panel refused or left unconfirmed part of the work
    ExitFileError = 6,    // a file could not be read, written or understood
    // SIGINT, SIGTERM or SIGHUP: stopped at a safe point, the panel restarted
    ExitInterrupted = 130,
};

enum class TBatchCommand { ReadAll, WriteAll, ExportLog, Flash };
enum class TLogFormat { Text, Csv, Xlsx };
// Quiet: errors only. Normal: progress, a line a page, and errors. Verbose: the protocol's trace too.
enum class TVerbosity { Quiet, Normal, Verbose };

struct TBatchOptions {
    TBatchCommand command = TBatchCommand::ReadAll;
    QString file; // the settings file, the export file or the HEX file
    QString port;
    QString masterKey;
    QString keyFile; // where the master key is read from instead, when given
    TLogFormat format = TLogFormat::Text;
    QString backups; // folder of the backups made before a write or a flash; the usual one when empty
    TVerbosity verbosity = TVerbosity::Normal;
    bool dryRun = false; // --write-all: compare the file with the panel and write nothing
};

struct TCommandLine {
    enum Action { Window, Help, Version, Batch, Usage };
    Action action = Window;
    TBatchOptions batch; // for Batch
    QString error;       // for Usage
};

// Reads the arguments (the program's name first); needs no application object. environmentKey:
// ORVEL_KEY, the master key when no option gives one.
TCommandLine ParseCommandLine(const QStringList& arguments, const QString& environmentKey = {});
// The master key held in a key file (its first line); an error text when it holds none.
QString KeyFromFileText(const QByteArray& text, QString& key);
// What --help prints.
QString CommandLineHelp();

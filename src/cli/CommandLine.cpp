#include "cli/CommandLine.h"

#include "protocol/MasterKey.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {

struct TOptionRow {
    const char* names; // comma-separated, the long one last
    const char* value; // value name; none for a switch
    const char* description;
};

// clang-format off
constexpr TOptionRow kOptions[] = {
    {"r,read-all",      "file",   "Read every settings page from the panel into a settings file."},
    {"w,write-all",     "file",   "Write a settings file into the panel: the panel's settings are read and kept "
                                  "as a backup first, then the file is loaded and every page written."},
    {"e,export-log",    "file",   "Export the panel's event log into a file (see --format)."},
    {"f,flash",         "hex",    "Flash the panel's firmware from an Intel HEX file (needs --confirm-flash); "
                                  "the panel's settings are kept as a backup first."},
    {"p,port",          "port",   "The panel's serial port, such as /dev/ttyUSB0. Needed by every command."},
    {"k,key",           "digits", "The panel's master key, 1 to 4 digits (default: ORVEL_KEY from the "
                                  "environment, else the factory key 6183). A key given here shows in ps: "
                                  "prefer --key-file or ORVEL_KEY."},
    {"key-file",        "file",   "Read the master key from the first line of a file."},
    {"format",          "format", "Event log format: text (as \"История.txt\"), csv (UTF-8, \";\") or "
                                  "xlsx (an Excel workbook); by default csv for a file ending in .csv, "
                                  "xlsx for .xlsx, text otherwise."},
    {"backups",         "folder", "Folder of the backups made before --write-all and --flash (default: "
                                  "backups/ beside the program's current.ini)."},
    {"confirm-flash",   nullptr,  "Confirms --flash: the panel is without working firmware while it runs."},
    {"dry-run",         nullptr,  "With --write-all: read the panel, print on standard output what the write "
                                  "would change, and write nothing. Exit status 0 when nothing differs, 1 when "
                                  "something does."},
    {"verbose",         nullptr,  "Print the protocol's trace too: every command and answer."},
    {"q,quiet",         nullptr,  "Print errors only."},
    {"h,help",          nullptr,  "Show this help and exit."},
    {"v,version",       nullptr,  "Show the program's version and exit."},
};
// clang-format on

constexpr const char* kCommands[] = {"read-all", "write-all", "export-log", "flash"};

const QRegularExpression& KeyDigits() {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,%1}$").arg(kMasterKeyDigits));
    return digits;
}

QStringList NamesOf(const TOptionRow& row) {
    return QString::fromUtf8(row.names).split(u',');
}

} // namespace

QString KeyFromFileText(const QByteArray& text, QString& key) {
    key = QString::fromLatin1(text.left(text.indexOf('\n'))).trimmed();
    if (!KeyDigits().match(key).hasMatch())
        return QStringLiteral("в файле ключа нет мастер-кода: первая строка должна содержать от 1 до %1 цифр")
            .arg(kMasterKeyDigits);
    return {};
}

TCommandLine ParseCommandLine(const QStringList& arguments, const QString& environmentKey) {
    TCommandLine result;
    if (arguments.size() <= 1)
        return result; // the window
    QCommandLineParser parser;
    for (const TOptionRow& row : kOptions) {
        QCommandLineOption option(NamesOf(row), QString::fromUtf8(row.description));
        if (row.value)
            option.setValueName(QString::fromUtf8(row.value));
        parser.addOption(option);
    }
    const auto usage = [&result](const QString& error) {
        result.action = TCommandLine::Usage;
        result.error = error;
        return result;
    };
    if (!parser.parse(arguments))
        return usage(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return usage(QStringLiteral("Unexpected argument: ") + parser.positionalArguments().constFirst());
    if (parser.isSet(QStringLiteral("help"))) {
        result.action = TCommandLine::Help;
        return result;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        result.action = TCommandLine::Version;
        return result;
    }
    QStringList given;
    for (const char* command : kCommands) {
        if (parser.isSet(QLatin1String(command)))
            given << QLatin1String(command);
    }
    if (given.isEmpty())
        return usage(
            QStringLiteral("No command: give one of --read-all, --write-all, --export-log, --flash"));
    if (given.size() > 1)
        return usage(QStringLiteral("One command at a time, not --") + given.join(QStringLiteral(" and --")));
    for (const QString& name :
         {given.constFirst(), QStringLiteral("port"), QStringLiteral("key"), QStringLiteral("key-file"),
          QStringLiteral("format"), QStringLiteral("backups")}) {
        if (parser.values(name).size() > 1)
            return usage(QStringLiteral("--%1 is given more than once").arg(name));
    }
    TBatchOptions& batch = result.batch;
    const QString command = given.constFirst();
    batch.command = command == QLatin1String("read-all")     ? TBatchCommand::ReadAll
                    : command == QLatin1String("write-all")  ? TBatchCommand::WriteAll
                    : command == QLatin1String("export-log") ? TBatchCommand::ExportLog
                                                             : TBatchCommand::Flash;
    batch.file = parser.value(command);
    if (batch.file.isEmpty())
        return usage(QStringLiteral("--%1 needs a file name").arg(command));
    batch.port = parser.value(QStringLiteral("port"));
    if (batch.port.isEmpty())
        return usage(QStringLiteral("--port is needed: the panel's serial port"));
    if (parser.isSet(QStringLiteral("key")) && parser.isSet(QStringLiteral("key-file")))
        return usage(QStringLiteral("--key and --key-file: give the master key once"));
    batch.keyFile = parser.value(QStringLiteral("key-file"));
    if (parser.isSet(QStringLiteral("key-file")) && batch.keyFile.isEmpty())
        return usage(QStringLiteral("--key-file needs a file name"));
    if (parser.isSet(QStringLiteral("key"))) {
        batch.masterKey = parser.value(QStringLiteral("key"));
        if (!KeyDigits().match(batch.masterKey).hasMatch())
            return usage(QStringLiteral("--key takes 1 to %1 digits, not \"%2\"")
                             .arg(kMasterKeyDigits)
                             .arg(batch.masterKey));
    } else if (!environmentKey.isEmpty() && batch.keyFile.isEmpty()) {
        batch.masterKey = environmentKey;
        // The value itself is not repeated: it is a secret.
        if (!KeyDigits().match(batch.masterKey).hasMatch())
            return usage(QStringLiteral("ORVEL_KEY takes 1 to %1 digits").arg(kMasterKeyDigits));
    } else {
        batch.masterKey = QLatin1String(kFactoryMasterKey);
    }
    if (parser.isSet(QStringLiteral("format"))) {
        if (batch.command != TBatchCommand::ExportLog)
            return usage(QStringLiteral("--format belongs to --export-log"));
        const QString format = parser.value(QStringLiteral("format")).toLower();
        if (format == QLatin1String("csv"))
            batch.format = TLogFormat::Csv;
        else if (format == QLatin1String("text"))
            batch.format = TLogFormat::Text;
        else if (format == QLatin1String("xlsx"))
            batch.format = TLogFormat::Xlsx;
        else
            return usage(QStringLiteral("--format is text, csv or xlsx, not \"%1\"").arg(format));
    } else {
        batch.format = batch.file.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)    ? TLogFormat::Csv
                       : batch.file.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ? TLogFormat::Xlsx
                                                                                          : TLogFormat::Text;
    }
    if (parser.isSet(QStringLiteral("backups"))) {
        if (batch.command != TBatchCommand::WriteAll && batch.command != TBatchCommand::Flash)
            return usage(QStringLiteral("--backups belongs to --write-all and --flash"));
        batch.backups = parser.value(QStringLiteral("backups"));
    }
    batch.dryRun = parser.isSet(QStringLiteral("dry-run"));
    if (batch.dryRun && batch.command != TBatchCommand::WriteAll)
        return usage(QStringLiteral("--dry-run belongs to --write-all"));
    if (parser.isSet(QStringLiteral("verbose")) && parser.isSet(QStringLiteral("quiet")))
        return usage(QStringLiteral("--verbose and --quiet: give one of them"));
    batch.verbosity = parser.isSet(QStringLiteral("verbose")) ? TVerbosity::Verbose
                      : parser.isSet(QStringLiteral("quiet")) ? TVerbosity::Quiet
                                                              : TVerbosity::Normal;
    const bool confirmed = parser.isSet(QStringLiteral("confirm-flash"));
    if (batch.command == TBatchCommand::Flash && !confirmed)
        return usage(QStringLiteral("--flash needs --confirm-flash: the panel is without working firmware "
                                    "while it is flashed"));
    if (batch.command != TBatchCommand::Flash && confirmed)
        return usage(QStringLiteral("--confirm-flash belongs to --flash"));
    result.action = TCommandLine::Batch;
    return result;
}

QString CommandLineHelp() {
    QString help = QStringLiteral(
        "Usage: orvel11-config [command file --port port [options]]\n"
        "\n"
        "Without arguments the program opens its window. With a command it works on the panel\n"
        "without a window: a line for each step and page, and every error, go to standard error\n"
        "(--verbose: the protocol's trace too; --quiet: errors only), and the exit status tells\n"
        "how it went.\n"
        "\n"
        "Commands (one at a time) and options:\n");
    for (const TOptionRow& row : kOptions) {
        QStringList names;
        for (const QString& name : NamesOf(row))
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        QString left = QStringLiteral("  ") + names.join(QStringLiteral(", "));
        if (row.value)
            left += QStringLiteral(" <%1>").arg(QString::fromUtf8(row.value));
        help += left.leftJustified(28) + QStringLiteral(" ");
        if (left.size() > 28)
            help += QStringLiteral("\n") + QString(29, u' ');
        // Descriptions wrapped at 100 columns.
        int column = 29;
        const QStringList words = QString::fromUtf8(row.description).split(u' ');
        for (int i = 0; i < words.size(); ++i) {
            if (i > 0 && column + 1 + words[i].size() > 100) {
                help += QStringLiteral("\n") + QString(29, u' ');
                column = 29;
            } else if (i > 0) {
                help += u' ';
                ++column;
            }
            help += words[i];
            column += int(words[i].size());
        }
        help += u'\n';
    }
    help += QStringLiteral(
        "\n"
        "Exit status:\n"
        "  0  success (--dry-run: the write would change nothing)\n"
        "  1  --dry-run: the write would change something in the panel\n"
        "  2  bad usage: the command line is wrong\n"
        "  3  no connection: the port did not open, the panel did not answer, the link was lost, or\n"
        "     the panel said nothing for 25 s\n"
        "  4  wrong master key: the panel refused the key (or ignores the tool after wrong ones)\n"
        "  5  panel refused: the panel refused or left unconfirmed part of the work\n"
        "  6  file error: a file could not be read, written or understood\n"
        "  130  interrupted by SIGINT, SIGTERM or SIGHUP: stopped between two pages, never inside\n"
        "     one, and the panel restarted\n"
        "\n"
        "Examples:\n"
        "  orvel11-config --read-all panel.ini --port /dev/ttyUSB0\n"
        "  orvel11-config --write-all panel.ini --port /dev/ttyUSB0 --key 1234\n"
        "  orvel11-config --export-log log.csv --port /dev/ttyUSB0\n"
        "  orvel11-config --flash orvel11.hex --confirm-flash --port /dev/ttyUSB0\n");
    return help;
}

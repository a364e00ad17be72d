/*
 * Turns the program's argument list into a TCommandLine. With nothing after the program's name the
 * result is the window; otherwise the arguments are parsed against the single option table
 * kOptions, which also builds the --help text, so a row added there is both accepted and
 * documented. ParseCommandLine runs its checks in a fixed order: parser errors, stray arguments,
 * help, version, exactly one command, no repeated values, then each option's fit with the chosen
 * command. The first check that fails returns Usage with a Russian message. The master key comes
 * from --key, else the environment value, else the factory key, and KeyFromFileText holds a key
 * file's first line to the same digit pattern.
 */
#include "cli/CommandLine.h"

#include "protocol/MasterKey.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {

// One row per option. A null value makes the option a switch: no value name is set on it, and the
// help shows no <value> after its names.
struct TOptionRow {
    const char* names; // comma-separated, the long one last
    const char* value; // value name; none for a switch
    const char* description;
};

// clang-format off
constexpr TOptionRow kOptions[] = {
    {"r,read-all",      "файл",   "Прочитать все страницы настроек панели в файл настроек (файл заменяется целиком)."},
    {"w,write-all",     "файл",   "Записать файл настроек в панель: сначала настройки панели читаются и "
                                  "сохраняются как резервная копия, затем файл загружается и записываются все страницы."},
    {"e,export-log",    "файл",   "Выгрузить журнал событий панели в файл (см. --format)."},
    {"f,flash",         "hex",    "Перепрошить панель из файла Intel HEX (нужен --confirm-flash); сначала "
                                  "настройки панели сохраняются как резервная копия."},
    {"p,port",          "порт",   "COM порт панели, например /dev/ttyUSB0. Нужен каждой команде."},
    {"k,key",           "цифры",  "Мастер-код панели, от 1 до 4 цифр (по умолчанию ORVEL_KEY из окружения, "
                                  "иначе заводской 6183). Код, заданный здесь, виден в ps: лучше --key-file "
                                  "или ORVEL_KEY."},
    {"key-file",        "файл",   "Взять мастер-код из первой строки файла."},
    {"format",          "формат", "Формат журнала: text (как \"История.txt\"), csv (UTF-8, \";\") или xlsx "
                                  "(книга Excel); по умолчанию csv для файла .csv, xlsx для .xlsx, иначе text."},
    {"backups",         "папка",  "Папка резервных копий перед --write-all и --flash (по умолчанию backups/ "
                                  "рядом с current.ini программы)."},
    {"confirm-flash",   nullptr,  "Подтверждает --flash: пока идёт перепрошивка, в панели нет рабочей прошивки."},
    {"dry-run",         nullptr,  "С --write-all: прочитать панель, вывести на стандартный вывод, что изменит "
                                  "запись, и ничего не записывать. Статус 0, если отличий нет, 1, если есть."},
    {"verbose",         nullptr,  "Выводить и протокол обмена: каждую команду и ответ."},
    {"q,quiet",         nullptr,  "Выводить только ошибки."},
    {"h,help",          nullptr,  "Показать эту справку и выйти."},
    {"v,version",       nullptr,  "Показать версию программы и выйти."},
};
// clang-format on

constexpr const char* kCommands[] = {"read-all", "write-all", "export-log", "flash"};

// Built once, on first use. The upper bound comes from kMasterKeyDigits, so the pattern and the
// error texts that quote the same constant stay in step.
const QRegularExpression& KeyDigits() {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,%1}$").arg(kMasterKeyDigits));
    return digits;
}

// Example: "r,read-all" gives {"r", "read-all"}. One-letter names become short options.
QStringList NamesOf(const TOptionRow& row) {
    return QString::fromUtf8(row.names).split(u',');
}

} // namespace

// indexOf returns -1 when there is no newline, and left(-1) keeps the whole text, so a one-line
// file without a line end still works. trimmed() drops a CRLF's '\r' and surrounding blanks. The
// key is assigned even when it fails the pattern. An empty return means success.
QString KeyFromFileText(const QByteArray& text, QString& key) {
    key = QString::fromLatin1(text.left(text.indexOf('\n'))).trimmed();
    if (!KeyDigits().match(key).hasMatch())
        return QStringLiteral("в файле ключа нет мастер-кода: первая строка должна содержать от 1 до %1 цифр")
            .arg(kMasterKeyDigits);
    return {};
}

// Qt's own words on a malformed command line, in the command line's language.
static QString ParserErrorText(const QCommandLineParser& parser) {
    // Only the first unknown name is reported, quoted in the command line's own language.
    if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty())
        return QStringLiteral("Неизвестный параметр «%1»").arg(unknown.constFirst());
    // Rewords Qt's English "Missing value after '--port'." and accepts it with or without the
    // final dot. Any other parser text passes through unchanged.
    static const QRegularExpression missing(QStringLiteral("^Missing value after '(.+)'\\.?$"));
    if (const QRegularExpressionMatch match = missing.match(parser.errorText()); match.hasMatch())
        return QStringLiteral("Нет значения после «%1»").arg(match.captured(1));
    return parser.errorText();
}

TCommandLine ParseCommandLine(const QStringList& arguments, const QString& environmentKey) {
    TCommandLine result;
    // Only the program's name, or nothing at all: the default result, Window.
    if (arguments.size() <= 1)
        return result; // the window
    QCommandLineParser parser;
    for (const TOptionRow& row : kOptions) {
        QCommandLineOption option(NamesOf(row), QString::fromUtf8(row.description));
        if (row.value)
            option.setValueName(QString::fromUtf8(row.value));
        parser.addOption(option);
    }
    // Returns a copy of result. The batch fields filled so far travel with it, but they mean
    // something only for Batch.
    const auto usage = [&result](const QString& error) {
        result.action = TCommandLine::Usage;
        result.error = error;
        return result;
    };
    // Fails on an unknown option or on a value option given without its value.
    if (!parser.parse(arguments))
        return usage(ParserErrorText(parser));
    // Example: "--read-all a.ini b.ini" leaves b.ini as a positional argument and is refused.
    if (!parser.positionalArguments().isEmpty())
        return usage(QStringLiteral("Лишний аргумент: ") + parser.positionalArguments().constFirst());
    // Help and version come after the parser errors, so "--help --bogus" is still a usage error.
    // They do win over a missing or doubled command.
    if (parser.isSet(QStringLiteral("help"))) {
        result.action = TCommandLine::Help;
        return result;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        result.action = TCommandLine::Version;
        return result;
    }
    // The commands are collected in kCommands order, not command-line order. "--flash x --read-all
    // y" is therefore reported as "--read-all и --flash".
    QStringList given;
    for (const char* command : kCommands) {
        if (parser.isSet(QLatin1String(command)))
            given << QLatin1String(command);
    }
    if (given.isEmpty())
        return usage(
            QStringLiteral("Нет команды: нужна одна из --read-all, --write-all, --export-log, --flash"));
    if (given.size() > 1)
        return usage(QStringLiteral("Одна команда за раз, а не --") + given.join(QStringLiteral(" и --")));
    // The parser keeps every occurrence, and value() returns the last one. Without this check,
    // "--port a --port b" would quietly use b. Switches are not checked, because repeating them
    // changes nothing.
    for (const QString& name :
         {given.constFirst(), QStringLiteral("port"), QStringLiteral("key"), QStringLiteral("key-file"),
          QStringLiteral("format"), QStringLiteral("backups")}) {
        if (parser.values(name).size() > 1)
            return usage(QStringLiteral("--%1 задан больше одного раза").arg(name));
    }
    TBatchOptions& batch = result.batch;
    const QString command = given.constFirst();
    // The final Flash branch is reached only for "flash", because given holds nothing but
    // kCommands entries.
    batch.command = command == QLatin1String("read-all")     ? TBatchCommand::ReadAll
                    : command == QLatin1String("write-all")  ? TBatchCommand::WriteAll
                    : command == QLatin1String("export-log") ? TBatchCommand::ExportLog
                                                             : TBatchCommand::Flash;
    // The command's value is its file. An empty string, as in "--read-all=", is refused.
    batch.file = parser.value(command);
    if (batch.file.isEmpty())
        return usage(QStringLiteral("--%1: нужно имя файла").arg(command));
    batch.port = parser.value(QStringLiteral("port"));
    if (batch.port.isEmpty())
        return usage(QStringLiteral("Нужен --port: COM порт панели"));
    if (parser.isSet(QStringLiteral("key")) && parser.isSet(QStringLiteral("key-file")))
        return usage(QStringLiteral("--key и --key-file: мастер-код задаётся один раз"));
    batch.keyFile = parser.value(QStringLiteral("key-file"));
    // Catches "--key-file=", where the option is set but its value is empty.
    if (parser.isSet(QStringLiteral("key-file")) && batch.keyFile.isEmpty())
        return usage(QStringLiteral("--key-file: нужно имя файла"));
    // Order of precedence: --key, then the environment value, then the factory key. With
    // --key-file the environment is not consulted: masterKey falls to the factory key here, and
    // keyFile carries the path.
    if (parser.isSet(QStringLiteral("key"))) {
        batch.masterKey = parser.value(QStringLiteral("key"));
        if (!KeyDigits().match(batch.masterKey).hasMatch())
            return usage(QStringLiteral("--key: мастер-код из 1–%1 цифр, а не \"%2\"")
                             .arg(kMasterKeyDigits)
                             .arg(batch.masterKey));
    } else if (!environmentKey.isEmpty() && batch.keyFile.isEmpty()) {
        batch.masterKey = environmentKey;
        // The value itself is not repeated: it is a secret.
        if (!KeyDigits().match(batch.masterKey).hasMatch())
            return usage(QStringLiteral("ORVEL_KEY: мастер-код из 1–%1 цифр").arg(kMasterKeyDigits));
    } else {
        batch.masterKey = QLatin1String(kFactoryMasterKey);
    }
    // Allowed only with --export-log. The value is lowercased, so "CSV" is accepted, and the error
    // text echoes the lowered value.
    if (parser.isSet(QStringLiteral("format"))) {
        if (batch.command != TBatchCommand::ExportLog)
            return usage(QStringLiteral("--format относится к --export-log"));
        const QString format = parser.value(QStringLiteral("format")).toLower();
        if (format == QLatin1String("csv"))
            batch.format = TLogFormat::Csv;
        else if (format == QLatin1String("text"))
            batch.format = TLogFormat::Text;
        else if (format == QLatin1String("xlsx"))
            batch.format = TLogFormat::Xlsx;
        else
            return usage(QStringLiteral("--format: text, csv или xlsx, а не \"%1\"").arg(format));
    } else {
        // With no --format, the extension decides, ignoring case: "LOG.XLSX" gives Xlsx, and
        // "log.txt" or a name without an extension gives Text. This runs for every command.
        batch.format = batch.file.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)    ? TLogFormat::Csv
                       : batch.file.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ? TLogFormat::Xlsx
                                                                                          : TLogFormat::Text;
    }
    // Allowed only with --write-all or --flash. Left empty, it means the usual backups folder.
    if (parser.isSet(QStringLiteral("backups"))) {
        if (batch.command != TBatchCommand::WriteAll && batch.command != TBatchCommand::Flash)
            return usage(QStringLiteral("--backups относится к --write-all и --flash"));
        batch.backups = parser.value(QStringLiteral("backups"));
    }
    batch.dryRun = parser.isSet(QStringLiteral("dry-run"));
    if (batch.dryRun && batch.command != TBatchCommand::WriteAll)
        return usage(QStringLiteral("--dry-run относится к --write-all"));
    if (parser.isSet(QStringLiteral("verbose")) && parser.isSet(QStringLiteral("quiet")))
        return usage(QStringLiteral("--verbose и --quiet: только что-то одно"));
    batch.verbosity = parser.isSet(QStringLiteral("verbose")) ? TVerbosity::Verbose
                      : parser.isSet(QStringLiteral("quiet")) ? TVerbosity::Quiet
                                                              : TVerbosity::Normal;
    // Checked both ways: --flash without --confirm-flash is refused, and so is --confirm-flash
    // without --flash.
    const bool confirmed = parser.isSet(QStringLiteral("confirm-flash"));
    if (batch.command == TBatchCommand::Flash && !confirmed)
        return usage(QStringLiteral("--flash требует --confirm-flash: пока идёт перепрошивка, в панели нет "
                                    "рабочей прошивки"));
    if (batch.command != TBatchCommand::Flash && confirmed)
        return usage(QStringLiteral("--confirm-flash относится к --flash"));
    // Batch is set only after every check has passed.
    result.action = TCommandLine::Batch;
    return result;
}

// Builds the option list from kOptions, so the help never lists an option the parser lacks. The
// fixed texts around the list are written out by hand.
QString CommandLineHelp() {
    QString help = QStringLiteral(
        "Использование: orvel11-config [команда файл --port порт [параметры]]\n"
        "\n"
        "Без аргументов программа открывает окно. С командой она работает с панелью без окна:\n"
        "строка на каждый шаг и страницу и каждая ошибка выводятся на стандартный поток ошибок\n"
        "(--verbose: и протокол обмена; --quiet: только ошибки), а статус завершения говорит,\n"
        "чем всё кончилось.\n"
        "\n"
        "Команды (по одной) и параметры:\n");
    for (const TOptionRow& row : kOptions) {
        QStringList names;
        for (const QString& name : NamesOf(row))
            names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        QString left = QStringLiteral("  ") + names.join(QStringLiteral(", "));
        if (row.value)
            left += QStringLiteral(" <%1>").arg(QString::fromUtf8(row.value));
        // leftJustified pads to 28 without truncating. With the space after it, a description
        // starts at column 29. Example: "  -r, --read-all <файл>" has 23 characters, so 5 spaces
        // of padding follow.
        help += left.leftJustified(28) + QStringLiteral(" ");
        // A left part longer than 28 would push its description out of line, so the description
        // moves to the next line, indented to column 29 like the others.
        if (left.size() > 28)
            help += QStringLiteral("\n") + QString(29, u' ');
        // Descriptions wrapped at 100 columns.
        int column = 29;
        const QStringList words = QString::fromUtf8(row.description).split(u' ');
        for (int i = 0; i < words.size(); ++i) {
            // Greedy wrap: a word stays on the line only if a space and the word still end by
            // column 100. Example: at column 95, a 6-character word needs 95 + 1 + 6 = 102, so it
            // opens a new line and column becomes 29 + 6 = 35. The first word is never moved.
            // Lengths count QString units, and each Cyrillic letter is one.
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
    // These statuses repeat TExitCode's values from CommandLine.h by hand. A change to either
    // needs the same change in the other.
    help += QStringLiteral(
        "\n"
        "Статус завершения:\n"
        "  0  успех (--dry-run: запись ничего не изменит)\n"
        "  1  --dry-run: запись изменит что-то в панели\n"
        "  2  ошибка в командной строке\n"
        "  3  нет связи: порт не открылся, панель не ответила, связь прервалась или панель\n"
        "     молчала 25 с\n"
        "  4  неверный мастер-код: панель отвергла код (или отвечает IGN: после неверных кодов она\n"
        "     минуту не слушает программу)\n"
        "  5  отказ панели: панель отказала или не подтвердила часть работы\n"
        "  6  ошибка файла: файл не удалось прочитать, записать или понять\n"
        "  130  прервано сигналом SIGINT, SIGTERM или SIGHUP: работа остановлена между двумя\n"
        "     страницами, никогда посреди страницы, и панель перезапущена\n"
        "\n"
        "Мастер-код берётся из --key, --key-file или переменной окружения ORVEL_KEY, иначе\n"
        "заводской 6183.\n"
        "\n"
        "Примеры:\n"
        "  orvel11-config --read-all panel.ini --port /dev/ttyUSB0\n"
        "  ORVEL_KEY=1234 orvel11-config --write-all panel.ini --dry-run --port /dev/ttyUSB0\n"
        "  orvel11-config --write-all panel.ini --port /dev/ttyUSB0 --key-file key.txt\n"
        "  orvel11-config --export-log log.xlsx --port /dev/ttyUSB0\n"
        "  orvel11-config --flash orvel11.hex --confirm-flash --port /dev/ttyUSB0\n");
    return help;
}

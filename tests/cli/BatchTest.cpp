#include "cli/BatchRun.h"
#include "firmware/HexText.h"
#include "history/HistoryCsv.h"
#include "sim/HistoryLog.h"
#include "sim/Panel.h"
#include "support/Files.h"
#include "support/QtPrint.h"
#include "support/ShortTimings.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>

#include <unistd.h>

namespace {

// The command line run in this process on a core application, as the program runs it: no widget
// can exist. Its folder holds the catalogue; the panel is simulated, with short timings.
class Batch : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(ORVEL_DATA_DIR "/Messages.txt"), dir.filePath("Messages.txt")));
        panel = std::make_unique<sim::Panel>();
        // A clock that stands still, so two reads of the panel give the same time field.
        panel->WithState([](sim::PanelState& s) { s.clock = "12:30:05 01/05/24"; });
    }
    int Run(TBatchCommand command, const QString& file,
            const std::function<void(TBatchOptions&)>& adjust = {},
            const std::function<void(const QString&)>& output = {}) {
        TBatchOptions options;
        options.command = command;
        options.file = file;
        options.port = QString::fromStdString(panel->PortPath());
        options.masterKey = QStringLiteral("6183");
        if (adjust)
            adjust(options);
        TBatchEnvironment environment;
        environment.folders = {dir.path() + u'/', dir.path() + u'/'};
        environment.timings = timings;
        report.clear();
        environment.report = [this](const QString& line) { report << line; };
        environment.output = output;
        return RunBatch(options, environment);
    }
    // Lines the simulated panel received, "+" lines only.
    std::vector<std::string> Commands() const {
        std::vector<std::string> commands;
        for (const std::string& line : panel->Received()) {
            if (!line.empty() && line[0] == '+')
                commands.push_back(line);
        }
        return commands;
    }
    // A whole settings file as the window saves it: its factory settings.
    static QByteArray WholeFile() { return ReadBytes(QStringLiteral(ORVEL_GOLDEN_DIR "/defaults.ini")); }
    QString Report() const { return report.join(u'\n'); }
    // The panel read into a settings file, one value changed by hand; the file's path.
    QString EditedPanelFile(const QString& name, const QByteArray& from, const QByteArray& to) {
        EXPECT_EQ(Run(TBatchCommand::ReadAll, dir.filePath("panel.ini")), ExitSuccess)
            << Report().toStdString();
        QByteArray edited = ReadBytes(dir.filePath("panel.ini"));
        EXPECT_TRUE(edited.contains(from)) << from.toStdString();
        edited.replace(from, to);
        WriteBytes(dir.filePath(name), edited);
        return dir.filePath(name);
    }
    QTemporaryDir dir;
    std::unique_ptr<sim::Panel> panel;
    QStringList report;
    TTimings timings = ShortTimings();
};

} // namespace

TEST_F(Batch, ExportsTheEventLogAsTextAndAsCsv) {
    panel->WithState([](sim::PanelState& s) { sim::FillHistory(s, 120, 30, 5); });
    ASSERT_EQ(Run(TBatchCommand::ExportLog, dir.filePath("log.csv"),
                  [](TBatchOptions& o) { o.format = TLogFormat::Csv; }),
              ExitSuccess)
        << Report().toStdString();
    const QList<QByteArray> rows = ReadBytes(dir.filePath("log.csv")).split('\n');
    ASSERT_GT(rows.size(), 100);
    EXPECT_EQ(rows.constFirst(), HistoryCsv({}).trimmed() + '\r');
    ASSERT_EQ(Run(TBatchCommand::ExportLog, dir.filePath("log.txt")), ExitSuccess) << Report().toStdString();
    // Each record makes a decoded line and its raw line; the CSV one row after its header.
    const QList<QByteArray> lines = ReadBytes(dir.filePath("log.txt")).split('\n');
    EXPECT_EQ(lines.size() - 1, 2 * (rows.size() - 2));
    // The second export came from the store beside current.ini.
    EXPECT_TRUE(QFile::exists(dir.filePath("history.sqlite")));
}

TEST_F(Batch, ExportsTheEventLogAsAWorkbookThatASpreadsheetReadsAsTyped) {
    panel->WithState([](sim::PanelState& s) {
        sim::FillHistory(s, 120, 30, 5);
        // Texts a spreadsheet would take for numbers: an object number with leading zeros, a
        // message of 16 digits, one that reads as 1E30.
        s.historyRecords[29] = "9:5:3 1/2/11 0000 0050181130010000";
        s.historyRecords[28] = "23:59:59 31/12/23 0000 1E30181130010051";
    });
    const QString csv = dir.filePath("log.csv");
    const QString xlsx = dir.filePath("log.xlsx");
    ASSERT_EQ(Run(TBatchCommand::ExportLog, csv, [](TBatchOptions& o) { o.format = TLogFormat::Csv; }),
              ExitSuccess)
        << Report().toStdString();
    // The file's name says the format.
    ASSERT_EQ(Run(TBatchCommand::ExportLog, xlsx, [](TBatchOptions& o) { o.format = TLogFormat::Xlsx; }),
              ExitSuccess)
        << Report().toStdString();
    // Both read by Python: the CSV by its csv module, the workbook by openpyxl, cell by cell with
    // each cell's type.
    QProcess reader;
    reader.start("/usr/bin/python3",
                 {"-c",
                  "import csv, json, sys, openpyxl\n"
                  "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                  "    rows = list(csv.reader(f, delimiter=';'))\n"
                  "sheet = openpyxl.load_workbook(sys.argv[2]).active\n"
                  "cells = [[[type(c.value).__name__, c.value.isoformat() if hasattr(c.value, 'isoformat')"
                  " else c.value] for c in row] for row in sheet.iter_rows()]\n"
                  "print(json.dumps({'csv': rows, 'xlsx': cells, 'frozen': sheet.freeze_panes,"
                  " 'filter': sheet.auto_filter.ref,"
                  " 'widths': [sheet.column_dimensions[c].width for c in 'ABCDEFGHIJK']}))\n",
                  csv, xlsx});
    ASSERT_TRUE(reader.waitForFinished(20000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QJsonObject read = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    const QJsonArray rows = read["csv"].toArray();
    const QJsonArray cells = read["xlsx"].toArray();
    ASSERT_GT(rows.size(), 100);
    ASSERT_EQ(cells.size(), rows.size());
    EXPECT_EQ(read["frozen"].toString(), "A2");
    EXPECT_EQ(read["filter"].toString(), QStringLiteral("A1:K%1").arg(rows.size()));
    int dates = 0;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QJsonArray row = rows[r].toArray();
        const QJsonArray got = cells[r].toArray();
        ASSERT_EQ(got.size(), row.size()) << "row " << r;
        for (qsizetype c = 0; c < row.size(); ++c) {
            const QString text = row[c].toString();
            const QString type = got[c].toArray()[0].toString();
            const QString value = got[c].toArray()[1].toString();
            if (text.isEmpty()) {
                EXPECT_EQ(type, "NoneType") << "row " << r << " column " << c;
            } else if (r > 0 && c == 1 && type == "datetime") {
                // DD/MM/YY HH:MM:SS as a real date and time.
                const QDateTime when = QDateTime::fromString(text, "dd/MM/yy HH:mm:ss").addYears(100);
                EXPECT_EQ(value, when.toString(Qt::ISODate)) << "row " << r;
                ++dates;
            } else {
                EXPECT_EQ(type, "str") << "row " << r << " column " << c << ": " << text.toStdString();
                EXPECT_EQ(value, text) << "row " << r << " column " << c;
            }
        }
    }
    EXPECT_GT(dates, 100);
    // Every column at least as wide as its header, the event texts wider.
    const QJsonArray widths = read["widths"].toArray();
    EXPECT_GT(widths[5].toDouble(), widths[3].toDouble());
}

TEST_F(Batch, FlashesAHexFileAfterKeepingTheSettings) {
    const QByteArray image = Pattern(320, 7, 3);
    WriteBytes(dir.filePath("image.hex"), FileText(ImageRecords(image)));
    ASSERT_EQ(Run(TBatchCommand::Flash, dir.filePath("image.hex")), ExitSuccess) << Report().toStdString();
    const sim::BootLoaderState loader =
        panel->WithState([](const sim::PanelState& s) { return s.bootLoader; });
    EXPECT_EQ(loader.flashCount, 1);
    EXPECT_EQ(QByteArray::fromStdString(loader.flash.substr(0, 320)), image);
    EXPECT_EQ(QDir(dir.filePath("backups")).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(report.contains("Перепрошивка: 100%")) << Report().toStdString();
}

TEST_F(Batch, EachFailureEndsWithItsOwnStatusAndLeavesThePanelAlone) {
    WriteBytes(dir.filePath("damaged.hex"), ":10000000FFFF\r\n");
    const QString missingFolder = dir.filePath("no such folder/out.ini");
    struct Case {
        const char* what;
        TBatchCommand command;
        QString file;
        std::function<void(TBatchOptions&)> adjust;
        std::function<void()> arrange;
        int status;
    };
    const Case cases[] = {
        {"wrong master key",
         TBatchCommand::ReadAll,
         dir.filePath("a.ini"),
         [](TBatchOptions& o) { o.masterKey = QStringLiteral("1111"); },
         {},
         ExitWrongKey},
        {"panel ignoring the tool after wrong keys",
         TBatchCommand::ReadAll,
         dir.filePath("a.ini"),
         {},
         [&] {
             panel->WithState([](sim::PanelState& s) {
                 s.ignoreUntil = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             });
         },
         ExitWrongKey},
        {"silent panel",
         TBatchCommand::ReadAll,
         dir.filePath("a.ini"),
         {},
         [&] { panel->SetFault("+", sim::Fault::Silence); },
         ExitNoConnection},
        {"no such port",
         TBatchCommand::ReadAll,
         dir.filePath("a.ini"),
         [&](TBatchOptions& o) { o.port = dir.filePath("no-port"); },
         {},
         ExitNoConnection},
        {"panel refuses a read",
         TBatchCommand::ReadAll,
         dir.filePath("a.ini"),
         {},
         [&] { panel->SetFault("+FMR", sim::Fault::Error); },
         ExitRefused},
        {"panel refuses the backup read",
         TBatchCommand::WriteAll,
         dir.filePath("panel.ini"),
         {},
         [&] { panel->SetFault("+FMR", sim::Fault::Error); },
         ExitRefused},
        {"backup that cannot be saved (a file where its folder should be)",
         TBatchCommand::WriteAll,
         dir.filePath("panel.ini"),
         [&](TBatchOptions& o) { o.backups = dir.filePath("panel.ini/backups"); },
         {},
         ExitFileError},
        {"settings file missing",
         TBatchCommand::WriteAll,
         dir.filePath("missing.ini"),
         {},
         {},
         ExitFileError},
        {"folder of the settings file missing", TBatchCommand::ReadAll, missingFolder, {}, {}, ExitFileError},
        {"folder of the export missing", TBatchCommand::ExportLog, missingFolder, {}, {}, ExitFileError},
        {"damaged HEX file", TBatchCommand::Flash, dir.filePath("damaged.hex"), {}, {}, ExitFileError},
    };
    // A whole file of the window's, the object number changed.
    WriteBytes(dir.filePath("panel.ini"), WholeFile().replace("etO=0050", "etO=0777"));
    for (const Case& c : cases) {
        panel->ClearFaults();
        panel->WithState([](sim::PanelState& s) { s.ignoreUntil = {}; });
        panel->ClearReceived();
        if (c.arrange)
            c.arrange();
        EXPECT_EQ(Run(c.command, c.file, c.adjust), c.status) << c.what << "\n" << Report().toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath("a.ini"))) << c.what;
        EXPECT_FALSE(QFile::exists(missingFolder)) << c.what;
        // Nothing was written and nothing flashed.
        for (const std::string& line : Commands()) {
            EXPECT_FALSE(line.find('=') != std::string::npos && line.rfind("+id=", 0) != 0)
                << c.what << ": " << line;
            EXPECT_NE(line, "+BL") << c.what;
        }
        EXPECT_EQ(panel->WithState([](const sim::PanelState& s) { return s.objectNumber; }), "0050")
            << c.what;
    }
}

// Files that once went out and reset the object number, deleted codes and set every zone violated,
// or went out changed: refused before the port is opened.
TEST_F(Batch, AFileThatIsNoWholeSettingsFileOrHoldsAValueItsFieldCannotTakeIsNotWritten) {
    const QByteArray whole = WholeFile();
    const qsizetype code = whole.indexOf("\r\netCode1=");
    ASSERT_GE(code, 0);
    QByteArray lettered = whole;
    lettered.replace(code + 10, 4, "12a4");
    const struct {
        const char* what;
        QByteArray bytes;
        const char* named;
    } cases[] = {
        {"empty", QByteArray(), "нет раздела [formCommon]"},
        {"firmware image", ":100000000C9434000C9451000C9451000C94510061\r\n", "нет раздела [formCommon]"},
        {"cut in half", whole.left(whole.size() / 2), "нет раздела [formATests]"},
        {"code with a letter", lettered, "etCode1=12a4 — недопустимое значение"},
    };
    for (const auto& c : cases) {
        WriteBytes(dir.filePath("damaged.ini"), c.bytes);
        panel->ClearReceived();
        EXPECT_EQ(Run(TBatchCommand::WriteAll, dir.filePath("damaged.ini")), ExitFileError) << c.what;
        EXPECT_TRUE(Report().contains(QString::fromUtf8(c.named))) << c.what << "\n"
                                                                   << Report().toStdString();
        EXPECT_TRUE(Commands().empty()) << c.what;
    }
}

TEST_F(Batch, AWriteWaitsForThePanelToConfirmItsStopAndNeverWritesOneThatDoesNot) {
    const QString edited = EditedPanelFile("edited.ini", "etO=0050", "etO=0123");
    ASSERT_FALSE(HasFailure());
    const struct {
        const char* name;
        int unheardStops; // "+sp" lines the panel does not answer, as while it restarts
        int status;
        const char* object; // the panel's object number afterwards
    } cases[] = {
        {"restarting a moment longer", 2, ExitSuccess, "0123"},
        {"never confirms the stop", -1, ExitNoConnection, "0050"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel->WithState([](sim::PanelState& s) { s.objectNumber = "0050"; });
        panel->SetFault("+sp", sim::Fault::Silence, c.unheardStops);
        EXPECT_EQ(Run(TBatchCommand::WriteAll, edited), c.status) << Report().toStdString();
        panel->ClearFaults();
        EXPECT_EQ(panel->WithState([](const sim::PanelState& s) { return s.objectNumber; }), c.object);
    }
    EXPECT_TRUE(Report().contains("Панель не подтвердила остановку")) << Report().toStdString();
}

TEST_F(Batch, ACodeClashIsRefusedWithItsMessageAndThePanelRestarted) {
    // The programming code equals an empty row's "0000": the panel would refuse it.
    const QString clash = EditedPanelFile("clash.ini", "meMCode=9062", "meMCode=0000");
    ASSERT_FALSE(HasFailure());

    panel->ClearReceived();
    EXPECT_EQ(Run(TBatchCommand::WriteAll, clash), ExitRefused) << Report().toStdString();
    EXPECT_TRUE(Report().contains("Код для программирования совпадает с кодом постановки/снятия."))
        << Report().toStdString();
    // Not written is no success.
    EXPECT_FALSE(Report().contains("Запись всех параметров завершена!")) << Report().toStdString();
    EXPECT_TRUE(Report().contains("\"Коды\" не записаны")) << Report().toStdString();
    // The restart, the command's last line, may still be on its way to the panel.
    for (int wait = 0; wait < 500 && (Commands().empty() || Commands().back() != "+rb"); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::vector<std::string> sent = Commands();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "+rb");
    for (const std::string& line : sent)
        EXPECT_NE(line.rfind("+fmw=", 0), 0u) << line;
    EXPECT_EQ(panel->WithState([](const sim::PanelState& s) { return s.programmingCode; }), "9062");
}

// A signal stops the work between two commands, never inside a page's write, and the panel is
// restarted; a write says where its backup is.
TEST_F(Batch, ASignalStopsTheWorkAtASafePointAndRestartsThePanel) {
    const QString edited = EditedPanelFile("edited.ini", "etO=0050", "etO=0123");
    ASSERT_FALSE(HasFailure());
    const struct {
        const char* name;
        TBatchCommand command;
        QString file;
        int signal;
        std::string at;   // the line the panel receives when the signal comes
        std::string slow; // commands answered slowly, so the run cannot end before it notices
    } cases[] = {
        {"SIGINT during a write", TBatchCommand::WriteAll, edited, SIGINT, "+z0=1013000", "+t00"},
        {"SIGTERM during a read", TBatchCommand::ReadAll, dir.filePath("read.ini"), SIGTERM, "+z", "+t"},
        {"SIGHUP during the backup read", TBatchCommand::WriteAll, edited, SIGHUP, "+r", "+t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel->ClearReceived();
        panel->SetFault(c.slow, sim::Fault::Split);
        std::thread sender([&] {
            if (panel->WaitForLine(c.at, 10000))
                ::kill(::getpid(), c.signal);
        });
        const int status = Run(c.command, c.file);
        sender.join();
        panel->ClearFaults();
        EXPECT_EQ(status, ExitInterrupted) << Report().toStdString();
        EXPECT_TRUE(Report().contains("Остановлено по сигналу")) << Report().toStdString();
        // A write stops between pages; a read may stop anywhere.
        EXPECT_FALSE(Report().contains("Запись всех параметров прервана на странице"))
            << Report().toStdString();
        for (int wait = 0; wait < 500 && (Commands().empty() || Commands().back() != "+rb"); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_FALSE(Commands().empty());
        EXPECT_EQ(Commands().back(), "+rb");
        for (const std::string& line : Commands())
            EXPECT_NE(line.rfind("+fmw=", 0), 0u) << "the codes, the last page, were written";
        EXPECT_FALSE(QFile::exists(dir.filePath("read.ini")));
        // The write stopped after its backup was kept, and says where that is.
        if (c.signal == SIGINT) {
            EXPECT_TRUE(Report().contains("Запись всех параметров прервана перед страницей"))
                << Report().toStdString();
            EXPECT_TRUE(Report().contains("Резервная копия настроек панели до записи:"))
                << Report().toStdString();
        }
    }
    EXPECT_EQ(QDir(dir.filePath("backups")).entryList(QDir::Files).size(), 1);
}

// A panel that falls silent in the middle of a command (stopped, or its line taken by another
// program) is given up on soon after its last answer, not after every attempt of every request.
// A program that takes only part of the bytes leaves pieces that answer nothing: the same lost line.
TEST_F(Batch, APanelThatFallsSilentIsGivenUpOnAsALostLink) {
    timings.commandLineSilenceMs = 1000; // the limit's length is not what is tested
    for (const sim::Fault fault : {sim::Fault::Silence, sim::Fault::EchoOnly, sim::Fault::Garbage}) {
        SCOPED_TRACE(std::string(sim::FaultName(fault)));
        panel->ClearFaults();
        panel->ClearReceived();
        std::thread silencer([&] {
            if (panel->WaitForLine("+z", 10000))
                panel->SetFault("+", fault);
        });
        const int status = Run(TBatchCommand::ReadAll, dir.filePath("read.ini"));
        silencer.join();
        EXPECT_EQ(status, ExitNoConnection) << Report().toStdString();
        EXPECT_TRUE(Report().contains("Панель не отвечает")) << Report().toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath("read.ini")));
    }
}

// A read-all's file is the panel's settings and nothing else, readable by its owner alone; the key
// may come from a file, so it need not show in the process list.
TEST_F(Batch, AReadReplacesItsFileWholeAndTakesTheKeyFromAKeyFile) {
    panel->WithState([](sim::PanelState& s) { s.masterKey = "1234"; });
    WriteBytes(dir.filePath("key.txt"), "1234\n");
    WriteBytes(dir.filePath("panel.ini"), "my notes\r\n[Notes]\r\nsite=north gate\r\n");
    ASSERT_EQ(Run(TBatchCommand::ReadAll, dir.filePath("panel.ini"),
                  [&](TBatchOptions& o) {
                      o.masterKey.clear();
                      o.keyFile = dir.filePath("key.txt");
                  }),
              ExitSuccess)
        << Report().toStdString();
    const QByteArray read = ReadBytes(dir.filePath("panel.ini"));
    EXPECT_FALSE(read.contains("north gate"));
    EXPECT_TRUE(read.startsWith("[Connect]")) << read.left(40).toStdString();
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(dir.filePath("panel.ini")) & others, QFileDevice::Permissions());

    WriteBytes(dir.filePath("key.txt"), "no key here\n");
    EXPECT_EQ(Run(TBatchCommand::ReadAll, dir.filePath("other.ini"),
                  [&](TBatchOptions& o) { o.keyFile = dir.filePath("key.txt"); }),
              ExitFileError);
    EXPECT_EQ(Run(TBatchCommand::ReadAll, dir.filePath("other.ini"),
                  [&](TBatchOptions& o) { o.keyFile = dir.filePath("missing.txt"); }),
              ExitFileError);
    EXPECT_FALSE(QFile::exists(dir.filePath("other.ini")));
}

// By default a line a page and no protocol; quiet: nothing on success, the reason on failure;
// verbose: the protocol's trace too.
TEST_F(Batch, PrintsALineAPageTheTraceOnlyWhenVerboseAndOnlyErrorsWhenQuiet) {
    const struct {
        TVerbosity verbosity;
        QString key;
        int status;
        std::vector<const char*> shown;
        std::vector<const char*> hidden;
    } cases[] = {
        {TVerbosity::Normal,
         "6183",
         ExitSuccess,
         {"страница 1 из 8", "страница 8 из 8", "сохранены в файл"},
         {"+sp"}},
        {TVerbosity::Verbose, "6183", ExitSuccess, {"страница 1 из 8", "+sp"}, {}},
        {TVerbosity::Quiet, "6183", ExitSuccess, {}, {"страница", "+sp", "Подключение"}},
        {TVerbosity::Quiet, "1111", ExitWrongKey, {"Ошибка авторизации!"}, {"страница", "Подключение"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.verbosity));
        EXPECT_EQ(Run(TBatchCommand::ReadAll, dir.filePath("a.ini"),
                      [&](TBatchOptions& o) {
                          o.verbosity = c.verbosity;
                          o.masterKey = c.key;
                      }),
                  c.status);
        for (const char* text : c.shown)
            EXPECT_TRUE(Report().contains(QString::fromUtf8(text))) << text << "\n" << Report().toStdString();
        for (const char* text : c.hidden)
            EXPECT_FALSE(Report().contains(QString::fromUtf8(text))) << text << "\n"
                                                                     << Report().toStdString();
        if (c.verbosity == TVerbosity::Quiet && c.status == ExitSuccess) {
            EXPECT_TRUE(report.isEmpty()) << Report().toStdString();
        }
    }
}

// A dry run reads the panel, prints the comparison a write would show, writes nothing, and says by
// its status whether anything differs, as diff does.
TEST_F(Batch, ADryRunPrintsWhatTheWriteWouldChangeAndWritesNothing) {
    const QString edited = EditedPanelFile("edited.ini", "etO=0050", "etO=0123");
    ASSERT_FALSE(HasFailure());
    WriteBytes(dir.filePath("same.ini"), ReadBytes(dir.filePath("panel.ini")));
    const struct {
        QString file;
        int status;
        QStringList lines;
    } cases[] = {
        {dir.filePath("same.ini"), ExitSuccess, {}},
        {edited, ExitDiffers, {"«Общие настройки»: Объект: Номер объекта: 0050 -> 0123"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        panel->ClearReceived();
        QStringList printed;
        EXPECT_EQ(Run(
                      TBatchCommand::WriteAll, c.file, [&](TBatchOptions& o) { o.dryRun = true; },
                      [&](const QString& line) { printed << line; }),
                  c.status)
            << Report().toStdString();
        EXPECT_EQ(printed, c.lines);
        for (const std::string& line : Commands())
            EXPECT_EQ(line.find('='), std::string::npos) << line;
        EXPECT_EQ(panel->WithState([](const sim::PanelState& s) { return s.objectNumber; }), "0050");
    }
    EXPECT_FALSE(QDir(dir.filePath("backups")).exists());
}

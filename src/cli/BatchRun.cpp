#include "cli/BatchRun.h"

#include "firmware/FlashProcedure.h"
#include "firmware/IntelHex.h"
#include "firmware/UpdateFromFile.h"
#include "history/HistoryExport.h"
#include "history/HistoryProgress.h"
#include "history/HistoryStore.h"
#include "pages/MsgFileU.h"
#include "pages/f_common.h"
#include "pages/framework/fIn.h"
#include "protocol/DevOrvel.h"
#include "settings/SettingsCheck.h"
#include "shell/Backups.h"
#include "shell/PanelSession.h"
#include "shell/SettingsFile.h"
#include "text/IniFile.h"
#include "ui_queue/OutArray.h"
#include "ui_queue/ServeEvents.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMutex>
#include <QPlainTextEdit>
#include <QTimer>

#include <atomic>
#include <utility>

namespace {

// What the connection's steps say on the worker thread, taken up on the main thread.
class TConnectionSteps {
  public:
    void Status(const QString& text) {
        const QMutexLocker lock(&m_mutex);
        m_said.append(text);
    }
    // What was said since the last call.
    QStringList Take() {
        const QMutexLocker lock(&m_mutex);
        return std::exchange(m_said, {});
    }
    std::atomic<bool> connected{false}; // written by the worker once the panel has answered

  private:
    QMutex m_mutex;
    QStringList m_said;
};

// The session with hidden stand-ins for what the window holds: the master key and port fields a
// settings file takes, and the log.
class TBatchRun {
  public:
    TBatchRun(const TBatchOptions& options, const TBatchEnvironment& environment);
    int Run();

  private:
    int Connect();
    int ReadAll();
    int WriteAll();
    int ExportLog();
    int Flash();
    // Reads the panel's settings and keeps them among the backups.
    int KeepBackup();
    // A file to write is whole and every value fits its field; otherwise says why.
    bool SettingsFileFits() const;
    // The status of a run that did not end well: the link lost, or the panel's refusal.
    int FailureStatus() const { return m_session.WorkerTakesRequests() ? ExitRefused : ExitNoConnection; }
    // Hands over an operation and waits for it.
    void RunOperation(std::uint8_t code);
    TSettingsTargets Targets();
    void FlushLog();
    void Report(const QString& line) const { m_environment.report(line); }

    const TBatchOptions m_options;
    const TBatchEnvironment m_environment;
    TMsgFile m_catalogue;
    THistoryProgress m_progress; // the log's download, written by the worker
    QWidget m_host;              // never shown; parent of the pages and the stand-ins
    QPlainTextEdit* m_log = nullptr;
    QComboBox* m_port = nullptr;
    QLineEdit* m_masterKey = nullptr;
    QAction* m_debugMemo = nullptr;
    QAction* m_debugLog = nullptr;
    TPanelSession m_session;
    QTimer m_tick;
    TConnectionSteps m_steps;
    QStringList m_messages; // message boxes the worker posted
    QStringList m_refusals; // the panel's refusals the worker posted
};

TBatchRun::TBatchRun(const TBatchOptions& options, const TBatchEnvironment& environment)
    : m_options(options), m_environment(environment), m_session(environment.timings) {
    m_log = new QPlainTextEdit(&m_host);
    m_port = new QComboBox(&m_host);
    m_port->setEditable(true);
    m_port->setEditText(options.port);
    m_masterKey = new QLineEdit(options.masterKey, &m_host);
    m_debugMemo = new QAction(&m_host);
    m_debugLog = new QAction(&m_host);
    m_debugMemo->setCheckable(true);
    m_debugLog->setCheckable(true);
}

void TBatchRun::FlushLog() {
    const QString text = m_log->toPlainText();
    if (text.isEmpty())
        return;
    m_log->clear();
    for (const QString& line : text.split(u'\n'))
        Report(line);
}

TSettingsTargets TBatchRun::Targets() {
    TSettingsTargets targets;
    targets.comPort = m_port;
    targets.masterKey = m_masterKey;
    targets.debugMemo = m_debugMemo;
    targets.debugLog = m_debugLog;
    m_session.AddPageTargets(targets);
    return targets;
}

int TBatchRun::Run() {
    const QString messages = m_environment.folders.data + QStringLiteral("Messages.txt");
    if (!m_catalogue.load(messages)) {
        const QString error = QStringLiteral("Не удалось прочитать файл %1: %2")
                                  .arg(QDir::toNativeSeparators(messages), m_catalogue.errorString());
        // The event texts are what an exported log shows; the settings do without them.
        if (m_options.command == TBatchCommand::ExportLog) {
            Report(error);
            return ExitFileError;
        }
        Report(error);
    }
    TPageActions actions;
    actions.requestOperation = [this](std::uint8_t code) {
        if (m_session.WorkerTakesRequests())
            m_session.HandOver(code);
    };
    actions.rebootAndReconnect = [] {};
    actions.requestAndReconnect = [](std::uint8_t) {};
    m_session.CreatePages(&m_host, actions, m_catalogue, m_environment.folders.settings);
    m_session.SetApplyContext(
        m_log, &m_host,
        [this](const QString& text) {
            m_messages << text;
            Report(text);
        },
        [this](const QString& caption, const QString& text) {
            m_refusals << caption;
            Report(caption);
            for (const QString& line : text.split(u'\n'))
                Report(line.trimmed());
        });
    TDevOrvel::TWindowLinks links;
    links.connectionStatus = [this](const QString& text) { m_steps.Status(text); };
    links.connected = [this] { m_steps.connected.store(true); };
    links.masterKey = [key = m_options.masterKey] { return key; };
    m_session.Device().SetLinks(std::move(links));
    m_session.RegisterRoutines(m_catalogue);
    if (m_options.command == TBatchCommand::ExportLog) {
        // The whole log straight into the file, without the event log page.
        TDevOrvel& device = m_session.Device();
        device.RegisterOperation(OpReadHistory, [this, &device] {
            THistoryExport request;
            request.path = m_options.file;
            request.csv = m_options.format == TLogFormat::Csv;
            ExportWholeLog(device, HistoryStorePath(m_environment.folders.settings), request, m_progress,
                           &m_catalogue);
        });
    }
    // The pages start as the window's do, from what the user had last time (view settings, fields
    // the panel does not fill); the port and key are the command's. current.ini is only read.
    TIniFile current;
    if (current.Open(m_environment.folders.settings + QStringLiteral("current.ini")).isEmpty()) {
        TSettingsTargets pages;
        m_session.AddPageTargets(pages);
        LoadAllSettings(current, pages);
    }

    // Files are checked before the panel is touched.
    switch (m_options.command) {
    case TBatchCommand::WriteAll:
    case TBatchCommand::Flash:
        if (QFile file(m_options.file); !file.open(QIODevice::ReadOnly)) {
            Report(QStringLiteral("Не удалось открыть файл %1: %2")
                       .arg(QDir::toNativeSeparators(m_options.file), file.errorString()));
            return ExitFileError;
        }
        if (m_options.command == TBatchCommand::WriteAll && !SettingsFileFits())
            return ExitFileError;
        break;
    case TBatchCommand::ReadAll:
    case TBatchCommand::ExportLog:
        if (const QFileInfo folder(QFileInfo(m_options.file).absolutePath());
            !folder.isDir() || !folder.isWritable()) {
            Report(QStringLiteral("Нельзя записать файл в папку %1")
                       .arg(QDir::toNativeSeparators(folder.filePath())));
            return ExitFileError;
        }
        break;
    }

    QObject::connect(&m_tick, &QTimer::timeout, [this] {
        m_session.Serve();
        FlushLog();
    });
    m_tick.start(20);
    int status = Connect();
    if (status == ExitSuccess) {
        switch (m_options.command) {
        case TBatchCommand::ReadAll:
            status = ReadAll();
            break;
        case TBatchCommand::WriteAll:
            status = WriteAll();
            break;
        case TBatchCommand::ExportLog:
            status = ExportLog();
            break;
        case TBatchCommand::Flash:
            status = Flash();
            break;
        }
    }
    // As the window disconnects: the worker's last word to the panel, then what it posted.
    m_session.EndWorkerKeepingPages(false);
    m_tick.stop();
    FlushLog();
    return status;
}

bool TBatchRun::SettingsFileFits() const {
    const int items = m_catalogue.count() == 0 ? -1 : int(m_catalogue.CodeListItems().size());
    const QList<TSettingsProblem> problems = CheckSettingsForWrite(m_options.file, items);
    if (problems.isEmpty())
        return true;
    Report(QStringLiteral("Файл %1 не записан в панель, панель не изменена:")
               .arg(QDir::toNativeSeparators(m_options.file)));
    constexpr qsizetype kShown = 20;
    for (qsizetype i = 0; i < std::min(problems.size(), kShown); ++i)
        Report(QStringLiteral("  ") + problems[i].text);
    if (problems.size() > kShown)
        Report(QStringLiteral("  и ещё %1").arg(problems.size() - kShown));
    return false;
}

int TBatchRun::Connect() {
    Report(QStringLiteral("Подключение к панели на порту %1").arg(m_options.port));
    QString lastStatus;
    const auto followStatus = [&] {
        for (const QString& text : m_steps.Take()) {
            if (text != lastStatus && !text.isEmpty())
                Report(text);
            lastStatus = text;
        }
    };
    m_session.StartWorker(m_options.port,
                          TModemLinks{[this](const QString& text) { m_steps.Status(text); }, {}});
    while (!m_steps.connected.load() && m_session.WorkerTakesRequests()) {
        ServeEventsFor(-1, 20);
        followStatus();
    }
    // What the worker said as it gave up (the reason).
    m_session.Serve();
    followStatus();
    if (!m_steps.connected.load() || !m_session.WorkerTakesRequests())
        return m_session.Device().LoginRefused.load() ? ExitWrongKey : ExitNoConnection;
    for (TPageForm* page : m_session.Pages())
        page->ConnectionChanged(true);
    // The connection's own steps (the version check) end before the command starts.
    m_session.WaitUntilIdle();
    return m_session.WorkerTakesRequests() ? ExitSuccess : ExitNoConnection;
}

void TBatchRun::RunOperation(std::uint8_t code) {
    m_session.HandOver(code);
    m_session.WaitUntilIdle();
}

int TBatchRun::ReadAll() {
    Report(QStringLiteral("Чтение всех настроек панели"));
    if (!m_session.ReadAllForBackup()) {
        Report(QStringLiteral("Не удалось прочитать все настройки панели; файл не записан."));
        return FailureStatus();
    }
    if (const QString error = SaveSettingsFile(m_options.file, Targets()); !error.isEmpty()) {
        Report(error);
        return ExitFileError;
    }
    Report(QStringLiteral("Настройки панели сохранены в файл ") + QDir::toNativeSeparators(m_options.file));
    return ExitSuccess;
}

int TBatchRun::KeepBackup() {
    Report(QStringLiteral("Чтение всех настроек панели для резервной копии"));
    if (!m_session.ReadAllForBackup()) {
        Report(QStringLiteral(
            "Не удалось прочитать все настройки панели для резервной копии; панель не изменена."));
        return FailureStatus();
    }
    const QString folder =
        m_options.backups.isEmpty() ? BackupFolder(m_environment.folders.settings) : m_options.backups;
    const TBackup backup =
        SaveSettingsBackup(folder, m_session.PanelObjectNumber(), QDateTime::currentDateTime(), Targets(),
                           &m_session.PanelValues());
    if (!backup.error.isEmpty()) {
        Report(QStringLiteral("Не удалось сохранить резервную копию настроек панели: ") + backup.error);
        return ExitFileError;
    }
    Report(QStringLiteral("Настройки панели сохранены в файл ") + QDir::toNativeSeparators(backup.path));
    return ExitSuccess;
}

int TBatchRun::WriteAll() {
    if (const int status = KeepBackup(); status != ExitSuccess)
        return status;
    Report(QStringLiteral("Загрузка файла ") + QDir::toNativeSeparators(m_options.file));
    if (const QString error = LoadSettingsFile(m_options.file, Targets()); !error.isEmpty()) {
        Report(error);
        return ExitFileError;
    }
    Report(QStringLiteral("Запись всех настроек в панель"));
    m_session.PrepareWriteAll();
    m_session.Device().LastWriteSound.store(false);
    RunOperation(OpWriteAll);
    if (!m_refusals.isEmpty() && m_session.WorkerTakesRequests())
        return ExitRefused;
    return m_session.WorkerTakesRequests() && m_session.Device().LastWriteSound.load() ? ExitSuccess
                                                                                       : FailureStatus();
}

int TBatchRun::ExportLog() {
    Report(QStringLiteral("Загрузка журнала событий в файл ") + QDir::toNativeSeparators(m_options.file));
    const qsizetype before = m_messages.size();
    RunOperation(OpReadHistory);
    // The export reports a failure in a message; success only in the log.
    return m_messages.size() == before && m_session.WorkerTakesRequests() ? ExitSuccess : FailureStatus();
}

int TBatchRun::Flash() {
    QFile file(m_options.file);
    if (!file.open(QIODevice::ReadOnly)) {
        Report(QStringLiteral("Не удалось открыть файл %1: %2")
                   .arg(QDir::toNativeSeparators(m_options.file), file.errorString()));
        return ExitFileError;
    }
    const TPreview preview = LoadPreview(file);
    if (!preview.Sound()) {
        Report(
            QStringLiteral("Файл прошивки отклонён, строка %1: %2").arg(preview.badLine).arg(preview.fault));
        return ExitFileError;
    }
    if (const TBlocksOrFault built = BlocksFromPreview(preview);
        const auto* fault = std::get_if<QString>(&built)) {
        Report(QStringLiteral("Файл прошивки отклонён: ") + *fault);
        return ExitFileError;
    }
    if (const int status = KeepBackup(); status != ExitSuccess)
        return status;
    Report(QStringLiteral("Перепрошивка панели из файла ") + QDir::toNativeSeparators(m_options.file));
    int shownPercent = -1;
    TFileFlashReport report;
    report.progress = [&](int done, int total) {
        const int percent = total > 0 ? done * 100 / total : 0;
        if (percent / 10 != shownPercent / 10) {
            shownPercent = percent;
            Report(QStringLiteral("Перепрошивка: %1%").arg(percent));
        }
    };
    report.refused = [this](const QString& fault) { Report(fault); };
    report.failed = [this](const QString& line) {
        FlushLog(); // the request lines come first
        Report(line);
    };
    const bool flashed = FlashFromFile(m_session.Device(), preview, report);
    FlushLog();
    if (!flashed)
        return FailureStatus();
    Report(QStringLiteral("Прошивка панели обновлена"));
    return ExitSuccess;
}

} // namespace

int RunBatch(const TBatchOptions& options, const TBatchEnvironment& environment) {
    TBatchRun run(options, environment);
    return run.Run();
}

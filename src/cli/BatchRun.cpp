#include "cli/BatchRun.h"

#include "cli/Interruption.h"

#include "firmware/FlashProcedure.h"
#include "firmware/IntelHex.h"
#include "firmware/UpdateFromFile.h"
#include "history/HistoryExport.h"
#include "history/HistoryProgress.h"
#include "history/HistoryStore.h"
#include "operations/Backups.h"
#include "operations/SettingsFiles.h"
#include "operations/SettingsRoutines.h"
#include "pages/MsgFileU.h"
#include "protocol/Connection.h"
#include "protocol/DevOrvel.h"
#include "settings/SettingsCheck.h"
#include "settings/SettingsDifferences.h"
#include "text/IniFile.h"
#include "ui_queue/OutArray.h"
#include "ui_queue/ServeEvents.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTimer>

#include <atomic>
#include <utility>

namespace {

// What the worker says besides the log, on its thread, taken up on the main thread in order.
class TWorkerWords {
  public:
    enum TKind { ConnectionStep, OperationStatus, Problem };
    void Say(TKind kind, const QString& text) {
        const QMutexLocker lock(&m_mutex);
        m_said.append({kind, text});
    }
    // What was said since the last call.
    QList<std::pair<TKind, QString>> Take() {
        const QMutexLocker lock(&m_mutex);
        return std::exchange(m_said, {});
    }
    std::atomic<bool> connected{false}; // written by the worker once the panel has answered

  private:
    QMutex m_mutex;
    QList<std::pair<TKind, QString>> m_said;
};

// One command on one connection, with the settings as values: no page, no widget.
class TBatchRun {
  public:
    TBatchRun(const TBatchOptions& options, const TBatchEnvironment& environment);
    int Run();

  private:
    int Connect();
    int ReadAll();
    int WriteAll();
    // Prints what a write-all of the file would change, and writes nothing.
    int DryRun();
    int ExportLog();
    int Flash();
    // Reads every page of the panel into the values, with the rules of a read; ExitSuccess when the
    // panel confirmed every field, else the run's status after saying so: failed when the read
    // failed, stopped (what is left as it was) when a signal stopped it.
    int ReadPanel(const QString& failed, const QString& stopped);
    // The catalogue when it was read.
    const TMsgFile* Catalogue() const { return m_catalogue.count() == 0 ? nullptr : &m_catalogue; }
    // Reads the panel's settings and keeps them among the backups.
    int KeepBackup();
    // A file to write is whole and every value fits its field; otherwise says why.
    bool SettingsFileFits() const;
    // The status of a run that did not end well: the link lost, or the panel's refusal.
    int FailureStatus() const { return m_connection.WorkerTakesRequests() ? ExitRefused : ExitNoConnection; }
    // Hands over an operation and waits for it.
    void RunOperation(std::uint8_t code);
    // Whether the panel confirmed a stop, asking it again for a while when it did not.
    bool StopConfirmed();
    // What the worker posted: the log's lines and its messages.
    void Drain() { m_connection.Queue().DrainQueue(); }
    // The output: the protocol's trace only when verbose, progress unless quiet, errors always.
    enum class TLine { Trace, Progress, Error };
    void Print(TLine kind, const QString& line) const;
    void Report(const QString& line) const { Print(TLine::Progress, line); }
    void ReportError(const QString& line) const { Print(TLine::Error, line); }
    void Trace(const QString& line) const { Print(TLine::Trace, line); }
    // What the worker said since the last tick; the log download's progress now and then.
    void PrintWorkerWords();
    void PrintHistoryProgress();
    // A signal caught: handed to the work that runs, which stops at its next safe point.
    void ForwardInterruption();
    int Interrupted() const { return m_interruption.Signal(); }
    // Says that the worker gave up on a panel that said nothing for too long.
    void WatchSilence();
    // Says where the work stopped; the status of an interrupted run.
    int InterruptedStatus(const QString& state);
    // What a settings file written by the command holds besides the pages.
    TConnectSettings ConnectSettings() const { return {m_options.port, m_options.masterKey}; }

    const TBatchOptions m_options;
    const TBatchEnvironment m_environment;
    TMsgFile m_catalogue;
    THistoryProgress m_progress; // the log's download, written by the worker
    TConnection m_connection;
    TSharedSettings m_settings;
    TPanelSettings m_starting; // the values before the panel is read: current.ini's
    QTimer m_tick;
    TWorkerWords m_steps;
    QString m_lastStep;   // the connection's last step said
    QString m_lastStatus; // the running operation's last status said
    mutable int m_errorsSaid = 0;
    QElapsedTimer m_progressShown; // the log download's progress, last shown
    int m_doneShown = -1;
    QStringList m_messages; // message boxes the worker posted
    QStringList m_refusals; // the panel's refusals the worker posted
    TInterruption m_interruption;
    bool m_interruptionSaid = false;
    bool m_writing = false;  // a write of pages runs: it stops only between two pages
    bool m_flashing = false; // a flash runs: it is never stopped halfway
    bool m_gaveUp = false;   // the panel fell silent
    QString m_backupPath;    // the backup kept before a write or a flash
};

TBatchRun::TBatchRun(const TBatchOptions& options, const TBatchEnvironment& environment)
    : m_options(options), m_environment(environment), m_connection(environment.timings) {}

int TBatchRun::Run() {
    const QString messages = m_environment.folders.data + QStringLiteral("Messages.txt");
    if (!m_catalogue.load(messages)) {
        const QString error = QStringLiteral("Не удалось прочитать файл %1: %2")
                                  .arg(QDir::toNativeSeparators(messages), m_catalogue.errorString());
        // The event texts are what an exported log shows; the settings do without them.
        if (m_options.command == TBatchCommand::ExportLog) {
            ReportError(error);
            return ExitFileError;
        }
        ReportError(error);
    }
    const TEventCodes* catalogue = Catalogue();
    TDrainTarget drain;
    drain.logLines = [this](const QStringList& lines) {
        for (const QString& line : lines) {
            for (const QString& part : line.split(u'\n'))
                Trace(part);
        }
    };
    drain.apply = [this](const TOutElement& record) {
        if (record.Kind == kMsgOut) {
            const QString& text = static_cast<const TMsgOut&>(record).Text;
            m_messages << text;
            if (text != m_lastStatus) // a result is often both
                Report(text);
        } else if (record.Kind == kRefusalOut) {
            const auto& refusal = static_cast<const TRefusalOut&>(record);
            m_refusals << refusal.Caption;
            ReportError(refusal.Caption);
            for (const QString& line : refusal.Text.split(u'\n'))
                ReportError(line.trimmed());
        }
    };
    m_connection.Queue().SetDrainTarget(std::move(drain));

    TDevOrvel& device = m_connection.Device();
    TDevOrvel::TWindowLinks links;
    links.connectionStatus = [this](const QString& text) { m_steps.Say(TWorkerWords::ConnectionStep, text); };
    links.operationStatus = [this](const QString& text) { m_steps.Say(TWorkerWords::OperationStatus, text); };
    links.problem = [this](const QString& text) { m_steps.Say(TWorkerWords::Problem, text); };
    links.connected = [this] { m_steps.connected.store(true); };
    links.masterKey = [key = m_options.masterKey] { return key; };
    device.SetLinks(std::move(links));
    const QString historyStore = HistoryStorePath(m_environment.folders.settings);
    RegisterSettingsRoutines(device, m_settings, catalogue ? &m_catalogue : nullptr, historyStore);
    if (m_options.command == TBatchCommand::ExportLog) {
        // The whole log straight into the file.
        device.RegisterOperation(OpReadHistory, [this, &device, historyStore] {
            THistoryExport request;
            request.path = m_options.file;
            request.format = m_options.format == TLogFormat::Csv    ? THistoryFileFormat::Csv
                             : m_options.format == TLogFormat::Xlsx ? THistoryFileFormat::Xlsx
                                                                    : THistoryFileFormat::Text;
            ExportWholeLog(device, historyStore, request, m_progress, &m_catalogue);
        });
    }
    // The values start as the window's pages do, from what the user had last time (view settings,
    // fields the panel does not fill); current.ini is only read.
    TIniFile current;
    const bool readable =
        current.Open(m_environment.folders.settings + QStringLiteral("current.ini")).isEmpty();
    m_starting = StartingSettings(readable ? &current : nullptr, catalogue);
    m_settings.SetValues(m_starting);

    // Files are checked before the panel is touched.
    switch (m_options.command) {
    case TBatchCommand::WriteAll:
    case TBatchCommand::Flash:
        if (QFile file(m_options.file); !file.open(QIODevice::ReadOnly)) {
            ReportError(QStringLiteral("Не удалось открыть файл %1: %2")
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
            ReportError(QStringLiteral("Нельзя записать файл в папку %1")
                            .arg(QDir::toNativeSeparators(folder.filePath())));
            return ExitFileError;
        }
        break;
    }

    QObject::connect(&m_tick, &QTimer::timeout, [this] {
        m_connection.Serve();
        PrintWorkerWords();
        PrintHistoryProgress();
        ForwardInterruption();
        WatchSilence();
    });
    m_tick.start(20);
    int status = Connect();
    if (status == ExitSuccess) {
        switch (m_options.command) {
        case TBatchCommand::ReadAll:
            status = ReadAll();
            break;
        case TBatchCommand::WriteAll:
            status = m_options.dryRun ? DryRun() : WriteAll();
            break;
        case TBatchCommand::ExportLog:
            status = ExportLog();
            break;
        case TBatchCommand::Flash:
            status = Flash();
            break;
        }
    }
    WatchSilence();
    // As the window disconnects: the worker's last word to the panel, then what it posted.
    m_connection.StopWorker();
    m_tick.stop();
    Drain();
    PrintWorkerWords();
    // A failure always says something, also when quiet.
    if (status != ExitSuccess && status != ExitDiffers && status != ExitInterrupted && m_errorsSaid == 0)
        ReportError(QStringLiteral("Команда не выполнена (статус %1).").arg(status));
    return status;
}

void TBatchRun::Print(TLine kind, const QString& line) const {
    switch (kind) {
    case TLine::Trace:
        if (m_options.verbosity != TVerbosity::Verbose)
            return;
        break;
    case TLine::Progress:
        if (m_options.verbosity == TVerbosity::Quiet)
            return;
        break;
    case TLine::Error:
        ++m_errorsSaid;
        break;
    }
    m_environment.report(line);
}

void TBatchRun::PrintWorkerWords() {
    for (const auto& [kind, text] : m_steps.Take()) {
        if (text.isEmpty())
            continue;
        switch (kind) {
        case TWorkerWords::ConnectionStep:
            if (text != m_lastStep) {
                // The steps that end a connection that failed say so first.
                if (text.startsWith(u"Ошибка", Qt::CaseInsensitive))
                    ReportError(text);
                else
                    Report(text);
            }
            m_lastStep = text;
            break;
        case TWorkerWords::OperationStatus:
            if (text != m_lastStatus)
                Report(text);
            m_lastStatus = text;
            break;
        case TWorkerWords::Problem:
            ReportError(text);
            break;
        }
    }
}

void TBatchRun::PrintHistoryProgress() {
    const THistoryProgress::TSnapshot now = m_progress.Snapshot();
    if (!now.running || now.done == m_doneShown)
        return;
    if (m_progressShown.isValid() && m_progressShown.elapsed() < 2000)
        return;
    m_progressShown.start();
    m_doneShown = now.done;
    Report(HistoryProgressText(now.done, now.total, now.elapsedMs));
}

void TBatchRun::ForwardInterruption() {
    const int signal = Interrupted();
    if (signal == 0)
        return;
    TDevOrvel& device = m_connection.Device();
    device.StopBeforeNextPage.store(true);
    // A read, a download or a connection may stop anywhere; a write only between pages. Asked again
    // on every tick: handing over the next operation clears a cancel.
    if (!m_writing && !m_flashing) {
        device.CancelRequested.store(true);
        device.Aborted.store(true);
    }
    if (m_interruptionSaid)
        return;
    m_interruptionSaid = true;
    ReportError(m_flashing
                    ? QStringLiteral("Получен %1: перепрошивка не прерывается, дождитесь её окончания.")
                          .arg(SignalName(signal))
                    : QStringLiteral("Получен %1: работа остановится в безопасной точке, панель будет "
                                     "перезапущена.")
                          .arg(SignalName(signal)));
}

void TBatchRun::WatchSilence() {
    const TModem* worker = m_connection.Worker();
    if (m_gaveUp || !worker || !worker->GaveUpOnSilence())
        return;
    m_gaveUp = true;
    ReportError(QStringLiteral("Панель не отвечает %1 с: связь с панелью прекращена.")
                    .arg(m_environment.timings.commandLineSilenceMs / 1000));
}

int TBatchRun::InterruptedStatus(const QString& state) {
    ReportError(QStringLiteral("Остановлено по сигналу %1: %2").arg(SignalName(Interrupted()), state));
    if (!m_backupPath.isEmpty())
        ReportError(QStringLiteral("Резервная копия настроек панели до записи: ") +
                    QDir::toNativeSeparators(m_backupPath));
    return ExitInterrupted;
}

bool TBatchRun::SettingsFileFits() const {
    const int items = m_catalogue.count() == 0 ? -1 : int(m_catalogue.CodeListItems().size());
    const QList<TSettingsProblem> problems = CheckSettingsForWrite(m_options.file, items);
    if (problems.isEmpty())
        return true;
    ReportError(QStringLiteral("Файл %1 не записан в панель, панель не изменена:")
                    .arg(QDir::toNativeSeparators(m_options.file)));
    constexpr qsizetype kShown = 20;
    for (qsizetype i = 0; i < std::min(problems.size(), kShown); ++i)
        ReportError(QStringLiteral("  ") + problems[i].text);
    if (problems.size() > kShown)
        ReportError(QStringLiteral("  и ещё %1").arg(problems.size() - kShown));
    return false;
}

int TBatchRun::Connect() {
    Report(QStringLiteral("Подключение к панели на порту %1").arg(m_options.port));
    TModemLinks modemLinks;
    modemLinks.status = [this](const QString& text) { m_steps.Say(TWorkerWords::ConnectionStep, text); };
    modemLinks.silenceLimitMs = m_environment.timings.commandLineSilenceMs;
    m_connection.StartWorker(m_options.port, std::move(modemLinks));
    while (!m_steps.connected.load() && m_connection.WorkerTakesRequests() && !Interrupted())
        ServeEventsFor(-1, 20);
    // What the worker said as it gave up (the reason).
    m_connection.Serve();
    PrintWorkerWords();
    if (Interrupted())
        return InterruptedStatus(QStringLiteral("подключение не закончено, панель не изменена."));
    if (!m_steps.connected.load() || !m_connection.WorkerTakesRequests())
        return m_connection.Device().LoginRefused.load() ? ExitWrongKey : ExitNoConnection;
    // The connection's own steps (the version check) end before the command starts.
    m_connection.WaitUntilIdle();
    if (Interrupted())
        return InterruptedStatus(QStringLiteral("подключение не закончено, панель не изменена."));
    return m_connection.WorkerTakesRequests() ? ExitSuccess : ExitNoConnection;
}

bool TBatchRun::StopConfirmed() {
    // A panel still restarting (after the "+rb" of a run just before) hears nothing: the stop is
    // asked again for a while, and a panel that never confirms it is not written.
    QElapsedTimer waited;
    waited.start();
    while (!m_connection.Device().PanelStopped.load() && m_connection.WorkerTakesRequests() &&
           waited.elapsed() < m_environment.timings.stopConfirmWaitMs && !Interrupted()) {
        Report(QStringLiteral("Остановка панели"));
        RunOperation(OpStopPanel);
    }
    return m_connection.Device().PanelStopped.load();
}

void TBatchRun::RunOperation(std::uint8_t code) {
    m_connection.HandOver(code);
    m_connection.WaitUntilIdle();
}

int TBatchRun::ReadPanel(const QString& failed, const QString& stopped) {
    if (ReadEveryPage(m_connection, m_settings, m_starting, Catalogue()).has_value())
        return ExitSuccess;
    if (Interrupted())
        return InterruptedStatus(stopped);
    ReportError(failed);
    return FailureStatus();
}

int TBatchRun::ReadAll() {
    Report(QStringLiteral("Чтение всех настроек панели"));
    if (const int status =
            ReadPanel(QStringLiteral("Не удалось прочитать все настройки панели; файл не записан."),
                      QStringLiteral("чтение не закончено, файл не записан."));
        status != ExitSuccess)
        return status;
    // The file is the panel's settings, nothing else: whatever it held is replaced.
    if (const QString error =
            SaveSettingsValues(m_options.file, ConnectSettings(), m_settings.Values(), TIniOpen::Replace);
        !error.isEmpty()) {
        ReportError(error);
        return ExitFileError;
    }
    Report(QStringLiteral("Настройки панели сохранены в файл ") + QDir::toNativeSeparators(m_options.file));
    return ExitSuccess;
}

int TBatchRun::KeepBackup() {
    Report(QStringLiteral("Чтение всех настроек панели для резервной копии"));
    if (const int status = ReadPanel(
            QStringLiteral(
                "Не удалось прочитать все настройки панели для резервной копии; панель не изменена."),
            QStringLiteral("резервная копия не прочитана, панель не изменена."));
        status != ExitSuccess)
        return status;
    const QString folder =
        m_options.backups.isEmpty() ? BackupFolder(m_environment.folders.settings) : m_options.backups;
    const TBackup backup = SaveReadBackup(folder, ConnectSettings(), m_settings.Values());
    if (!backup.error.isEmpty()) {
        ReportError(QStringLiteral("Не удалось сохранить резервную копию настроек панели: ") + backup.error);
        return ExitFileError;
    }
    Report(BackupSavedText(backup));
    m_backupPath = backup.path;
    return ExitSuccess;
}

int TBatchRun::WriteAll() {
    if (const int status = KeepBackup(); status != ExitSuccess)
        return status;
    Report(QStringLiteral("Загрузка файла ") + QDir::toNativeSeparators(m_options.file));
    TPanelSettings values = m_settings.Values();
    if (const QString error = LoadSettingsValues(m_options.file, values, Catalogue()); !error.isEmpty()) {
        ReportError(error);
        return ExitFileError;
    }
    m_settings.SetValues(values);
    const bool stopped = StopConfirmed();
    if (Interrupted())
        return InterruptedStatus(QStringLiteral("ничего не записано, панель не изменена."));
    if (!stopped) {
        ReportError(
            QStringLiteral("Панель не подтвердила остановку: настройки не записаны, панель не изменена."));
        return ExitNoConnection;
    }
    Report(QStringLiteral("Запись всех настроек в панель"));
    m_connection.Device().LastWriteSound.store(false);
    m_writing = true;
    RunOperation(OpWriteAll);
    m_writing = false;
    if (Interrupted() && !m_connection.Device().LastWriteSound.load())
        return InterruptedStatus(
            QStringLiteral("запись остановлена между страницами; где она остановилась, сказано выше."));
    if (!m_refusals.isEmpty() && m_connection.WorkerTakesRequests())
        return ExitRefused;
    return m_connection.WorkerTakesRequests() && m_connection.Device().LastWriteSound.load()
               ? ExitSuccess
               : FailureStatus();
}

int TBatchRun::DryRun() {
    Report(QStringLiteral("Чтение всех настроек панели для сравнения"));
    if (const int status =
            ReadPanel(QStringLiteral("Не удалось прочитать все настройки панели; сравнение не выполнено."),
                      QStringLiteral("чтение не закончено, сравнение не выполнено."));
        status != ExitSuccess)
        return status;
    const TPanelSettings panel = m_settings.Values();
    TPanelSettings sent = panel;
    if (const QString error = LoadSettingsValues(m_options.file, sent, Catalogue()); !error.isEmpty()) {
        ReportError(error);
        return ExitFileError;
    }
    const QList<TDifference> differences = WriteAllDifferences(panel, sent);
    const auto output = m_environment.output ? m_environment.output : m_environment.report;
    for (const TDifference& d : differences) {
        output(d.leftOut
                   ? QStringLiteral("«%1»: %2: %3").arg(d.page, d.field, d.newValue)
                   : QStringLiteral("«%1»: %2: %3 -> %4").arg(d.page, d.field, d.panelValue, d.newValue));
    }
    if (differences.isEmpty()) {
        Report(QStringLiteral("Запись файла ничего не изменит в панели; ничего не записано."));
        return ExitSuccess;
    }
    Report(QStringLiteral("Запись файла изменит в панели: %1; ничего не записано.").arg(differences.size()));
    return ExitDiffers;
}

int TBatchRun::ExportLog() {
    Report(QStringLiteral("Загрузка журнала событий в файл ") + QDir::toNativeSeparators(m_options.file));
    const qsizetype before = m_messages.size();
    RunOperation(OpReadHistory);
    if (Interrupted())
        return InterruptedStatus(QStringLiteral("журнал выгружен не весь."));
    // The export reports a failure in a message; success only in the log.
    return m_messages.size() == before && m_connection.WorkerTakesRequests() ? ExitSuccess : FailureStatus();
}

int TBatchRun::Flash() {
    QFile file(m_options.file);
    if (!file.open(QIODevice::ReadOnly)) {
        ReportError(QStringLiteral("Не удалось открыть файл %1: %2")
                        .arg(QDir::toNativeSeparators(m_options.file), file.errorString()));
        return ExitFileError;
    }
    const TPreview preview = LoadPreview(file);
    if (!preview.Sound()) {
        ReportError(
            QStringLiteral("Файл прошивки отклонён, строка %1: %2").arg(preview.badLine).arg(preview.fault));
        return ExitFileError;
    }
    if (const TBlocksOrFault built = BlocksFromPreview(preview);
        const auto* fault = std::get_if<QString>(&built)) {
        ReportError(QStringLiteral("Файл прошивки отклонён: ") + *fault);
        return ExitFileError;
    }
    if (const int status = KeepBackup(); status != ExitSuccess)
        return status;
    if (Interrupted())
        return InterruptedStatus(QStringLiteral("панель не перепрошита."));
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
    report.refused = [this](const QString& fault) { ReportError(fault); };
    report.failed = [this](const QString& line) {
        Drain(); // the request lines come first
        ReportError(line);
    };
    m_flashing = true;
    const bool flashed = FlashFromFile(m_connection.Device(), preview, report);
    m_flashing = false;
    Drain();
    if (!flashed)
        return FailureStatus();
    Report(QStringLiteral("Прошивка панели обновлена"));
    return ExitSuccess;
}

} // namespace

int RunBatch(const TBatchOptions& options, const TBatchEnvironment& environment) {
    TBatchOptions withKey = options;
    if (!options.keyFile.isEmpty()) {
        QFile file(options.keyFile);
        if (!file.open(QIODevice::ReadOnly)) {
            environment.report(QStringLiteral("Не удалось прочитать файл ключа %1: %2")
                                   .arg(QDir::toNativeSeparators(options.keyFile), file.errorString()));
            return ExitFileError;
        }
        if (const QString error = KeyFromFileText(file.read(64), withKey.masterKey); !error.isEmpty()) {
            environment.report(
                QStringLiteral("Файл %1: %2").arg(QDir::toNativeSeparators(options.keyFile), error));
            return ExitFileError;
        }
    }
    TBatchRun run(withKey, environment);
    return run.Run();
}

#include "history/HistoryExport.h"

#include "history/HistoryDownload.h"
#include "history/HistoryProgress.h"
#include "history/HistoryRecord.h"
#include "history/HistoryStore.h"
#include "history/HistoryXlsx.h"
#include "pages/MsgFileU.h"
#include "protocol/DevOrvel.h"
#include "text/Cp1251.h"
#include "ui_queue/OutArray.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

namespace {

// How long an operation waits for another to let go of the store before it does without.
constexpr int kStoreLockWaitMs = 1500;

bool Stopped(TDevOrvel& device) {
    return device.Aborted.load() || device.StopRequested();
}

// Up to three fetches until the text passes the character check; texts that pass are kept for the
// connection. A fetch without reply is not kept, so the record is asked again on the next page load.
THistoryFetch FetchForView(TDevOrvel& device, THistoryCache& cache, quint16 number) {
    if (const auto cached = cache.Find(number))
        return {THistoryFetch::Text, *cached};
    THistoryFetch fetch;
    for (int attempt = 0; attempt < 3 && !Stopped(device); ++attempt) {
        QString raw;
        if (!ReadHistoryRecord(device, number, raw)) {
            fetch = {THistoryFetch::NoReply, {}};
            continue;
        }
        if (HistoryRecordCharactersOk(raw)) {
            cache.Add(number, raw);
            return {THistoryFetch::Text, raw};
        }
        fetch = {THistoryFetch::Undecodable, raw};
    }
    return fetch;
}

void PageButtons(const THistoryView& view, bool enabled) {
    if (view.pageButtons)
        view.pageButtons(enabled);
}

// A failure the user must hear of: in the log, the status bar and a message box.
void Report(TDevOrvel& device, const QString& text) {
    device.ReportResult(text);
    device.Queue().PostMessageBox(text);
}

// The result of an export: the file's name and what it holds first, which a narrow status bar still
// shows, its folder last.
QString Written(const QString& path, const QString& holds, const QString& note) {
    const QFileInfo file(path);
    return QStringLiteral("История записана в файл «%1», %2.%3 Папка: %4")
        .arg(file.fileName(), holds, note, QDir::toNativeSeparators(file.absolutePath()));
}

// What an export that went through says of the store besides: nothing when it kept every record.
QString StoreNote(const TPanelStore& store, const THistoryDownload& download) {
    if (!store.notKept.isEmpty())
        return QStringLiteral(" Файл истории не использован: %1.").arg(store.notKept);
    if (download.unkept > 0)
        return QStringLiteral(" В файле истории не сохранено записей: %1 (%2).")
            .arg(download.unkept)
            .arg(download.storeError);
    return {};
}

QByteArray TextExport(const std::vector<THistoryRecord>& records) {
    QByteArray bytes;
    for (const THistoryRecord& record : records)
        bytes += ToCp1251(HistoryExportLine(record.number, record.fetch) + QStringLiteral("\r\n") +
                          record.fetch.raw + QStringLiteral("\r\n"));
    return bytes;
}

} // namespace

THistoryFileFormat TableFormatOf(const QString& path) {
    return path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ? THistoryFileFormat::Xlsx
                                                                      : THistoryFileFormat::Csv;
}

void ShowFirstHistoryPage(TDevOrvel& device, const THistoryView& view) {
    PageButtons(view, false);
    view.cache->Clear();
    try {
        // Records the store holds (once it is known to be this panel's log) are not asked again.
        TPanelStore store = OpenPanelStore(device, view.storePath);
        if (const THistoryIdentity identity = IdentifyHistoryLog(device, *store.store, store.panel);
            store.notKept.isEmpty() && !identity.failed && identity.usable) {
            for (const THistoryRecord& record : store.store->Records(identity.key)) {
                if (record.fetch.kind == THistoryFetch::Text && HistoryRecordCharactersOk(record.fetch.raw))
                    view.cache->Add(record.number, record.fetch.raw);
            }
        }
        quint16 position = 0;
        if (ReadHistoryPointer(device, position)) {
            device.HistoryPosition.store(position);
            const quint16 start = quint16(position - kHistoryPageRecords);
            view.pageStart->store(start);
            LoadHistoryPage(device, view, start, position);
        }
    } catch (const std::exception& e) {
        device.Log(QString::fromLocal8Bit(e.what()));
    }
    PageButtons(view, true);
}

void LoadHistoryPage(TDevOrvel& device, const THistoryView& view, quint16 first, quint16 end) {
    if (view.pageStarts)
        view.pageStarts();
    int row = kHistoryPageRecords;
    for (quint16 j = first; j != end && row >= 1; ++j, --row) {
        const THistoryFetch fetch = FetchForView(device, *view.cache, j);
        if (view.record)
            view.record(row, j, fetch);
        if (Stopped(device))
            break;
    }
}

TPanelStore OpenPanelStore(TDevOrvel& device, const QString& storePath) {
    TPanelStore opened;
    opened.panel = ReadPanelObject(device);
    opened.lock = std::make_unique<QLockFile>(storePath + QStringLiteral(".lock"));
    // A lock is stale only when its program has gone: a long download keeps it for minutes.
    opened.lock->setStaleLockTime(0);
    if (opened.panel.isEmpty()) {
        opened.notKept = QStringLiteral("панель не сообщила номер объекта");
    } else if (!opened.lock->tryLock(kStoreLockWaitMs)) {
        opened.notKept =
            opened.lock->error() == QLockFile::LockFailedError
                ? QStringLiteral("файл истории занят другой копией программы")
                : QStringLiteral("файл истории %1 недоступен").arg(QDir::toNativeSeparators(storePath));
    } else {
        opened.store = OpenHistoryStore(storePath, [&device](const QString& line) { device.Log(line); });
        if (opened.store)
            return opened;
        opened.notKept =
            QStringLiteral("файл истории %1 недоступен").arg(QDir::toNativeSeparators(storePath));
    }
    // Nothing to keep it by, or nowhere: this operation keeps the log in memory only, under a key
    // of its own.
    opened.panel = QStringLiteral("-");
    opened.store = std::make_unique<THistoryStore>(QString());
    device.Log(QStringLiteral("История не сохраняется в файле истории: ") + opened.notKept);
    return opened;
}

namespace {

void ExportText(TDevOrvel& device, const QString& storePath, const QString& path,
                THistoryProgress& progress) {
    device.DisableControls();
    const QString name = QFileInfo(path).fileName();
    try {
        TPanelStore store = OpenPanelStore(device, storePath);
        const THistoryDownload download = DownloadWholeLog(device, *store.store, store.panel, progress);
        if (const QString failure = HistoryFailureText(download); !failure.isEmpty()) {
            // Whatever came stays out of the file: a good export is never replaced by a part.
            Report(device, failure + QStringLiteral(" Файл \"%1\" не изменён.").arg(name));
        } else {
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(TextExport(download.records)) < 0 ||
                !file.commit())
                Report(device, QStringLiteral("Не удалось записать файл %1: %2")
                                   .arg(QDir::toNativeSeparators(path), file.errorString()));
            else
                device.ReportResult(
                    Written(path, QStringLiteral("записей в файле: %1").arg(download.records.size()),
                            StoreNote(store, download)));
        }
    } catch (const std::exception& e) {
        Report(device, QString::fromLocal8Bit(e.what()));
    }
    device.EnableControls();
}

void ExportCsv(TDevOrvel& device, const QString& storePath, const THistoryExport& request,
               THistoryProgress& progress, const TMsgFile* catalogue) {
    const QString& path = request.path;
    try {
        TPanelStore store = OpenPanelStore(device, storePath);
        const THistoryDownload download = DownloadWholeLog(device, *store.store, store.panel, progress);
        if (const QString failure = HistoryFailureText(download); !failure.isEmpty()) {
            Report(device,
                   failure + QStringLiteral(" Файл %1 не записан.").arg(QDir::toNativeSeparators(path)));
            return;
        }
        const auto eventText = [catalogue](const QString& key) {
            return catalogue ? catalogue->TextOfCode(key) : QString();
        };
        std::vector<QStringList> rows;
        for (const THistoryRecord& record : download.records) {
            QStringList row = HistoryCsvRow(record, eventText);
            if (HistoryRowMatches(row, request.filter))
                rows.push_back(std::move(row));
        }
        QString error;
        if (request.format == THistoryFileFormat::Xlsx) {
            error = WriteHistoryXlsx(path, HistoryCsvHeader(), rows);
        } else {
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(HistoryCsv(rows)) < 0 || !file.commit())
                error = file.errorString();
        }
        if (!error.isEmpty())
            Report(
                device,
                QStringLiteral("Не удалось записать файл %1: %2").arg(QDir::toNativeSeparators(path), error));
        else
            device.ReportResult(Written(path, QStringLiteral("строк в файле: %1").arg(rows.size()),
                                        StoreNote(store, download)));
    } catch (const std::exception& e) {
        Report(device, QString::fromLocal8Bit(e.what()));
    }
}

} // namespace

void ExportWholeLog(TDevOrvel& device, const QString& storePath, const THistoryExport& request,
                    THistoryProgress& progress, const TMsgFile* catalogue) {
    if (request.format != THistoryFileFormat::Text)
        ExportCsv(device, storePath, request, progress, catalogue);
    else
        ExportText(device, storePath, request.path, progress);
}

#include "history/HistoryDownload.h"

#include "history/HistoryProgress.h"
#include "history/HistoryStore.h"
#include "protocol/DevOrvel.h"
#include "text/HexDigit.h"

namespace {

bool Stopped(TDevOrvel& device) {
    // Aborted: the user's cancel or an error reply; the stop: the connection is ending.
    return device.Aborted.load() || device.StopRequested();
}

} // namespace

bool IsErasedHistoryRecord(const QString& raw) {
    return raw.contains(kErasedHistoryText);
}

void THistoryEndFinder::Add(const THistoryRecord& record) {
    if (m_ended)
        return;
    ++m_seen;
    if (record.fetch.kind == THistoryFetch::Text && IsErasedHistoryRecord(record.fetch.raw)) {
        m_erasedRun.push_back(record);
        m_ended = int(m_erasedRun.size()) >= kHistoryEndRun;
        return;
    }
    // An older record: the erased slots before it lie inside the log.
    m_records.insert(m_records.end(), m_erasedRun.begin(), m_erasedRun.end());
    m_erasedRun.clear();
    m_records.push_back(record);
}

std::optional<quint16> ParseHistoryOldest(const QString& value) {
    const QString trimmed = value.trimmed();
    const qsizetype c = trimmed.indexOf(QLatin1Char('C'));
    const qsizetype b = trimmed.indexOf(QStringLiteral(" B"), c < 0 ? 0 : c);
    if (c < 0 || b < 0)
        return std::nullopt;
    const auto oldest = HexNumber(trimmed.mid(b + 2, 4));
    if (!oldest || *oldest > 0xFFFF)
        return std::nullopt;
    return quint16(*oldest);
}

namespace {

// Records of one commit: a crash loses at most these, never the store.
constexpr size_t kCommitRecords = 64;

struct TFetched {
    THistoryFetch fetch;
    std::optional<THistoryOutcome> end; // why the walk ends here, when it does
};

// Up to three tries until one succeeds. An error reply or a lost link ends the walk, and so does a
// stop while the record was still being asked.
TFetched FetchOne(TDevOrvel& device, quint16 number) {
    TFetched result;
    TReplyCheck check = ReplyClean;
    for (int attempt = 0; attempt < 3 && check == ReplyClean && !Stopped(device); ++attempt) {
        QString raw;
        if (ReadHistoryRecord(device, number, raw, &check)) {
            result.fetch = {THistoryFetch::Text, raw};
            return result;
        }
    }
    if (check != ReplyClean)
        result.end = check == LinkLost ? THistoryOutcome::LinkLost : THistoryOutcome::ErrorReply;
    else if (Stopped(device))
        result.end = THistoryOutcome::Stopped;
    return result;
}

} // namespace

THistoryIdentity IdentifyHistoryLog(TDevOrvel& device, THistoryStore& store, const QString& object,
                                    std::optional<quint16> position) {
    // Several, so that an empty slot or one event two panels share cannot make two logs one.
    constexpr int kFingerprintRecords = 3;
    THistoryIdentity identity;
    const QStringList keys = store.Logs(object);
    QString spare; // a kept log with nothing to tell it by
    for (const QString& key : keys) {
        const std::vector<THistoryRecord> fingerprint = store.Newest(key, kFingerprintRecords);
        if (fingerprint.empty()) {
            if (spare.isEmpty())
                spare = key;
            continue;
        }
        if (const auto state = store.State(key);
            position && state && quint16(*position - state->top) > kHistorySlots - state->count)
            continue; // the panel's new records would overwrite this log's
        bool same = true;
        for (const THistoryRecord& kept : fingerprint) {
            const TFetched fetched = FetchOne(device, kept.number);
            if (fetched.end) {
                THistoryDownload failed;
                failed.outcome = *fetched.end;
                failed.failedRecord = kept.number;
                identity.failed = failed;
                return identity;
            }
            if (fetched.fetch.kind != THistoryFetch::Text || fetched.fetch.raw != kept.fetch.raw) {
                same = false;
                break;
            }
        }
        if (same) {
            identity.key = key;
            return identity;
        }
    }
    if (!spare.isEmpty()) {
        identity.key = spare;
        if (!store.Drop(spare)) {
            device.Log(QStringLiteral("Не удалось заменить сохранённую историю панели %1: %2")
                           .arg(object, store.LastError()));
            identity.usable = false;
        }
    } else if (keys.isEmpty()) {
        identity.key = object;
    } else {
        identity.key = object + QStringLiteral("~%1").arg(keys.size() + 1);
        for (int n = keys.size() + 2; keys.contains(identity.key); ++n)
            identity.key = object + QStringLiteral("~%1").arg(n);
    }
    // Replacing the one kept log that held no event loses nothing worth a word.
    if (!keys.isEmpty() && !(keys.size() == 1 && identity.key == spare))
        device.Log(QStringLiteral("Журнал панели %1 не совпадает с сохранённым: сохранённая история "
                                  "остаётся отдельно, журнал панели сохраняется заново")
                       .arg(object));
    return identity;
}

QString ReadPanelObject(TDevOrvel& device) {
    QString reply;
    if (!device.Request(QStringLiteral("+o"), reply))
        return {};
    return reply.trimmed().toUpper();
}

THistoryDownload DownloadWholeLog(TDevOrvel& device, THistoryStore& file, const QString& object,
                                  THistoryProgress& progress) {
    // A cancel left over from an earlier operation must not end this one.
    device.Aborted.store(false);
    THistoryDownload result;
    quint16 position = 0;
    QString value;
    if (!ReadHistoryPointer(device, position, &value)) {
        result.outcome = THistoryOutcome::NoPosition;
        return result;
    }
    result.position = position;
    const auto end = [&](const TFetched& fetched, quint16 number) {
        result.outcome = *fetched.end;
        result.failedRecord = number;
    };
    const THistoryIdentity identity = IdentifyHistoryLog(device, file, object, position);
    if (identity.failed) {
        result.outcome = identity.failed->outcome;
        result.failedRecord = identity.failed->failedRecord;
        return result;
    }
    // A store that cannot take the panel's log does not get it mixed into another: this walk runs
    // in memory.
    const bool usable = identity.usable;
    std::optional<THistoryStore> memory;
    if (!usable)
        memory.emplace(QString());
    THistoryStore& store = usable ? file : *memory;
    const QString& panel = identity.key;
    if (!usable)
        result.storeError = file.LastError();
    THistoryStoreState state = store.State(panel).value_or(THistoryStoreState{position, 0, false});
    const int fresh = quint16(position - state.top);
    const auto oldest = ParseHistoryOldest(value);
    const int whole = oldest ? quint16(position - *oldest) : 0;
    const int older = state.complete ? 0 : std::max(0, whole - state.count - fresh);
    progress.Start(state.complete || whole > 0 ? fresh + older : 0);
    int done = 0;
    result.outcome = THistoryOutcome::Complete;

    // New records, oldest first, so that what the store holds stays one unbroken run at every commit.
    // After a commit that failed nothing more goes to the store: a later one would claim the
    // records that did not go in.
    std::vector<THistoryRecord> batch;
    std::map<quint16, THistoryFetch> unkept;
    bool storeFailed = false;
    const auto commit = [&] {
        if (!storeFailed && !store.Save(panel, batch, state)) {
            storeFailed = true;
            result.storeError = store.LastError();
            device.Log(QStringLiteral("Не удалось сохранить записи истории в файле истории: ") +
                       result.storeError);
        }
        if (storeFailed) {
            for (const THistoryRecord& record : batch)
                unkept[record.number] = record.fetch;
        }
        batch.clear();
    };
    for (quint16 number = state.top; number != position; ++number) {
        const TFetched fetched =
            Stopped(device) ? TFetched{{}, THistoryOutcome::Stopped} : FetchOne(device, number);
        if (fetched.end) {
            end(fetched, number);
            break;
        }
        batch.push_back({number, fetched.fetch});
        state.top = quint16(number + 1);
        state.count = std::min(state.count + 1, kHistorySlots);
        progress.Step(++done);
        if (batch.size() >= kCommitRecords)
            commit();
    }
    commit();

    // Older records, down to the end of the log; erased slots are kept once an older record shows
    // they lie inside the log.
    if (result.outcome == THistoryOutcome::Complete && !state.complete) {
        THistoryEndFinder finder;
        size_t kept = 0;
        const auto keep = [&] {
            const auto& found = finder.Records();
            batch.assign(found.begin() + qsizetype(kept), found.end());
            kept = found.size();
            state.count += int(batch.size());
            commit();
        };
        quint16 number = quint16(state.Bottom() - 1);
        while (!finder.Ended() && state.count + finder.Seen() - int(kept) < kHistorySlots) {
            const TFetched fetched =
                Stopped(device) ? TFetched{{}, THistoryOutcome::Stopped} : FetchOne(device, number);
            if (fetched.end) {
                end(fetched, number);
                break;
            }
            finder.Add({number, fetched.fetch});
            --number;
            progress.Step(++done);
            if (finder.Records().size() - kept >= kCommitRecords)
                keep();
        }
        state.complete = result.outcome == THistoryOutcome::Complete;
        keep();
    }

    // Records that got no reply before are asked again.
    if (result.outcome == THistoryOutcome::Complete) {
        for (quint16 number : store.Unanswered(panel)) {
            const TFetched fetched = FetchOne(device, number);
            if (fetched.end) {
                end(fetched, number);
                break;
            }
            if (fetched.fetch.kind == THistoryFetch::Text) {
                batch = {{number, fetched.fetch}};
                commit();
            }
        }
    }
    result.fetched = done;
    result.records = storeFailed ? store.Records(panel, state, unkept) : store.Records(panel);
    result.unkept = usable ? int(unkept.size()) : int(result.records.size());
    progress.Finish();
    return result;
}

QString HistoryFailureText(const THistoryDownload& download) {
    switch (download.outcome) {
    case THistoryOutcome::Complete:
        return {};
    case THistoryOutcome::NoPosition:
        return QStringLiteral("Ошибка при чтении истории: панель не сообщила положение журнала.");
    case THistoryOutcome::ErrorReply:
        return QStringLiteral("Ошибка при чтении истории: панель ответила ошибкой на запрос записи %1.")
            .arg(download.failedRecord);
    case THistoryOutcome::LinkLost:
        return QStringLiteral("Ошибка при чтении истории: связь с панелью прервана на записи %1.")
            .arg(download.failedRecord);
    case THistoryOutcome::Stopped:
        break;
    }
    return QStringLiteral("Чтение истории остановлено, прочитано ячеек журнала: %1.").arg(download.fetched);
}

std::optional<quint16> ParseHistoryPointer(const QString& value) {
    const QString trimmed = value.trimmed();
    const qsizetype c = trimmed.indexOf(QLatin1Char('C'));
    if (c < 0 || trimmed.size() < 10)
        return std::nullopt;
    const auto position = HexNumber(trimmed.mid(c + 1, 4).trimmed());
    if (!position)
        return std::nullopt;
    return quint16(*position);
}

bool ReadHistoryPointer(TDevOrvel& device, quint16& position, QString* value) {
    for (int attempt = 0; attempt < 3 && !device.StopRequested(); ++attempt) {
        QString reply;
        if (!device.Request(QStringLiteral("+FP"), reply, 0, true, QStringLiteral("OK"),
                            device.Timings().requestTimeoutMs, 1))
            continue;
        if (const auto parsed = ParseHistoryPointer(reply)) {
            position = *parsed;
            if (value)
                *value = reply;
            return true;
        }
    }
    return false;
}

bool ReadHistoryRecord(TDevOrvel& device, quint16 number, QString& raw, TReplyCheck* check) {
    const QString command =
        QStringLiteral("+fer") + QString::number(number, 16).toUpper().rightJustified(4, QLatin1Char('0'));
    TExchange how = device.StandardRequest();
    how.timeoutMs = device.Timings().historyRecordTimeoutMs;
    how.attempts = 1;
    const TExchangeResult result = device.Exchange(command, how);
    raw = result.value.trimmed();
    if (check)
        *check = result.check;
    return result.ok;
}

/*
 * Keeps fetched panel log records in an SQLite database through Qt SQL, with one named connection
 * per store object. The constructor opens the file, checks it with quick_check, creates the logs
 * and records tables and adds the date columns to an older logs table. Any failure there sets
 * m_error, after which every read answers empty and every change fails. OpenHistoryStore moves a
 * damaged file aside and starts a fresh one. A log is its row in logs (top, count, complete):
 * readers rebuild its records by walking count numbers down from top, and Save writes the records
 * and that row in one transaction.
 */
#include "history/HistoryStore.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <algorithm>

namespace {

QSqlDatabase Database(const QString& connection) {
    return QSqlDatabase::database(connection, false);
}

// SQLite's own codes for a file that is not a database and for a damaged one.
bool MeansDamage(const QSqlError& error) {
    bool ok = false;
    // An extended result code keeps the primary code in its low byte, so masking with 0xFF lets
    // the extended variants of both codes match too.
    const int code = error.nativeErrorCode().toInt(&ok) & 0xFF;
    return ok && (code == 26 || code == 11);
}

} // namespace

QString HistoryStorePath(const QString& appDir) {
    return appDir + QStringLiteral("history.sqlite");
}

THistoryStore::THistoryStore(const QString& path)
    : m_connection(QStringLiteral("history-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path.isEmpty() ? QStringLiteral(":memory:") : path);
    if (!db.open()) {
        m_error = db.lastError().text();
        return;
    }
    QSqlQuery query(db);
    // A file that is not a database, or one whose pages are damaged, is not used: what it would give
    // back is not what was stored.
    if (!query.exec(QStringLiteral("PRAGMA quick_check"))) {
        m_error = query.lastError().text();
        m_damaged = MeansDamage(query.lastError());
        return;
    }
    // A sound file answers quick_check with a single row reading ok. Any other first row names a
    // problem and marks the file damaged.
    if (query.next() && query.value(0).toString() != QLatin1String("ok")) {
        m_error = query.value(0).toString();
        m_damaged = true;
        return;
    }
    // finish releases the check's result before the same query object runs the next statement.
    query.finish();
    // Full sync and a rollback journal: a commit survives a crash, an unfinished one leaves nothing.
    for (const char* statement :
         {"PRAGMA synchronous = FULL",
          "CREATE TABLE IF NOT EXISTS logs (panel TEXT PRIMARY KEY, top INTEGER NOT NULL, "
          "count INTEGER NOT NULL, complete INTEGER NOT NULL, first_seen TEXT, last_seen TEXT)",
          "CREATE TABLE IF NOT EXISTS records (panel TEXT NOT NULL, number INTEGER NOT NULL, raw TEXT, "
          "PRIMARY KEY (panel, number)) WITHOUT ROWID"}) {
        if (!query.exec(QString::fromLatin1(statement))) {
            m_error = query.lastError().text();
            m_damaged = MeansDamage(query.lastError());
            return;
        }
    }
    // A store made before the logs had their dates gets the columns, empty for what it holds.
    if (!query.exec(QStringLiteral("PRAGMA table_info(logs)"))) {
        m_error = query.lastError().text();
        return;
    }
    bool dated = false;
    // Column 1 of table_info is the column name, so the scan asks whether first_seen already
    // exists.
    while (query.next())
        dated = dated || query.value(1).toString() == QLatin1String("first_seen");
    query.finish();
    if (!dated) {
        for (const char* statement :
             {"ALTER TABLE logs ADD COLUMN first_seen TEXT", "ALTER TABLE logs ADD COLUMN last_seen TEXT"}) {
            // A failed ALTER sets the error but not Damaged, so OpenHistoryStore logs it and gives
            // no store rather than moving the file aside.
            if (!query.exec(QString::fromLatin1(statement))) {
                m_error = query.lastError().text();
                return;
            }
        }
    }
}

void THistoryStore::Failed(const QSqlError& error) {
    // This is kept apart from m_error, so a failed statement after opening does not block later
    // calls.
    m_lastError = error.text();
}

std::unique_ptr<THistoryStore> OpenHistoryStore(const QString& path,
                                                const std::function<void(const QString&)>& log) {
    auto store = std::make_unique<THistoryStore>(path);
    if (store->Error().isEmpty())
        return store;
    const QString error = store->Error();
    const QString shown = QDir::toNativeSeparators(path);
    // A file that merely could not be opened, because it is busy or out of reach, stays in place
    // and no store is given.
    if (!store->Damaged()) {
        log(QStringLiteral("Не удалось открыть файл истории %1: %2").arg(shown, error));
        return nullptr;
    }
    store.reset(); // the file is closed before it moves
    // An earlier damaged file keeps its name: nothing that was kept is overwritten.
    QString aside = path + QStringLiteral(".damaged");
    // The first aside name is path.damaged, then path.damaged.2, path.damaged.3 and so on; the
    // first unused one is taken.
    for (int n = 2; QFile::exists(aside); ++n)
        aside = path + QStringLiteral(".damaged.%1").arg(n);
    if (!QFile::rename(path, aside)) {
        log(QStringLiteral("Файл истории %1 повреждён (%2) и не может быть перемещён в %3")
                .arg(shown, error, QDir::toNativeSeparators(aside)));
        return nullptr;
    }
    QFile::remove(path + QStringLiteral("-journal")); // a journal belongs to the file it was made for
    log(QStringLiteral("Файл истории %1 повреждён (%2); он перемещён в %3, история собирается заново")
            .arg(shown, error, QDir::toNativeSeparators(aside)));
    // The store made at the old path is a new empty database, checked like any other.
    store = std::make_unique<THistoryStore>(path);
    if (store->Error().isEmpty())
        return store;
    log(QStringLiteral("Не удалось создать файл истории %1: %2").arg(shown, store->Error()));
    return nullptr;
}

THistoryStore::~THistoryStore() {
    {
        // The handle lives in its own scope so no copy of the connection is left when
        // removeDatabase runs, which Qt needs to drop it cleanly.
        QSqlDatabase db = Database(m_connection);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

std::optional<THistoryStoreState> THistoryStore::State(const QString& panel) {
    if (!m_error.isEmpty())
        return std::nullopt;
    QSqlQuery query(Database(m_connection));
    query.prepare(QStringLiteral("SELECT top, count, complete FROM logs WHERE panel = ?"));
    query.addBindValue(panel);
    // No row for the panel gives nullopt just as a failed query does, so a log never saved reads
    // as absent.
    if (!query.exec() || !query.next())
        return std::nullopt;
    THistoryStoreState state;
    state.top = quint16(query.value(0).toUInt());
    state.count = query.value(1).toInt();
    state.complete = query.value(2).toBool();
    return state;
}

std::optional<QString> THistoryStore::Raw(const QString& panel, quint16 number) {
    if (!m_error.isEmpty())
        return std::nullopt;
    QSqlQuery query(Database(m_connection));
    query.prepare(QStringLiteral("SELECT raw FROM records WHERE panel = ? AND number = ?"));
    query.addBindValue(panel);
    query.addBindValue(int(number));
    // A row whose raw is NULL is a record saved as unanswered.
    if (!query.exec() || !query.next() || query.value(0).isNull())
        return std::nullopt;
    return query.value(0).toString();
}

std::vector<THistoryRecord> THistoryStore::Records(const QString& panel) {
    const auto state = State(panel);
    if (!state)
        return {};
    return Records(panel, *state, {});
}

std::vector<THistoryRecord> THistoryStore::Records(const QString& panel, const THistoryStoreState& state,
                                                   const std::map<quint16, THistoryFetch>& extra) {
    std::vector<THistoryRecord> records;
    QSqlQuery query(Database(m_connection));
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT number, raw FROM records WHERE panel = ?"));
    query.addBindValue(panel);
    std::vector<std::optional<QString>> bySlot(kHistorySlots);
    // Every row of the panel is read once into a table indexed by number, and the walk below picks
    // from it, so a log costs one query whatever its length.
    if (m_error.isEmpty() && query.exec()) {
        while (query.next())
            bySlot[size_t(query.value(0).toUInt() & 0xFFFF)] =
                query.value(1).isNull() ? QString() : query.value(1).toString();
    }
    // A read cut short by damage leaves the rest without text: asked of the panel again.
    if (query.lastError().isValid())
        Failed(query.lastError());
    records.reserve(size_t(state.count));
    // The walk starts at top - 1 and counts down with quint16 wrap-around: top 2 and count 4 give
    // 1, 0, 65535, 65534.
    quint16 number = quint16(state.top - 1);
    for (int i = 0; i < state.count; ++i, --number) {
        // A record in extra takes the place of what the store holds for that number.
        if (const auto fetched = extra.find(number); fetched != extra.end()) {
            records.push_back({number, fetched->second});
            continue;
        }
        const auto& raw = bySlot[number];
        // A number with no row, or with a NULL text, comes back as NoReply.
        records.push_back({number, raw && !raw->isNull() ? THistoryFetch{THistoryFetch::Text, *raw}
                                                         : THistoryFetch{THistoryFetch::NoReply, {}}});
    }
    return records;
}

QStringList THistoryStore::Logs(const QString& object) {
    QStringList keys;
    if (!m_error.isEmpty())
        return keys;
    QSqlQuery query(Database(m_connection));
    // This matches the object itself or any key starting with object~; the substring length is the
    // object's size plus one for the ~.
    query.prepare(QStringLiteral("SELECT panel FROM logs WHERE panel = ? OR substr(panel, 1, ?) = ?"));
    query.addBindValue(object);
    query.addBindValue(object.size() + 1);
    query.addBindValue(object + u'~');
    if (!query.exec())
        return keys;
    std::vector<std::pair<int, QString>> found;
    while (query.next()) {
        const QString key = query.value(0).toString();
        bool ok = true;
        // The bare object number sorts as 1 and a suffixed key as its suffix. For object 1234,
        // keys 1234~3, 1234 and 1234~2 come out as 1234, 1234~2, 1234~3. A suffix that is not a
        // number, such as 1234~x, is left out.
        const int n = key == object ? 1 : key.mid(object.size() + 1).toInt(&ok);
        if (ok)
            found.emplace_back(n, key);
    }
    std::sort(found.begin(), found.end());
    for (const auto& [n, key] : found)
        keys << key;
    return keys;
}

std::vector<THistoryRecord> THistoryStore::Newest(const QString& panel, int count) {
    std::vector<THistoryRecord> records;
    const auto state = State(panel);
    if (!state)
        return records;
    QSqlQuery query(Database(m_connection));
    // Age 0 is the newest record; a row outside the log's run is not part of it.
    query.prepare(QStringLiteral("SELECT number, raw FROM records WHERE panel = ? AND raw IS NOT NULL "
                                 "AND instr(raw, ?) = 0 AND ((? - 1 - number) & 65535) < ? "
                                 "ORDER BY ((? - 1 - number) & 65535) LIMIT ?"));
    query.addBindValue(panel);
    // Rows whose text contains the erased text are skipped, as are those held as unanswered.
    query.addBindValue(kErasedHistoryText);
    // A record's age is (top - 1 - number) masked to 16 bits: with top 2, number 1 has age 0 and
    // number 65535 has age 2. Only ages below count, inside the log, are kept, the youngest first.
    query.addBindValue(int(state->top));
    query.addBindValue(state->count);
    query.addBindValue(int(state->top));
    query.addBindValue(count);
    if (!query.exec())
        return records;
    while (query.next())
        records.push_back(
            {quint16(query.value(0).toUInt()), {THistoryFetch::Text, query.value(1).toString()}});
    return records;
}

std::vector<quint16> THistoryStore::Unanswered(const QString& panel) {
    // A record of the log's run without a text: held as unanswered, or its row gone or unreadable
    // (damage the store cannot give back).
    std::vector<quint16> numbers;
    // This is built on Records, so a number the walk finds without a row is asked again, as well
    // as one stored as NULL.
    for (const THistoryRecord& record : Records(panel)) {
        if (record.fetch.kind == THistoryFetch::NoReply)
            numbers.push_back(record.number);
    }
    return numbers;
}

bool THistoryStore::Drop(const QString& panel) {
    if (!m_error.isEmpty())
        return false;
    QSqlDatabase db = Database(m_connection);
    // Both deletes go in one transaction: on a failure it rolls back, so the records and the log
    // row stay together.
    if (!db.transaction()) {
        Failed(db.lastError());
        return false;
    }
    QSqlQuery query(db);
    for (const char* statement :
         {"DELETE FROM records WHERE panel = ?", "DELETE FROM logs WHERE panel = ?"}) {
        query.prepare(QString::fromLatin1(statement));
        query.addBindValue(panel);
        if (!query.exec()) {
            Failed(query.lastError());
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        Failed(db.lastError());
        db.rollback();
        return false;
    }
    return true;
}

std::vector<THistoryLogInfo> THistoryStore::StoredLogs() {
    std::vector<THistoryLogInfo> logs;
    if (!m_error.isEmpty())
        return logs;
    QSqlQuery query(Database(m_connection));
    if (!query.exec(QStringLiteral("SELECT panel, first_seen, last_seen, count FROM logs ORDER BY panel"))) {
        Failed(query.lastError());
        return logs;
    }
    while (query.next()) {
        THistoryLogInfo info;
        info.key = query.value(0).toString();
        // The object is the key up to the first ~; a key without one is the object itself.
        info.object = info.key.section(u'~', 0, 0);
        // Dates stored as NULL, as in a store migrated from one without them, read as empty text
        // and give an invalid QDateTime.
        info.firstSeen = QDateTime::fromString(query.value(1).toString(), Qt::ISODateWithMs);
        info.lastSeen = QDateTime::fromString(query.value(2).toString(), Qt::ISODateWithMs);
        info.records = query.value(3).toInt();
        logs.push_back(std::move(info));
    }
    return logs;
}

bool THistoryStore::Save(const QString& panel, const std::vector<THistoryRecord>& records,
                         const THistoryStoreState& state) {
    if (!m_error.isEmpty()) {
        // A store that never opened copies its opening error, so LastError explains the refusal.
        m_lastError = m_error;
        return false;
    }
    QSqlDatabase db = Database(m_connection);
    if (!db.transaction()) {
        Failed(db.lastError());
        return false;
    }
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO records (panel, number, raw) VALUES (?, ?, ?)"));
    for (const THistoryRecord& record : records) {
        query.addBindValue(panel);
        query.addBindValue(int(record.number));
        // A record that is not text is stored with a NULL raw, which Raw, Records and Newest treat
        // as unanswered.
        query.addBindValue(record.fetch.kind == THistoryFetch::Text
                               ? QVariant(record.fetch.raw)
                               : QVariant(QMetaType(QMetaType::QString)));
        if (!query.exec()) {
            Failed(query.lastError());
            db.rollback();
            return false;
        }
    }
    QSqlQuery log(db);
    // The first time a log was kept stays; the last moves with every commit.
    log.prepare(QStringLiteral(
        "INSERT INTO logs (panel, top, count, complete, first_seen, last_seen) VALUES (?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (panel) DO UPDATE SET top = excluded.top, count = excluded.count, "
        "complete = excluded.complete, first_seen = COALESCE(logs.first_seen, excluded.first_seen), "
        "last_seen = excluded.last_seen"));
    // One UTC time serves as both dates, so on a new log they start equal.
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    log.addBindValue(panel);
    log.addBindValue(int(state.top));
    log.addBindValue(state.count);
    log.addBindValue(state.complete ? 1 : 0);
    log.addBindValue(now);
    log.addBindValue(now);
    if (!log.exec()) {
        Failed(log.lastError());
        db.rollback();
        return false;
    }
    // Only the commit makes the records and the state visible together; any failure before it
    // rolls both back.
    if (!db.commit()) {
        Failed(db.lastError());
        db.rollback();
        return false;
    }
    return true;
}

#include "history/HistoryStore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace {

QSqlDatabase Database(const QString& connection) {
    return QSqlDatabase::database(connection, false);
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
    // Full sync and a rollback journal: a commit survives a crash, an unfinished one leaves nothing.
    for (const char* statement :
         {"PRAGMA synchronous = FULL",
          "CREATE TABLE IF NOT EXISTS logs (panel TEXT PRIMARY KEY, top INTEGER NOT NULL, "
          "count INTEGER NOT NULL, complete INTEGER NOT NULL)",
          "CREATE TABLE IF NOT EXISTS records (panel TEXT NOT NULL, number INTEGER NOT NULL, raw TEXT, "
          "PRIMARY KEY (panel, number)) WITHOUT ROWID"}) {
        if (!query.exec(QString::fromLatin1(statement))) {
            m_error = query.lastError().text();
            return;
        }
    }
}

THistoryStore::~THistoryStore() {
    {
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
    if (!query.exec() || !query.next() || query.value(0).isNull())
        return std::nullopt;
    return query.value(0).toString();
}

std::vector<THistoryRecord> THistoryStore::Records(const QString& panel) {
    std::vector<THistoryRecord> records;
    const auto state = State(panel);
    if (!state)
        return records;
    QSqlQuery query(Database(m_connection));
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT number, raw FROM records WHERE panel = ?"));
    query.addBindValue(panel);
    if (!query.exec())
        return records;
    std::vector<std::optional<QString>> bySlot(kHistorySlots);
    while (query.next())
        bySlot[size_t(query.value(0).toUInt() & 0xFFFF)] =
            query.value(1).isNull() ? QString() : query.value(1).toString();
    records.reserve(size_t(state->count));
    quint16 number = quint16(state->top - 1);
    for (int i = 0; i < state->count; ++i, --number) {
        const auto& raw = bySlot[number];
        records.push_back({number, raw && !raw->isNull() ? THistoryFetch{THistoryFetch::Text, *raw}
                                                         : THistoryFetch{THistoryFetch::NoReply, {}}});
    }
    return records;
}

std::vector<quint16> THistoryStore::Unanswered(const QString& panel) {
    std::vector<quint16> numbers;
    if (!m_error.isEmpty())
        return numbers;
    QSqlQuery query(Database(m_connection));
    query.prepare(QStringLiteral("SELECT number FROM records WHERE panel = ? AND raw IS NULL"));
    query.addBindValue(panel);
    if (query.exec()) {
        while (query.next())
            numbers.push_back(quint16(query.value(0).toUInt()));
    }
    return numbers;
}

bool THistoryStore::Drop(const QString& panel) {
    if (!m_error.isEmpty())
        return false;
    QSqlDatabase db = Database(m_connection);
    if (!db.transaction())
        return false;
    QSqlQuery query(db);
    for (const char* statement :
         {"DELETE FROM records WHERE panel = ?", "DELETE FROM logs WHERE panel = ?"}) {
        query.prepare(QString::fromLatin1(statement));
        query.addBindValue(panel);
        if (!query.exec()) {
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

bool THistoryStore::Save(const QString& panel, const std::vector<THistoryRecord>& records,
                         const THistoryStoreState& state) {
    if (!m_error.isEmpty())
        return false;
    QSqlDatabase db = Database(m_connection);
    if (!db.transaction())
        return false;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO records (panel, number, raw) VALUES (?, ?, ?)"));
    for (const THistoryRecord& record : records) {
        query.addBindValue(panel);
        query.addBindValue(int(record.number));
        query.addBindValue(record.fetch.kind == THistoryFetch::Text
                               ? QVariant(record.fetch.raw)
                               : QVariant(QMetaType(QMetaType::QString)));
        if (!query.exec()) {
            db.rollback();
            return false;
        }
    }
    QSqlQuery log(db);
    log.prepare(
        QStringLiteral("INSERT OR REPLACE INTO logs (panel, top, count, complete) VALUES (?, ?, ?, ?)"));
    log.addBindValue(panel);
    log.addBindValue(int(state.top));
    log.addBindValue(state.count);
    log.addBindValue(state.complete ? 1 : 0);
    if (!log.exec()) {
        db.rollback();
        return false;
    }
    return db.commit();
}

#pragma once

#include "history/HistoryDownload.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// What the store holds of one panel's log: the records numbered top - count to top - 1 (modulo
// 65536), none missing; complete once the walk found the end of the log below them.
struct THistoryStoreState {
    quint16 top = 0;
    int count = 0;
    bool complete = false;
    quint16 Bottom() const { return quint16(top - count); }
};

// A log the store keeps, as the list of stored logs shows it.
struct THistoryLogInfo {
    QString key;         // the store's key: the object number, or object~N for another log of it
    QString object;      // the object number
    QDateTime firstSeen; // the first and the last time records of it were kept (UTC); invalid if
    QDateTime lastSeen;  // the store is older than these dates
    int records = 0;     // the records of the log
};

// Every record fetched from the panels, per panel (object number), in an SQLite file beside
// current.ini. Changes go in transactions that also move the state, so a crash leaves the store as
// it was before the last commit, never half written. One thread uses one store object: the worker
// opens its own for each operation.
class THistoryStore {
  public:
    // path: the file; an empty path keeps the store in memory (for a panel without an object number).
    explicit THistoryStore(const QString& path);
    ~THistoryStore();
    THistoryStore(const THistoryStore&) = delete;
    THistoryStore& operator=(const THistoryStore&) = delete;

    // Empty when the store opened; otherwise why not (it then holds nothing and keeps nothing).
    QString Error() const { return m_error; }
    // The file is not a database or is damaged (not merely busy or out of reach).
    bool Damaged() const { return m_damaged; }
    // Why the last change that failed did not go in.
    QString LastError() const { return m_lastError; }

    std::optional<THistoryStoreState> State(const QString& panel);
    // The raw text of a record held; nullopt when not held or held as unanswered.
    std::optional<QString> Raw(const QString& panel, quint16 number);
    // The records held, newest first; an unanswered one as NoReply.
    std::vector<THistoryRecord> Records(const QString& panel);
    // The records of a log as state says, newest first, from what the store holds of the panel and,
    // over it, extra: records fetched that the store could not keep.
    std::vector<THistoryRecord> Records(const QString& panel, const THistoryStoreState& state,
                                        const std::map<quint16, THistoryFetch>& extra);
    // The keys of the logs kept for an object number: the number itself, then object~2, object~3 …
    // for the logs of other panels with that number (or of the same panel before its log was
    // erased), in that order.
    QStringList Logs(const QString& object);
    // Up to count of the newest records of a log that hold an event (neither unanswered nor an
    // erased slot), newest first: what tells the log apart from another.
    std::vector<THistoryRecord> Newest(const QString& panel, int count);
    // Numbers of the log's records without a text, to be asked again: held as unanswered, or lost
    // to damage.
    std::vector<quint16> Unanswered(const QString& panel);
    // Forgets a panel's log. True on success.
    bool Drop(const QString& panel);
    // Every log kept, by key.
    std::vector<THistoryLogInfo> StoredLogs();

    // One transaction: records and the state they make. True when committed.
    bool Save(const QString& panel, const std::vector<THistoryRecord>& records,
              const THistoryStoreState& state);

  private:
    void Failed(const class QSqlError& error);

    QString m_connection;
    QString m_error;
    QString m_lastError;
    bool m_damaged = false;
};

// The store in the file at path. A file that is not a database or is damaged is moved aside (its
// name plus ".damaged") and a new store made in its place; log says so. Null when no store can be
// used there: the caller keeps the log in memory.
std::unique_ptr<THistoryStore> OpenHistoryStore(const QString& path,
                                                const std::function<void(const QString&)>& log);

// The store's file in the program's folder.
QString HistoryStorePath(const QString& appDir);

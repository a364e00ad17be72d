#pragma once

#include "history/HistoryFetch.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <array>
#include <map>
#include <optional>

inline constexpr int kHistoryColumns = 11;
inline constexpr int kHistoryRows = 33; // row 0 is the header row
inline constexpr int kHistoryPageRecords = 32;

// The log's columns: the header (UTF-8) and the width the page gives it at least.
struct THistoryColumn {
    const char* header;
    int width;
};
inline constexpr std::array<THistoryColumn, kHistoryColumns> kHistoryColumnTable{{
    {"№", 50},
    {"Время", 105},
    {"№ объекта", 60},
    {"Код", 25},
    {"Т\\В", 95},
    {"Событие", 220}, // the longest text: what the 16 digits of the message leave
    {"Раздел", 40},
    {"Шлейф", 40},
    {"Посылка", 130},
    {"КС", 40},
    {"Передано", 40},
}};

// Cell texts of decoded records, and the date an erased slot holds.
inline const QString kHistoryError = QStringLiteral("Ошибка");
inline const QString kHistoryAlarm = QStringLiteral("Тревога");
inline const QString kHistoryRestore = QStringLiteral("Восстановление");
inline const QString kHistoryYes = QStringLiteral("Да");
inline const QString kHistoryNo = QStringLiteral("Нет");
inline const QString kHistoryErasedMark = QStringLiteral("31:63:63 31/15/63");

// A fetched record may hold only blanks, "/", digits, ":" and "A" to "F".
bool HistoryRecordCharactersOk(const QString& raw);

// The cells a record fills in its grid row, by column; columns not in the map are left as they are.
using THistoryCells = std::map<int, QString>;
THistoryCells DecodeHistoryRecord(quint16 number, const THistoryFetch& fetch);
// The decoded line of the text export (without its line end); the raw text follows it as its own line.
QString HistoryExportLine(quint16 number, const THistoryFetch& fetch);

// Record texts fetched in this connection, by record number. The worker fills it, the erase command
// on the main thread empties it: a mutex guards it.
class THistoryCache {
  public:
    std::optional<QString> Find(quint16 number) const;
    void Add(quint16 number, const QString& raw);
    void Clear();
    int Size() const;

  private:
    mutable QMutex m_mutex;
    QHash<quint16, QString> m_records;
};

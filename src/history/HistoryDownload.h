#pragma once

#include "history/HistoryFetch.h"
#include "link/Modem.h"

#include <QString>

#include <optional>
#include <vector>

class TDevOrvel;
class THistoryProgress;
class THistoryStore;

// The log ends where this many slots in a row read as never written: the panel numbers its records
// without gaps, so a run that long only comes before the oldest record (or in an empty log).
inline constexpr int kHistoryEndRun = 32;
// Record numbers are 16 bits: no log holds more.
inline constexpr int kHistorySlots = 65536;

// What an empty slot's text holds.
inline const QString kErasedHistoryText = QStringLiteral("31:63:63 31/15/63 FFFF");
// An empty slot as the export recognises it.
bool IsErasedHistoryRecord(const QString& raw);

struct THistoryRecord {
    quint16 number = 0;
    THistoryFetch fetch;
};

// Follows a walk from the newest record to older ones and knows when the log has ended: erased slots
// are held back until an older record shows they lie inside the log.
class THistoryEndFinder {
  public:
    // The next older slot; ignored once the log has ended.
    void Add(const THistoryRecord& record);
    bool Ended() const { return m_ended; }
    // Slots seen so far, the trailing erased ones included.
    int Seen() const { return m_seen; }
    // The log's records, newest first, without the erased slots still held back.
    const std::vector<THistoryRecord>& Records() const { return m_records; }

  private:
    std::vector<THistoryRecord> m_records;
    std::vector<THistoryRecord> m_erasedRun;
    int m_seen = 0;
    bool m_ended = false;
};

// How a whole-log download ended.
enum class THistoryOutcome {
    Complete,   // every record down to the end of the log
    Stopped,    // the user cancelled, or the connection is ending
    NoPosition, // "+FP" failed
    ErrorReply, // the panel answered a record with an error
    LinkLost,   // the line reported a lost connection on a record
};

struct THistoryDownload {
    THistoryOutcome outcome = THistoryOutcome::NoPosition;
    quint16 position = 0;
    quint16 failedRecord = 0;            // the record answered with an error or a lost link
    int fetched = 0;                     // records asked of the panel in this walk
    std::vector<THistoryRecord> records; // the panel's log as far as known, newest first
    // Records fetched in this walk that the store could not keep (they are in records all the same),
    // and why.
    int unkept = 0;
    QString storeError;
};

// The oldest record a "+FP" value names after its position (" B" and 4 hexadecimal digits), if any.
// Only an estimate of the log's length for the progress: the end of the log is found by walking.
std::optional<quint16> ParseHistoryOldest(const QString& value);

// The panel's log position in a "+FP" value: the 4 characters after the first "C"; none unless the
// value holds a "C", is at least 10 characters long and those characters read as hexadecimal.
std::optional<quint16> ParseHistoryPointer(const QString& value);
// The panel's log position ("+FP"), three tries; value: the whole "+FP" value, when wanted.
bool ReadHistoryPointer(TDevOrvel& device, quint16& position, QString* value = nullptr);
// One record ("+fer"); check: how the reply was judged (an error reply, a lost link), when wanted.
bool ReadHistoryRecord(TDevOrvel& device, quint16 number, QString& raw, TReplyCheck* check = nullptr);
// The panel's object number ("+o"), upper case; empty when it does not answer.
QString ReadPanelObject(TDevOrvel& device);

// Which of the logs kept for an object number is the connected panel's.
struct THistoryIdentity {
    QString key;                            // the panel's log in the store, or the key a new one takes
    std::optional<THistoryDownload> failed; // a walk-ending failure while the panel was asked
    bool usable = true;                     // false: the store cannot take the new log
};
// A kept log is the panel's only while its newest records that hold an event are still the panel's:
// they are fetched again and compared. A log that differs (another panel with the same object
// number, or this one's log erased and written anew) is kept as it is under its own key, and the
// panel's log starts under a new one; a kept log without a single event tells nothing and is
// replaced. position: the panel's log position, when known; a kept log it cannot have grown from
// is not the panel's.
THistoryIdentity IdentifyHistoryLog(TDevOrvel& device, THistoryStore& store, const QString& object,
                                    std::optional<quint16> position = std::nullopt);

// Brings the store's copy of the panel's log (object: its object number) up to date and returns it: the
// records the panel wrote since, then older ones across the wrap past 65535 down to the end of the log, each
// committed as it comes, so a stop or a crash keeps what was fetched. Once the store fails to keep a part,
// the walk goes on in memory and the result still holds every record. Clears Aborted first. Runs on the
// worker.
THistoryDownload DownloadWholeLog(TDevOrvel& device, THistoryStore& store, const QString& object,
                                  THistoryProgress& progress);

// What the log and the message say about a download that did not complete; empty when it did.
QString HistoryFailureText(const THistoryDownload& download);

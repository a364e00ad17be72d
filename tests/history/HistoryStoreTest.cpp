// The whole-log export when the store of fetched records cannot do its job: a panel without an
// object number, a store file that is not a database or is damaged, a store that refuses what it is
// given. The file still holds every record fetched, and the result says what the store did not
// keep. The download runs on the protocol object against the simulated panel, no window.
#include "history/HistoryStore.h"
#include "history/HistoryExport.h"
#include "history/HistoryProgress.h"
#include "sim/HistoryLog.h"
#include "support/Files.h"
#include "support/QueueLog.h"
#include "support/ShortTimings.h"
#include "support/TransferFixture.h"
#include "text/Cp1251.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <QtTest/QTest>

#include <set>

namespace {

class HistoryStoreFaults : public TransferFixture {
  protected:
    // A log of count records below position, without the records the generator spoils on purpose
    // (those are asked three times and would only slow the walk). The same seed gives the same
    // records, so a longer log of it holds the shorter one's.
    void Fill(int count, quint16 position, unsigned seed = 7) {
        panel.WithState([&](sim::PanelState& s) {
            sim::FillHistory(s, count, position, seed);
            for (std::uint16_t damaged : s.historyDamaged)
                s.historyRecords.erase(damaged);
        });
    }
    // The panel's records as "+fer" answers them, by number.
    std::map<quint16, QString> PanelRecords() {
        return panel.WithState([](const sim::PanelState& s) {
            std::map<quint16, QString> records;
            for (const auto& [number, raw] : s.historyRecords)
                records[number] = QString::fromStdString(raw);
            return records;
        });
    }

    // The text export of the whole log; returns the status line it ended with.
    QString Export() {
        events.Clear();
        THistoryProgress progress;
        THistoryExport request;
        request.path = OutPath();
        ExportWholeLog(device, StorePath(), request, progress, nullptr);
        const QStringList lines = TakeLogLines(queue);
        return lines.isEmpty() ? QString() : lines.last();
    }
    // The records of the exported file, by number, as raw texts.
    std::map<quint16, QString> Exported() const {
        std::map<quint16, QString> records;
        const QStringList lines = FromCp1251(ReadBytes(OutPath())).split(QStringLiteral("\r\n"));
        for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
            const QString number = lines[i].section(u' ', 0, 0);
            bool ok = false;
            const uint n = number.toUInt(&ok);
            if (ok && !lines[i + 1].isEmpty())
                records[quint16(n)] = lines[i + 1];
        }
        return records;
    }

    // Runs a statement on the store file through a connection of the test's own.
    void OnStore(const QString& statement) {
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(StorePath());
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(name);
    }

    QString StorePath() const { return dir.filePath(QStringLiteral("history.sqlite")); }
    QString OutPath() const { return dir.filePath(QStringLiteral("История.txt")); }

    QTemporaryDir dir;
};

// The exported numbers match the panel's and each text is the panel's own.
::testing::AssertionResult HoldsExactly(const std::map<quint16, QString>& exported,
                                        const std::map<quint16, QString>& panel) {
    for (const auto& [number, raw] : panel) {
        const auto it = exported.find(number);
        if (it == exported.end())
            return ::testing::AssertionFailure() << "record " << number << " missing of " << panel.size();
        if (it->second != raw)
            return ::testing::AssertionFailure() << "record " << number << " is another panel's";
    }
    for (const auto& [number, raw] : exported) {
        if (!panel.contains(number) && !raw.contains(QStringLiteral("FFFF")))
            return ::testing::AssertionFailure() << "record " << number << " is not the panel's";
    }
    return ::testing::AssertionSuccess();
}

TEST_F(HistoryStoreFaults, WithoutAUsableStoreTheExportHoldsEveryRecordAndSaysTheStoreWasNotUsed) {
    struct Case {
        const char* name;
        std::function<void()> spoil;
        const char* said; // in the status line
        bool movedAside;  // the file kept as history.sqlite.damaged, a new store in its place
    };
    const std::vector<Case> cases = {
        {"no object number", [this] { panel.SetFault("+o", sim::Fault::Silence); },
         "Файл истории не использован: панель не сообщила номер объекта.", false},
        {"random bytes",
         [this] {
             QByteArray bytes;
             for (int i = 0; i < 8192; ++i)
                 bytes.append(char((i * 7919) % 251));
             WriteBytes(StorePath(), bytes);
         },
         "", true},
        {"cut in half",
         [this] {
             // A store of another run of the log, its file cut: the pages it points to are gone.
             Fill(150, 1000, 3);
             Export();
             QFile file(StorePath());
             ASSERT_TRUE(file.resize(file.size() / 2));
             Fill(40, 100);
         },
         "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(StorePath());
        QFile::remove(StorePath() + QStringLiteral(".damaged"));
        panel.ClearFaults();
        Fill(40, 100);
        const QByteArray spoiled = [&] {
            c.spoil();
            return ReadBytes(StorePath());
        }();
        const QString status = Export();
        EXPECT_TRUE(status.startsWith(QStringLiteral("История записана в файл"))) << status.toStdString();
        EXPECT_TRUE(status.contains(QString::fromUtf8(c.said))) << status.toStdString();
        EXPECT_TRUE(HoldsExactly(Exported(), PanelRecords()));
        if (c.movedAside) {
            EXPECT_EQ(ReadBytes(StorePath() + QStringLiteral(".damaged")), spoiled);
            THistoryStore fresh(StorePath());
            ASSERT_TRUE(fresh.Error().isEmpty()) << fresh.Error().toStdString();
            ASSERT_TRUE(fresh.State(QStringLiteral("0050")).has_value());
            EXPECT_EQ(size_t(fresh.State(QStringLiteral("0050"))->count), Exported().size());
        }
    }
}

TEST_F(HistoryStoreFaults, RecordsTheStoreLostAreFetchedAgainNotExportedAsErrors) {
    Fill(40, 100);
    Export();
    // Damage took some rows of the log's middle: the store cannot give them back.
    OnStore(QStringLiteral("DELETE FROM records WHERE number BETWEEN 70 AND 80"));
    panel.ClearReceived();
    const QString status = Export();
    EXPECT_TRUE(HoldsExactly(Exported(), PanelRecords())) << status.toStdString();
    EXPECT_EQ(Commands().filter(QStringLiteral("+fer")).size(), 3 + 11);
    // And they are kept again: the next export asks for none of them.
    panel.ClearReceived();
    Export();
    EXPECT_EQ(Commands().filter(QStringLiteral("+fer")).size(), 3);
}

TEST_F(HistoryStoreFaults, RecordsTheStoreRefusesAreExportedAllTheSameAndCounted) {
    Fill(40, 100);
    Export();
    ASSERT_TRUE(HoldsExactly(Exported(), PanelRecords()));
    // Twelve new events; the store now refuses every record (a full disk, a read-only file).
    Fill(52, 112);
    OnStore(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON records "
                           "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    const QString status = Export();
    EXPECT_TRUE(HoldsExactly(Exported(), PanelRecords()));
    EXPECT_TRUE(status.contains(QStringLiteral("В файле истории не сохранено записей: 12 (")))
        << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("database or disk is full"))) << status.toStdString();
}

TEST_F(HistoryStoreFaults, PanelsThatShareAnObjectNumberKeepTheirLogsApart) {
    Fill(40, 100);
    Export();
    const auto first = PanelRecords();
    // Another panel with the same object number: its records at the numbers the store holds differ.
    Fill(30, 120, 11);
    const QString status = Export();
    EXPECT_TRUE(HoldsExactly(Exported(), PanelRecords())) << status.toStdString();
    // The first panel again: its log is found as it was kept, and only what tells it apart is asked.
    Fill(40, 100);
    panel.ClearReceived();
    Export();
    EXPECT_TRUE(HoldsExactly(Exported(), first));
    EXPECT_EQ(Commands().filter(QStringLiteral("+fer")).size(), 3) << Commands().join(u' ').toStdString();
    THistoryStore store(StorePath());
    EXPECT_EQ(store.Logs(QStringLiteral("0050")), (QStringList{"0050", "0050~2"}));
}

TEST_F(HistoryStoreFaults, ALogWithoutAnEventIsNeverTrusted) {
    // Erased at the panel ("Очистить") and read: the store holds a log without a single event.
    Fill(0, 100);
    Export();
    // The next panel with that number must have its whole log read, not only what came after.
    Fill(40, 100, 5);
    const QString status = Export();
    EXPECT_TRUE(HoldsExactly(Exported(), PanelRecords())) << status.toStdString();
    EXPECT_FALSE(PanelRecords().empty());
}

TEST_F(HistoryStoreFaults, ALogThePanelCannotHaveGrownFromIsNotThePanels) {
    Fill(40, 100);
    Export();
    // The same records, but the panel's position lies below the kept log's newest: not the same log.
    panel.WithState([](sim::PanelState& s) { s.historyPosition = 90; });
    panel.ClearReceived();
    Export();
    // No walk of tens of thousands of records.
    EXPECT_LT(Commands().filter(QStringLiteral("+fer")).size(), 100);
}

// One export of the whole log on a port of its own, as one instance of the program makes it.
QString ExportOn(const QString& port, const QString& storePath, const QString& outPath) {
    TOutArray queue;
    TSynchronizer sync{queue};
    TDevOrvel device{queue, sync, ShortTimings()};
    TModem modem{port, [](std::uint8_t) {}, queue};
    device.SetWorker(&modem);
    modem.OpenPort();
    THistoryProgress progress;
    THistoryExport request;
    request.path = outPath;
    ExportWholeLog(device, storePath, request, progress, nullptr);
    device.SetWorker(nullptr);
    const QStringList lines = TakeLogLines(queue);
    return lines.isEmpty() ? QString() : lines.last();
}

// The second instance for the test below, in a process of its own; skipped when run otherwise.
TEST(HistoryStoreSecondInstance, ExportsOnThePortItIsGiven) {
    if (const QString held = qEnvironmentVariable("ORVEL_SECOND_INSTANCE_HOLD"); !held.isEmpty()) {
        // Holds the store as an operation does, says so, and waits to be killed.
        QLockFile lock(qEnvironmentVariable("ORVEL_SECOND_INSTANCE_STORE") + QStringLiteral(".lock"));
        lock.setStaleLockTime(0);
        ASSERT_TRUE(lock.tryLock(1000));
        WriteBytes(held, "held");
        QThread::sleep(30);
        return;
    }
    const QString port = qEnvironmentVariable("ORVEL_SECOND_INSTANCE_PORT");
    if (port.isEmpty())
        GTEST_SKIP() << "started by HistoryStoreFaults.TwoInstancesOnOneStoreNeverMixTwoPanelsLogs";
    const QString status = ExportOn(port, qEnvironmentVariable("ORVEL_SECOND_INSTANCE_STORE"),
                                    qEnvironmentVariable("ORVEL_SECOND_INSTANCE_OUT"));
    EXPECT_TRUE(status.startsWith(QStringLiteral("История записана в файл"))) << status.toStdString();
}

TEST_F(HistoryStoreFaults, TwoInstancesOnOneStoreNeverMixTwoPanelsLogs) {
    // Two panels with the same object number at the wire's own speed, so that the two exports
    // overlap; each program exports its own panel's log into the same store.
    sim::Options paced;
    paced.pace = true;
    sim::Panel other(paced);
    other.WithState([](sim::PanelState& s) {
        sim::FillHistory(s, 12, 300, 21);
        for (std::uint16_t damaged : s.historyDamaged)
            s.historyRecords.erase(damaged);
    });
    sim::Panel mine(paced);
    mine.WithState([](sim::PanelState& s) {
        sim::FillHistory(s, 12, 300, 22);
        for (std::uint16_t damaged : s.historyDamaged)
            s.historyRecords.erase(damaged);
    });
    const auto records = [](sim::Panel& panel) {
        return panel.WithState([](const sim::PanelState& s) {
            std::map<quint16, QString> kept;
            for (const auto& [number, raw] : s.historyRecords)
                kept[number] = QString::fromStdString(raw);
            return kept;
        });
    };
    const QString otherOut = dir.filePath(QStringLiteral("other.txt"));
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORVEL_SECOND_INSTANCE_PORT"),
                       QString::fromStdString(other.PortPath()));
    environment.insert(QStringLiteral("ORVEL_SECOND_INSTANCE_STORE"), StorePath());
    environment.insert(QStringLiteral("ORVEL_SECOND_INSTANCE_OUT"), otherOut);
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=HistoryStoreSecondInstance.*")});
    ASSERT_TRUE(second.waitForStarted());
    // Under way there before this one starts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !other.Received().empty(); }, 10000));
    const QString status = ExportOn(QString::fromStdString(mine.PortPath()), StorePath(), OutPath());
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    EXPECT_TRUE(status.startsWith(QStringLiteral("История записана в файл"))) << status.toStdString();
    EXPECT_TRUE(HoldsExactly(Exported(), records(mine)));
    const auto otherExported = [&] {
        std::map<quint16, QString> exported;
        const QStringList lines = FromCp1251(ReadBytes(otherOut)).split(QStringLiteral("\r\n"));
        for (qsizetype i = 0; i + 1 < lines.size(); i += 2)
            if (!lines[i + 1].isEmpty())
                exported[quint16(lines[i].section(u' ', 0, 0).toUInt())] = lines[i + 1];
        return exported;
    }();
    EXPECT_TRUE(HoldsExactly(otherExported, records(other)));
}

TEST_F(HistoryStoreFaults, AStoreHeldByAProgramThatWasKilledIsFreeAgain) {
    Fill(40, 100);
    const QString held = dir.filePath(QStringLiteral("held"));
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORVEL_SECOND_INSTANCE_HOLD"), held);
    environment.insert(QStringLiteral("ORVEL_SECOND_INSTANCE_STORE"), StorePath());
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    second.setProcessEnvironment(environment);
    second.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=HistoryStoreSecondInstance.*")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(held); }, 10000));
    // While it lives the store is its own.
    EXPECT_TRUE(Export().contains(QStringLiteral("файл истории занят другой копией программы.")));
    second.kill(); // as a crash or kill -9 ends it: the lock file stays behind
    ASSERT_TRUE(second.waitForFinished(5000));
    ASSERT_TRUE(QFile::exists(StorePath() + QStringLiteral(".lock")));
    const QString status = Export();
    EXPECT_FALSE(status.contains(QStringLiteral("не использован"))) << status.toStdString();
    EXPECT_TRUE(HoldsExactly(Exported(), PanelRecords()));
    THistoryStore store(StorePath());
    EXPECT_TRUE(store.State(QStringLiteral("0050")).has_value());
}

} // namespace

// The list of stored logs: each with its object number, its record count, when it was first and
// last kept. A store made before the dates keeps what it holds and gets them from its next commit.
TEST(HistoryStoredLogs, ListsEachLogWithItsDatesAndCount) {
    QTemporaryDir dir;
    const QString path = dir.filePath("history.sqlite");
    {
        const QString connection = QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec("CREATE TABLE logs (panel TEXT PRIMARY KEY, top INTEGER NOT NULL, "
                                   "count INTEGER NOT NULL, complete INTEGER NOT NULL)"));
            ASSERT_TRUE(query.exec("CREATE TABLE records (panel TEXT NOT NULL, number INTEGER NOT NULL, "
                                   "raw TEXT, PRIMARY KEY (panel, number)) WITHOUT ROWID"));
            ASSERT_TRUE(query.exec("INSERT INTO logs VALUES ('0050', 2, 2, 1)"));
            ASSERT_TRUE(
                query.exec("INSERT INTO records VALUES ('0050', 0, '1:2:3 4/5/06 0000 5621181130010051')"));
            ASSERT_TRUE(
                query.exec("INSERT INTO records VALUES ('0050', 1, '1:2:4 4/5/06 0000 5621181130010051')"));
        }
        QSqlDatabase::removeDatabase(connection);
    }
    THistoryStore store(path);
    ASSERT_EQ(store.Error(), "");
    std::vector<THistoryLogInfo> logs = store.StoredLogs();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].object, "0050");
    EXPECT_EQ(logs[0].records, 2);
    EXPECT_FALSE(logs[0].firstSeen.isValid());

    const QDateTime before = QDateTime::currentDateTimeUtc();
    const std::vector<THistoryRecord> one{{2, {THistoryFetch::Text, "1:2:5 4/5/06 0000 5621181130010051"}}};
    ASSERT_TRUE(store.Save("0050", one, {3, 3, true}));
    ASSERT_TRUE(store.Save("0050~2", one, {3, 1, false}));
    logs = store.StoredLogs();
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[0].records, 3);
    EXPECT_GE(logs[0].firstSeen, before);
    EXPECT_GE(logs[0].lastSeen, logs[0].firstSeen);
    EXPECT_EQ(logs[1].key, "0050~2");
    EXPECT_EQ(logs[1].object, "0050");
    EXPECT_EQ(logs[1].records, 1);
    // A later commit moves the last date only.
    const QDateTime first = logs[1].firstSeen;
    while (QDateTime::currentDateTimeUtc() <= first)
        QThread::yieldCurrentThread();
    ASSERT_TRUE(store.Save("0050~2", one, {3, 1, true}));
    logs = store.StoredLogs();
    EXPECT_EQ(logs[1].firstSeen, first);
    EXPECT_GT(logs[1].lastSeen, first);
    // The store's state survives the dates: the log is still the one it was.
    EXPECT_EQ(store.Records("0050").size(), 3u);
}

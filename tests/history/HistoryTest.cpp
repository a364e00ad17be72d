#include "history/HistoryCsv.h"
#include "history/HistoryCsvDlg.h"
#include "history/HistoryDownload.h"
#include "history/HistoryStore.h"
#include "history/StoredLogsDlg.h"
#include "history/f_history.h"
#include "pages/MsgFileU.h"
#include "shell/ConnectDlg.h"
#include "shell/SettingsFile.h"
#include "sim/HistoryLog.h"
#include "support/Files.h"
#include "support/WindowFixture.h"
#include "text/Cp1251.h"
#include "text/IniFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest/QTest>

#include <algorithm>

// ---- Conversions ------------------------------------------------------------------------------

TEST(HistoryPointer, FirstCAndFourHexDigits) {
    const std::pair<const char*, std::optional<quint16>> cases[] = {
        {"C000A BFFE2", 10}, {"  CFFFF B0000 ", 65535}, {"C 12 B00000", 0x12}, {"C000A", {}},
        {"CXYZ0 B0000", {}}, {"000A B0000x", {}},       {"B0000 C0010", 16}};
    for (const auto& [value, position] : cases)
        EXPECT_EQ(ParseHistoryPointer(value), position) << value;
}

TEST(HistoryRecord, DecodedColumnByColumn) {
    const THistoryFetch record{THistoryFetch::Text, "9:05:03 1/2/11 0000 5621181130010051"};
    const THistoryCells cells = DecodeHistoryRecord(77, record);
    const THistoryCells expected{
        {0, "77"},  {1, "01/02/11 09:05:03"}, {2, "5621"}, {3, "130"}, {4, "Тревога"}, {6, "1"},
        {7, "005"}, {8, "5621181130010051"},  {9, "Да"},   {10, "Да"}};
    EXPECT_EQ(cells, expected);

    struct Case {
        const char* what;
        THistoryFetch fetch;
        THistoryCells cells;
    };
    const Case cases[] = {
        {"not delivered", {THistoryFetch::Text, "9:05:03 1/2/11 1000 5621181130010051"}, {}},
        {"restore, wrong sum", {THistoryFetch::Text, "9:05:03 1/2/11 0000 5621183130010051"}, {}},
        {"erased", {THistoryFetch::Text, "31:63:63 31/15/63 FFFF FFFFFFFFFFFFFFFF"}, {{0, "5"}}},
        {"all F", {THistoryFetch::Text, "1:2:3 4/5/06 0000 FFFFFFFFFFFFFFFF"}, {{0, "5"}, {2, ""}, {9, ""}}},
        {"lower case",
         {THistoryFetch::Text, "1:2:3 4/5/06 0000 5621181130010a51"},
         {{0, "5"}, {2, "Ошибка"}}},
        {"no message", {THistoryFetch::Text, "1:2:3 4/5/06 0000"}, {{0, "5"}, {2, "Ошибка"}}},
        {"no reply", {THistoryFetch::NoReply, ""}, {{0, "5"}, {2, "Ошибка"}}},
        {"check failed three times", {THistoryFetch::Undecodable, "xx"}, {{0, "5"}, {2, "Ошибка"}}},
        {"not hexadecimal",
         {THistoryFetch::Text, "1:2:3 4/5/06 0000 56211811300:0051"},
         {{0, "5"}, {2, "Ошибка"}}},
    };
    for (const Case& c : cases) {
        const THistoryCells got = DecodeHistoryRecord(5, c.fetch);
        if (c.cells.empty())
            continue;
        EXPECT_EQ(got, c.cells) << c.what;
    }
    EXPECT_EQ(DecodeHistoryRecord(5, cases[0].fetch).at(10), "Нет");
    EXPECT_EQ(DecodeHistoryRecord(5, cases[1].fetch).at(4), "Восстановление");
    EXPECT_EQ(DecodeHistoryRecord(5, cases[1].fetch).at(9), "Нет");
}

TEST(HistoryRecord, ExportLines) {
    struct Case {
        THistoryFetch fetch;
        const char* line;
    };
    const Case cases[] = {
        {{THistoryFetch::Text, "09:05:03 01/02/11 0000 5621181130010051"},
         "7 01/02/11 09:05:03 5621181130010051 5621 130 Тревога 1 005 Да "},
        {{THistoryFetch::Text, "31:63:63 31/15/63 FFFF FFFFFFFFFFFFFFFF"}, "7 7 "},
        {{THistoryFetch::Text, "09:05:03 01/02/11 0000 FFFFFFFFFFFFFFFF"}, "7   "},
        {{THistoryFetch::Text, "09:05:03 01/02/11 0000 562118113001005a"}, "7 Ошибка  "},
        {{THistoryFetch::Text, "09:05:03 01/02/11 0000"}, "7 Ошибка "},
        {{THistoryFetch::NoReply, ""}, "7 Ошибка "},
        {{THistoryFetch::Text, "09:05:03 01/02/11 0000 5621186130XX0050"}, "7 Ошибка  "},
        // One-digit parts are decoded as the view decodes them.
        {{THistoryFetch::Text, "9:05:03 1/2/11 0000 5621181130010051"},
         "7 01/02/11 09:05:03 5621181130010051 5621 130 Тревога 1 005 Да "},
        {{THistoryFetch::Text, "23:5:7 28/12/9 1000 5621183130010051"},
         "7 28/12/09 23:05:07 5621183130010051 5621 130 Восстановление 1 005 Нет "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HistoryExportLine(7, c.fetch), c.line) << c.fetch.raw.toStdString();
}

// What the stored log's view keeps for each filter, several at once included.
TEST(HistoryFilter, KeepsTheRowsItsFieldsName) {
    // №, Время, объект, Код, Т\В, Событие, Раздел, Шлейф, Посылка, КС, Передано
    const QStringList alarm{"9",   "06/03/23 03:38:36", "0050", "130", "Тревога", "Тревога по зоне", "5",
                            "002", "0050181130050029",  "Да",   "Да"};
    const QStringList restore{
        "8",   "05/03/23 23:19:57", "0050", "130", "Восстановление", "ВОССТ. Тревога по зоне", "3",
        "002", "0050183130030029",  "Да",   "Нет"};
    const QStringList trouble{
        "7",   "04/03/23 18:42:52", "0050", "301", "Тревога", "Отключение сети 220 В", "0",
        "000", "0050181301000029",  "Да",   "Да"};
    const QStringList disarm{
        "6",   "04/03/23 11:46:43", "0050", "401", "Тревога", "Снятие с охраны пользователем", "5",
        "004", "0050181401050049",  "Да",   "Нет"};
    const QStringList arm{
        "5",   "04/03/23 07:34:31", "0050", "401", "Восстановление", "ВОССТ. Постановка", "5",
        "004", "0050183401050049",  "Да",   "Да"};
    const QStringList error{"4", "", "Ошибка", "", "", "", "", "", "", "", ""};
    const std::vector<QStringList> rows{alarm, restore, trouble, disarm, arm, error};
    const auto With = [](const std::function<void(THistoryFilter&)>& set) {
        THistoryFilter filter;
        set(filter);
        return filter;
    };
    const struct {
        const char* what;
        THistoryFilter filter;
        std::vector<QString> kept; // the rows' numbers
    } cases[] = {
        {"none", {}, {"9", "8", "7", "6", "5", "4"}},
        {"codes",
         With([](THistoryFilter& f) {
             f.codes = {"301", "401"};
         }),
         {"7", "6", "5"}},
        {"alarms", With([](THistoryFilter& f) { f.category = THistoryCategory::Alarm; }), {"9"}},
        {"restores", With([](THistoryFilter& f) { f.category = THistoryCategory::Restore; }), {"8"}},
        {"troubles", With([](THistoryFilter& f) { f.category = THistoryCategory::Trouble; }), {"7"}},
        {"arming",
         With([](THistoryFilter& f) { f.category = THistoryCategory::ArmingDisarming; }),
         {"6", "5"}},
        {"undelivered", With([](THistoryFilter& f) { f.undeliveredOnly = true; }), {"8", "6"}},
        {"search", With([](THistoryFilter& f) { f.search = "тревога ПО"; }), {"9", "8"}},
        {"search and dates",
         With([](THistoryFilter& f) {
             f.search = "зоне";
             f.from = QDate(2023, 3, 6);
         }),
         {"9"}},
        {"partition and category",
         With([](THistoryFilter& f) {
             f.partition = 5;
             f.category = THistoryCategory::ArmingDisarming;
         }),
         {"6", "5"}},
    };
    for (const auto& c : cases) {
        std::vector<QString> kept;
        for (const QStringList& row : rows) {
            if (HistoryRowMatches(row, c.filter))
                kept.push_back(row[0]);
        }
        EXPECT_EQ(kept, c.kept) << c.what;
        EXPECT_EQ(c.filter.Empty(), std::string(c.what) == "none") << c.what;
    }
}

TEST(HistorySpreadsheet, HeaderOnlyGrid) {
    std::array<std::array<QString, kHistoryColumns>, kHistoryRows> cells{};
    cells[0][0] = "№";
    const QByteArray xls = HistoryGridToXls(cells);
    const QByteArray start("\x09\x08\x08\x00\x00\x00\x10\x00\x00\x00\x00\x00", 12);
    const QByteArray first("\x04\x02\x09\x00\x00\x00\x00\x00\x00\x00\x01\x00\xB9", 13);
    EXPECT_EQ(xls.left(12), start);
    EXPECT_EQ(xls.mid(12, 13), first);
    // 363 cells: the one-byte header and 362 empty ones, then the end record.
    EXPECT_EQ(xls.size(), 12 + 13 + 362 * 12 + 4);
    EXPECT_EQ(xls.right(4), QByteArray("\x0A\x00\x00\x00", 4));
}

// ---- The page against the simulated panel -----------------------------------------------------

namespace {

class HistoryPage : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        page = form->PageAs<TformHistory>(TPageId::History);
        ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
        form->ShowPage(page);
    }
    // A log without the records the generator spoils on purpose, which are fetched three times.
    void Fill(int count, quint16 position) {
        panel->WithState([&](sim::PanelState& s) {
            sim::FillHistory(s, count, position, 7);
            for (std::uint16_t damaged : s.historyDamaged)
                s.historyRecords.erase(damaged);
        });
    }
    void Read() {
        panel->ClearReceived();
        form->tbtnReadClick();
        WaitForIdle();
    }
    // Clicks a page button once it is enabled, and waits for the load.
    void Click(QPushButton* button) {
        ASSERT_TRUE(WaitUntil([&] { return button->isEnabled(); }));
        panel->ClearReceived();
        button->click();
        WaitForIdle();
    }
    std::vector<std::string> Fetched() const {
        std::vector<std::string> records;
        for (const std::string& line : Commands()) {
            if (line.starts_with("+fer"))
                records.push_back(line.substr(4));
        }
        return records;
    }
    TformHistory* page = nullptr;
};

std::vector<std::string> Hex4Range(int first, int count) {
    std::vector<std::string> numbers;
    for (int i = 0; i < count; ++i)
        numbers.push_back(
            QString::number((first + i) % 65536, 16).toUpper().rightJustified(4, '0').toStdString());
    return numbers;
}

} // namespace

TEST_F(HistoryPage, FirstPageWrapsAndShowsNewestFirstInColour) {
    Fill(20, 10); // records 65526 … 9; 65514 … 65525 are erased
    panel->WithState([](sim::PanelState& s) {
        s.historyRecords[9] = "09:05:03 01/02/11 0000 5621181130010051";
        s.historyRecords.erase(8);
    });
    Read();
    EXPECT_EQ(Fetched(), Hex4Range(65514, 32));
    EXPECT_EQ(page->Cell(1, 0), "9");
    EXPECT_EQ(page->Cell(1, 4), "Тревога");
    EXPECT_EQ(page->Cell(1, 5), "Тревога по зоне"); // filled in as the row was painted
    const TMsgColours colours = form->Catalogue().ColoursOfCode("1301");
    EXPECT_EQ(page->StringGrid1->item(0, 5)->background().color(),
              WindowsColourToQColor(colours.m_background));
    EXPECT_EQ(page->Cell(2, 0), "8"); // erased: its number only
    EXPECT_EQ(page->Cell(2, 1), "");
    EXPECT_EQ(page->Cell(32, 0), "65514");
    EXPECT_EQ(page->PageStart.load(), 65514);
    EXPECT_TRUE(page->btnBackward->isEnabled() && page->Button2->isEnabled());
}

TEST_F(HistoryPage, PagingFetchesEachRecordOnce) {
    Fill(100, 48);
    Read(); // records 16 … 47
    ASSERT_EQ(page->PageStart.load(), 16);
    Click(page->btnBackward);
    EXPECT_EQ(Fetched(), Hex4Range(65520, 32));
    EXPECT_EQ(page->PageStart.load(), 65520);
    EXPECT_EQ(page->Cell(32, 0), "65520");
    EXPECT_EQ(page->Cell(1, 0), "15");
    Click(page->Button2);
    EXPECT_TRUE(Fetched().empty()); // 16 … 47 were fetched by the read
    EXPECT_EQ(page->PageStart.load(), 16);
    EXPECT_EQ(page->Cell(32, 0), "16");
    EXPECT_EQ(page->Cell(1, 0), "47");
}

TEST_F(HistoryPage, UndecodableRecordIsAskedThreeTimesAndShownAsAnError) {
    Fill(40, 40);
    panel->WithState(
        [](sim::PanelState& s) { s.historyRecords[39] = "09:05:03 01/02/11 0000 5621181130010a51"; });
    Read();
    const auto fetched = Fetched();
    EXPECT_EQ(std::count(fetched.begin(), fetched.end(), "0027"), 3);
    EXPECT_EQ(std::count(fetched.begin(), fetched.end(), "0026"), 1);
    EXPECT_EQ(page->Cell(1, 2), "Ошибка");
    EXPECT_EQ(page->Cell(1, 0), "39");
}

namespace {

// The text export as a user starts it: "Start" on the history page, the file in the working folder.
class HistoryTextExport : public HistoryPage {
  protected:
    void SetUp() override {
        HistoryPage::SetUp();
        page->btnStart->show();
        saved = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
    }
    void TearDown() override {
        QDir::setCurrent(saved);
        HistoryPage::TearDown();
    }
    QString Path() const { return dir.filePath("История.txt"); }
    QStringList ExportLines() {
        Click(page->btnStart);
        return FromCp1251(ReadBytes(Path())).split("\r\n");
    }
    QString saved;
};

} // namespace

TEST_F(HistoryTextExport, WalksBackPastTheWrapToTheEndOfTheLog) {
    // The simulated panel's own log: 300 records up to position 10, so numbers wrap past 65535.
    panel->WithState([](sim::PanelState& s) {
        sim::FillHistory(s, 300, 10, 1);
        s.historyRecords[5] = "9:05:03 1/2/11 0000 5621181130010051";
    });
    const auto records = panel->WithState([](const sim::PanelState& s) { return s.historyRecords; });
    const QStringList lines = ExportLines();
    ASSERT_EQ(lines.size(), 2 * 300 + 1);
    for (int i = 0; i < 300; ++i) {
        const quint16 number = quint16(9 - i);
        const auto held = records.find(number);
        const std::string raw = held == records.end() ? std::string(sim::kErasedRecord) : held->second;
        EXPECT_TRUE(lines[2 * i].startsWith(QString::number(number) + " "))
            << i << " " << lines[2 * i].toStdString();
        EXPECT_EQ(lines[2 * i + 1].toStdString(), raw) << number;
    }
    EXPECT_EQ(lines[2 * 4], "5 01/02/11 09:05:03 5621181130010051 5621 130 Тревога 1 005 Да ");
    EXPECT_TRUE(lines[2 * 299].startsWith("65246 "));
}

TEST_F(HistoryTextExport, ALeftoverCancelDoesNotEmptyTheExport) {
    Fill(3, 3);
    form->tbtnCalcel->click(); // nothing runs: the cancel is left over
    const QStringList lines = ExportLines();
    ASSERT_EQ(lines.size(), 7);
    EXPECT_TRUE(lines[4].startsWith("0 "));
}

TEST_F(HistoryTextExport, AFailedExportSaysSoAndKeepsTheFile) {
    struct Case {
        const char* what;
        const char* prefix;
        sim::Fault fault;
    };
    const Case cases[] = {
        {"no log position", "+FP", sim::Fault::Silence},
        {"error reply to a record", "+fer0001", sim::Fault::Error},
    };
    Fill(3, 3);
    for (const Case& c : cases) {
        WriteBytes(Path(), "good\r\n");
        panel->SetFault(c.prefix, c.fault);
        QString shown;
        ModalScript script;
        script.Then([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                    [&](QWidget* modal) {
                        shown = static_cast<QMessageBox*>(modal)->text();
                        static_cast<QMessageBox*>(modal)->accept();
                    });
        Click(page->btnStart);
        ASSERT_TRUE(WaitUntil([&] { return script.Finished(); })) << c.what;
        panel->ClearFaults();
        EXPECT_EQ(ReadBytes(Path()), "good\r\n") << c.what;
        EXPECT_TRUE(shown.startsWith("Ошибка при чтении истории")) << c.what << ": " << shown.toStdString();
        EXPECT_TRUE(form->Memo1->toPlainText().contains(shown)) << c.what;
    }
}

TEST_F(HistoryTextExport, ShowsProgressAndStopsWhenTheUserStopsIt) {
    panel->WithState([](sim::PanelState& s) { sim::FillHistory(s, 60, 10, 1); });
    panel->SetFault("+ferFFF", sim::Fault::Silence); // a slow stretch to stop it in
    WriteBytes(Path(), "good\r\n");
    QString shown;
    ModalScript script;
    script.Then([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                [&](QWidget* modal) {
                    shown = static_cast<QMessageBox*>(modal)->text();
                    static_cast<QMessageBox*>(modal)->accept();
                });
    ASSERT_TRUE(WaitUntil([&] { return page->btnStart->isEnabled(); }));
    const int narrowest = form->minimumSizeHint().width();
    page->btnStart->click();
    const QRegularExpression progress("^Прочитано ячеек журнала: \\d+ из 60, осталось \\d+:\\d\\d$");
    ASSERT_TRUE(WaitUntil([&] { return progress.match(page->lbHistoryProgress->text()).hasMatch(); }))
        << page->lbHistoryProgress->text().toStdString();
    EXPECT_FALSE(page->pbHistory->isHidden());
    // The progress and its stop button take no width the window did not have: at 1024x768 the
    // buttons and the close box stay on the screen.
    EXPECT_LE(form->minimumSizeHint().width(), narrowest);
    EXPECT_EQ(page->pbHistory->maximum(), 60);
    ASSERT_FALSE(page->btnHistoryStop->isHidden());
    // Nothing that would start a second operation can be clicked meanwhile; the stop can.
    for (QPushButton* button :
         {page->btnBackward, page->Button2, page->Button1, page->btnStart, page->btnClear, page->btnCsv})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_TRUE(page->btnHistoryStop->isEnabled());
    // Stopped in the slow stretch, once 0009 … 0000 have come: the progress shows from the first record.
    ASSERT_TRUE(WaitForCommand("+ferFFFF"));
    page->btnHistoryStop->click();
    WaitForIdle();
    ASSERT_TRUE(WaitUntil([&] { return script.Finished(); }));
    EXPECT_TRUE(shown.startsWith("Чтение истории остановлено")) << shown.toStdString();
    EXPECT_EQ(ReadBytes(Path()), "good\r\n");
    const auto fetched = Fetched();
    EXPECT_EQ(std::count(fetched.begin(), fetched.end(), "FFEF"), 0); // it went no further
    EXPECT_TRUE(WaitUntil([&] { return page->pbHistory->isHidden() && page->btnHistoryStop->isHidden(); }));
    for (QPushButton* button : {page->Button1, page->btnStart, page->btnClear, page->btnCsv})
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();

    // What came before the stop stays in the store: the next export asks again only the three newest
    // events it holds, which tell the log apart (0009 is an empty slot), then goes on below them.
    panel->ClearFaults();
    const QStringList lines = ExportLines();
    EXPECT_EQ(lines.size(), 2 * 60 + 1);
    const auto again = Fetched();
    ASSERT_GE(again.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(again.begin(), again.begin() + 4),
              (std::vector<std::string>{"0008", "0007", "0006", "FFFF"}));
    EXPECT_EQ(std::count(again.begin(), again.end(), "0005"), 0);
    EXPECT_EQ(std::count(again.begin(), again.end(), "FFF0"), 1);
}

TEST_F(HistoryTextExport, ALaterExportOrPageFetchesOnlyWhatTheStoreLacks) {
    Fill(40, 40);
    ASSERT_EQ(ExportLines().size(), 2 * 40 + 1);
    EXPECT_TRUE(QFile::exists(page->StorePath()));
    // The panel logs five more.
    panel->WithState([](sim::PanelState& s) {
        for (int n = 40; n < 45; ++n)
            s.historyRecords[std::uint16_t(n)] = "9:05:03 1/2/11 0000 5621181130010051";
        s.historyPosition = 45;
    });
    const QStringList lines = ExportLines();
    ASSERT_EQ(lines.size(), 2 * 45 + 1);
    EXPECT_TRUE(lines[0].startsWith("44 01/02/11 09:05:03 "));
    EXPECT_EQ(Fetched(),
              (std::vector<std::string>{"0027", "0026", "0025", "0028", "0029", "002A", "002B", "002C"}));
    // The page view takes what the store holds, after the same check of the newest events.
    Read();
    EXPECT_EQ(Fetched(), (std::vector<std::string>{"002C", "002B", "002A"}));
    EXPECT_EQ(page->Cell(1, 0), "44");
    EXPECT_EQ(page->Cell(32, 0), "13");
}

TEST_F(HistoryTextExport, AReplacedLogIsNoticedAndKeptApart) {
    Fill(40, 40);
    ASSERT_EQ(ExportLines().size(), 2 * 40 + 1);
    // Another panel with the same object number, or the log erased and written anew.
    panel->WithState([](sim::PanelState& s) {
        sim::FillHistory(s, 20, 40, 99);
        s.historyRecords[39] = "9:05:03 1/2/11 0000 5621181130010051";
    });
    const QStringList lines = ExportLines();
    ASSERT_EQ(lines.size(), 2 * 20 + 1);
    EXPECT_EQ(lines[1], "9:05:03 1/2/11 0000 5621181130010051");
    EXPECT_TRUE(form->Memo1->toPlainText().contains("не совпадает с сохранённым"));
    THistoryStore store(page->StorePath());
    EXPECT_EQ(store.Logs("0050"), (QStringList{"0050", "0050~2"}));
    EXPECT_EQ(store.State("0050")->count, 40);
}

TEST(HistoryProgress, RecordsTotalAndTimeLeft) {
    struct Case {
        int done, total;
        qint64 elapsedMs;
        const char* text;
    };
    const Case cases[] = {
        {0, 300, 0, "Прочитано ячеек журнала: 0 из 300"},
        {100, 300, 10000, "Прочитано ячеек журнала: 100 из 300, осталось 0:20"},
        {1, 4000, 35, "Прочитано ячеек журнала: 1 из 4000, осталось 2:20"},
        {10, 7210, 10000, "Прочитано ячеек журнала: 10 из 7210, осталось 2:00:00"},
        {3, 300, 1, "Прочитано ячеек журнала: 3 из 300, осталось 0:01"}, // part of a second shows as one
        {310, 300, 5000, "Прочитано ячеек журнала: 310 из 310, осталось 0:00"},
        {42, 0, 5000, "Прочитано ячеек журнала: 42"}, // no total known
    };
    for (const Case& c : cases)
        EXPECT_EQ(HistoryProgressText(c.done, c.total, c.elapsedMs), c.text) << c.done << "/" << c.total;
}

TEST(HistoryEnd, ARunOfErasedSlotsEndsTheLog) {
    const auto record = [](quint16 number, bool erased) {
        return THistoryRecord{number,
                              {THistoryFetch::Text, erased ? QString::fromLatin1(sim::kErasedRecord.data())
                                                           : "1:2:3 4/5/06 0000 5621181130010051"}};
    };
    THistoryEndFinder finder;
    finder.Add(record(2, false));
    finder.Add(record(1, true)); // inside the log: an older record follows
    finder.Add(record(0, false));
    finder.Add({65535, {THistoryFetch::NoReply, {}}}); // no reply is no end
    for (int i = 0; i < kHistoryEndRun - 1; ++i)
        finder.Add(record(quint16(65534 - i), true));
    EXPECT_FALSE(finder.Ended());
    finder.Add(record(quint16(65534 - kHistoryEndRun + 1), true));
    EXPECT_TRUE(finder.Ended());
    finder.Add(record(1000, false)); // after the end: ignored
    std::vector<int> numbers;
    for (const THistoryRecord& r : finder.Records())
        numbers.push_back(r.number);
    EXPECT_EQ(numbers, (std::vector<int>{2, 1, 0, 65535}));
    EXPECT_EQ(ParseHistoryOldest("C000A BFEDE"), quint16(0xFEDE));
    EXPECT_EQ(ParseHistoryOldest("C000A"), std::nullopt);
    EXPECT_EQ(ParseHistoryOldest("C000A BXYZ1"), std::nullopt);
}

TEST_F(HistoryPage, TextExportWritesTwoLinesARecordNewestFirst) {
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    page->btnStart->show();
    Fill(3, 3);
    panel->WithState(
        [](sim::PanelState& s) { s.historyRecords[1] = "09:05:03 01/02/11 0000 5621181130010051"; });
    Click(page->btnStart);
    QDir::setCurrent(saved);
    const QString text = FromCp1251(ReadBytes(dir.filePath("История.txt")));
    const QStringList lines = text.split("\r\n");
    ASSERT_EQ(lines.size(), 7) << text.toStdString(); // six lines, each with its CR LF
    EXPECT_TRUE(lines[0].startsWith("2 "));
    EXPECT_EQ(lines[2], "1 01/02/11 09:05:03 5621181130010051 5621 130 Тревога 1 005 Да ");
    EXPECT_EQ(lines[3], "09:05:03 01/02/11 0000 5621181130010051");
    EXPECT_TRUE(lines[4].startsWith("0 "));
    EXPECT_EQ(lines[6], "");
}

TEST_F(HistoryPage, SpreadsheetExportReadsBackInAnotherReader) {
    Fill(40, 40);
    Read();
    const QString path = dir.filePath("history.xls");
    ModalScript script;
    script.ThenFileName(path);
    page->Button1->click();
    ASSERT_TRUE(WaitUntil([&] { return script.Finished(); }));

    // An independent reader: every cell's text, Cyrillic included.
    QProcess reader;
    reader.start("/usr/bin/python3", {"-c",
                                      "import json, sys, xlrd\n"
                                      "book = xlrd.open_workbook(sys.argv[1], encoding_override='cp1251')\n"
                                      "sheet = book.sheet_by_index(0)\n"
                                      "print(json.dumps([[sheet.cell_value(r, c) for c in "
                                      "range(sheet.ncols)] for r in range(sheet.nrows)]))\n",
                                      path});
    ASSERT_TRUE(reader.waitForFinished(20000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
    ASSERT_EQ(rows.size(), kHistoryRows);
    for (int r = 0; r < kHistoryRows; ++r) {
        const QJsonArray row = rows[r].toArray();
        ASSERT_EQ(row.size(), kHistoryColumns) << r;
        for (int c = 0; c < kHistoryColumns; ++c)
            EXPECT_EQ(row[c].toString(), page->Cell(r, c)) << r << "," << c;
    }
    EXPECT_EQ(rows[0].toArray()[4].toString(), "Т\\В");
}

TEST_F(HistoryPage, EraseNeedsThreeAnswersThenReconnects) {
    Fill(40, 40);
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    page->btnStart->show();
    Click(page->btnStart); // the log is now in the store
    QDir::setCurrent(saved);
    const auto stored = [&] { return THistoryStore(page->StorePath()).State("0050").has_value(); };
    ASSERT_TRUE(stored());
    Read();
    const auto erases = [&] {
        return panel->WithState([](const sim::PanelState& s) { return s.eraseCount; });
    };
    const QMessageBox::StandardButton refusals[3] = {QMessageBox::No, QMessageBox::Cancel, QMessageBox::No};
    for (int refused = 0; refused < 3; ++refused) {
        ModalScript script;
        for (int step = 0; step <= refused; ++step) {
            const QMessageBox::StandardButton answer =
                step == refused ? refusals[refused] : (step == 1 ? QMessageBox::Ok : QMessageBox::Yes);
            script.Then(
                [](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                [answer](QWidget* modal) { static_cast<QMessageBox*>(modal)->button(answer)->click(); });
        }
        page->btnClear->click();
        EXPECT_TRUE(script.Finished()) << refused;
        Pump(50);
        EXPECT_EQ(erases(), 0) << refused;
    }

    ModalScript script;
    for (auto answer : {QMessageBox::Yes, QMessageBox::Ok, QMessageBox::Yes})
        script.Then([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                    [answer](QWidget* modal) { static_cast<QMessageBox*>(modal)->button(answer)->click(); });
    script.Then([](QWidget* modal) { return qobject_cast<TdlgConnect*>(modal) != nullptr; },
                [](QWidget* modal) { static_cast<TdlgConnect*>(modal)->OKBtn->click(); });
    page->btnClear->click();
    ASSERT_TRUE(WaitUntil([&] { return script.Finished() && form->Connected(); }, 20000));
    EXPECT_EQ(erases(), 1);
    EXPECT_FALSE(stored());
    EXPECT_EQ(page->RecordCache.Size(), 0);
    EXPECT_EQ(panel->WithState([](const sim::PanelState& s) { return s.historyRecords.size(); }), 0u);
}

TEST_F(HistoryPage, StartButtonAndWidthsThroughTheSettingsFile) {
    page->StringGrid1->setColumnWidth(5, 333);
    const QString path = dir.filePath("history.ini");
    WriteBytes(path, "[formHistory]\r\nHistoryInFile=yes\r\n");
    ASSERT_EQ(LoadSettingsFile(path, form->SettingsTargets()), "");
    EXPECT_TRUE(page->btnStart->isHidden());
    // Absent key: the default width, which has what the message column leaves.
    EXPECT_EQ(page->StringGrid1->columnWidth(5), 140 + 210 - page->StringGrid1->columnWidth(8));
    page->StringGrid1->setColumnWidth(5, 333);
    ASSERT_EQ(SaveSettingsFile(path, form->SettingsTargets()), "");
    TIniFile saved;
    ASSERT_EQ(saved.Open(path), "");
    EXPECT_EQ(saved.ReadString("formHistory", "HistoryInFile"), "0");
    EXPECT_EQ(saved.ReadString("formHistory", "width5"), "333");
    saved.WriteString("formHistory", "HistoryInFile", "1");
    ASSERT_EQ(saved.Save(), "");
    ASSERT_EQ(LoadSettingsFile(path, form->SettingsTargets()), "");
    EXPECT_FALSE(page->btnStart->isHidden());
    EXPECT_EQ(page->StringGrid1->columnWidth(5), 333);
}

namespace {

// A record as the panel logs it, its Contact ID message with a right checksum.
std::string PanelRecord(const char* when, char qualifier, const char* code, int partition, int zone) {
    char body[32];
    std::snprintf(body, sizeof body, "562118%c%s%02X%03d", qualifier, code, partition, zone);
    const std::string message = std::string(body) + *sim::ContactIdCheckDigit(body);
    return std::string(when) + " 0000 " + message;
}

// The rows of a CSV file as Python's csv module reads them.
QJsonArray ReadCsvInPython(const QString& path) {
    QProcess reader;
    reader.start("/usr/bin/python3", {"-c",
                                      "import csv, json, sys\n"
                                      "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                                      "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n",
                                      path});
    if (!reader.waitForFinished(20000) || reader.exitCode() != 0) {
        ADD_FAILURE() << reader.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
}

} // namespace

TEST_F(HistoryPage, CsvExportWithFiltersReadsBackInPython) {
    panel->WithState([](sim::PanelState& s) {
        s.historyRecords = {
            {0, PanelRecord("10:00:00 1/3/23", '1', "130", 1, 5)},
            {1, PanelRecord("9:5:3 2/3/23", '3', "130", 1, 5)},
            {2, PanelRecord("10:00:00 3/3/23", '1', "130", 2, 5)},
            {3, PanelRecord("10:00:00 3/3/23", '1', "401", 1, 3)},
            {4, PanelRecord("10:00:00 10/3/23", '1', "130", 1, 5)},
            {5, PanelRecord("10:00:00 4/3/23", '1', "130", 1, 7)},
            {6, PanelRecord("23:59:59 5/3/23", '1', "130", 1, 5)},
        };
        s.historyRecords[7] = "1:2:3 4/5/06 0000 5621181130010a51"; // cannot be decoded
        s.historyPosition = 9;                                      // slot 8 is erased
    });
    const QString path = dir.filePath("history.csv");
    const auto exportCsv = [&](bool filtered) {
        ModalScript script;
        script.Then([](QWidget* modal) { return qobject_cast<TdlgHistoryCsv*>(modal) != nullptr; },
                    [&](QWidget* modal) {
                        auto* dialog = static_cast<TdlgHistoryCsv*>(modal);
                        QTest::keyClicks(dialog->etFile, path);
                        if (filtered) {
                            QTest::mouseClick(dialog->cbDateFrom, Qt::LeftButton, {}, QPoint(2, 2));
                            dialog->deDateFrom->setDate(QDate(2023, 3, 2));
                            QTest::mouseClick(dialog->cbDateTo, Qt::LeftButton, {}, QPoint(2, 2));
                            dialog->deDateTo->setDate(QDate(2023, 3, 5));
                            QTest::keyClicks(dialog->etPartition, "1");
                            QTest::keyClicks(dialog->etZone, "5");
                            QTest::keyClicks(dialog->etCode, "130");
                        }
                        dialog->OKBtn->click();
                    });
        ASSERT_TRUE(WaitUntil([&] { return page->btnCsv->isEnabled(); }));
        page->btnCsv->click();
        ASSERT_TRUE(script.Finished());
        WaitForIdle();
    };

    exportCsv(false);
    EXPECT_TRUE(ReadBytes(path).startsWith("\xEF\xBB\xBF"));
    const QJsonArray all = ReadCsvInPython(path);
    ASSERT_EQ(all.size(), 1 + 9);
    const QStringList header{"№",      "Время", "№ объекта", "Код", "Т\\В",    "Событие",
                             "Раздел", "Шлейф", "Посылка",   "КС",  "Передано"};
    EXPECT_EQ(all[0].toVariant().toStringList(), header);
    EXPECT_EQ(all[1].toVariant().toStringList(), QStringList({"8", "", "", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(all[2].toVariant().toStringList()[2], "Ошибка");
    EXPECT_EQ(all[9].toVariant().toStringList()[0], "0");

    exportCsv(true);
    const QJsonArray rows = ReadCsvInPython(path);
    ASSERT_EQ(rows.size(), 3);
    const QString alarm = form->Catalogue().TextOfCode("1301");
    const QString restore = form->Catalogue().TextOfCode("1303");
    EXPECT_EQ(rows[1].toVariant().toStringList(),
              QStringList({"6", "05/03/23 23:59:59", "5621", "130", "Тревога", alarm, "1", "005",
                           QString::fromStdString(PanelRecord("", '1', "130", 1, 5).substr(6)), "Да", "Да"}));
    EXPECT_EQ(rows[2].toVariant().toStringList()[0], "1");
    EXPECT_EQ(rows[2].toVariant().toStringList()[1], "02/03/23 09:05:03");
    EXPECT_EQ(rows[2].toVariant().toStringList()[4], "Восстановление");
    EXPECT_EQ(rows[2].toVariant().toStringList()[5], restore);
}

TEST_F(HistoryPage, TheExportDialogWritesAWorkbookForAnXlsxName) {
    panel->WithState([](sim::PanelState& s) {
        s.historyRecords = {{0, PanelRecord("10:00:00 1/3/23", '1', "130", 1, 5)},
                            {1, PanelRecord("9:5:3 2/3/23", '3', "130", 1, 5)}};
        s.historyPosition = 2;
    });
    const QString path = dir.filePath("history.xlsx");
    ModalScript script;
    script.Then([](QWidget* modal) { return qobject_cast<TdlgHistoryCsv*>(modal) != nullptr; },
                [&](QWidget* modal) {
                    auto* dialog = static_cast<TdlgHistoryCsv*>(modal);
                    QTest::keyClicks(dialog->etFile, path);
                    dialog->OKBtn->click();
                });
    ASSERT_TRUE(WaitUntil([&] { return page->btnCsv->isEnabled(); }));
    page->btnCsv->click();
    ASSERT_TRUE(script.Finished());
    WaitForIdle();
    QProcess reader;
    reader.start("/usr/bin/python3", {"-c",
                                      "import json, sys, openpyxl\n"
                                      "sheet = openpyxl.load_workbook(sys.argv[1]).active\n"
                                      "print(json.dumps([[str(c.value) for c in row] for row in "
                                      "sheet.iter_rows(max_col=2)]))\n",
                                      path});
    ASSERT_TRUE(reader.waitForFinished(20000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].toVariant().toStringList(), QStringList({"1", "2023-03-02 09:05:03"}));
    EXPECT_EQ(rows[2].toVariant().toStringList(), QStringList({"0", "2023-03-01 10:00:00"}));
}

namespace {

// The logs a store keeps, browsed without a panel: the window gives the catalogue, no connection.
class StoredLogs : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        THistoryStore store(HistoryStorePath(dir.path() + u'/'));
        const auto record = [](quint16 number, const char* when, char qualifier, const char* code,
                               int partition, int zone, bool delivered = true) {
            QString raw = QString::fromStdString(PanelRecord(when, qualifier, code, partition, zone));
            if (!delivered)
                raw.replace(" 0000 ", " 1000 ");
            return THistoryRecord{number, {THistoryFetch::Text, raw}};
        };
        const std::vector<THistoryRecord> first{
            record(0, "10:00:00 01/03/23", '1', "130", 1, 2),
            record(1, "10:05:00 01/03/23", '3', "130", 1, 2),
            record(2, "11:00:00 02/03/23", '1', "301", 0, 0, false),
            record(3, "12:00:00 03/03/23", '1', "401", 5, 4),
            record(4, "12:30:00 03/03/23", '3', "401", 5, 4, false),
        };
        ASSERT_TRUE(store.Save("0050", first, {5, 5, true}));
        ASSERT_TRUE(store.Save("0050~2", {record(7, "09:00:00 04/03/23", '1', "602", 0, 0)}, {8, 1, false}));
    }
    // Typed one key at a time, Cyrillic included (QTest takes Latin keys only).
    static void TypeText(QWidget* field, const QString& text) {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
        }
    }
    QStringList Numbers(const TdlgStoredLogs& dialog) const {
        QStringList numbers;
        for (int r = 0; r < dialog.tvRecords->model()->rowCount(); ++r)
            numbers << dialog.tvRecords->model()->index(r, 0).data().toString();
        return numbers;
    }
};

} // namespace

TEST_F(StoredLogs, ListsTheLogsAndFiltersSortsSearchesAndDeletesOne) {
    TdlgStoredLogs dialog(HistoryStorePath(dir.path() + u'/'), &form->Catalogue(), form.get());
    dialog.show();
    ASSERT_EQ(dialog.lsLogs->rowCount(), 2);
    EXPECT_EQ(dialog.lsLogs->item(0, 0)->text(), "0050");
    EXPECT_EQ(dialog.lsLogs->item(0, 3)->text(), "5");
    EXPECT_EQ(dialog.lsLogs->item(1, 0)->text(), "0050 (журнал 2)");
    // The first log is shown whole, newest first.
    EXPECT_EQ(Numbers(dialog), QStringList({"4", "3", "2", "1", "0"}));
    EXPECT_EQ(dialog.lbShown->text(), "Показано записей: 5 из 5");

    const struct {
        const char* what;
        std::function<void()> set;
        QStringList shown;
    } cases[] = {
        {"codes", [&] { QTest::keyClicks(dialog.etCodes, "301, 401"); }, {"4", "3", "2"}},
        {"alarms", [&] { dialog.cbCategory->setCurrentIndex(1); }, {"0"}},
        {"arming and disarming", [&] { dialog.cbCategory->setCurrentIndex(4); }, {"4", "3"}},
        {"undelivered", [&] { dialog.cbUndelivered->setChecked(true); }, {"4", "2"}},
        {"partition", [&] { QTest::keyClicks(dialog.etPartition, "1"); }, {"1", "0"}},
        {"dates",
         [&] {
             dialog.deDateFrom->setDate(QDate(2023, 3, 2));
             dialog.cbDateFrom->setChecked(true);
             dialog.deDateTo->setDate(QDate(2023, 3, 2));
             dialog.cbDateTo->setChecked(true);
         },
         {"2"}},
        {"search in the event's text", [&] { TypeText(dialog.etSearch, "ТРЕВОГА по"); }, {"1", "0"}},
    };
    for (const auto& c : cases) {
        c.set();
        EXPECT_EQ(Numbers(dialog), c.shown) << c.what;
        EXPECT_EQ(dialog.lbShown->text(), QStringLiteral("Показано записей: %1 из 5").arg(c.shown.size()))
            << c.what;
        for (QLineEdit* edit : {dialog.etCodes, dialog.etPartition, dialog.etSearch})
            edit->clear();
        dialog.cbCategory->setCurrentIndex(0);
        for (QCheckBox* box : {dialog.cbUndelivered, dialog.cbDateFrom, dialog.cbDateTo})
            box->setChecked(false);
    }

    // Sorted by a column clicked: the times, oldest first; the numbers by the log's order.
    dialog.tvRecords->sortByColumn(1, Qt::AscendingOrder);
    EXPECT_EQ(Numbers(dialog), QStringList({"0", "1", "2", "3", "4"}));
    dialog.tvRecords->sortByColumn(0, Qt::AscendingOrder);
    EXPECT_EQ(Numbers(dialog), QStringList({"4", "3", "2", "1", "0"}));

    // Deleting asks first; Enter keeps the log, Yes deletes it and only it.
    dialog.lsLogs->selectRow(1);
    EXPECT_EQ(Numbers(dialog), QStringList({"7"}));
    ModalScript kept;
    kept.Then([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
              [](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Return); });
    dialog.btnDelete->click();
    ASSERT_TRUE(kept.Finished());
    EXPECT_EQ(dialog.lsLogs->rowCount(), 2);
    ModalScript deleted;
    deleted.Then([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                 [](QWidget* modal) { static_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click(); });
    dialog.btnDelete->click();
    ASSERT_TRUE(deleted.Finished());
    ASSERT_EQ(dialog.lsLogs->rowCount(), 1);
    EXPECT_EQ(dialog.lsLogs->item(0, 0)->text(), "0050");
    THistoryStore store(HistoryStorePath(dir.path() + u'/'));
    EXPECT_EQ(store.Records("0050").size(), 5u);
    EXPECT_TRUE(store.Records("0050~2").empty());
}

// A store that is not a database is said and left as it is; a log is not deleted under a download
// that holds the store.
TEST_F(StoredLogs, ADamagedOrBusyStoreIsSaidAndLeftAsItIs) {
    const QString path = HistoryStorePath(dir.path() + u'/');
    {
        QLockFile download(path + ".lock");
        ASSERT_TRUE(download.lock());
        TdlgStoredLogs dialog(path, &form->Catalogue(), form.get());
        dialog.lsLogs->selectRow(1);
        QString said;
        ModalScript script;
        script
            .Then([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                  [](QWidget* modal) { static_cast<QMessageBox*>(modal)->button(QMessageBox::Yes)->click(); })
            .Then([](QWidget* modal) { return qobject_cast<QMessageBox*>(modal) != nullptr; },
                  [&](QWidget* modal) {
                      said = static_cast<QMessageBox*>(modal)->text();
                      static_cast<QMessageBox*>(modal)->accept();
                  });
        dialog.btnDelete->click();
        ASSERT_TRUE(script.Finished());
        EXPECT_TRUE(said.startsWith("Файл истории занят")) << said.toStdString();
        EXPECT_EQ(dialog.lsLogs->rowCount(), 2);
    }
    WriteBytes(path, "not a database, whatever it was");
    TdlgStoredLogs dialog(path, &form->Catalogue(), form.get());
    EXPECT_EQ(dialog.lsLogs->rowCount(), 0);
    EXPECT_TRUE(dialog.lbShown->text().startsWith("Файл истории недоступен"))
        << dialog.lbShown->text().toStdString();
    EXPECT_EQ(ReadBytes(path), "not a database, whatever it was");
}

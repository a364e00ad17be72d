#include "history/f_history.h"
#include "pages/MsgFileU.h"
#include "shell/ConnectDlg.h"
#include "shell/SettingsFile.h"
#include "sim/HistoryLog.h"
#include "support/Files.h"
#include "support/WindowFixture.h"
#include "text/Cp1251.h"
#include "text/IniFile.h"

#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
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
        {"check failed three times", {THistoryFetch::Undecodable, "xx"}, {{2, "Ошибка"}}},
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
    };
    for (const Case& c : cases)
        EXPECT_EQ(HistoryExportLine(7, c.fetch), c.line) << c.fetch.raw.toStdString();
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
    EXPECT_EQ(page->Cell(1, 0), "");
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
    script.Then([](QWidget* modal) { return qobject_cast<QFileDialog*>(modal) != nullptr; },
                [&](QWidget* modal) {
                    // As a user does: the name typed into the dialog's field, then Enter.
                    auto* name = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    ASSERT_NE(name, nullptr);
                    name->setText(path);
                    QTest::keyClick(name, Qt::Key_Return);
                });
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
    EXPECT_EQ(page->RecordCache.Size(), 0);
    EXPECT_EQ(panel->WithState([](const sim::PanelState& s) { return s.historyRecords.size(); }), 0u);
}

TEST_F(HistoryPage, StartButtonAndWidthsThroughTheSettingsFile) {
    page->StringGrid1->setColumnWidth(5, 222);
    const QString path = dir.filePath("history.ini");
    WriteBytes(path, "[formHistory]\r\nHistoryInFile=yes\r\n");
    ASSERT_EQ(LoadSettingsFile(path, form->SettingsTargets()), "");
    EXPECT_TRUE(page->btnStart->isHidden());
    EXPECT_EQ(page->StringGrid1->columnWidth(5), 140); // absent key: the default width
    page->StringGrid1->setColumnWidth(5, 222);
    ASSERT_EQ(SaveSettingsFile(path, form->SettingsTargets()), "");
    TIniFile saved;
    ASSERT_EQ(saved.Open(path), "");
    EXPECT_EQ(saved.ReadString("formHistory", "HistoryInFile"), "0");
    EXPECT_EQ(saved.ReadString("formHistory", "width5"), "222");
    saved.WriteString("formHistory", "HistoryInFile", "1");
    ASSERT_EQ(saved.Save(), "");
    ASSERT_EQ(LoadSettingsFile(path, form->SettingsTargets()), "");
    EXPECT_FALSE(page->btnStart->isHidden());
    EXPECT_EQ(page->StringGrid1->columnWidth(5), 222);
}

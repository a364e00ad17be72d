/*
 * Tests for saving and loading the panel's settings file: full round trips, keeping foreign
 * content on save, the rules for absent and malformed values, the connection and debug keys,
 * backup file names, service mode, agreement with Python's configparser, error messages, and the
 * file dialog filter parser. SettingsFixture builds real widgets and a TSettingsTargets that
 * points at them. Pages are saved in kPageTable order and loaded in kLoadOrder order. Each page
 * appends its name to loadOrder when it is loaded, so tests can check the order in which pages
 * were read. Tests write raw files with WriteBytes, call the functions, then compare Snapshot
 * lists, INI contents or raw bytes.
 */
#include "support/FixturePage.h"

#include "settings/PanelSettings.h"
#include "shell/PageTable.h"
#include "shell/SettingsFile.h"
#include "support/Files.h"
#include "text/IniFile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Field values of a fixture page, for comparing whole pages.
QStringList Snapshot(const TFixturePage& page) {
    // The radio group becomes one slot holding the name of the checked button, or "-" if none is
    // checked, so one entry shows which button is on. Booleans become "1"/"0" and combo boxes
    // their index, so each page gives a list of eight strings.
    return {page.etCode1->text(),
            page.meDelay->EditText(),
            page.cbSyr->isChecked() ? "1" : "0",
            page.cbFlag->isChecked() ? "1" : "0",
            page.rbOff->isChecked()   ? "rbOff"
            : page.rbOn4->isChecked() ? "rbOn4"
            : page.rbOn->isChecked()  ? "rbOn"
                                      : "-",
            QString::number(page.cbKind->currentIndex()),
            QString::number(page.cbIndex->currentIndex()),
            page.seCount->text()};
}

// Values unlike every factory default, different for each page.
void FillPage(TFixturePage& page, int seed) {
    // Seed changes the code, delay, second combo and spin value, so every page differs. For
    // example, seed 3 gives etCode1 1003, meDelay 103, cbIndex 1 and seCount 43.
    page.etCode1->setText(QString::number(1000 + seed));
    page.meDelay->setText(QString::number(100 + seed));
    page.cbSyr->setChecked(true);
    page.cbFlag->setChecked(false);
    page.rbOff->click();
    page.cbKind->setCurrentIndex(2);
    page.cbIndex->setCurrentIndex(seed % 2);
    page.seCount->setValue(40 + seed);
}

// A page that keeps one value under a key of its own instead of the generic rule.
struct TOwnKeysPage : TPageForm {
    TOwnKeysPage(const QString& name, const QString& key) : TPageForm(name), key(key) {}
    // Writes the single value with the Typed origin into the section named after the page, under
    // this page's own key.
    void StoreValues(TPanelSettings& values) override { values.Set(PageName(), key, value, TOrigin::Typed); }
    // Reports the load before reading, so the page appears in loadOrder even when its key is
    // absent from the file.
    void LoadSettings(TIniFile& ini) override {
        if (onLoad)
            onLoad(PageName());
        value = ini.ReadString(PageName(), key);
    }
    QString key;
    QString value;
    std::function<void(const QString&)> onLoad;
};

struct SettingsFixture : ::testing::Test {
    QTemporaryDir dir;
    QComboBox comPort;
    TMaskEdit masterKey{"!9999;1;_"};
    QAction debugMemo;
    QAction debugLog;
    TFixturePage common{"formCommon"}, lan{"formLAN"}, keys{"formKeys"}, shleif{"formShleif"},
        razd{"formRazd"}, acp{"formACP"};
    // The pages with their own keys.
    TOwnKeysPage historyPage{"formHistory", "HistoryInFile"}, aTestsPage{"formATests", "caa"};
    // References into the two pages' values, so tests can set and check the stored strings
    // directly. They are declared after the pages, so they bind to pages that are already built.
    QString& history = historyPage.value;
    QString& aTests = aTestsPage.value;
    QStringList loadOrder;
    TSettingsTargets targets;

    // Maps each page id to the fixture object that stands for it. The own-key pages are used for
    // History and ATests.
    TPageForm* PageOf(TPageId id) {
        switch (id) {
        case TPageId::Common:
            return &common;
        case TPageId::ATests:
            return &aTestsPage;
        case TPageId::LAN:
            return &lan;
        case TPageId::Shleif:
            return &shleif;
        case TPageId::Razd:
            return &razd;
        case TPageId::ACP:
            return &acp;
        case TPageId::Keys:
            return &keys;
        case TPageId::History:
            return &historyPage;
        }
        return nullptr;
    }

    // Only the six generic pages; the two own-key pages are checked through history and aTests
    // instead.
    QList<TFixturePage*> Pages() { return {&common, &lan, &keys, &shleif, &razd, &acp}; }

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        comPort.setEditable(true);
        debugMemo.setCheckable(true);
        debugLog.setCheckable(true);
        // Every page records its name when loaded; loadOrder checks the sequence against
        // kLoadOrder.
        for (TFixturePage* page : Pages())
            page->onLoad = [this](const QString& name) { loadOrder.append(name); };
        targets.comPort = &comPort;
        targets.masterKey = &masterKey;
        targets.debugMemo = &debugMemo;
        targets.debugLog = &debugLog;
        for (TOwnKeysPage* page : {&historyPage, &aTestsPage})
            page->onLoad = [this](const QString& name) { loadOrder.append(name); };
        // Non-empty starting values, so a save always has something to write for these pages.
        history = "history";
        aTests = "atests";
        // The window's own orders.
        for (const TPageRow& row : kPageTable)
            targets.saved.push_back(PageOf(row.id));
        for (TPageId id : kLoadOrder)
            targets.loadOrder.push_back(PageOf(id));
    }

    QString Path(const QString& name) const { return dir.filePath(name); }
};

} // namespace

TEST_F(SettingsFixture, SavedFileLoadsBackEveryField) {
    // Pre-increment gives the pages seeds 1 to 6.
    int seed = 0;
    for (TFixturePage* page : Pages())
        FillPage(*page, ++seed);
    comPort.setCurrentText("COM7");
    masterKey.setText("0042");
    debugMemo.setChecked(true);
    history = "1";
    aTests = "Тест";
    QList<QStringList> saved;
    for (TFixturePage* page : Pages())
        saved.append(Snapshot(*page));

    const QString path = Path("settings.ini");
    ASSERT_EQ(SaveSettingsFile(path, targets), "");

    TIniFile file;
    ASSERT_EQ(file.Open(path), "");
    EXPECT_EQ(file.Sections(),
              QStringList({"Connect", "Debug", "formCommon", "formLAN", "formKeys", "formHistory",
                           "formShleif", "formRazd", "formACP", "formATests"}));
    // The fields of the page's table first (of these only cbSyr is the real page's), then the others in
    // the page's order.
    EXPECT_EQ(file.Keys("formCommon"), QStringList({"cbSyr", "etCode1", "meDelay", "cbFlag", "rbOff", "rbOn4",
                                                    "rbOn", "cbKind", "cbIndex", "seCount"}));
    // The raw bytes show CRLF line ends, Connect keys before Debug, and Log=0 written even though
    // that action is unchecked.
    const QByteArray bytes = ReadBytes(path);
    EXPECT_TRUE(bytes.contains("[Connect]\r\nComPort=COM7\r\nMasterKey=0042\r\n")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("[Debug]\r\nMemo=1\r\nLog=0\r\n"));
    EXPECT_TRUE(bytes.contains("cbSyr=1\r\ncbFlag=0\r\nrbOff=1\r\nrbOn4=0\r\nrbOn=0\r\ncbKind=2\r\n"));
    EXPECT_FALSE(bytes.contains("\r\n\r\n\r\n")); // one blank line between sections

    // Resetting to defaults first means any restored value can only have come from the file.
    for (TFixturePage* page : Pages()) {
        page->ClearFields();
        page->SetDefaults();
    }
    comPort.setCurrentText("COM1");
    masterKey.setText("9999");
    debugMemo.setChecked(false);
    history.clear();
    aTests.clear();

    ASSERT_EQ(LoadSettingsFile(path, targets), "");
    for (qsizetype i = 0; i < saved.size(); ++i)
        EXPECT_EQ(Snapshot(*Pages()[i]), saved[i]) << Pages()[i]->PageName().toStdString();
    EXPECT_EQ(comPort.currentText(), "COM7");
    EXPECT_EQ(masterKey.EditText(), "0042");
    EXPECT_TRUE(debugMemo.isChecked());
    EXPECT_FALSE(debugLog.isChecked());
    EXPECT_EQ(history, "1");
    EXPECT_EQ(aTests, "Тест");
    // The system events page is read before the ADC page, though written after it.
    EXPECT_EQ(loadOrder, QStringList({"formCommon", "formLAN", "formKeys", "formHistory", "formShleif",
                                      "formRazd", "formATests", "formACP"}));
}

TEST_F(SettingsFixture, SaveKeepsWhatTheProgramDoesNotWrite) {
    const QString path = Path("settings.ini");
    // LF line ends, a comment, foreign sections, an unknown key inside a page section, and the
    // Update section all have to survive the save.
    WriteBytes(path, "; vendor note\n[Vendor]\nkey=value\n\n[formCommon]\nextraKey=7\netCode1=old\n\n"
                     "[Update]\nUpdatePanelVersion=qomzer\n");
    common.etCode1->setText("0077");
    ASSERT_EQ(SaveSettingsFile(path, targets), "");

    TIniFile file;
    ASSERT_EQ(file.Open(path), "");
    EXPECT_EQ(file.ReadString("Vendor", "key"), "value");
    EXPECT_EQ(file.ReadString("formCommon", "extraKey"), "7");
    EXPECT_EQ(file.ReadString("formCommon", "etCode1"), "0077");
    // Existing keys keep their place and new sections go after the existing ones, so Connect
    // follows Update.
    EXPECT_EQ(file.Keys("formCommon").first(), "extraKey");
    EXPECT_EQ(file.Sections().mid(0, 4), QStringList({"Vendor", "formCommon", "Update", "Connect"}));
    EXPECT_TRUE(ServiceModeEnabled(file));
    // The leading comment is kept but rewritten with CRLF.
    EXPECT_TRUE(ReadBytes(path).startsWith("; vendor note\r\n"));
}

TEST_F(SettingsFixture, FileWithoutKeysAppliesAbsentKeyRules) {
    int seed = 0;
    for (TFixturePage* page : Pages())
        FillPage(*page, ++seed);
    const QString path = Path("connect.ini");
    // The Connect section has only a port, and formCommon is present but empty, so every field of
    // every page takes its absent-key rule.
    WriteBytes(path, "[Connect]\nComPort=COM3\n[formCommon]\n");
    QStringList logged;
    ASSERT_EQ(LoadSettingsFile(path, targets, [&](const QString& line) { logged << line; }), "");
    // The log names the pages that took the rules.
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains("«Общие настройки» (")) << logged[0].toStdString();
    EXPECT_TRUE(logged[0].contains("«Коды» (")) << logged[0].toStdString();
    seed = 0;
    for (TFixturePage* page : Pages()) {
        ++seed;
        // Edit boxes take their Hint, masked edits and spin edits stay, check boxes clear (the Hint
        // "true" plays no part), radio buttons take their Hint, combo boxes the first item.
        EXPECT_EQ(Snapshot(*page), QStringList({"0050", QString::number(100 + seed), "0", "0", "rbOn", "0",
                                                "0", QString::number(40 + seed)}));
    }
    EXPECT_EQ(comPort.currentText(), "COM3");
    // A missing MasterKey does not keep the previous text; it sets the key edit to 6183.
    EXPECT_EQ(masterKey.EditText(), "6183");
}

TEST_F(SettingsFixture, StoredValuesOutsideTheUsualOnes) {
    FillPage(common, 5);
    common.rbOn->click();
    const QString path = Path("odd.ini");
    // Section and key names in other letter cases, empty values, an out-of-range index and
    // non-numeric values. Traced: ETCODE1= gives "", cbKind=9 gives -1, cbIndex=x gives 0, rbOn=no
    // leaves the Hint rbOn, cbFlag=2 checks the box, the empty seCount keeps 45 from seed 5, and
    // the absent cbSyr clears.
    WriteBytes(path, "[FORMCOMMON]\nETCODE1=\nmeDelay=7\nseCount=\ncbKind=9\ncbIndex=x\n"
                     "rbOff=-1\nrbOn4=0\nrbOn=no\ncbFlag=2\n");
    ASSERT_EQ(LoadSettingsFile(path, targets), "");
    // A present empty value is a value; an out-of-range index selects nothing; a value that is not
    // a number counts as absent (radio: its Hint; combo: first item); names match in any case.
    EXPECT_EQ(Snapshot(common), QStringList({"", "7  ", "0", "1", "rbOn", "-1", "0", "45"}));
}

// An empty ComPort or a missing Connect section keeps the current port, while a missing MasterKey
// still gives 6183.
TEST_F(SettingsFixture, ConnectKeys) {
    const struct {
        const char* file;
        const char* port;
        const char* key;
    } cases[] = {
        {"[Connect]\nComPort=\n[formCommon]\n", "COM9", "6183"},
        {"[formCommon]\n", "COM9", "6183"},
        {"[Connect]\nComPort=COM4\nMasterKey=0042\n[formCommon]\n", "COM4", "0042"},
    };
    for (const auto& c : cases) {
        comPort.setCurrentText("COM9");
        masterKey.setText("1111");
        const QString path = Path("connect.ini");
        WriteBytes(path, c.file);
        ASSERT_EQ(LoadSettingsFile(path, targets), "");
        EXPECT_EQ(comPort.currentText(), c.port) << c.file;
        EXPECT_EQ(masterKey.EditText(), c.key) << c.file;
    }
}

// A file with no page's section (empty, foreign, another program's) changes nothing.
TEST_F(SettingsFixture, AFileWithoutSettingsIsRefusedAndChangesNothing) {
    // An empty file, one with only Connect, one whose lines form no sections, and binary bytes.
    // The explicit length 13 keeps the embedded NUL and everything after it.
    const QByteArray files[] = {"", "[Connect]\nComPort=COM4\nMasterKey=0042\n",
                                ":10000000FFFFFFFF\n:00000001FF\n",
                                QByteArray("\x00\x01\xfe\xff garbage", 13)};
    for (const QByteArray& file : files) {
        FillPage(common, 7);
        comPort.setCurrentText("COM9");
        const QStringList before = Snapshot(common);
        const QString path = Path("foreign.ini");
        WriteBytes(path, file);
        const QString error = LoadSettingsFile(path, targets);
        // Refusal is detected by the message text ("no settings of any page"). No field, not even
        // the port, may change.
        EXPECT_TRUE(error.contains("нет настроек ни одной страницы")) << error.toStdString();
        EXPECT_EQ(Snapshot(common), before);
        EXPECT_EQ(comPort.currentText(), "COM9");
    }
}

// A backup gives the panel's settings back; the port and key it was saved with are another
// connection's business.
TEST_F(SettingsFixture, ABackupLoadsWithoutItsPortAndKey) {
    const QByteArray file = "[Connect]\r\nComPort=COM4\r\nMasterKey=0042\r\n[formCommon]\r\netCode1=4321\r\n";
    const struct {
        const char* name;
        const char* port;
        const char* key;
    } cases[] = {
        {"Объект 0050 2024-05-01 09-03-07 №3.ini", "COM9", "1111"},
        {"Объект 0050 2024-05-01 09-03-07.ini", "COM9", "1111"},
        {"Объект 0050 заметки.ini", "COM4", "0042"}, // no backup's name
    };
    for (const auto& c : cases) {
        comPort.setCurrentText("COM9");
        masterKey.setText("1111");
        common.etCode1->clear();
        const QString path = Path(QString::fromUtf8(c.name));
        WriteBytes(path, file);
        ASSERT_EQ(LoadSettingsFile(path, targets), "");
        EXPECT_EQ(comPort.currentText(), c.port) << c.name;
        EXPECT_EQ(masterKey.EditText(), c.key) << c.name;
        EXPECT_EQ(common.etCode1->text(), "4321") << c.name;
    }
}

TEST_F(SettingsFixture, DebugEntriesAreTriggeredOnlyToTick) {
    const struct {
        const char* stored;
        bool before;
        bool after;
        int triggers;
    } cases[] = {{"1", false, true, 1}, {"1", true, true, 0}, {"0", true, true, 0}, {"", false, false, 0}};
    for (const auto& c : cases) {
        debugMemo.setChecked(c.before);
        int triggers = 0;
        const auto connection =
            QObject::connect(&debugMemo, &QAction::triggered, [&triggers] { ++triggers; });
        const QString path = Path("debug.ini");
        WriteBytes(path, QByteArray("[Debug]\nMemo=") + c.stored + "\n[formCommon]\n");
        ASSERT_EQ(LoadSettingsFile(path, targets), "");
        // Disconnecting before the next case stops the counter from collecting triggers from later
        // loads.
        QObject::disconnect(connection);
        EXPECT_EQ(debugMemo.isChecked(), c.after) << c.stored;
        EXPECT_EQ(triggers, c.triggers) << c.stored;
    }
}

TEST_F(SettingsFixture, ServiceModeNeedsExactlyQomzerAndIsNeverWritten) {
    const struct {
        const char* file;
        bool enabled;
        bool hasKey;
    } cases[] = {
        {"[Update]\nUpdatePanelVersion=qomzer\n", true, true},
        {"[update]\nupdatepanelversion=qomzer\n", true, true},
        {"[Update]\nUpdatePanelVersion=Qomzer\n", false, true},
        {"[Update]\nUpdatePanelVersion=qomzer1\n", false, true},
        {"[Update]\n", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        const QString path = Path("current.ini");
        WriteBytes(path, c.file);
        TIniFile current;
        ASSERT_EQ(current.Open(path), "");
        EXPECT_EQ(ServiceModeEnabled(current), c.enabled) << c.file;
        SaveAllSettings(current, targets);
        ASSERT_EQ(current.Save(), "");
        TIniFile back;
        ASSERT_EQ(back.Open(path), "");
        EXPECT_EQ(back.ValueExists("Update", "UpdatePanelVersion"), c.hasKey) << c.file;
        EXPECT_EQ(ServiceModeEnabled(back), c.enabled) << c.file;
    }
}

TEST_F(SettingsFixture, OtherIniReadersSeeTheSameValues) {
    FillPage(common, 3);
    common.etCode1->setText("Тест");
    comPort.setCurrentText("COM3");
    const QString path = Path("python.ini");
    ASSERT_EQ(SaveSettingsFile(path, targets), "");

    // configparser lowercases keys and reads cp1251 here, so Cyrillic must be written in that
    // encoding to read back unchanged.
    const char* script = "import configparser, json, sys\n"
                         "cp = configparser.ConfigParser(interpolation=None)\n"
                         "cp.read(sys.argv[1], encoding='cp1251')\n"
                         "print(json.dumps({s: dict(cp[s]) for s in cp.sections()}))\n";
    QProcess python;
    python.start("python3", {"-c", script, path});
    // The test is skipped, not failed, on machines without python3.
    if (!python.waitForStarted())
        GTEST_SKIP() << "python3 is not available";
    ASSERT_TRUE(python.waitForFinished());
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    const QJsonObject parsed = QJsonDocument::fromJson(python.readAllStandardOutput()).object();

    TIniFile ours;
    ASSERT_EQ(ours.Open(path), "");
    ASSERT_EQ(parsed.keys().size(), ours.Sections().size());
    for (const QString& section : ours.Sections()) {
        const QJsonObject values = parsed.value(section).toObject();
        EXPECT_EQ(values.size(), ours.Keys(section).size()) << section.toStdString();
        for (const QString& key : ours.Keys(section))
            EXPECT_EQ(values.value(key.toLower()).toString(), ours.ReadString(section, key))
                << section.toStdString() << "/" << key.toStdString();
    }
    EXPECT_EQ(parsed.value("formCommon").toObject().value("etcode1").toString(), "Тест");
}

namespace {

// Lowers the file size limit for this process; root is held by it as well as anyone.
class TFileSizeLimit {
  public:
    // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of killing the test
    // process. Only the soft limit is lowered; the hard limit is kept so the destructor can
    // restore the old value.
    explicit TFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the old limit and then the old handler; the return values of both calls are
    // ignored.
    ~TFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

  private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = SIG_DFL;
};

} // namespace

TEST_F(SettingsFixture, FailedSaveNamesTheFileAndKeepsTheOldOne) {
    const QString folder = Path("locked");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/settings.ini";
    const QByteArray old = "[Vendor]\nkey=old value\n";
    WriteBytes(path, old);
    common.etCode1->setText("0077");

    // A read-only folder blocks creating files beside settings.ini. The probe shows whether that
    // holds, since root ignores the mode bits.
    ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0555), 0);
    QFile probe(folder + "/probe");
    const bool permissionsHold = !probe.open(QIODevice::WriteOnly);
    probe.remove();
    QString error;
    QString reason;
    if (permissionsHold) {
        error = SaveSettingsFile(path, targets);
        reason = QString::fromLocal8Bit(std::strerror(EACCES));
    } else {
        // Running as root: permissions do not stop the write, a file size limit does.
        TFileSizeLimit limit(16);
        error = SaveSettingsFile(path, targets);
        reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    }
    // Write access is restored so QTemporaryDir can delete the folder afterwards.
    chmod(QFile::encodeName(folder).constData(), 0755);

    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();
    EXPECT_TRUE(error.contains(reason, Qt::CaseInsensitive)) << error.toStdString();
    // The old file is byte-for-byte intact, and the listing (hidden files included) shows no
    // partial or temporary file left behind.
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"settings.ini"}));
}

TEST_F(SettingsFixture, ReadErrorsNameTheFile) {
    const QString missing = Path("missing.ini");
    const QString error = LoadSettingsFile(missing, targets);
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(missing))) << error.toStdString();
    TIniFile ini;
    // TIniFile treats a missing file as empty, but LoadSettingsFile reports it. A directory is an
    // error for both.
    EXPECT_EQ(ini.Open(missing), ""); // program files may not exist yet
    const QString folder = Path("folder.ini");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(ini.Open(folder).contains(QDir::toNativeSeparators(folder)));
    // A file that cannot be read is not replaced by a save.
    EXPECT_NE(SaveSettingsFile(folder, targets), "");
}

TEST(FileDialogFilters, DescriptionsGetTheirPatterns) {
    // Input is description|pattern pairs. A description that already has parentheses is kept as it
    // is. Otherwise the pattern is appended in parentheses with ';' replaced by a space, so
    // "Tables|*.xls;*.csv" becomes "Tables (*.xls *.csv)".
    EXPECT_EQ(FileDialogFilters(u"Файл настроек(*.ini)|*.ini"), QStringList{"Файл настроек(*.ini)"});
    EXPECT_EQ(FileDialogFilters(u"Файл настроек (*.ini)|*.ini|Все файлы (*.*)|*.*"),
              (QStringList{"Файл настроек (*.ini)", "Все файлы (*.*)"}));
    EXPECT_EQ(FileDialogFilters(u"Text Files|*.txt"), QStringList{"Text Files (*.txt)"});
    EXPECT_EQ(FileDialogFilters(u"Tables|*.xls;*.csv"), QStringList{"Tables (*.xls *.csv)"});
}

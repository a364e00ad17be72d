/*
 * Shared test data for panel states and settings files, plus helpers that patch settings bytes and
 * cut recorded wire transcripts. Each case in PanelCases changes only the fields it names on a
 * sim::PanelState that the caller passes in, so the "factory" case leaves that state as it was
 * given. Edited applies TEdit triples to a settings file's bytes in list order, and WrittenEdits
 * and FileCases supply such lists. Transcript keeps only the "+" lines of a line list, while
 * WrittenLines cuts a recorded write transcript between its last "+ferFFFF\n" and the "+rb\n" that
 * ends it. The case lists are function-local statics, built on the first call and returned by
 * reference.
 */
#pragma once

// The panel states the golden files were recorded in: the same states give the same files and lines
// whichever layer reads them.

#include "sim/PanelState.h"

#include "support/Files.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Panel states the reads and writes are recorded in.
struct TPanelCase {
    // The case's label; set applies the case's changes to a state the caller supplies.
    const char* name;
    std::function<void(sim::PanelState&)> set;
};

inline const std::vector<TPanelCase>& PanelCases() {
    // Built once on the first call, so the returned reference stays valid for the rest of the
    // program.
    static const std::vector<TPanelCase> cases{
        {"factory", [](sim::PanelState&) {}},
        {"fire",
         [](sim::PanelState& s) {
             s.partitions[0].fire = true;
             s.partitions[0].quick1 = true;
             s.partitions[1].allDay = true;
             s.partitions[1].siren = true;
             s.partitions[2].state = '1';
             s.partitions[2].exitDelay = 45;
             s.partitions[3].emptyLog = true;
             s.partitions[3].quick2 = true;
             s.exitButtonMask = 0x05;
             s.eventsPerPartition = 12;
             s.sirenSeconds = 90;
             s.sirenOffOnCancel = true;
             // Each brace list fills a zone's members positionally, in the zone type's declaration
             // order.
             s.zones[0] = {'1', '1', '0', "110", 0};
             s.zones[1] = {'0', '0', '1', "133", 20};
             s.zones[2] = {'2', '1', '2', "130", 35};
             s.zones[3] = {'1', '0', '5', "150", 255};
             s.faultCode = "1373";
             s.programmingCode = "4321";
             s.codeCount = 3;
             s.codeEntries[0] = "1234030";
             s.codeEntries[1] = "0042201";
             s.codeEntries[2] = "9999010";
         }},
        {"network",
         [](sim::PanelState& s) {
             s.objectNumber = "1234";
             s.alarmButtonMode = '2';
             s.siren = true;
             s.loopType = '1';
             // Only the threshold row at index 1 is set; the other rows keep the values they had
             // in the state passed in.
             s.thresholds[1] = {20, 200, 300, 500, 700};
             s.resistorRecord = "08050A0A0A0A05050AFF";
             s.networkPassword = "Secret12";
             s.serverAddress = "C0A80114";
             s.serverPort = "1F90";
             s.macAddress = "0012A3B4C5D6";
             s.panelAddress = "0A000002";
             s.subnetMask = "FFFF0000";
             s.gateway = "0A000001";
             s.services = "7";
             s.systemEvents.autotestCount = 2;
             s.systemEvents.autotestHours = {6, 18, 0};
             s.systemEvents.autotestMinutes = {30, 5, 0};
             s.systemEvents.extraAutotestHours = 24;
             s.systemEvents.restartEvent = true;
             s.systemEvents.mainsEvents = "110";
             s.systemEvents.mainsDelayMinutes = 60;
             s.codeCount = 10;
             // Each entry is a four-digit number and a three-character suffix; for example, n=0
             // gives "1000011", n=1 gives "11113F0" and n=9 gives "19993F0".
             for (int n = 0; n < 10; ++n)
                 s.codeEntries[size_t(n)] = std::to_string(1000 + 111 * n) + (n % 2 ? "3F0" : "011");
         }},
    };
    return cases;
}

// A settings file with some keys set otherwise: {section, key, value} in cp1251 bytes.
struct TEdit {
    const char* section;
    const char* key;
    const char* value;
};

inline QByteArray Edited(QByteArray file, const std::vector<TEdit>& edits) {
    for (const TEdit& edit : edits) {
        // The header must end in "\r\n", so a file with bare "\n" line ends never matches a
        // section.
        const QByteArray header = QByteArray("[") + edit.section + "]\r\n";
        const qsizetype section = file.indexOf(header);
        // A missing section is recorded as a test failure naming the section.
        EXPECT_GE(section, 0) << edit.section;
        // The leading "\n" anchors the key at a line start, and the trailing "=" stops a prefix
        // match, so "\nmeIN1=" does not match the line "meIN10=...".
        const QByteArray key = QByteArray("\n") + edit.key + "=";
        // The search starts at the header's own final "\n", so the section's first key is found
        // too; the first match after the header is taken, wherever it lies.
        const qsizetype at = file.indexOf(key, section + header.size() - 1);
        EXPECT_GE(at, 0) << edit.section << " " << edit.key;
        const qsizetype valueStart = at + key.size();
        // The value runs to the next '\r', so its "\r\n" stays in place; for "meIN1=015\r\n" with
        // the value "040", the three bytes "015" are replaced.
        const qsizetype end = file.indexOf('\r', valueStart);
        file.replace(valueStart, end - valueStart, edit.value);
    }
    return file;
}

// The values of each page a write-all of a read file is recorded with, changed.
inline const std::vector<TEdit>& WrittenEdits() {
    // Each triple names a section, a key and the value that Edited writes in place of that key's
    // value.
    static const std::vector<TEdit> edits{{"formCommon", "cbSyr", "1"},    {"formLAN", "mePort", "08080"},
                                          {"formKeys", "etCode2", "2468"}, {"formKeys", "cbRazd24", "1"},
                                          {"formRazd", "etSyr", "045"},    {"formShleif", "meIN6", "005"},
                                          {"formATests", "ewi", "030"}};
    return edits;
}

// Loaded files whose values the page rules act on, across pages.
struct TFileCase {
    const char* name;
    std::vector<TEdit> edits;
};

inline const std::vector<TFileCase>& FileCases() {
    static const std::vector<TFileCase> cases{
        {"fire-partition",
         {{"formRazd", "cbFire1", "1"},
          {"formRazd", "cbQuick11", "1"},
          {"formRazd", "cbSiren1", "1"},
          {"formRazd", "meIN1", "040"},
          {"formShleif", "cbRazdNum1", "0"},
          {"formShleif", "meIN1", "015"},
          {"formShleif", "cbAdemco1", "3"}}},
        {"allday-partition",
         {{"formRazd", "cb24h2", "1"},
          {"formRazd", "cbQuick22", "1"},
          {"formRazd", "meIN2", "020"},
          {"formShleif", "cbRazdNum2", "1"},
          {"formShleif", "cbRazdNum3", "1"},
          {"formShleif", "meIN2", "030"},
          {"formShleif", "meIN3", "010"},
          {"formShleif", "cbNorm3", "1"}}},
        {"both-kinds",
         {{"formRazd", "cbFire3", "1"},
          {"formRazd", "cb24h3", "1"},
          {"formRazd", "cb24h4", "1"},
          {"formRazd", "CheckBox3", "1"},
          {"formRazd", "CheckBox4", "1"},
          {"formRazd", "cbWithoutLimit", "1"},
          {"formShleif", "cbRazdNum4", "2"},
          {"formShleif", "cbRazdNum5", "3"},
          {"formShleif", "meIN4", "100"},
          {"formShleif", "meIN5", "255"},
          {"formShleif", "cbCode", "1"},
          {"formShleif", "rzt0", "0"},
          {"formShleif", "rzt1", "1"}}},
        {"codes",
         {{"formKeys", "meMCode", "1357"},
          {"formKeys", "etCode1", "1111"},
          {"formKeys", "cbRazd11", "1"},
          {"formKeys", "cbRazd12", "1"},
          {"formKeys", "etCode2", "2222"},
          {"formKeys", "etCode3", "0000"},
          {"formKeys", "cbRazd33", "1"},
          {"formKeys", "etCode4", "4444"},
          {"formKeys", "cbRazd46", "1"},
          {"formKeys", "etCode7", "7777"},
          {"formKeys", "cbRazd71", "1"},
          {"formKeys", "cbRazd75", "1"}}},
    };
    return cases;
}

// The "+" lines a panel received, one a line, as the wire transcripts hold them.
inline QByteArray Transcript(const std::vector<std::string>& lines) {
    // Lines that do not start with '+', empty ones included, are dropped, and each kept line ends
    // in "\n".
    QByteArray text;
    for (const std::string& line : lines) {
        if (!line.empty() && line[0] == '+')
            text += QByteArray::fromStdString(line) + '\n';
    }
    return text;
}

// What a write-all of a state's read file sends once its backup read is done: the recorded lines
// after the read's last record, before the restart.
inline QByteArray WrittenLines(const char* state) {
    const QByteArray recorded =
        ReadBytes(QStringLiteral(ORVEL_GOLDEN_DIR "/write-%1.wire").arg(QLatin1String(state)));
    const QByteArray readEnd = "+ferFFFF\n";
    // Only the text after the last occurrence of the marker is taken.
    const qsizetype at = recorded.lastIndexOf(readEnd);
    EXPECT_GE(at, 0) << state;
    // Example: "...+ferFFFF\n+A\n+rb\n" leaves "+A\n+rb\n" here, and "+A\n" after the chop below.
    QByteArray written = recorded.mid(at + readEnd.size());
    EXPECT_TRUE(written.endsWith("+rb\n")) << state;
    // sizeof counts the terminating NUL, so subtracting 1 gives the 4 bytes of "+rb\n".
    written.chop(qsizetype(sizeof("+rb\n") - 1));
    return written;
}

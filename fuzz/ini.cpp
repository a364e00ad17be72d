// The INI file: any bytes opened, every value read in every way, saved and opened again with nothing
// changed; then a value written, saved and read back as written.
#include "FuzzSupport.h"

#include "text/Cp1251.h"
#include "text/IniFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

namespace {

struct TSnapshot {
    QStringList sections;
    QList<QStringList> keys;
    QList<QStringList> values;
    bool operator==(const TSnapshot&) const = default;
};

TSnapshot Snapshot(const TIniFile& ini) {
    TSnapshot s;
    // A section without a name and without keys holds nothing, and a save leaves it out; one with
    // keys is written first, where a file can hold it without a "[]" line.
    for (const QString& section : ini.Sections()) {
        if (!section.isEmpty())
            s.sections.append(section);
        else if (!ini.Keys(section).isEmpty())
            s.sections.prepend(section);
    }
    for (const QString& section : s.sections) {
        FUZZ_CHECK(ini.SectionExists(section), Shown(section));
        s.keys.append(ini.Keys(section));
        QStringList values;
        for (const QString& key : s.keys.back()) {
            FUZZ_CHECK(ini.ValueExists(section, key), Shown(section) + QLatin1Char('/') + Shown(key));
            values.append(ini.ReadString(section, key, QStringLiteral("\x01missing")));
            bool ok = false;
            const int number = ToCp1251(values.back()).trimmed().toInt(&ok); // ASCII blanks only
            const int read = ini.ReadInteger(section, key, -7);
            // A value that reads as a decimal integer is that integer.
            FUZZ_CHECK(!ok || read == number, Shown(values.back()));
            (void)ini.ReadBool(section, key, false);
        }
        s.values.append(values);
    }
    return s;
}

QString Describe(const TSnapshot& s) {
    QString out;
    for (qsizetype i = 0; i < s.sections.size(); ++i) {
        out += QLatin1Char('[') + Shown(s.sections[i]) + QStringLiteral("] ");
        for (qsizetype k = 0; k < s.keys[i].size(); ++k)
            out += Shown(s.keys[i][k]) + QLatin1Char('=') + Shown(s.values[i][k]) + QLatin1Char(' ');
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(16);
    const std::string key = input.ConsumeRandomLengthString(16);
    const std::string value = input.ConsumeRandomLengthString(64);
    const std::string file = input.ConsumeRemainingBytesAsString();

    const QString path = dir.filePath(QStringLiteral("fuzz.ini"));
    {
        QFile out(path);
        FUZZ_CHECK(out.open(QIODevice::WriteOnly | QIODevice::Truncate), path);
        out.write(file.data(), qint64(file.size()));
    }
    TIniFile ini;
    FUZZ_CHECK(ini.Open(path).isEmpty() && ini.Readable(), path);
    const TSnapshot first = Snapshot(ini);

    // Saved and opened again, the file holds what it held.
    FUZZ_CHECK(ini.Save().isEmpty(), path);
    TIniFile reopened;
    FUZZ_CHECK(reopened.Open(path).isEmpty(), path);
    const TSnapshot second = Snapshot(reopened);
    FUZZ_CHECK(first == second, Describe(first) + QStringLiteral(" became ") + Describe(second));

    // A value written is read back as written, line breaks and NULs as blanks, and survives a save.
    const QString sectionName =
        LineText(reinterpret_cast<const std::uint8_t*>(section.data()), section.size());
    const QString keyName = LineText(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
    QString written = LineText(reinterpret_cast<const std::uint8_t*>(value.data()), value.size());
    // The program writes under names of its components: letters, digits, "_".
    static const QRegularExpression kName(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_]+")));
    if (!kName.match(sectionName).hasMatch() || !kName.match(keyName).hasMatch())
        return 0;
    reopened.WriteString(sectionName, keyName, written);
    for (QChar& c : written) {
        if (c == u'\r' || c == u'\n' || c == QChar(0)) // a value is one line of a text file
            c = u' ';
    }
    const QString read = reopened.ReadString(sectionName, keyName);
    FUZZ_CHECK(read == written, Shown(written) + QStringLiteral(" read as ") + Shown(read));
    FUZZ_CHECK(reopened.Save().isEmpty(), path);
    TIniFile third;
    FUZZ_CHECK(third.Open(path).isEmpty(), path);
    // Blanks and tabs at the ends of a line are not significant in the format.
    const QString saved = third.ReadString(sectionName, keyName);
    FUZZ_CHECK(saved == WithoutEdgeBlanks(written),
               Shown(Shown(sectionName) + u'/' + Shown(keyName) + u'=' + written) +
                   QStringLiteral(" saved as ") + Shown(saved));
    return 0;
}

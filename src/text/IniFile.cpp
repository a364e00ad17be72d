#include "text/IniFile.h"

#include "text/Cp1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// Raw bytes in and out: the file's code page is handled here with cp1251, not by the library.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <algorithm>
#include <string>

struct TIniFile::TData {
    // Case-insensitive names (CSimpleIniCaseA would be the case-sensitive one), one value per key,
    // no multi-line values, "key=value" without blanks.
    CSimpleIniA ini{false, false, false};
    TData() { ini.SetSpaces(false); }
};

namespace {

QString ReadError(const QString& path, const QString& reason) {
    return QStringLiteral("Не удалось прочитать файл \"%1\": %2").arg(QDir::toNativeSeparators(path), reason);
}

QString WriteError(const QString& path, const QString& reason) {
    return QStringLiteral("Не удалось записать файл \"%1\": %2").arg(QDir::toNativeSeparators(path), reason);
}

// One line per value: a line break would start a new key in the file.
QString OneLine(QString value) {
    for (QChar& c : value) {
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            c = u' ';
    }
    return value;
}

// A line that opens a section with "[" but never closes it is no section line. The library skips
// it, yet lets the name it began stand as the section of the keys that follow, a name with a line
// break in it that a save cannot write back. Such lines are blanked before the library reads the
// text, so their keys stay in the section before them.
void BlankUnclosedSectionLines(QByteArray& bytes) {
    const qsizetype size = bytes.size();
    for (qsizetype start = 0; start < size;) {
        qsizetype end = start;
        while (end < size && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        qsizetype first = start;
        while (first < end && (bytes[first] == ' ' || bytes[first] == '\t'))
            ++first;
        if (first < end && bytes[first] == '[' &&
            !QByteArrayView(bytes).sliced(first, end - first).contains(']'))
            std::fill(bytes.begin() + first, bytes.begin() + end, ' ');
        start = end + 1;
    }
}

} // namespace

TIniFile::TIniFile() : m_data(std::make_unique<TData>()) {}

TIniFile::~TIniFile() = default;

QString TIniFile::Open(const QString& path, TIniOpen mode) {
    m_path = path;
    m_data = std::make_unique<TData>();
    m_readable = true;
    if (mode == TIniOpen::Replace || (mode == TIniOpen::MissingIsEmpty && !QFileInfo::exists(path)))
        return {};
    m_readable = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ReadError(path, file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return ReadError(path, file.errorString());
    BlankUnclosedSectionLines(bytes);
    if (m_data->ini.LoadData(bytes.constData(), size_t(bytes.size())) < 0) {
        m_data = std::make_unique<TData>();
        return ReadError(path, QStringLiteral("недостаточно памяти"));
    }
    m_readable = true;
    return {};
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const {
    const char* value =
        m_data->ini.GetValue(ToCp1251(section).constData(), ToCp1251(key).constData(), nullptr);
    return value ? FromCp1251(QByteArrayView(value)) : defaultValue;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
    const char* value =
        m_data->ini.GetValue(ToCp1251(section).constData(), ToCp1251(key).constData(), nullptr);
    if (!value)
        return defaultValue;
    bool ok = false;
    const int number = QByteArray(value).trimmed().toInt(&ok, 10);
    return ok ? number : defaultValue;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    m_data->ini.SetValue(ToCp1251(section).constData(), ToCp1251(key).constData(),
                         ToCp1251(OneLine(value)).constData());
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const {
    return m_data->ini.KeyExists(ToCp1251(section).constData(), ToCp1251(key).constData());
}

bool TIniFile::SectionExists(const QString& section) const {
    return m_data->ini.SectionExists(ToCp1251(section).constData());
}

QStringList TIniFile::Sections() const {
    CSimpleIniA::TNamesDepend names;
    m_data->ini.GetAllSections(names);
    names.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList result;
    for (const auto& entry : names)
        result.append(FromCp1251(QByteArrayView(entry.pItem)));
    return result;
}

QStringList TIniFile::Keys(const QString& section) const {
    CSimpleIniA::TNamesDepend names;
    m_data->ini.GetAllKeys(ToCp1251(section).constData(), names);
    names.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList result;
    for (const auto& entry : names)
        result.append(FromCp1251(QByteArrayView(entry.pItem)));
    return result;
}

QString WriteFileAtomically(const QString& path, const QByteArray& bytes, bool ownerOnly) {
    // Unbuffered: Qt 6.4's commit() ignores a failure of the final buffer flush and renames a
    // truncated file into place. Written directly, a short write shows here and the next call
    // reports the system's reason (file too large, disk full).
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return WriteError(path, file.errorString());
    if (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return WriteError(path, reason);
    }
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            return WriteError(path, reason);
        }
        done += written;
    }
    if (!file.commit())
        return WriteError(path, file.errorString());
    return {};
}

QString TIniFile::Save() const {
    if (m_path.isEmpty())
        return WriteError(m_path, QStringLiteral("файл не задан"));
    std::string text;
    if (m_data->ini.Save(text, false) < 0)
        return WriteError(m_path, QStringLiteral("недостаточно памяти"));
    // Windows line ends and one blank line between sections: the layout INI files have on Windows,
    // where the tool's files are also opened by hand.
    QByteArray bytes = QByteArray::fromStdString(text);
    bytes.replace("\r\n", "\n");
    while (bytes.contains("\n\n\n"))
        bytes.replace("\n\n\n", "\n\n");
    bytes.replace("\n", "\r\n");
    return WriteFileAtomically(m_path, bytes, true);
}

/*
 * Checks a settings file before a write of every page. CheckSettingsForWrite reads the file twice:
 * once as raw CP1251 lines, so that TValueLines can tell each key's line, and once through
 * TIniFile for the values. It then walks each written field of each write-all page and reports
 * missing sections, missing keys and values that FieldTakes rejects. FieldTakes picks a check by
 * the field's kind: mask shape, per-key text rules, integer range or list index. FieldTakesLoaded
 * retries port and MAC values after turning blanks into zeros.
 */
#include "settings/SettingsCheck.h"

#include "settings/Common.h"
#include "settings/FieldTable.h"
#include "settings/Network.h"
#include "settings/PageTable.h"
#include "settings/SystemEvents.h"
#include "settings/Thresholds.h"
#include "settings/Zones.h"
#include "text/Cp1251.h"
#include "text/IniFile.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace {

bool Matches(const QString& pattern, const QString& text) {
    // The anchored pattern must cover the whole text, not just a part of it.
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern));
    return expression.match(text).hasMatch();
}

std::optional<int> Integer(const QString& text) {
    bool ok = false;
    // Surrounding blanks are ignored and the base is 10, so "12 " takes while "0x1F" does not.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

bool MaskedTakes(const QString& mask, const QString& text) {
    if (mask == QLatin1String(kAddressMask))
        return Matches(QStringLiteral("[0-9 ]{3} \\. [0-9 ]{3} \\. [0-9 ]{3} \\. [0-9 ]{3}"), text) &&
               EncodeAddress(text).has_value();
    if (mask == QLatin1String(kPortMask))
        return Matches(QStringLiteral("[0-9]{5}"), text) && EncodePort(text).has_value();
    if (mask == QLatin1String(kMacMask))
        return Matches(QStringLiteral("[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}"), text);
    // Number fields ("!999", "!9999"): digits, blanks where none was typed.
    QString digitsOnly = mask.section(u';', 0, 0);
    digitsOnly.remove(u'!');
    const qsizetype digits = digitsOnly.count(u'9');
    if (digits > 0 && digits == digitsOnly.size())
        return text.size() <= digits && Matches(QStringLiteral("[0-9 ]*"), text) && !text.trimmed().isEmpty();
    // Masks of any other shape are not checked.
    return true;
}

// The written text fields whose writes take only some texts.
bool TextTakes(const QString& section, const QString& key, const QString& text) {
    if (section.compare(kCommonSection, Qt::CaseInsensitive) == 0 && key == kObjectNumberField)
        return Matches(QStringLiteral("[0-9A-Fa-f]{1,4}"), text);
    if (section.compare(kNetworkSection, Qt::CaseInsensitive) == 0 && key == QLatin1String("etPswd"))
        return Matches(QStringLiteral("[0-9A-Za-z]{0,%1}").arg(kPasswordLength), text);
    if (section.compare(kSystemEventsSection, Qt::CaseInsensitive) == 0 && key == QLatin1String("caa")) {
        const auto hours = Integer(text);
        // Hours from 0 to 255 inclusive.
        return hours && *hours >= 0 && *hours <= 0xFF;
    }
    if (section.compare(kThresholdsSection, Qt::CaseInsensitive) == 0) {
        if (key.startsWith(QLatin1String("etNomZone"))) {
            // A resistor not set is empty; a set one is a whole number below 255.
            if (text.trimmed().isEmpty())
                return true;
            const auto value = Integer(text);
            return value && *value >= 0 && *value < 0xFF;
        }
        // Each other key of the thresholds section must convert through ThresholdCode.
        return ThresholdCode(text).has_value();
    }
    return true;
}

} // namespace

TValueLines::TValueLines(const QByteArray& bytes) {
    QString section;
    int number = 0;
    // Lines count from 1. Trimming also removes the '\r' of a CRLF line.
    for (const QByteArray& raw : bytes.split('\n')) {
        ++number;
        const QString line = FromCp1251(raw).trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // Section names are stored in lower case; a header line never counts as a key.
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // A line with no '=' or with nothing before it is skipped.
        if (equals > 0) {
            const QString id = section + u'\n' + line.left(equals).trimmed().toLower();
            // Only the first line of a repeated key is recorded.
            if (!m_lines.contains(id))
                m_lines.insert(id, number);
        }
    }
}

int TValueLines::Line(const QString& section, const QString& key) const {
    // QHash::value gives 0 for a key the file lacks.
    return m_lines.value(section.toLower() + u'\n' + key.toLower());
}

bool FieldTakes(const QString& section, const TFieldInfo& field, const QString& text, int itemCount) {
    switch (field.kind) {
    case TValueKind::Text:
        return TextTakes(section, QLatin1String(field.key), text);
    case TValueKind::Masked:
        return MaskedTakes(QLatin1String(field.mask), text);
    case TValueKind::Number: {
        const auto value = Integer(text);
        // Both ends of the range are inclusive.
        return value && *value >= field.minimum && *value <= field.maximum;
    }
    case TValueKind::Check:
    case TValueKind::Radio:
        // Any integer takes, not only 0 and 1.
        return Integer(text).has_value();
    case TValueKind::Choice: {
        const auto index = Integer(text);
        const QString items = QString::fromUtf8(field.items);
        // A field's own newline-separated items decide the count. Otherwise itemCount is used, and
        // -1 lets any index of 0 or more pass.
        const int count = items.isEmpty() ? itemCount : int(items.split(u'\n').size());
        // A zone in a partition its list cannot show is saved without an item; a write gives it the
        // panel's own digit back.
        if (index == -1 && section.compare(kZonesSection, Qt::CaseInsensitive) == 0 &&
            QLatin1String(field.key).startsWith(QLatin1String("cbRazdNum")))
            return true;
        // With items "a\nb\nc", "2" takes, while "3" and "-1" do not.
        return index && *index >= 0 && (count < 0 || *index < count);
    }
    }
    return true;
}

bool FieldTakesLoaded(const QString& section, const TFieldInfo& field, const QString& text, int itemCount) {
    if (FieldTakes(section, field, text, itemCount))
        return true;
    const QLatin1String mask(field.mask);
    // Only the port and MAC masks get a length; for any other mask the length is 0, so there is no
    // retry.
    const int length = mask == QLatin1String(kPortMask)  ? kPortDigits
                       : mask == QLatin1String(kMacMask) ? int(QLatin1String("00:00:00:00:00:00").size())
                                                         : 0;
    if (field.kind != TValueKind::Masked || length == 0 || text.size() > length)
        return false;
    // The MAC "0:11:22:33:44:55" (16 characters) pads to " 0:11:…" and becomes
    // "00:11:22:33:44:55".
    QString zeros = text.rightJustified(length, u' ');
    zeros.replace(u' ', u'0');
    return FieldTakes(section, field, zeros, itemCount);
}

QList<TSettingsProblem> CheckSettingsForWrite(const QString& path, int catalogueItems) {
    QList<TSettingsProblem> problems;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problems.append({{}, {}, 0, QStringLiteral("Не удалось открыть файл: ") + file.errorString()});
        return problems;
    }
    const TValueLines lines(file.readAll());
    TIniFile ini;
    // A TIniFile open error likewise ends the check with one problem.
    if (const QString error = ini.Open(path, TIniOpen::MustExist); !error.isEmpty()) {
        problems.append({{}, {}, 0, error});
        return problems;
    }
    for (const TPageRow& row : kPageTable) {
        if (!row.inWriteAll)
            continue;
        const QString section = QLatin1String(row.section);
        const TPageFields* page = FindPageFields(section);
        // Pages without a field table are not checked.
        if (!page)
            continue;
        if (!ini.SectionExists(section)) {
            // A missing section is reported once, and none of its fields is checked.
            problems.append({section, {}, 0, QStringLiteral("нет раздела [%1]").arg(section)});
            continue;
        }
        for (const TFieldInfo& field : page->fields) {
            // Only the fields a write sends are checked.
            if (!field.written)
                continue;
            const QString key = QLatin1String(field.key);
            if (!ini.ValueExists(section, key)) {
                problems.append({section, key, 0, QStringLiteral("[%1] нет ключа %2").arg(section, key)});
                continue;
            }
            const QString value = ini.ReadString(section, key);
            if (FieldTakes(section, field, value, catalogueItems))
                continue;
            // The line is 0 when the raw scan did not find the key.
            const int line = lines.Line(section, key);
            problems.append({section, key, line,
                             QStringLiteral("строка %1: [%2] %3=%4 — недопустимое значение")
                                 .arg(line)
                                 .arg(section, key, value)});
        }
    }
    return problems;
}

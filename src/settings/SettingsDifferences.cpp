/*
 * Lists what a write of every page would change, for the installer to see. WriteAllDifferences
 * turns the panel's settings and the settings to be sent into per-section key and value images,
 * and SectionDifferences compares them field by field, folding each radio group into one row. For
 * the codes page it compares the codes as they will be written, then adds a row for each code that
 * no partition is marked for.
 */
#include "settings/SettingsDifferences.h"

#include "settings/AccessCodes.h"
#include "settings/FieldTable.h"
#include "settings/PageTable.h"
#include "settings/PanelSettings.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <optional>

// Fields come in first-set order, keyed by the spelling each was first set with.
TPageImage ValuesImage(const TPanelSettings& values, const QString& section) {
    TPageImage image;
    for (const TPanelSettings::TField& field : values.SectionFields(section))
        image.append({field.key, field.value});
    return image;
}

QString ShownStoredValue(TValueKind kind, const QString& stored, const QStringList& items) {
    switch (kind) {
    case TValueKind::Check:
    case TValueKind::Radio:
        // A value that HintAsBool cannot read shows as "нет".
        return HintAsBool(stored).value_or(false) ? QStringLiteral("да") : QStringLiteral("нет");
    case TValueKind::Choice: {
        bool number = false;
        const int index = stored.toInt(&number);
        // An index within the items shows the item's text, -1 shows as not selected, and anything
        // else shows as stored.
        if (number && index >= 0 && index < items.size())
            return items[index];
        if (number && index == -1)
            return QStringLiteral("(не выбрано)");
        return stored;
    }
    default:
        // A blank or empty value shows as "(пусто)".
        return stored.trimmed().isEmpty() ? QStringLiteral("(пусто)") : stored;
    }
}

QString TableShownValue(const TFieldInfo& field, const QString& stored) {
    // SkipEmptyParts makes an empty items string an empty list, so a stored index then shows as
    // the number itself.
    return ShownStoredValue(field.kind, stored,
                            QString::fromUtf8(field.items).split(u'\n', Qt::SkipEmptyParts));
}

namespace {

// A radio button's caption is its group's and its own, "group: option".
QString GroupCaption(const TFieldInfo& info) {
    const QString caption = QString::fromUtf8(info.caption);
    const qsizetype colon = caption.lastIndexOf(QStringLiteral(": "));
    // The last ": " splits the caption: "A: b: c" gives the group "A: b" here and the option "c"
    // in OptionCaption.
    return colon < 0 ? caption : caption.left(colon);
}

QString OptionCaption(const TFieldInfo& info) {
    const QString caption = QString::fromUtf8(info.caption);
    const qsizetype colon = caption.lastIndexOf(QStringLiteral(": "));
    return colon < 0 ? caption : caption.mid(colon + 2);
}

// The option a radio group holds in values (keys in lower case): its caption, "(не выбрано)" when
// none is selected, nothing when values hold none of the group.
std::optional<QString> SelectedOption(const QString& section, const QStringList& group,
                                      const QHash<QString, QString>& values) {
    bool any = false;
    for (const QString& key : group) {
        const auto it = values.constFind(key.toLower());
        if (it == values.constEnd())
            continue;
        any = true;
        // The first member that reads as set decides the option; members the values lack are
        // passed over.
        if (HintAsBool(*it).value_or(false))
            return OptionCaption(*FindFieldInfo(section, key));
    }
    return any ? std::optional<QString>(QStringLiteral("(не выбрано)")) : std::nullopt;
}

QHash<QString, QString> ByKey(const TPageImage& image) {
    QHash<QString, QString> values; // keys match without regard to letter case, as in the file
    for (const auto& [key, value] : image)
        values.insert(key.toLower(), value);
    return values;
}

} // namespace

QList<TDifference> SectionDifferences(const QString& section, const QString& pageTitle,
                                      const TPageImage& panel, const TPageImage& now,
                                      const TShownValue& shown) {
    const QHash<QString, QString> held = ByKey(panel);
    const QHash<QString, QString> sent = ByKey(now);
    QSet<QString> groupsListed;
    QList<TDifference> differences;
    for (const auto& [key, value] : now) {
        const TFieldInfo* info = FindFieldInfo(section, key);
        // The loop runs over the new image only, so a field that only the panel holds never yields
        // a row.
        if (!info || !info->written)
            continue;
        if (info->kind == TValueKind::Radio) {
            // A group is one setting: one row, the option the panel holds and the one written.
            const QStringList group = RadioGroup(*FindPageFields(section), key);
            // The group's first key stands for the whole group, so later members are skipped.
            if (group.isEmpty() || groupsListed.contains(group.first()))
                continue;
            groupsListed.insert(group.first());
            const std::optional<QString> before = SelectedOption(section, group, held);
            const QString after = SelectedOption(section, group, sent).value_or(QString());
            // A group missing from the panel image always differs, and its old value shows as
            // "неизвестно".
            if (before != after)
                differences.append(
                    {pageTitle, GroupCaption(*info), before.value_or(QStringLiteral("неизвестно")), after});
            continue;
        }
        const auto it = held.constFind(key.toLower());
        // The stored texts are compared exactly, before any shown formatting.
        if (it != held.constEnd() && *it == value)
            continue;
        differences.append({pageTitle, QString::fromUtf8(info->caption),
                            it == held.constEnd() ? QStringLiteral("неизвестно") : shown(*info, *it),
                            shown(*info, value)});
    }
    return differences;
}

QList<TDifference> UnwrittenCodes(const TPanelSettings& sent, const QString& pageTitle) {
    QList<TDifference> unwritten;
    // n counts from 0, and the row names the code with n + 1.
    for (const int n : CodesWithoutPartitions(sent)) {
        const auto code = sent.Field(kKeysSection, CodeField(n));
        unwritten.append(
            {pageTitle, QStringLiteral("Код %1 (строка %2)").arg(code->value.trimmed()).arg(n + 1),
             QStringLiteral("—"), QStringLiteral("не будет записан: не отмечен ни один раздел"), true});
    }
    return unwritten;
}

QList<TDifference> WriteAllDifferences(const TPanelSettings& panel, const TPanelSettings& sent,
                                       const TShownValue& shown) {
    QList<TDifference> differences;
    for (const TPageRow& row : kPageTable) {
        if (!row.inWriteAll)
            continue;
        const QString section = QString::fromLatin1(row.section);
        const QString title = QString::fromUtf8(row.treeText);
        const bool codes = section.compare(kKeysSection, Qt::CaseInsensitive) == 0;
        // The codes page is compared as AccessCodesAsWritten makes it; every other page is
        // compared as sent holds it.
        const TPageImage now = ValuesImage(codes ? AccessCodesAsWritten(sent) : sent, section);
        differences += SectionDifferences(section, title, ValuesImage(panel, section), now, shown);
        if (codes)
            differences += UnwrittenCodes(sent, title);
    }
    return differences;
}

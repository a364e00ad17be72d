/*
 * Converts the page's ten user-code rows between settings fields, the packed layout a write leaves
 * in the panel, and the panel's entry text. AccessCodesOf reads the fields into rows,
 * PackAccessCodes removes duplicates and compacts the rows, and AccessCodeFields turns rows back
 * into fields, which AccessCodesAsWritten ties into a round trip. A row is active only when at
 * least one partition bit is set; any other row stands for no code. AccessCodeEntry and
 * DecodeAccessCodeEntry write and read a single entry.
 */
#include "settings/AccessCodes.h"

#include "settings/PanelSettings.h"

#include "text/Digits.h"
#include "text/HexDigit.h"

#include <QStringList>

#include <algorithm>

// ---- Rows of codes ----------------------------------------------------------------------------

TAccessCode AccessCodeRow(const QString& code, quint8 partitions, bool duress) {
    // A row without partitions becomes the default row, "0000" without duress, so its code is
    // dropped.
    if (partitions == 0)
        return {};
    return {code, partitions, duress};
}

bool ProgrammingCodeClashes(const TAccessCodes& rows, const QString& programmingCode) {
    return std::any_of(rows.begin(), rows.end(),
                       [&](const TAccessCode& row) { return row.code == programmingCode; });
}

// Example: A(p1), B(no partitions), A(p2), C(p1) packs to A(p1), C(p1) followed by eight default
// rows. The later A's partitions and duress are discarded, not merged.
TAccessCodes PackAccessCodes(TAccessCodes rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].Active())
            continue;
        for (std::size_t j = i + 1; j < rows.size(); ++j) {
            if (rows[j].Active() && rows[j].code == rows[i].code)
                rows[j] = {};
        }
    }
    // Value-initialised, so every slot after the active rows is "0000" without partitions.
    TAccessCodes packed{};
    std::size_t next = 0;
    for (const TAccessCode& row : rows) {
        if (row.Active())
            packed[next++] = row;
    }
    return packed;
}

int ActiveCount(const TAccessCodes& rows) {
    return int(std::count_if(rows.begin(), rows.end(), [](const TAccessCode& row) { return row.Active(); }));
}

QString AccessCodeEntry(const TAccessCode& row) {
    // Example: code "1234" with partitions 0x03 and duress gives "1234031".
    return row.code + HexText(row.partitions, 2) + (row.duress ? QLatin1Char('1') : QLatin1Char('0'));
}

std::optional<TAccessCode> DecodeAccessCodeEntry(const QString& value) {
    const QString text = value.trimmed();
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return std::nullopt;
    bool ok = false;
    // The code must be a decimal number from 0 to 9999 followed by a blank; it is stored padded to
    // 4 digits, so "183" becomes "0183".
    const int code = text.left(blank).toInt(&ok, 10);
    if (!ok || code < 0 || code > 9999)
        return std::nullopt;
    const QString rest = text.mid(blank).trimmed();
    if (rest.size() < 2)
        return std::nullopt;
    // Everything but the last character is the hex mask. Example: "031" gives mask 0x03, meaning
    // partitions 1 and 2, and its final '1' sets duress; mask bits above the sixth are dropped.
    const uint mask = rest.chopped(1).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    TAccessCode row;
    row.code = QString::number(code).rightJustified(kCodeDigits, QLatin1Char('0'));
    row.partitions = quint8(mask & 0x3F);
    row.duress = rest.back() == QLatin1Char('1');
    return row;
}

QString CodeField(int row) {
    return QStringLiteral("etCode%1").arg(row + 1);
}

QString PartitionField(int row, int partition) {
    return QStringLiteral("cbRazd%1%2").arg(row + 1).arg(partition + 1);
}

QString DuressField(int row) {
    return QStringLiteral("cbForce%1").arg(row + 1);
}

bool CodeLeftOut(const QString& code, bool anyPartition) {
    // An empty or "0000" code never counts as left out, and it is compared after trimming.
    const QString digits = code.trimmed();
    return !anyPartition && !digits.isEmpty() && digits != QLatin1String("0000");
}

QList<int> CodesWithoutPartitions(const TPanelSettings& values) {
    QList<int> rows;
    for (int n = 0; n < kAccessCodeRows; ++n) {
        // A missing code field counts as empty and a missing box as unticked; only the value "1"
        // ticks a box.
        const auto code = values.Field(kKeysSection, CodeField(n));
        bool ticked = false;
        for (int m = 0; m < kAccessCodePartitions; ++m) {
            const auto box = values.Field(kKeysSection, PartitionField(n, m));
            ticked = ticked || (box && box->value == QLatin1String("1"));
        }
        if (CodeLeftOut(code ? code->value : QString(), ticked))
            rows << n;
    }
    return rows;
}

QString CodeNotWrittenText(const QString& code, int row) {
    return QStringLiteral("Код %1 (строка %2) не записан: не отмечен ни один раздел.")
        .arg(code.trimmed())
        .arg(row + 1);
}

TAccessCodes AccessCodesOf(const TPanelSettings& values) {
    const auto value = [&values](const QString& field) {
        const std::optional<TPanelSettings::TField> found = values.Field(kKeysSection, field);
        return found ? found->value : QString();
    };
    TAccessCodes rows;
    for (int n = 0; n < kAccessCodeRows; ++n) {
        quint8 partitions = 0;
        for (int m = 0; m < kAccessCodePartitions; ++m) {
            // Box m sets bit m, so partition 1 is bit 0.
            if (value(PartitionField(n, m)) == QLatin1String("1"))
                partitions |= quint8(1u << m);
        }
        rows[size_t(n)] =
            AccessCodeRow(value(CodeField(n)), partitions, value(DuressField(n)) == QLatin1String("1"));
    }
    return rows;
}

TPanelSettings AccessCodesAsWritten(TPanelSettings values) {
    const TAccessCodes packed = PackAccessCodes(AccessCodesOf(values));
    for (int n = 0; n < kAccessCodeRows; ++n) {
        // Every slot is written, empty ones included, so rows that packing moved up leave "0000"
        // without partitions behind them.
        for (const auto& [field, value] : AccessCodeFields(packed[size_t(n)], n))
            values.Set(kKeysSection, field, value, TOrigin::Typed);
    }
    return values;
}

QList<QPair<QString, QString>> AccessCodeFields(const TAccessCode& row, int n) {
    const auto flag = [](bool set) { return set ? QStringLiteral("1") : QStringLiteral("0"); };
    QList<QPair<QString, QString>> fields{{CodeField(n), row.code}};
    for (int m = 0; m < kAccessCodePartitions; ++m)
        fields.append({PartitionField(n, m), flag((row.partitions >> m) & 1)});
    fields.append({DuressField(n), flag(row.duress)});
    return fields;
}

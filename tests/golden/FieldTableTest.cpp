// The settings pages' field tables describe the pages as they are built: each field the page owns, in
// its order, with its kind, factory default, mask, items and range. ORVEL_FIELD_TABLE_RECORD=1
// writes the table anew from the pages, keeping the captions it holds; look at the diff before
// committing it.

#include "settings/FieldTable.h"
#include "pages/framework/fIn.h"
#include "shell/PageTable.h"
#include "support/WindowFixture.h"
#include "widgets/FieldAccess.h"
#include "widgets/MaskEdit.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QStringList>

namespace {

std::optional<TValueKind> ValueKindOf(const QWidget* control) {
    switch (FieldKindOf(control)) {
    case TFieldKind::Edit:
        return TValueKind::Text;
    case TFieldKind::MaskEdit:
        return TValueKind::Masked;
    case TFieldKind::SpinEdit:
        return TValueKind::Number;
    case TFieldKind::CheckBox:
        return TValueKind::Check;
    case TFieldKind::RadioButton:
        return TValueKind::Radio;
    case TFieldKind::ComboBox:
        return TValueKind::Choice;
    default:
        return std::nullopt;
    }
}

const char* KindName(TValueKind kind) {
    switch (kind) {
    case TValueKind::Text:
        return "Text";
    case TValueKind::Masked:
        return "Masked";
    case TValueKind::Number:
        return "Number";
    case TValueKind::Check:
        return "Check";
    case TValueKind::Radio:
        return "Radio";
    case TValueKind::Choice:
        return "Choice";
    }
    return "";
}

// The drop-downs whose items the event catalogue gives: the table does not repeat them.
bool ItemsFromCatalogue(const QString& key) {
    return key.startsWith(QStringLiteral("cbAdemco"), Qt::CaseInsensitive);
}

// Whether a write sends the field: a read-only box only shows, but for the thresholds of the ADC page,
// which its sliders set; the zones' state and type and the partitions' state are shown from the panel's
// readings and the other fields (a partition's state goes out as its kind decides).
bool Written(const QString& page, const QString& key, const QWidget* control) {
    const auto* edit = qobject_cast<const QLineEdit*>(control);
    if (key.startsWith(QStringLiteral("etState")) ||
        (page == QStringLiteral("formShleif") && key.startsWith(QStringLiteral("etType"))))
        return false;
    if (page == QStringLiteral("formACP"))
        return !key.startsWith(QStringLiteral("etKOMts"));
    return !(edit && edit->isReadOnly());
}

// A field as its page builds it, in the table's terms.
struct TShownField {
    QString key;
    TValueKind kind = TValueKind::Text;
    QString factory;
    QString mask;
    QString items;
    int minimum = 0;
    int maximum = 0;
    bool written = false;
};

std::vector<TShownField> ShownFields(const TPageForm& page, bool pageWritten) {
    std::vector<TShownField> fields;
    for (QWidget* control : page.Controls()) {
        const std::optional<TValueKind> kind = ValueKindOf(control);
        if (!kind)
            continue;
        TShownField field;
        field.key = control->objectName();
        field.kind = *kind;
        field.factory = FactoryDefault(control);
        if (const auto* masked = qobject_cast<const TMaskEdit*>(control))
            field.mask = masked->Mask();
        if (const auto* combo = qobject_cast<const QComboBox*>(control);
            combo && !ItemsFromCatalogue(field.key)) {
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
            field.items = items.join(u'\n');
        }
        if (const auto* spin = qobject_cast<const QSpinBox*>(control)) {
            field.minimum = spin->minimum();
            field.maximum = spin->maximum();
        }
        field.written = pageWritten && Written(page.PageName(), field.key, control);
        fields.push_back(field);
    }
    return fields;
}

// Captions are the table's own: a recording keeps them, and a new field gets none until it is named.
QString CaptionOf(const QString& page, const QString& key) {
    const TFieldInfo* info = FindFieldInfo(page, key);
    return info ? QString::fromUtf8(info->caption) : QString();
}

QString Literal(const QString& text) {
    QString quoted = text;
    quoted.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'"', QStringLiteral("\\\""))
        .replace(u'\n', QStringLiteral("\\n"));
    return u'"' + quoted + u'"';
}

class FieldTable : public WindowFixture {};

} // namespace

TEST_F(FieldTable, DescribesEveryPageAsItIsBuilt) {
    if (qEnvironmentVariableIsSet("ORVEL_FIELD_TABLE_RECORD")) {
        QStringList out{
            QStringLiteral(
                "// The settings pages' fields, recorded from the pages; a test holds the pages to them."),
            QString(),
            QStringLiteral("#include \"settings/FieldTable.h\""),
            QString(),
            QStringLiteral("namespace {"),
            QString()};
        QStringList pages;
        for (int position = 0; position < kPageCount; ++position) {
            const TPageForm& page = *form->Pages()[size_t(position)];
            const QString name =
                QStringLiteral("k") + page.PageName().left(1).toUpper() + page.PageName().mid(1);
            const std::vector<TShownField> fields =
                ShownFields(page, kPageTable[size_t(position)].inWriteAll);
            if (fields.empty()) { // a page of no settings fields: an empty span, as C++ has no empty arrays
                pages << QStringLiteral("    {%1, {}},").arg(Literal(page.PageName()));
                continue;
            }
            out << QStringLiteral("constexpr TFieldInfo %1[] = {").arg(name);
            for (const TShownField& f : fields) {
                out << QStringLiteral("    {%1, %2, TValueKind::%3, %4, %5, %6, %7, %8, %9},")
                           .arg(Literal(f.key), Literal(CaptionOf(page.PageName(), f.key)),
                                QLatin1String(KindName(f.kind)), Literal(f.factory), Literal(f.mask),
                                Literal(f.items))
                           .arg(f.minimum)
                           .arg(f.maximum)
                           .arg(f.written ? QStringLiteral("true") : QStringLiteral("false"));
            }
            out << QStringLiteral("};") << QString();
            pages << QStringLiteral("    {%1, %2},").arg(Literal(page.PageName()), name);
        }
        out << QStringLiteral("constexpr TPageFields kPages[] = {") << pages << QStringLiteral("};")
            << QString() << QStringLiteral("} // namespace") << QString()
            << QStringLiteral("std::span<const TPageFields> SettingsPages() {")
            << QStringLiteral("    return kPages;") << QStringLiteral("}") << QString();
        QFile file(QStringLiteral(ORVEL_SOURCE_DIR "/src/settings/FieldTables.cpp"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(out.join(u'\n').toUtf8());
    }

    const std::span<const TPageFields> tables = SettingsPages();
    ASSERT_EQ(tables.size(), size_t(kPageCount));
    for (int position = 0; position < kPageCount; ++position) {
        const TPageForm& page = *form->Pages()[size_t(position)];
        const TPageFields& table = tables[size_t(position)];
        SCOPED_TRACE(page.PageName().toStdString());
        EXPECT_EQ(QString::fromUtf8(table.section), page.PageName());
        const std::vector<TShownField> shown = ShownFields(page, kPageTable[size_t(position)].inWriteAll);
        ASSERT_EQ(table.fields.size(), shown.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            const TFieldInfo& info = table.fields[i];
            const TShownField& f = shown[i];
            SCOPED_TRACE(f.key.toStdString());
            EXPECT_EQ(QString::fromUtf8(info.key), f.key);
            EXPECT_EQ(info.kind, f.kind);
            EXPECT_EQ(QString::fromUtf8(info.factory), f.factory);
            EXPECT_EQ(QString::fromUtf8(info.mask), f.mask);
            EXPECT_EQ(QString::fromUtf8(info.items), f.items);
            EXPECT_EQ(info.minimum, f.minimum);
            EXPECT_EQ(info.maximum, f.maximum);
            EXPECT_EQ(info.written, f.written);
            EXPECT_FALSE(QString::fromUtf8(info.caption).isEmpty());
            EXPECT_EQ(FindFieldInfo(page.PageName().toUpper(), f.key.toLower()), &info);
        }
    }
    EXPECT_EQ(FindFieldInfo(QStringLiteral("formCommon"), QStringLiteral("noSuchKey")), nullptr);
}

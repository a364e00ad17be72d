/*
 * Compares what a write will send with what the panel holds, and asks the installer to confirm.
 * For each page, ConfirmWrite gathers the differences between the panel's values and the page's
 * written image, plus the access codes left out. It shows TdlgCompare only when there are any, and
 * logs the choice. UnsendableFields separately lists fields marked invalid or holding a value
 * their field does not take. Values are shown as the page's own widgets show them, falling back to
 * the field table.
 */
#include "shell/Compare.h"

#include "pages/framework/fIn.h"
#include "settings/AccessCodes.h"
#include "settings/Common.h"
#include "settings/FieldTable.h"
#include "settings/PanelSettings.h"
#include "settings/SettingsCheck.h"
#include "settings/SettingsDifferences.h"
#include "text/IniFile.h"
#include "widgets/FieldAccess.h"
#include "widgets/FieldMark.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <optional>

// ---------------------------------------------------------------------------------------------------
// Images and differences

TPageImage PageImage(TPageForm& page) {
    TPanelSettings values;
    // The values go into an empty TPanelSettings, so the image holds only what the page stores for
    // its own section.
    page.StoreValues(values);
    return ValuesImage(values, page.PageName());
}

TPageImage WrittenImage(TPageForm& page) {
    return ValuesImage(page.WrittenValues(), page.PageName());
}

TPageImage SectionImage(const TIniFile& ini, const QString& section) {
    TPageImage image;
    // Keys keep the order the file gives them.
    for (const QString& key : ini.Keys(section))
        image.append({key, ini.ReadString(section, key)});
    return image;
}

QList<TDifference> PageDifferences(const TPageForm& page, const QString& pageTitle, const TPageImage& panel,
                                   const TPageImage& now) {
    // Each value as the page's own field shows it (a list filled from the catalogue).
    return SectionDifferences(page.PageName(), pageTitle, panel, now,
                              [&page](const TFieldInfo& info, const QString& stored) {
                                  // A field the page has no widget for is shown as the field table
                                  // shows it.
                                  const QWidget* field = page.FindField(QString::fromLatin1(info.key));
                                  return field ? ShownValue(field, stored) : TableShownValue(info, stored);
                              });
}

QString ShownValue(const QWidget* field, const QString& stored) {
    // A combo box's items come from the widget itself, so a list filled at run time shows its
    // current text for an index.
    switch (FieldKindOf(field)) {
    case TFieldKind::CheckBox:
    case TFieldKind::RadioButton:
        return ShownStoredValue(TValueKind::Check, stored, {});
    case TFieldKind::ComboBox: {
        const auto* combo = static_cast<const QComboBox*>(field);
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return ShownStoredValue(TValueKind::Choice, stored, items);
    }
    default:
        return ShownStoredValue(TValueKind::Text, stored, {});
    }
}

// ---------------------------------------------------------------------------------------------------
// The setting

namespace {

const QString kOptionsSection = QStringLiteral("Options");
const QString kCompareKey = QStringLiteral("CompareBeforeWrite");
// A settings file without the key compares before each write.
constexpr bool kCompareByDefault = true;

} // namespace

bool CompareBeforeWriteEnabled(const TIniFile& current) {
    return current.ReadBool(kOptionsSection, kCompareKey, kCompareByDefault);
}

// ---------------------------------------------------------------------------------------------------
// The dialog

TdlgCompare::TdlgCompare(const QList<TDifference>& differences, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgCompare"));
    setWindowTitle(QStringLiteral("Сравнение с настройками панели"));
    auto* layout = new QVBoxLayout(this);
    const auto leftOut =
        std::count_if(differences.begin(), differences.end(), [](const TDifference& d) { return d.leftOut; });
    QString counts =
        QStringLiteral("Запись изменит в панели следующие параметры: %1.").arg(differences.size() - leftOut);
    if (leftOut > 0)
        counts += QStringLiteral(" Не будут записаны: %1.").arg(leftOut);
    auto* note =
        new QLabel(counts + QStringLiteral("\nЗначения в панели: прочитано из панели только что."), this);
    note->setObjectName(QStringLiteral("lbCompareNote"));
    layout->addWidget(note);

    // There is one row per difference, in the order given, with page, field, panel value and new
    // value.
    Table = new QTableWidget(int(differences.size()), 4, this);
    Table->setObjectName(QStringLiteral("tblDifferences"));
    Table->setHorizontalHeaderLabels({QStringLiteral("Страница"), QStringLiteral("Параметр"),
                                      QStringLiteral("Значение в панели"), QStringLiteral("Будет записано")});
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->verticalHeader()->hide();
    for (int row = 0; row < differences.size(); ++row) {
        const TDifference& d = differences[row];
        int column = 0;
        for (const QString& text : {d.page, d.field, d.panelValue, d.newValue})
            Table->setItem(row, column++, new QTableWidgetItem(text));
    }
    // Both value columns stay in view: the caption takes the room that is left, and no column
    // takes more than its share.
    Table->resizeColumnsToContents();
    // A content width above 200 pixels in the page or either value column is cut to 200; a
    // 350-pixel value column becomes 200.
    constexpr int kWidestColumn = 200;
    for (const int column : {0, 2, 3})
        Table->setColumnWidth(column, std::min(Table->columnWidth(column), kWidestColumn));
    Table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    Table->setWordWrap(false);
    // Cut text keeps both ends, and the full text shows as each cell's tool tip.
    Table->setTextElideMode(Qt::ElideMiddle);
    for (int row = 0; row < Table->rowCount(); ++row) {
        for (int column = 0; column < Table->columnCount(); ++column)
            Table->item(row, column)->setToolTip(Table->item(row, column)->text());
    }
    // The table takes the dialog's spare height.
    layout->addWidget(Table, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    WriteBtn = new QPushButton(QStringLiteral("Записать"), this);
    WriteBtn->setObjectName(QStringLiteral("WriteBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setDefault(true); // Enter writes nothing
    buttons->addWidget(WriteBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    // Write accepts and Cancel rejects; ConfirmWrite goes on only on accept.
    connect(WriteBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    resize(920, 460); // within a 1024x768 screen
}

QList<TDifference> UnwrittenCodes(TPageForm& page, const QString& pageTitle) {
    // Only the access codes page has codes to leave out; the section name is compared without
    // regard to case.
    if (page.PageName().compare(kKeysSection, Qt::CaseInsensitive) != 0)
        return {};
    return UnwrittenCodes(page.SentValues(), pageTitle);
}

QStringList UnsendableFields(const QList<QPair<TPageForm*, QString>>& pages) {
    QStringList unsendable;
    for (const auto& [page, title] : pages) {
        const QString section = page->PageName();
        const TPageFields* table = FindPageFields(section);
        // Pages with no field table are skipped entirely.
        if (!table)
            continue;
        // The checks run on the values a write of the page sends.
        const TPanelSettings values = page->SentValues();
        // A code with no partition is not sent at all; the comparison and the log say so.
        QStringList leftOut;
        if (section.compare(kKeysSection, Qt::CaseInsensitive) == 0) {
            // Keys are lowered so the match below ignores case.
            for (const int n : CodesWithoutPartitions(values))
                leftOut << CodeField(n).toLower();
        }
        for (const TFieldInfo& info : table->fields) {
            const QString key = QLatin1String(info.key);
            const QWidget* field = page->FindField(key);
            // Fields that are not written, or that the page has no widget for, are never reported.
            if (!info.written || !field)
                continue;
            const QString caption = QString::fromUtf8(info.caption);
            // An invalid mark is checked before anything else, so a left-out code whose file value
            // was rejected is still listed with that rejected text.
            if (HasFieldMark(field, TFieldMark::Invalid)) {
                unsendable
                    << QStringLiteral("«%1»: %2: в файле было «%3»").arg(title, caption, InvalidValue(field));
                continue;
            }
            if (leftOut.contains(key.toLower()))
                continue;
            const auto value = values.Field(section, key);
            // An empty object number is written as the factory one, and the page then shows it.
            if (value && section.compare(kCommonSection, Qt::CaseInsensitive) == 0 &&
                key == kObjectNumberField && value->value.trimmed().isEmpty())
                continue;
            const auto* combo = qobject_cast<const QComboBox*>(field);
            // A combo box passes its item count; any other field passes −1.
            if (value && !FieldTakes(section, info, value->value, combo ? combo->count() : -1))
                unsendable
                    << QStringLiteral("«%1»: %2: «%3»").arg(title, caption, ShownValue(field, value->value));
        }
    }
    return unsendable;
}

bool ConfirmWrite(QWidget* parent, const QList<QPair<TPageForm*, QString>>& pages,
                  const TPanelSettings& panel, const std::function<void(const QString&)>& log) {
    QList<TDifference> differences;
    for (const auto& [page, title] : pages) {
        // The panel side is the image of the page's section in the panel values; the other side is
        // what the page writes.
        differences +=
            PageDifferences(*page, title, ValuesImage(panel, page->PageName()), WrittenImage(*page));
        differences += UnwrittenCodes(*page, title);
    }
    if (differences.isEmpty()) {
        // Written all the same: the panel may have changed since.
        log(QStringLiteral("Записываемые значения не отличаются от настроек в панели; запись выполняется."));
        return true;
    }
    TdlgCompare dialog(differences, parent);
    // Closing the dialog any way other than Write also counts as a cancel.
    if (dialog.exec() != QDialog::Accepted) {
        log(QStringLiteral("Запись отменена."));
        return false;
    }
    // What the installer accepted stays in the log beside the write's backup.
    log(QStringLiteral("Записываются изменения (%1):").arg(differences.size()));
    for (const TDifference& d : differences)
        log(QStringLiteral("  %1: %2: %3 -> %4").arg(d.page, d.field, d.panelValue, d.newValue));
    return true;
}

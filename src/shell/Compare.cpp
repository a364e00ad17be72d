#include "shell/Compare.h"

#include "pages/framework/fIn.h"
#include "shell/PanelMemory.h"
#include "text/IniFile.h"
#include "widgets/FieldAccess.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>
#include <map>
#include <set>

// ---------------------------------------------------------------------------------------------------
// Images and differences

TPageImage PageImage(TPageForm& page) {
    TIniFile ini; // in memory only
    page.SaveSettings(ini);
    return SectionImage(ini, page.PageName());
}

TPageImage SectionImage(const TIniFile& ini, const QString& section) {
    TPageImage image;
    for (const QString& key : ini.Keys(section))
        image.append({key, ini.ReadString(section, key)});
    return image;
}

namespace {

bool IsField(const QWidget* control) {
    switch (FieldKindOf(control)) {
    case TFieldKind::MaskEdit:
    case TFieldKind::Edit:
    case TFieldKind::SpinEdit:
    case TFieldKind::CheckBox:
    case TFieldKind::RadioButton:
    case TFieldKind::ComboBox:
        return true;
    default:
        return false;
    }
}

} // namespace

QList<TDifference> PageDifferences(const TPageForm& page, const QString& pageTitle, const TPageImage& panel,
                                   const TPageImage& now) {
    QHash<QString, QString> held; // keys match without regard to letter case, as in the file
    for (const auto& [key, value] : panel)
        held.insert(key.toLower(), value);
    QList<TDifference> differences;
    for (const auto& [key, value] : now) {
        const QWidget* field = page.FindField(key);
        if (!field || !IsField(field))
            continue;
        const auto it = held.constFind(key.toLower());
        if (it != held.constEnd() && *it == value)
            continue;
        differences.append({pageTitle, FieldCaption(field),
                            it == held.constEnd() ? QStringLiteral("неизвестно") : ShownValue(field, *it),
                            ShownValue(field, value)});
    }
    return differences;
}

QString ShownValue(const QWidget* field, const QString& stored) {
    switch (FieldKindOf(field)) {
    case TFieldKind::CheckBox:
    case TFieldKind::RadioButton:
        return HintAsBool(stored).value_or(false) ? QStringLiteral("да") : QStringLiteral("нет");
    case TFieldKind::ComboBox: {
        const auto* combo = static_cast<const QComboBox*>(field);
        bool number = false;
        const int index = stored.toInt(&number);
        if (number && index >= 0 && index < combo->count())
            return combo->itemText(index);
        if (number && index == -1)
            return QStringLiteral("(не выбрано)");
        return stored;
    }
    default:
        return stored.trimmed().isEmpty() ? QStringLiteral("(пусто)") : stored;
    }
}

// ---------------------------------------------------------------------------------------------------
// Captions

namespace {

QString Cleaned(const QString& text) {
    QString cleaned = text.simplified();
    while (cleaned.endsWith(u':'))
        cleaned.chop(1);
    return cleaned.trimmed();
}

// The text of a label; empty for anything else, and for a hidden label unless hidden ones count
// (they name a hidden field's column).
QString LabelText(const QLayoutItem* item, bool hiddenToo) {
    const auto* label = item ? qobject_cast<const QLabel*>(item->widget()) : nullptr;
    if (!label || (label->isHidden() && !hiddenToo))
        return {};
    return Cleaned(label->text());
}

bool HoldsField(QLayoutItem* item) {
    if (const QWidget* widget = item->widget())
        return IsField(widget);
    if (QLayout* layout = item->layout()) {
        for (int i = 0; i < layout->count(); ++i) {
            if (HoldsField(layout->itemAt(i)))
                return true;
        }
    }
    return false;
}

// Where a widget sits: the chain of layouts from the innermost outwards, with the index of the item
// holding it (or the inner layout) in each.
struct TSeat {
    QLayout* layout;
    int index;
};

std::vector<TSeat> SeatsOf(const QWidget* widget) {
    std::vector<TSeat> chain;
    QWidget* parent = widget->parentWidget();
    if (!parent || !parent->layout())
        return chain;
    std::function<bool(QLayout*)> find = [&](QLayout* layout) {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem* item = layout->itemAt(i);
            if (item->widget() == widget || (item->layout() && find(item->layout()))) {
                chain.push_back({layout, i});
                return true;
            }
        }
        return false;
    };
    find(parent->layout());
    return chain; // innermost first
}

struct TGridCell {
    int row, column, rowSpan, columnSpan;
    bool InRow(int r) const { return r >= row && r < row + rowSpan; }
    bool Overlaps(int c, int span) const { return column < c + span && c < column + columnSpan; }
};

TGridCell CellOf(QGridLayout* grid, int index) {
    TGridCell cell{};
    grid->getItemPosition(index, &cell.row, &cell.column, &cell.rowSpan, &cell.columnSpan);
    return cell;
}

QString WithUnit(const QString& name, const QString& unit) {
    return unit.isEmpty() ? name : name + QStringLiteral(", ") + unit;
}

// A table cell: the row's label (after its column's header), the column's headers, and a unit
// right after the field; a form row: its label.
QString GridCaption(QGridLayout* grid, int index, bool hiddenToo) {
    const TGridCell at = CellOf(grid, index);
    std::set<int> fieldRows; // rows holding a field are no header rows
    for (int i = 0; i < grid->count(); ++i) {
        if (HoldsField(grid->itemAt(i))) {
            const TGridCell cell = CellOf(grid, i);
            for (int r = cell.row; r < cell.row + cell.rowSpan; ++r)
                fieldRows.insert(r);
        }
    }
    // The row's label: the leftmost one before the field, else the first one after it; a label
    // right after a field that has one before it is the field's unit.
    int before = -1;
    int after = -1;
    for (int i = 0; i < grid->count(); ++i) {
        const TGridCell cell = CellOf(grid, i);
        if (i == index || LabelText(grid->itemAt(i), hiddenToo).isEmpty() || !cell.InRow(at.row))
            continue;
        if (cell.column + cell.columnSpan <= at.column) {
            if (before < 0 || cell.column < CellOf(grid, before).column)
                before = i;
        } else if (cell.column >= at.column + at.columnSpan) {
            if (after < 0 || cell.column < CellOf(grid, after).column)
                after = i;
        }
    }
    const int rowLabel = before >= 0 ? before : after;
    const bool hasUnit = before >= 0 && after >= 0 && CellOf(grid, after).column == at.column + at.columnSpan;
    const int labelColumn = rowLabel >= 0 ? CellOf(grid, rowLabel).column : -1;
    // Headers: labels in rows above that hold no field, row by row, side by side within a row. One
    // over the row labels as well, or over every column, titles the whole table and is left out.
    std::map<int, std::map<int, QString>> columnHeaders;
    QString rowHeader;
    for (int i = 0; i < grid->count(); ++i) {
        const TGridCell cell = CellOf(grid, i);
        const QString text = LabelText(grid->itemAt(i), hiddenToo);
        if (text.isEmpty() || cell.row + cell.rowSpan > at.row || fieldRows.count(cell.row))
            continue;
        const bool overField = cell.Overlaps(at.column, at.columnSpan);
        const bool overLabel = labelColumn >= 0 && cell.Overlaps(labelColumn, 1);
        const bool wholeWidth = cell.column == 0 && cell.columnSpan >= grid->columnCount();
        if (overField && !overLabel && !wholeWidth)
            columnHeaders[cell.row][cell.column] = text;
        else if (overLabel && !overField)
            rowHeader = text;
    }
    QStringList parts;
    if (rowLabel >= 0) {
        const QString label = LabelText(grid->itemAt(rowLabel), hiddenToo);
        parts << (rowHeader.isEmpty() ? label : rowHeader + u' ' + label);
    }
    QStringList stacked;
    for (const auto& [row, texts] : columnHeaders) {
        QStringList sideBySide;
        for (const auto& [column, text] : texts)
            sideBySide << text;
        stacked << sideBySide.join(QStringLiteral(" / "));
    }
    if (!stacked.isEmpty())
        parts << stacked.join(u' ');
    if (hasUnit)
        parts << LabelText(grid->itemAt(after), hiddenToo);
    return parts.join(QStringLiteral(", "));
}

QString LayoutCaption(const QWidget* field) {
    const bool hiddenToo = field->isHidden();
    // A field inside a helper widget is placed by that widget.
    for (const QWidget* w = field; w && !qobject_cast<const TPageForm*>(w); w = w->parentWidget()) {
        const std::vector<TSeat> chain = SeatsOf(w);
        if (chain.empty())
            continue;
        // In a row of controls: the nearest label before the field names it, one right after it is
        // its unit. A lone label after it is its unit when a table around names it, else its name.
        QString unit;
        for (const TSeat& seat : chain) {
            if (auto* grid = qobject_cast<QGridLayout*>(seat.layout)) {
                if (const QString caption = GridCaption(grid, seat.index, hiddenToo); !caption.isEmpty())
                    return WithUnit(caption, unit);
                continue;
            }
            QString before;
            QStringList after;
            for (int i = 0; i < seat.layout->count(); ++i) {
                const QString text = LabelText(seat.layout->itemAt(i), hiddenToo);
                if (text.isEmpty())
                    continue;
                if (i < seat.index)
                    before = text;
                else if (i > seat.index)
                    after << text;
            }
            const QString next = LabelText(seat.layout->itemAt(seat.index + 1), hiddenToo);
            if (!before.isEmpty())
                return WithUnit(before, next);
            if (after.size() >= 2 && !next.isEmpty())
                return WithUnit(after[1], next);
            if (!after.isEmpty() && unit.isEmpty())
                unit = after[0];
        }
        return unit;
    }
    return {};
}

QString BuddyCaption(const QWidget* field) {
    for (const QWidget* w = field->parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<const TPageForm*>(w)) {
            for (const QLabel* label : w->findChildren<QLabel*>()) {
                if (label->buddy() == field)
                    return Cleaned(label->text());
            }
            break;
        }
    }
    return {};
}

QString GroupTitle(const QWidget* field) {
    for (const QWidget* w = field->parentWidget(); w && !qobject_cast<const TPageForm*>(w);
         w = w->parentWidget()) {
        if (const auto* box = qobject_cast<const QGroupBox*>(w))
            return Cleaned(box->title());
    }
    return {};
}

} // namespace

QString FieldCaption(const QWidget* field) {
    if (const QString name = Cleaned(field->accessibleName()); !name.isEmpty())
        return name;
    QString caption = BuddyCaption(field);
    if (caption.isEmpty()) {
        if (const auto* button = qobject_cast<const QAbstractButton*>(field))
            caption = Cleaned(button->text().remove(u'&'));
    }
    if (caption.isEmpty())
        caption = LayoutCaption(field);
    const QString group = GroupTitle(field);
    if (caption.isEmpty())
        return group.isEmpty() ? field->objectName() : group;
    if (group.isEmpty() || group == caption)
        return caption;
    return group + QStringLiteral(": ") + caption;
}

// ---------------------------------------------------------------------------------------------------
// The setting

namespace {

const QString kOptionsSection = QStringLiteral("Options");
const QString kCompareKey = QStringLiteral("CompareBeforeWrite");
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
    auto* note = new QLabel(QStringLiteral("Запись изменит в панели следующие параметры:"), this);
    layout->addWidget(note);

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
    Table->resizeColumnsToContents();
    Table->horizontalHeader()->setStretchLastSection(true);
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
    connect(WriteBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    resize(760, 420);
}

bool ConfirmWrite(QWidget* parent, const QList<QPair<TPageForm*, QString>>& pages, const TPanelMemory& memory,
                  const std::function<void(const QString&)>& log) {
    QList<TDifference> differences;
    bool known = false;
    for (const auto& [page, title] : pages) {
        const std::optional<TPageImage> panel = memory.Known(*page);
        if (!panel)
            continue;
        known = true;
        differences += PageDifferences(*page, title, *panel, PageImage(*page));
    }
    if (!known) {
        log(QStringLiteral("Настройки в панели не известны: запись без сравнения."));
        return true;
    }
    if (differences.isEmpty()) {
        // Written all the same: the panel may have changed since.
        log(QStringLiteral("Записываемые значения не отличаются от настроек в панели; запись выполняется."));
        return true;
    }
    TdlgCompare dialog(differences, parent);
    if (dialog.exec() == QDialog::Accepted)
        return true;
    log(QStringLiteral("Запись отменена."));
    return false;
}

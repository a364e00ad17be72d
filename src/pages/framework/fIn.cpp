/*
 * Builds settings pages and applies the framework's rules to their controls. TPlace decides where
 * a new control goes. TPageForm creates controls, registers them in creation order and hands the
 * worker a TPageEvents view of each transfer. The free rules (clear, mark reset, both defaults,
 * store, load) walk that control list and act by each control's field kind. Values appear in three
 * text forms: the factory default kept in a widget property, the stored form ("1"/"0", item index,
 * text) and the before-read form ("true"/"false", item index, text). RememberValuesBeforeRead has
 * to run before a read's clear rule empties the edits and check boxes whose values a put-back
 * needs.
 */
#include "pages/framework/fIn.h"

#include "pages/framework/PageEvents.h"
#include "protocol/DevOrvel.h"
#include "settings/PanelSettings.h"
#include "text/IniFile.h"
#include "ui_queue/ApplyRecord.h"
#include "ui_queue/OutArray.h"
#include "ui_queue/OutElement.h"
#include "ui_queue/StatusColour.h"
#include "widgets/FieldAccess.h"
#include "widgets/MaskEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

// A layout not yet set on a widget gives a null parent, and ParentFor then falls back to the page.
TPlace::TPlace(QLayout* layout) : m_parent(layout ? layout->parentWidget() : nullptr), m_layout(layout) {}

TPlace::TPlace(QGridLayout* grid, int row, int column, int rowSpan, int columnSpan)
    : m_parent(grid ? grid->parentWidget() : nullptr), m_grid(grid), m_row(row), m_column(column),
      m_rowSpan(rowSpan), m_columnSpan(columnSpan) {}

// A place built from a parent widget alone adds the control to no layout; it stays only a child of
// that widget.
void TPlace::Put(QWidget* control) const {
    if (m_grid)
        m_grid->addWidget(control, m_row, m_column, m_rowSpan, m_columnSpan);
    else if (m_layout)
        m_layout->addWidget(control);
}

TPageForm::TPageForm(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    setProperty("settingsPage", true);
}

QList<QWidget*> TPageForm::Controls() const {
    QList<QWidget*> controls;
    controls.reserve(m_controls.size());
    // A QPointer turns null once its control is deleted, so deleted controls drop out here instead
    // of leaving dangling pointers in the result.
    for (const QPointer<QWidget>& control : m_controls) {
        if (control)
            controls.append(control);
    }
    return controls;
}

QWidget* TPageForm::FindField(QStringView name) const {
    // Linear search in creation order: of two controls whose names differ only in case, the first
    // registered wins.
    for (const QPointer<QWidget>& control : m_controls) {
        if (control && QStringView(control->objectName()).compare(name, Qt::CaseInsensitive) == 0)
            return control;
    }
    return nullptr;
}

QWidget* FindField(const TPageForm& page, QStringView name) {
    return page.FindField(name);
}

QWidget* TPageForm::ParentFor(const TPlace& place) {
    // With no parent from the place, the page itself becomes the parent, so every control has an
    // owner.
    return place.Parent() ? place.Parent() : this;
}

QLabel* TPageForm::AddLabel(const TPlace& place, const QString& name, const QString& caption,
                            const QString& hint) {
    // Each builder creates the control under ParentFor's widget; Place then registers it (name,
    // factory default, tooltip) before putting it in its layout or grid cell.
    return Place(place, new QLabel(caption, ParentFor(place)), name, hint);
}

QLineEdit* TPageForm::AddEdit(const TPlace& place, const QString& name, const QString& hint, int maxLength) {
    auto* edit = Place(place, new QLineEdit(ParentFor(place)), name, hint);
    // A maxLength of 0 or less keeps QLineEdit's own limit.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

TMaskEdit* TPageForm::AddMaskEdit(const TPlace& place, const QString& name, const QString& hint,
                                  const QString& mask) {
    return Place(place, new TMaskEdit(mask, ParentFor(place)), name, hint);
}

QCheckBox* TPageForm::AddCheckBox(const TPlace& place, const QString& name, const QString& hint,
                                  const QString& caption) {
    return Place(place, new QCheckBox(caption, ParentFor(place)), name, hint);
}

QRadioButton* TPageForm::AddRadioButton(const TPlace& place, const QString& name, const QString& hint,
                                        const QString& caption) {
    return Place(place, new QRadioButton(caption, ParentFor(place)), name, hint);
}

QComboBox* TPageForm::AddComboBox(const TPlace& place, const QString& name, const QString& hint,
                                  const QStringList& items) {
    auto* combo = Place(place, new QComboBox(ParentFor(place)), name, hint);
    // Items come after Place has already set the tooltip. With no items yet, DefaultTipText found
    // no item for the hint, so the tooltip stays empty until a defaults rule calls
    // ShowComboDefault.
    combo->addItems(items);
    return combo;
}

QSpinBox* TPageForm::AddSpinEdit(const TPlace& place, const QString& name, const QString& hint, int minimum,
                                 int maximum) {
    auto* spin = Place(place, new QSpinBox(ParentFor(place)), name, hint);
    // The range comes after registration, so the spin box's value is clamped into it by QSpinBox
    // itself.
    spin->setRange(minimum, maximum);
    return spin;
}

QPushButton* TPageForm::AddButton(const TPlace& place, const QString& name, const QString& caption,
                                  const QString& hint) {
    return Place(place, new QPushButton(caption, ParentFor(place)), name, hint);
}

QGroupBox* TPageForm::AddGroupBox(const TPlace& place, const QString& name, const QString& caption) {
    return Place(place, new QGroupBox(caption, ParentFor(place)), name);
}

void TPageForm::PrepareForRead() {
    ApplyClearRule(*this);
}
void TPageForm::PrepareForWrite() {
    ApplyMarkReset(*this);
}
void TPageForm::RestoreDefaults() {
    ApplyHintDefaults(*this);
}
void TPageForm::StoreValues(TPanelSettings& values) {
    AddStoredValues(*this, values);
}
TPanelSettings TPageForm::WrittenValues() {
    TPanelSettings values;
    // Goes through the virtual StoreValues, so a page that stores extra keys has them in the
    // comparison too.
    StoreValues(values);
    return values;
}
TPanelSettings TPageForm::SentValues() {
    // Only the generic store rule, without any StoreValues override, unless a page overrides
    // SentValues itself.
    return StoredValues(*this);
}

TPanelSettings StoredValues(const TPageForm& page) {
    TPanelSettings values;
    AddStoredValues(page, values);
    return values;
}
void TPageForm::LoadSettings(TIniFile& ini) {
    LoadControls(*this, ini);
}
// The default hooks do nothing; a page overrides only those it needs.
void TPageForm::LinkPages(const TPageLinks&) {}
void TPageForm::ApplySliderRecord(QWidget*, int, const QString&) {}
void TPageForm::RegisterRoutines(TDevOrvel&, TPageRoutines&) {}
void TPageForm::ConnectionChanged(bool) {}

void TPageForm::RememberValuesBeforeRead() {
    // Cleared first, so no entry from an earlier read survives. Spin boxes, labels and other kinds
    // get no entry, and ValueBeforeRead returns nothing for them.
    m_beforeRead.clear();
    for (QWidget* control : Controls()) {
        switch (FieldKindOf(control)) {
        case TFieldKind::Edit:
        case TFieldKind::MaskEdit:
            m_beforeRead[control->objectName().toLower()] = FieldText(control);
            break;
        case TFieldKind::CheckBox:
        case TFieldKind::RadioButton:
            // Buttons are kept as record texts "true"/"false", the form TPageEvents::Shown posts,
            // not the stored form "1"/"0". For example, a ticked check box is remembered as
            // "true".
            m_beforeRead[control->objectName().toLower()] =
                static_cast<QAbstractButton*>(control)->isChecked() ? QStringLiteral("true")
                                                                    : QStringLiteral("false");
            break;
        case TFieldKind::ComboBox:
            m_beforeRead[control->objectName().toLower()] =
                QString::number(static_cast<QComboBox*>(control)->currentIndex());
            break;
        default:
            break;
        }
    }
}

void TPageForm::PutBackReadFields() {
    // ReadFields order puts a field whose rule sets others before them. Each of those others then
    // ends with its own remembered value rather than what the rule wrote.
    for (QWidget* field : ReadFields()) {
        if (const auto value = ValueBeforeRead(field->objectName()))
            ApplyControlText(field, *value);
    }
}

std::unique_ptr<TTransferEvents> TPageForm::TransferView(TOutArray& queue, const TPageNames& names,
                                                         bool read) {
    // The view keeps references to queue, this page and names, so all three must outlive the
    // returned object. Its destructor posts the put-backs of the fields it did not fill.
    return std::make_unique<TPageEvents>(queue, *this, names, read);
}

void TPageForm::RequestOperation(std::uint8_t code) const {
    // With no action set by the window, the request does nothing.
    if (m_actions.requestOperation)
        m_actions.requestOperation(code);
}

void TformIncl::ClearFields() {
    ApplyClearRule(*this);
}
void TformIncl::ResetMarks() {
    ApplyMarkReset(*this);
}
void TformIncl::LoadFromIni(TIniFile& ini) {
    LoadControls(*this, ini);
}
void TformIncl::SetDefaults() {
    ApplyItemTextDefaults(*this);
}
void TformIncl::PrepareForRead() {
    // The framework's clear comes first, then ClearFields. By default ClearFields applies the same
    // rule again, and a page may override it to clear more.
    ApplyClearRule(*this);
    ClearFields();
}
void TformIncl::PrepareForWrite() {
    ResetMarks();
}
void TformIncl::RestoreDefaults() {
    SetDefaults();
}

void ApplyClearRule(TPageForm& page) {
    // Mask edits, combo boxes, radio buttons and spin boxes keep their values; only labels,
    // panels, edits and check boxes change.
    for (QWidget* control : page.Controls()) {
        switch (FieldKindOf(control)) {
        case TFieldKind::Label:
        case TFieldKind::Panel:
            SetStatusColour(control, QColor());
            break;
        case TFieldKind::Edit:
            static_cast<QLineEdit*>(control)->clear();
            break;
        case TFieldKind::CheckBox:
            static_cast<QCheckBox*>(control)->setChecked(false);
            break;
        default:
            break;
        }
    }
}

namespace {

constexpr char kFactoryDefaultProperty[] = "factoryDefault";

// The factory default in words, for the tooltip; a hint of a control that holds no setting as it
// is. A drop-down without its items yet shows none.
QString DefaultTipText(const QWidget* control, const QString& factory) {
    const QString prefix = QStringLiteral("По умолчанию: ");
    const TFieldKind kind = FieldKindOf(control);
    // A box or button without a default starts cleared.
    if (kind == TFieldKind::CheckBox)
        return prefix + (HintAsBool(factory).value_or(false) ? QStringLiteral("включено")
                                                             : QStringLiteral("выключено"));
    if (kind == TFieldKind::RadioButton)
        return prefix + (HintAsBool(factory).value_or(false) ? QStringLiteral("выбрано")
                                                             : QStringLiteral("не выбрано"));
    // For every other kind, an empty factory value gives an empty tooltip.
    if (factory.isEmpty())
        return {};
    switch (kind) {
    case TFieldKind::ComboBox: {
        const auto* combo = static_cast<const QComboBox*>(control);
        bool isIndex = false;
        // A number is taken as an item index; otherwise the text is searched with letter case
        // ignored. For example, factory "2" on a three-item drop-down shows the third item's text,
        // while "5", or a text not found, gives no tooltip.
        const int index = factory.toInt(&isIndex);
        const int found = isIndex ? index : combo->findText(factory, Qt::MatchFixedString);
        return found >= 0 && found < combo->count() ? prefix + combo->itemText(found) : QString();
    }
    case TFieldKind::MaskEdit:
    case TFieldKind::Edit:
    case TFieldKind::SpinEdit:
        // An address as it is written, without the blanks its field shows around the dots.
        return prefix + QString(factory).replace(QStringLiteral(" . "), QStringLiteral("."));
    default:
        // Any other kind shows the factory text itself, without the prefix.
        return factory;
    }
}

// A drop-down's tooltip, once its items are there.
void ShowComboDefault(QWidget* control) {
    // Only drop-downs are touched; the rules call this once the items exist, so the default can be
    // resolved.
    if (FieldKindOf(control) == TFieldKind::ComboBox)
        control->setToolTip(DefaultTipText(control, FactoryDefault(control)));
}

} // namespace

QString FactoryDefault(const QWidget* control) {
    return control->property(kFactoryDefaultProperty).toString();
}

void SetFactoryDefault(QWidget* control, const QString& factory) {
    control->setProperty(kFactoryDefaultProperty, factory);
    // Replaces whatever tooltip the control had.
    control->setToolTip(DefaultTipText(control, factory));
}

void ApplyMarkReset(TPageForm& page) {
    for (QWidget* control : page.Controls()) {
        const TFieldKind kind = FieldKindOf(control);
        if (kind == TFieldKind::Label || kind == TFieldKind::Panel)
            SetStatusColour(control, QColor());
    }
}

void ApplyItemTextDefaults(TPageForm& page) {
    for (QWidget* control : page.Controls()) {
        const QString hint = FactoryDefault(control);
        switch (FieldKindOf(control)) {
        case TFieldKind::MaskEdit:
        case TFieldKind::Edit:
            // Edits are overwritten even by an empty hint, which clears them.
            SetFieldText(control, hint);
            break;
        case TFieldKind::CheckBox:
            // A check box or radio button whose hint HintAsBool does not accept stays as it is.
            if (const auto ticked = HintAsBool(hint))
                static_cast<QCheckBox*>(control)->setChecked(*ticked);
            break;
        case TFieldKind::RadioButton:
            if (const auto selected = HintAsBool(hint))
                SetRadioSelected(static_cast<QRadioButton*>(control), *selected);
            break;
        case TFieldKind::ComboBox: {
            // No item matching the text gives index -1, which leaves the drop-down with no
            // selection.
            auto* combo = static_cast<QComboBox*>(control);
            combo->setCurrentIndex(combo->findText(hint, Qt::MatchFixedString)); // letter case ignored
            ShowComboDefault(combo);
            break;
        }
        default:
            break;
        }
    }
}

void ApplyHintDefaults(TPageForm& page) {
    for (QWidget* control : page.Controls()) {
        const QString hint = FactoryDefault(control);
        switch (FieldKindOf(control)) {
        case TFieldKind::MaskEdit:
        case TFieldKind::Edit:
            SetFieldText(control, hint);
            break;
        case TFieldKind::ComboBox: {
            bool ok = false;
            // Parsed as base 10. For example, "3" goes to SetComboIndexOrNone, while an empty or
            // non-numeric hint fails the parse and the current index is kept.
            const qlonglong index = hint.toLongLong(&ok, 10);
            if (ok)
                SetComboIndexOrNone(static_cast<QComboBox*>(control), index);
            ShowComboDefault(control);
            break;
        }
        case TFieldKind::CheckBox:
            // Unlike the item-text rule, buttons are always set here: only "true" in any letter
            // case ticks, and anything else, empty included, unticks.
            static_cast<QCheckBox*>(control)->setChecked(hint.toLower() == u"true");
            break;
        case TFieldKind::RadioButton:
            SetRadioSelected(static_cast<QRadioButton*>(control), hint.toLower() == u"true");
            break;
        default:
            break;
        }
    }
}

// ---- The generic store rule -------------------------------------------------------------------

std::optional<QString> StoredValue(const QWidget* control) {
    switch (FieldKindOf(control)) {
    case TFieldKind::MaskEdit:
    case TFieldKind::Edit:
    case TFieldKind::SpinEdit:
        // Spin boxes are stored as the text their field shows, through FieldText.
        return FieldText(control);
    case TFieldKind::CheckBox:
    case TFieldKind::RadioButton:
        return static_cast<const QAbstractButton*>(control)->isChecked() ? QStringLiteral("1")
                                                                         : QStringLiteral("0");
    case TFieldKind::ComboBox:
        // Buttons are stored as "1"/"0"; a combo box stores its current index, "-1" when nothing
        // is selected.
        return QString::number(static_cast<const QComboBox*>(control)->currentIndex());
    default:
        return std::nullopt;
    }
}

void AddStoredValues(const TPageForm& page, TPanelSettings& values) {
    for (QWidget* control : page.Controls()) {
        // The section is the page name and the key the control name as written, letter case kept.
        // Controls that StoredValue rejects add nothing.
        if (const std::optional<QString> value = StoredValue(control))
            values.Set(page.PageName(), control->objectName(), *value, TOrigin::Typed);
    }
}

void LoadControls(TPageForm& page, TIniFile& ini) {
    const QString section = page.PageName();
    for (QWidget* control : page.Controls()) {
        const QString key = control->objectName();
        // An absent key is handled per kind. A mask edit keeps its text, an edit takes its factory
        // default, and a check box clears. A radio button takes its factory default, and a combo
        // box goes to index 0.
        const bool present = ini.ValueExists(section, key);
        switch (FieldKindOf(control)) {
        case TFieldKind::MaskEdit:
            if (present)
                SetFieldText(control, ini.ReadString(section, key));
            break;
        case TFieldKind::Edit:
            SetFieldText(control, present ? ini.ReadString(section, key) : FactoryDefault(control));
            break;
        case TFieldKind::SpinEdit: {
            auto* spin = static_cast<QSpinBox*>(control);
            // A spin box keeps its value whenever the text read is empty.
            const QString value = ini.ReadString(section, key);
            // The spin box's own editor takes the text as typed; interpretText makes it the value.
            if (!value.isEmpty()) {
                if (auto* editor = spin->findChild<QLineEdit*>()) {
                    editor->setText(value);
                    // Going through the editor lets QSpinBox parse the text with its own rules
                    // instead of a plain number conversion.
                    spin->interpretText();
                }
            }
            break;
        }
        case TFieldKind::CheckBox:
            static_cast<QCheckBox*>(control)->setChecked(ini.ReadBool(section, key, false));
            break;
        case TFieldKind::RadioButton: {
            const bool byHint = HintAsBool(FactoryDefault(control)).value_or(false);
            // For example, a radio button with factory "true" and no key in the file ends up
            // selected.
            SetRadioSelected(static_cast<QRadioButton*>(control), ini.ReadBool(section, key, byHint));
            break;
        }
        case TFieldKind::ComboBox:
            // An absent key reads as 0, the first item.
            SetComboIndexOrNone(static_cast<QComboBox*>(control), ini.ReadInteger(section, key, 0));
            break;
        default:
            break;
        }
    }
}

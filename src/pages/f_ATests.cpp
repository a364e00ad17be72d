/*
 * Builds the settings page for scheduled autotests, an extra autotest period, the event switches
 * and the mains-loss delay, and ties each control to a settings key by its object name. The
 * constructor lays out the group boxes and sets the factory defaults, and only then connects the
 * change handlers, so the defaults never run through the clamping rules at start. caaChange and
 * ewiChange keep the two typed numbers within ClampAutotestPeriod and ClampMainsDelay.
 * PrepareForWrite sends an unfinished ewi entry through the same rule before the marks are reset.
 * LoadSettings walks StoredFields in settings-file order, while ReadFields puts each autotest's
 * hour next to its minute.
 */
#include "pages/f_ATests.h"

#include "settings/PanelSettings.h"

#include "protocol/DevOrvel.h"
#include "text/IniFile.h"
#include "widgets/FieldAccess.h"
#include "widgets/MaskEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Returns "0" up to count - 1, so a combo's index equals its value: Numbers(24) lists the hours 0
// to 23, and index 7 means hour 7.
QStringList Numbers(int count) {
    QStringList items;
    for (int n = 0; n < count; ++n)
        items << QString::number(n);
    return items;
}

} // namespace

// ---- The page ---------------------------------------------------------------------------------

TformATests::TformATests(QWidget* parent) : TPageForm(kSystemEventsSection, parent) {
    auto* outer = new QVBoxLayout(this);
    auto* page = AddGroupBox(outer, QStringLiteral("gbSystemEvents"), QStringLiteral("Системные события"));
    auto* boxes = new QGridLayout(page);
    // The stretch after the page box keeps the boxes at the top as the window grows.
    outer->addStretch();

    // Controls are created in the order their keys take in the settings file.
    auto* autotests =
        AddGroupBox(TPlace(boxes, 0, 0), QStringLiteral("gbAutotests"), QStringLiteral("Автотесты"));
    auto* table = new QGridLayout(autotests);
    Label1 = AddLabel(TPlace(table, 0, 0, 1, 2), QStringLiteral("Label1"), QStringLiteral("Автотесты"));
    ComboBox1 = AddComboBox(
        TPlace(table, 0, 2, 1, 3), QStringLiteral("ComboBox1"), QStringLiteral("0"),
        {QStringLiteral("Нет"), QStringLiteral("Один"), QStringLiteral("Два"), QStringLiteral("Три")});
    Label3 = AddLabel(TPlace(table, 1, 0, 1, 5), QStringLiteral("Label3"),
                      QStringLiteral("№          Время автотеста"));
    std::array<QLabel*, kAutotestCount> numbers{};
    for (int k = 0; k < kAutotestCount; ++k) {
        numbers[size_t(k)] =
            AddLabel(TPlace(table, k + 2, 0), QStringLiteral("lbN%1").arg(k + 1), QString::number(k + 1));
    }
    for (int k = 0; k < kAutotestCount; ++k) {
        cbH[size_t(k)] = AddComboBox(TPlace(table, k + 2, 1), QStringLiteral("cbH%1").arg(k + 1),
                                     QStringLiteral("0"), Numbers(24));
        lbH[size_t(k)] =
            AddLabel(TPlace(table, k + 2, 2), QStringLiteral("lbH%1").arg(k + 1), QStringLiteral("часов"));
    }
    for (int k = 0; k < kAutotestCount; ++k) {
        cbM[size_t(k)] = AddComboBox(TPlace(table, k + 2, 3), QStringLiteral("cbM%1").arg(k + 1),
                                     QStringLiteral("0"), Numbers(60));
        lbM[size_t(k)] =
            AddLabel(TPlace(table, k + 2, 4), QStringLiteral("lbM%1").arg(k + 1), QStringLiteral("минут"));
    }
    table->setColumnStretch(5, 1);
    // Column 5 and the row after the last autotest take up the spare space, so the table stays
    // packed at the top left.
    table->setRowStretch(kAutotestCount + 2, 1);
    // Each row holds the number, hour, hour-unit, minute and minute-unit widgets, which
    // EnableAutotestRows enables and disables together.
    for (int k = 0; k < kAutotestCount; ++k)
        m_autotestRows[size_t(k)] = {numbers[size_t(k)], cbH[size_t(k)], lbH[size_t(k)], cbM[size_t(k)],
                                     lbM[size_t(k)]};

    auto* extra = AddGroupBox(TPlace(boxes, 0, 1), QStringLiteral("gbExtraAutotest"),
                              QStringLiteral("Дополнительный автотест"));
    auto* extraLayout = new QHBoxLayout(extra);
    laa = AddLabel(extraLayout, QStringLiteral("laa"), QStringLiteral("Период автотеста"));
    caa = AddEdit(extraLayout, QStringLiteral("caa"), QStringLiteral("0"));
    caa->setFixedWidth(48);
    // Typing takes digits only; a text set by the program still meets the page rule.
    caa->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), caa));
    AddLabel(extraLayout, QStringLiteral("laaUnit"), QStringLiteral("часов"));
    extraLayout->addStretch();
    extraLayout->setAlignment(Qt::AlignTop);

    auto* events = AddGroupBox(TPlace(boxes, 1, 0, 1, 2), QStringLiteral("gbEvents"),
                               QStringLiteral("Генерация событий"));
    auto* eventsLayout = new QGridLayout(events);
    cbRstEvent = AddCheckBox(TPlace(eventsLayout, 0, 0), QStringLiteral("cbRstEvent"), QString());
    // clang-format off
    lRstEv = AddLabel(TPlace(eventsLayout, 0, 1), QStringLiteral("lRstEv"), QStringLiteral("Если данный параметр установлен, то генерировать событие \"Перезагрузка\""));
    // clang-format on
    cbVosst = AddCheckBox(TPlace(eventsLayout, 1, 0), QStringLiteral("cbVosst"), QString());
    // clang-format off
    lbEvents = AddLabel(TPlace(eventsLayout, 1, 1), QStringLiteral("lbEvents"), QStringLiteral("Если данный параметр установлен, то генерировать события \"Восстановление 220 V\" и \"Исчезновение 220 V\""));
    // clang-format on
    eventsLayout->setColumnStretch(1, 1);
    // A click on a box's text ticks the box.
    for (QLabel* label : {lRstEv, lbEvents})
        label->installEventFilter(this);

    auto* delays =
        AddGroupBox(TPlace(boxes, 2, 0, 1, 2), QStringLiteral("gbDelays"), QStringLiteral("Задержки"));
    auto* delaysLayout = new QHBoxLayout(delays);
    ewi = AddMaskEdit(delaysLayout, QStringLiteral("ewi"), QStringLiteral("015"), QStringLiteral("!999;1;_"));
    ewi->SetNumberEntry(3);
    ewi->setFixedWidth(48);
    AddLabel(delaysLayout, QStringLiteral("lwiUnit"), QStringLiteral("мин."));
    // clang-format off
    lwi = AddLabel(delaysLayout, QStringLiteral("lwi"), QStringLiteral("Если основное питание отсутствует более указанного времени, то формировать событие \"Исчезновение 220 V\"   \nЕсли основное питание восстановилось и сохранялось в течение указанного времени, то формировать событие \"Восстановление 220 V\""));
    // clang-format on
    lwi->setWordWrap(true); // wraps in a narrow window instead of squeezing the page tree
    lwi->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    delaysLayout->addStretch();
    boxes->setColumnStretch(1, 1);

    // Tab walks each autotest's hour and then its minute, not down the columns they were made in.
    QList<QWidget*> tabOrder{ComboBox1};
    for (int k = 0; k < kAutotestCount; ++k)
        tabOrder << cbH[size_t(k)] << cbM[size_t(k)];
    tabOrder << caa << cbRstEvent << cbVosst << ewi;
    // Each pair links one widget to the next, so the list's order is the whole Tab chain from
    // ComboBox1 to ewi.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // The defaults are set before the connects below, so setting them does not run caaChange or
    // ewiChange.
    caa->setText(FactoryDefault(caa));
    ewi->setText(FactoryDefault(ewi));

    connect(caa, &QLineEdit::textChanged, this, &TformATests::caaChange);
    // While ewi reports Entering, text changes are left alone, and editingFinished applies the
    // rule once the entry ends.
    connect(ewi, &QLineEdit::textChanged, this, [this] {
        if (!ewi->Entering())
            ewiChange();
    });
    connect(ewi, &QLineEdit::editingFinished, this, &TformATests::ewiChange);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TformATests::EnableAutotestRows);
    // Sets the rows for the combo's starting index, because no index change has fired yet.
    EnableAutotestRows();
}

QList<QWidget*> TformATests::StoredFields() const {
    QList<QWidget*> fields{ComboBox1};
    for (QComboBox* box : cbH)
        fields.append(box);
    for (QComboBox* box : cbM)
        fields.append(box);
    fields << caa << cbRstEvent << cbVosst << ewi;
    return fields;
}

void TformATests::caaChange() {
    const QString clamped = ClampAutotestPeriod(caa->text());
    // When the clamped text equals the current text, nothing is set. This ends the second run that
    // setText starts through textChanged.
    if (caa->text() == clamped)
        return;
    caa->setText(clamped);
    // An emptied field shows "0" selected, so the next digit typed takes its place.
    if (clamped == QLatin1String("0"))
        caa->selectAll();
}

void TformATests::ewiChange() {
    // The clamp works on AlignedText, but the check compares against text(), so a text that
    // differs only in alignment is also rewritten in the clamped form.
    const QString clamped = ClampMainsDelay(ewi->AlignedText());
    if (ewi->text() != clamped) {
        ewi->setText(clamped); // its change runs this rule again, which then finds nothing to do
        return;
    }
    // Clearing the modified flag tells FinishTypedEntries that the shown text has already passed
    // the rule.
    ewi->setModified(false);
}

void TformATests::FinishTypedEntries() {
    // A typed value whose editing has not finished is clamped here, before a write takes it.
    if (ewi->isModified())
        ewiChange();
}

void TformATests::EnableAutotestRows() {
    for (int k = 0; k < kAutotestCount; ++k) {
        // With index 2, rows k = 0 and 1 pass (1 <= 2, 2 <= 2) and row 2 fails (3 <= 2); index 0
        // disables every row.
        const bool inUse = k + 1 <= ComboBox1->currentIndex();
        for (QWidget* control : m_autotestRows[size_t(k)])
            control->setEnabled(inUse);
    }
}

bool TformATests::eventFilter(QObject* watched, QEvent* event) {
    // Only a press ticks the box, and a disabled box is left as it is.
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == lRstEv && cbRstEvent->isEnabled())
            cbRstEvent->click();
        else if (watched == lbEvents && cbVosst->isEnabled())
            cbVosst->click();
    }
    // The event still goes on to the base filter, so the label handles it as usual.
    return TPageForm::eventFilter(watched, event);
}

void TformATests::PrepareForRead() {
    ApplyClearRule(*this);
    // After the clear rule, ewi shows its factory default instead of whatever the rule left in it.
    SetFieldText(ewi, FactoryDefault(ewi));
}

void TformATests::PrepareForWrite() {
    // The unfinished ewi entry is flushed first, so the mark reset and the write see the clamped
    // value.
    FinishTypedEntries();
    ApplyMarkReset(*this);
}

void TformATests::LoadSettings(TIniFile& ini) {
    const QString section = PageName();
    // Keys are the fields' object names, read in StoredFields order: the count combo, every hour,
    // every minute, then caa, the two check boxes and ewi.
    for (QWidget* field : StoredFields()) {
        const QString key = field->objectName();
        const bool present = ini.ValueExists(section, key);
        switch (FieldKindOf(field)) {
        case TFieldKind::MaskEdit:
            // An absent mask-edit key brings back the factory default, while an absent plain-edit
            // key empties the field.
            SetFieldText(field, present ? ini.ReadString(section, key) : FactoryDefault(field));
            break;
        case TFieldKind::Edit:
            SetFieldText(field, present ? ini.ReadString(section, key) : QString());
            break;
        case TFieldKind::CheckBox: {
            auto* box = static_cast<QCheckBox*>(field);
            // When the key is absent, the check box keeps its current state.
            box->setChecked(ini.ReadBool(section, key, box->isChecked()));
            break;
        }
        case TFieldKind::ComboBox: {
            // An index outside the list counts as absent: every list here always shows an item, so
            // the panel is never sent a count or a time of none.
            auto* combo = static_cast<QComboBox*>(field);
            const int index = ini.ReadInteger(section, key, 0);
            combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : 0);
            break;
        }
        default:
            break;
        }
    }
}

QHash<QString, QWidget*> TformATests::Labels() const {
    // Each key names a field and maps to the label that describes it. ReadLabels and WriteLabels
    // add the autotest times to this shared set.
    return {{QStringLiteral("ComboBox1"), Label1},
            {QStringLiteral("caa"), laa},
            {QStringLiteral("cbRstEvent"), lRstEv},
            {QStringLiteral("cbVosst"), lbEvents},
            {QStringLiteral("ewi"), lwi}};
}

QHash<QString, QWidget*> TformATests::ReadLabels() const {
    QHash<QString, QWidget*> labels = Labels();
    // All hour and minute fields read under the header Label3, which is keyed by the first hour's
    // name only.
    labels.insert(cbH[0]->objectName(), Label3);
    return labels;
}

QHash<QString, QWidget*> TformATests::WriteLabels() const {
    // The hours and the minutes read share one label, written each its own.
    QHash<QString, QWidget*> labels = Labels();
    for (size_t k = 0; k < cbH.size(); ++k) {
        labels.insert(cbH[k]->objectName(), lbH[k]);
        labels.insert(cbM[k]->objectName(), lbM[k]);
    }
    return labels;
}

// ---- Panel routines ---------------------------------------------------------------------------

QList<QWidget*> TformATests::ReadFields() const {
    // Unlike StoredFields, this list puts each autotest's hour right before its minute.
    QList<QWidget*> fields{ComboBox1};
    for (int k = 0; k < kAutotestCount; ++k)
        fields << cbH[size_t(k)] << cbM[size_t(k)];
    fields << caa << cbRstEvent << cbVosst << ewi;
    return fields;
}

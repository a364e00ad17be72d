/*
 * Builds the access-code page: a programming code field and a grid with one row per user code,
 * holding the code, one tick per partition and a duress tick, with white read-only cells lying
 * beneath the ticks. Each code field gets the digit rule on every change. Every code edit,
 * partition toggle or enable change re-runs MarkUnwrittenCodes, which marks a code as unwritten
 * from its stored value and whether any partition tick that counts is set. For a write, SentValues
 * sends ticked but disabled partitions as "0", and WrittenValues hands that to
 * AccessCodesAsWritten.
 */
#include "pages/f_Keys.h"

#include "settings/PanelSettings.h"

#include "protocol/DevOrvel.h"
#include "ui_queue/OutArray.h"
#include "widgets/FieldMark.h"
#include "widgets/MaskEdit.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QVBoxLayout>

namespace {

// Four optional digit positions, as the master key fields.
const QString kCodeMask = QStringLiteral("!9999;1;_");
// Passed to AddMaskEdit as each user code's default; the field is given kCodeShownAtStart as its
// text right after.
const QString kNoCode = QStringLiteral("0000");
const QString kProgrammingCodeDefault = QStringLiteral("9062");
// What the code fields show before a settings file or the panel has given them a value.
const QString kCodeShownAtStart = QStringLiteral("6183");

} // namespace

// ---- The page ---------------------------------------------------------------------------------

TformKeys::TformKeys(QWidget* parent) : TformIncl(kKeysSection, parent) {
    auto* outer = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("Коды"), this);
    outer->addWidget(box, 0, Qt::AlignLeft);
    auto* boxLayout = new QVBoxLayout(box);
    auto* grid = new QGridLayout;
    boxLayout->addLayout(grid);
    auto* programming = new QHBoxLayout;
    boxLayout->addLayout(programming);

    // Grid columns: 0 holds row numbers, 1 the code, 2 up to 1 + kAccessCodePartitions the
    // partitions, and the next one the duress tick; a row span of 2 lets a title cover both header
    // rows.
    auto header = [&](const QString& text, int row, int column, int rowSpan = 1, int columnSpan = 1) {
        auto* label = new QLabel(text, box);
        label->setAlignment(Qt::AlignCenter);
        grid->addWidget(label, row, column, rowSpan, columnSpan);
    };
    header(QStringLiteral("Код"), 0, 1, 2);
    header(QStringLiteral("Номера разделов"), 0, 2, 1, kAccessCodePartitions);
    header(QStringLiteral("Принуждение"), 0, 2 + kAccessCodePartitions, 2);
    for (int m = 0; m < kAccessCodePartitions; ++m) {
        header(QString::number(m + 1), 1, 2 + m);
        grid->setColumnMinimumWidth(2 + m, 26);
    }
    // Grid rows 0 and 1 are headers, so code n sits in row 2 + n; code 0 is in row 2.
    auto rowOf = [](int n) { return 2 + n; };
    for (int n = 0; n < kAccessCodeRows; ++n)
        header(QString::number(n + 1), rowOf(n), 0);
    programming->addWidget(new QLabel(QStringLiteral("Код для программирования"), box));

    // Controls are created in the order their keys take in the settings file.
    meMCode = AddMaskEdit(programming, kProgrammingCodeField, kProgrammingCodeDefault, kCodeMask);
    programming->addStretch();
    auto codeField = [](TMaskEdit* field) {
        field->setMaxLength(kCodeDigits);
        field->SetNumberEntry(kCodeDigits);
        field->setMaximumWidth(70);
    };
    codeField(meMCode);
    connect(meMCode, &QLineEdit::textChanged, this, &TformKeys::meMCodeChange);
    // Set after the connect so the number rule also runs on this first text.
    meMCode->setText(kProgrammingCodeDefault);

    for (int n = 0; n < kAccessCodeRows; ++n) {
        TMaskEdit* field = AddMaskEdit(TPlace(grid, rowOf(n), 1), CodeField(n), kNoCode, kCodeMask);
        codeField(field);
        connect(field, &QLineEdit::textChanged, this, [this, field] { etCode1Change(field); });
        field->setText(kCodeShownAtStart);
        etCode[size_t(n)] = field;
    }
    // Ticked and cleared with the mouse only; Tab goes from code to code.
    auto tick = [&](const QString& name, int row, int column) {
        QCheckBox* check = AddCheckBox(TPlace(grid, row, column), name, QStringLiteral("false"));
        check->setFocusPolicy(Qt::ClickFocus);
        grid->setAlignment(check, Qt::AlignCenter);
        return check;
    };
    for (int n = 0; n < kAccessCodeRows; ++n) {
        for (int m = 0; m < kAccessCodePartitions; ++m)
            cbRazd[size_t(n)][size_t(m)] = tick(PartitionField(n, m), rowOf(n), 2 + m);
    }
    for (int n = 0; n < kAccessCodeRows; ++n)
        cbForce[size_t(n)] = tick(DuressField(n), rowOf(n), 2 + kAccessCodePartitions);

    // White cells behind the ticks of each row: one under the partitions, one under the duress box.
    for (int k = 0; k < 2 * kAccessCodeRows; ++k) {
        const bool duress = k >= kAccessCodeRows;
        const int n = k % kAccessCodeRows;
        QLineEdit* cell = AddEdit(TPlace(grid, rowOf(n), duress ? 2 + kAccessCodePartitions : 2, 1,
                                         duress ? 1 : kAccessCodePartitions),
                                  QStringLiteral("Edit%1").arg(11 + k), QString());
        cell->setReadOnly(true);
        cell->setEnabled(false);
        cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        QPalette white = cell->palette();
        // A disabled edit would otherwise draw a greyed base; copying the active base keeps the
        // cell white.
        white.setColor(QPalette::Disabled, QPalette::Base, white.color(QPalette::Active, QPalette::Base));
        cell->setPalette(white);
        cell->lower(); // the ticks stay on top
    }

    // Tab runs through the codes in row order and ends on the programming code.
    for (int n = 0; n + 1 < kAccessCodeRows; ++n)
        setTabOrder(etCode[size_t(n)], etCode[size_t(n) + 1]);
    setTabOrder(etCode.back(), meMCode);

    for (const QString& note :
         {QStringLiteral("* код для программирования используется для изменения настроек с клавиатуры."),
          QStringLiteral("* коды используются для постановки/снятия с охраны."),
          QStringLiteral("* 24-часовой раздел не имеет кода постановки/снятия.")}) {
        auto* label = new QLabel(note, this);
        label->setWordWrap(true);
        outer->addWidget(label);
    }
    outer->addStretch();

    // A code with no partition ticked is not written: its digits turn red while it stays so.
    for (TMaskEdit* field : etCode)
        connect(field, &QLineEdit::textChanged, this, &TformKeys::MarkUnwrittenCodes);
    for (const auto& row : cbRazd) {
        for (QCheckBox* check : row) {
            connect(check, &QCheckBox::toggled, this, &TformKeys::MarkUnwrittenCodes);
            check->installEventFilter(this); // a disabled tick counts as cleared
        }
    }
    // The code texts were set before these connections existed, so the marks are judged once here.
    MarkUnwrittenCodes();
}

// Enabling or disabling a watched partition tick changes whether it counts, so the marks are
// judged again; the event still goes on to the base filter.
bool TformKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::EnabledChange)
        MarkUnwrittenCodes();
    return TformIncl::eventFilter(watched, event);
}

void TformKeys::MarkUnwrittenCodes() {
    // Runs on every tick and code typed, a load's too: each row is judged from its own fields, as
    // a write sends them (a disabled tick counts as cleared), without taking the whole page.
    for (size_t n = 0; n < etCode.size(); ++n) {
        bool ticked = false;
        for (QCheckBox* check : cbRazd[n])
            ticked = ticked || (check->isChecked() && check->isEnabledTo(this));
        SetFieldMark(etCode[n], TFieldMark::Unwritten,
                     CodeLeftOut(StoredValue(etCode[n]).value_or(QString()), ticked));
    }
}

// row must lie from 0 to kAccessCodeRows - 1; it is not checked.
bool TformKeys::CodeMarkedUnwritten(int row) const {
    return HasFieldMark(etCode[size_t(row)], TFieldMark::Unwritten);
}

void TformKeys::PrepareForReadAll() {
    ApplyClearRule(*this);
}

void TformKeys::SetDefaults() {
    // The base defaults come first so the first two codes, their partitions 1 and 2 and code 2's
    // duress mark override them.
    TformIncl::SetDefaults();
    etCode[0]->setText(QStringLiteral("6183"));
    cbRazd[0][0]->setChecked(true);
    cbRazd[0][1]->setChecked(true);
    etCode[1]->setText(QStringLiteral("7394"));
    cbRazd[1][0]->setChecked(true);
    cbRazd[1][1]->setChecked(true);
    cbForce[1]->setChecked(true);
}

TPanelSettings TformKeys::SentValues() {
    TPanelSettings values = StoredValues(*this);
    for (const auto& row : cbRazd) {
        for (QCheckBox* check : row) {
            // The value is changed only in what is sent; the tick on the page keeps its state
            // until the write's answer.
            if (check->isChecked() && !check->isEnabledTo(this))
                values.Set(PageName(), check->objectName(), QStringLiteral("0"), TOrigin::Typed);
        }
    }
    return values;
}

TPanelSettings TformKeys::WrittenValues() {
    return AccessCodesAsWritten(SentValues());
}

void TformKeys::meMCodeChange() {
    meMCode->ApplyNumberRule(kCodeDigits);
}

void TformKeys::etCode1Change(TMaskEdit* sender) {
    sender->ApplyNumberRule(kCodeDigits);
}

// ---- Panel routines ---------------------------------------------------------------------------

QList<QWidget*> TformKeys::ReadFields() const {
    // The programming code comes first, then each row in order, each as RowFields gives it.
    QList<QWidget*> fields{meMCode};
    for (std::size_t n = 0; n < etCode.size(); ++n)
        fields << RowFields(n);
    return fields;
}

QList<QWidget*> TformKeys::RowFields(std::size_t n) const {
    // Within a row: the code, the partition ticks from partition 1 on, then the duress tick.
    QList<QWidget*> fields{etCode[n]};
    for (QCheckBox* check : cbRazd[n])
        fields << check;
    fields << cbForce[n];
    return fields;
}

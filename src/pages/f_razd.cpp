/*
 * Builds the partitions page: a grid with one row per partition, holding its number, a state box,
 * six flag columns, and an exit delay, plus EXIT-button ticks and the settings shared by all
 * partitions. Rules link the flags. A fire partition forces quick arming, clears the 24-hour and
 * empty-journal flags and zeroes the delay. A 24-hour partition forces quick arming and disables
 * the fire flag. Number fields are clamped when typing ends. Exit ticks and delays are enabled
 * only for partitions that have zones on the zones page. LinkPages must run before the zones page
 * is used. The flag rules are inactive until LoadFromIni sets m_rulesActive.
 */
#include "pages/f_razd.h"

#include "pages/f_Keys.h"
#include "protocol/DevOrvel.h"
#include "text/IniFile.h"
#include "widgets/MaskEdit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// Width of the white placeholder cells, and the minimum width of the flag columns 2 to 7.
constexpr int kCellWidth = 64;

// The number rules read a masked edit the way it shows a number: typed digits to the right.
QString NumberTextOf(const TMaskEdit* field) {
    return field->AlignedText();
}

} // namespace

// ---- The page ---------------------------------------------------------------------------------

TformRazd::TformRazd(QWidget* parent) : TformIncl(kPartitionsSection, parent) {
    auto* outer = new QVBoxLayout(this);
    auto* gridHost = new QWidget(this);
    auto* grid = new QGridLayout(gridHost);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(2);
    BuildGrid(grid);
    grid->setColumnStretch(9, 1); // the columns keep their widths, the rest stays to their right
    outer->addWidget(gridHost);

    auto* lower = new QHBoxLayout;
    auto* exitBox = AddGroupBox(lower, QStringLiteral("gbExit"),
                                QStringLiteral("Разделы назначенные на кнопку \"EXIT\""));
    auto* exitLayout = new QHBoxLayout(exitBox);
    // Named CheckBox1 upwards, with the partition number as the text.
    for (int n = 0; n < kPartitionCount; ++n) {
        CheckBox[size_t(n)] = AddCheckBox(exitLayout, QStringLiteral("CheckBox%1").arg(n + 1),
                                          QStringLiteral("false"), QString::number(n + 1));
    }
    exitLayout->addStretch();

    auto* common = AddGroupBox(lower, QStringLiteral("gbCommon"), QStringLiteral("Общие настройки разделов"));
    auto* commonGrid = new QGridLayout(common);
    lca = AddLabel(TPlace(commonGrid, 0, 1), QStringLiteral("lca"),
                   QStringLiteral("Количество событий по разделу"));
    eca = AddMaskEdit(TPlace(commonGrid, 0, 2), QStringLiteral("eca"), QStringLiteral("010"), kNumberMask);
    cbWithoutLimit =
        AddCheckBox(TPlace(commonGrid, 1, 0), QStringLiteral("cbWithoutLimit"), QStringLiteral("true"));
    lbWithoutLimit = AddLabel(TPlace(commonGrid, 1, 1, 1, 2), QStringLiteral("lbWithoutLimit"),
                              QStringLiteral("Количество событий по разделу без ограничений"));
    lbSyr = AddLabel(TPlace(commonGrid, 2, 1), QStringLiteral("lbSyr"),
                     QStringLiteral("Длительность сирены (сек.)"));
    etSyr =
        AddMaskEdit(TPlace(commonGrid, 2, 2), QStringLiteral("etSyr"), QStringLiteral("030"), kNumberMask);
    cbSyr1 = AddCheckBox(TPlace(commonGrid, 3, 0), QStringLiteral("cbSyr1"), QString());
    lbSyr1 = AddLabel(TPlace(commonGrid, 3, 1, 1, 2), QStringLiteral("lbSyr1"),
                      QStringLiteral("Выключение сирены при нажатии кнопки \"Отмена\""));
    commonGrid->setColumnStretch(1, 1);
    // Three digits each; the fixed width keeps the two fields aligned.
    for (TMaskEdit* field : {eca, etSyr}) {
        field->SetNumberEntry(3);
        field->setFixedWidth(48);
    }
    // A click on a box's text ticks the box.
    for (QLabel* label : {lbWithoutLimit, lbSyr1})
        label->installEventFilter(this);
    lower->addStretch();
    outer->addLayout(lower);

    // clang-format off
    auto* lbMark = AddLabel(outer, QStringLiteral("lbMark"), QStringLiteral(
        "* если длительность сирены установлена равной 255 сек., то сирена будет работать до снятия раздела с охраны.\n"
        "* 24-часовой раздел не будет иметь кода постановки/снятия."));
    // clang-format on
    lbMark->setWordWrap(true);
    outer->addStretch();

    eca->setText(FactoryDefault(eca));
    etSyr->setText(FactoryDefault(etSyr));
    // Ticked before the toggled handler below is connected, so that handler does not run; the
    // count field is disabled by hand instead.
    cbWithoutLimit->setChecked(true);
    eca->setEnabled(false);
    lca->setEnabled(false);

    for (int i = 0; i < kPartitionCount; ++i) {
        // i is captured by value, so each row's handlers act on their own row.
        connect(cbFire[size_t(i)], &QCheckBox::toggled, this, [this, i] { FireRule(i); });
        connect(cb24h[size_t(i)], &QCheckBox::toggled, this, [this, i] { AllDayRule(i); });
        TMaskEdit* delay = meIN[size_t(i)];
        // While a number is still being typed the rule waits; editingFinished runs it when typing
        // ends.
        connect(delay, &QLineEdit::textChanged, this, [this, i, delay] {
            if (!delay->Entering())
                ExitDelayRule(i);
        });
        connect(delay, &QLineEdit::editingFinished, this, [this, i] { ExitDelayRule(i); });
    }
    connect(etSyr, &QLineEdit::textChanged, this, [this] {
        if (!etSyr->Entering())
            SirenRule();
    });
    connect(etSyr, &QLineEdit::editingFinished, this, &TformRazd::SirenRule);
    connect(eca, &QLineEdit::textChanged, this, [this] {
        if (!eca->Entering())
            EventsRule();
    });
    connect(eca, &QLineEdit::editingFinished, this, &TformRazd::EventsRule);
    // With no limit ticked, the count is disabled along with its label.
    connect(cbWithoutLimit, &QCheckBox::toggled, this, [this](bool ticked) {
        lca->setEnabled(!ticked);
        eca->setEnabled(!ticked);
    });
}

// Rows 0 and 1 are headers, and partition rows start at row 2. Column 0 holds the number, 1 the
// state, 2 to 7 the flags and 8 the delay.
void TformRazd::BuildGrid(QGridLayout* grid) {
    const auto header = [&](const char* name, const QString& text, int row, int column, int rowSpan,
                            int columnSpan) {
        QLabel* label = AddLabel(TPlace(grid, row, column, rowSpan, columnSpan), QLatin1String(name), text);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        // Wrapped at its own width once: a height that depends on the width would make the grid
        // hand the rows below uneven heights.
        QSizePolicy policy = label->sizePolicy();
        policy.setHeightForWidth(false);
        label->setSizePolicy(policy);
        return label;
    };
    header("lbNumHead", QStringLiteral("№ раздела"), 0, 0, 2, 1);
    header("lbStateHead", QStringLiteral("Состояние"), 0, 1, 2, 1);
    lbQuick1Head = header("lbQuick1Head", QStringLiteral("Быстрая постановка"), 0, 2, 1, 2);
    Label1 = header("Label1", QStringLiteral("1"), 1, 2, 1, 1);
    Label2 = header("Label2", QStringLiteral("2"), 1, 3, 1, 1);
    // Occupies the place of the quick-arming headers and is shown only while SetColumnsShown hides
    // them.
    Label4 = header("Label4", QStringLiteral("Быстрая постановка"), 0, 3, 2, 1);
    Label4->hide();
    lbEmptyHead = header("lbEmptyHead", QStringLiteral("Ожидание пустого журнала"), 0, 4, 2, 1);
    header("lbSirenHead", QStringLiteral("Сирена"), 0, 5, 2, 1);
    header("lb24hHead", QStringLiteral("24 часа"), 0, 6, 2, 1);
    header("lbFireHead", QStringLiteral("Пожарный"), 0, 7, 2, 1);
    header("lbTimeINHead", QStringLiteral("Задержка на выход (сек.)"), 0, 8, 2, 1);

    // Each flag sits on a white cell: a disabled, read-only edit box that carries no data.
    const std::array<std::array<QCheckBox*, kPartitionCount>*, 6> columns{&cbQuick1, &cbQuick2, &cbEmpty,
                                                                          &cbSiren,  &cb24h,    &cbFire};
    const std::array<const char*, 6> names{"cbQuick1", "cbQuick2", "cbEmpty", "cbSiren", "cb24h", "cbFire"};
    for (int n = 0; n < kPartitionCount; ++n) {
        const int row = n + 2;
        QLabel* number =
            AddLabel(TPlace(grid, row, 0), QStringLiteral("lbNum%1").arg(n + 1), QString::number(n + 1));
        number->setAlignment(Qt::AlignCenter);
        QLineEdit* state = AddEdit(TPlace(grid, row, 1), QStringLiteral("etState%1").arg(n + 1), kDisarmed);
        state->setText(kDisarmed);
        state->setEnabled(false);
        state->setFixedWidth(100);
        etState[size_t(n)] = state;
        // The cells are added before the check boxes in the same grid cells; a later sibling
        // widget is stacked above an earlier one, so each box is drawn on its cell.
        for (int c = 0; c < 6; ++c) {
            // Numbered column by column: with column c = 1 and the first partition (n = 0), the
            // cell is Edit(kPartitionCount + 1), stored at index kPartitionCount.
            const int boxNumber = c * kPartitionCount + n + 1;
            QLineEdit* cell =
                AddEdit(TPlace(grid, row, c + 2), QStringLiteral("Edit%1").arg(boxNumber), QString());
            cell->setReadOnly(true);
            cell->setEnabled(false);
            cell->setFixedWidth(kCellWidth);
            cell->setStyleSheet(QStringLiteral("QLineEdit { background: white; }"));
            Edit[size_t(boxNumber - 1)] = cell;
        }
        for (int c = 0; c < 6; ++c) {
            QCheckBox* box =
                AddCheckBox(TPlace(grid, row, c + 2),
                            QStringLiteral("%1%2").arg(QLatin1String(names[size_t(c)])).arg(n + 1),
                            QStringLiteral("false"));
            grid->setAlignment(box, Qt::AlignCenter);
            (*columns[size_t(c)])[size_t(n)] = box;
        }
        TMaskEdit* delay =
            AddMaskEdit(TPlace(grid, row, 8), QStringLiteral("meIN%1").arg(n + 1), kZeroDelay, kNumberMask);
        delay->SetNumberEntry(3);
        delay->setText(kZeroDelay);
        delay->setFixedWidth(48);
        grid->setAlignment(delay, Qt::AlignCenter);
        meIN[size_t(n)] = delay;
    }
    for (int c = 2; c <= 7; ++c)
        grid->setColumnMinimumWidth(c, kCellWidth);
}

// Either page may be absent, which leaves the pointer null; every use below checks for null first.
// The zones page is reached through the TZonesLink interface by dynamic_cast.
void TformRazd::LinkPages(const TPageLinks& links) {
    if (links.page) {
        m_zonesPage = links.page(u"formShleif");
        m_zones = dynamic_cast<TZonesLink*>(m_zonesPage);
        m_keys = qobject_cast<TformKeys*>(links.page(u"formKeys"));
    }
}

bool TformRazd::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == lbWithoutLimit && cbWithoutLimit->isEnabled())
            cbWithoutLimit->click();
        else if (watched == lbSyr1 && cbSyr1->isEnabled())
            cbSyr1->click();
    }
    return TformIncl::eventFilter(watched, event);
}

bool TformRazd::IsFirePartition(int n) const {
    // n counts from 1; a number outside 1 to kPartitionCount gives false.
    return n >= 1 && n <= kPartitionCount && cbFire[size_t(n - 1)]->isChecked();
}

bool TformRazd::IsAllDayPartition(int n) const {
    return n >= 1 && n <= kPartitionCount && cb24h[size_t(n - 1)]->isChecked();
}

QString TformRazd::ExitDelayText(int n) const {
    return n >= 1 && n <= kPartitionCount ? meIN[size_t(n - 1)]->text() : QString();
}

bool TformRazd::FireBoxAllowed() const {
    // Without a zones page, fire stays allowed.
    return !m_zones || !m_zones->IsDry();
}

void TformRazd::ApplyKindToZones(int index) {
    if (m_zones)
        m_zones->ApplyPartitionKind(index + 1, IsFirePartition(index + 1));
}

// While this runs, m_fireRuleIdle is false. The setChecked(false) on the 24-hour box fires
// AllDayRule, which then skips its branch that re-enables boxes and would otherwise undo this
// rule's disabling.
void TformRazd::FireRule(int i) {
    if (!m_rulesActive)
        return;
    const size_t n = size_t(i);
    m_fireRuleIdle = false;
    if (cbFire[n]->isChecked()) {
        etState[n]->setText(kArmed);
        cbQuick1[n]->setChecked(true);
        cbQuick2[n]->setChecked(true);
        cb24h[n]->setChecked(false);
        for (QCheckBox* box : {cbQuick1[n], cbQuick2[n], cb24h[n], cbEmpty[n]})
            box->setEnabled(false);
        // Runs after the boxes are disabled, so the empty-journal flag ends cleared in both
        // branches.
        cbEmpty[n]->setChecked(false);
        meIN[n]->setText(kZeroDelay);
    } else {
        for (QCheckBox* box : {cbQuick1[n], cbQuick2[n], cb24h[n], cbEmpty[n]})
            box->setEnabled(true);
        cbEmpty[n]->setChecked(false);
        etState[n]->setText(kDisarmed);
    }
    m_fireRuleIdle = true;
    ApplyKindToZones(i);
    UpdateExitAvailability();
}

// A ticked box forces quick arming and locks the fire flag. A siren time of 255 becomes 254: the
// page note ties 255 to running until the partition is disarmed, and a 24-hour partition has no
// arming code.
void TformRazd::AllDayRule(int i) {
    if (!m_rulesActive)
        return;
    const size_t n = size_t(i);
    if (cb24h[n]->isChecked()) {
        for (QCheckBox* box : {cbQuick1[n], cbQuick2[n]}) {
            box->setChecked(true);
            box->setEnabled(false);
        }
        etState[n]->setText(kArmed);
        cbFire[n]->setEnabled(false);
        if (etSyr->text() == QLatin1String("255"))
            etSyr->setText(QStringLiteral("254"));
        meIN[n]->setText(kZeroDelay);
    } else if (m_fireRuleIdle) {
        cbQuick1[n]->setEnabled(true);
        cbQuick2[n]->setEnabled(true);
        etState[n]->setText(kDisarmed);
        cbFire[n]->setEnabled(FireBoxAllowed());
    }
    ApplyKindToZones(i);
    UpdateExitAvailability();
}

// A siren time of 255 is ruled out while any partition is 24-hour. Clearing the modified flag
// keeps FinishTypedEntries from running the rule again.
void TformRazd::SirenRule() {
    bool anyAllDay = false;
    for (QCheckBox* box : cb24h)
        anyAllDay = anyAllDay || box->isChecked();
    const QString clamped = ClampSirenSeconds(NumberTextOf(etSyr), anyAllDay);
    if (etSyr->text() != clamped)
        etSyr->setText(clamped);
    etSyr->setModified(false);
}

void TformRazd::EventsRule() {
    const QString clamped = ClampEventsPerPartition(NumberTextOf(eca));
    if (eca->text() != clamped)
        eca->setText(clamped);
    eca->setModified(false);
}

// Sets the text and returns if the value needs clamping; the resulting text change runs the rule
// again. Only a settled value clears the modified flag and makes the zones update their exit
// delays.
void TformRazd::ExitDelayRule(int i) {
    TMaskEdit* delay = meIN[size_t(i)];
    const QString clamped = ClampDelay(NumberTextOf(delay));
    if (delay->text() != clamped) {
        delay->setText(clamped); // its change runs this rule again, which then finds nothing to do
        return;
    }
    delay->setModified(false);
    if (m_zones)
        m_zones->UpdateZoneTypes(); // zone exit delays mirror the partition's
}

// Only fields still marked modified, meaning typed but not yet ruled, are clamped here.
void TformRazd::FinishTypedEntries() {
    if (etSyr->isModified())
        SirenRule();
    if (eca->isModified())
        EventsRule();
    for (int i = 0; i < kPartitionCount; ++i) {
        if (meIN[size_t(i)]->isModified())
            ExitDelayRule(i);
    }
}

// The zones' typed entries are finished too, because the zones page mirrors these delays; the base
// class runs last, on settled values.
void TformRazd::PrepareForWrite() {
    FinishTypedEntries();
    if (m_zones)
        m_zones->FinishTypedEntries();
    TformIncl::PrepareForWrite();
}

void TformRazd::PrepareForWriteAll() {
    FinishTypedEntries();
    ApplyMarkReset(*this);
}

// Counts the zones assigned to each partition. Example: partition 3 owning zones 1 and 5 gets 2
// and is available unless it is fire or 24-hour. With no zones page the count is 0, so no
// partition is available.
void TformRazd::UpdateExitAvailability() {
    for (int n = 1; n <= kPartitionCount; ++n) {
        int zones = 0;
        if (m_zones) {
            for (int k = 1; k <= m_zones->CountedZones(); ++k)
                zones += m_zones->PartitionOfZone(k) == n ? 1 : 0;
        }
        const size_t i = size_t(n - 1);
        const bool available = !cbFire[i]->isChecked() && !cb24h[i]->isChecked() && zones > 0;
        // The EXIT tick is cleared before it is disabled, so no disabled partition stays assigned
        // to the button.
        if (!available)
            CheckBox[i]->setChecked(false);
        CheckBox[i]->setEnabled(available);
        meIN[i]->setEnabled(available);
    }
}

// Disallowing fire also clears every fire tick, and each cleared tick runs FireRule for its row.
void TformRazd::SetFireAllowed(bool allowed) {
    for (QCheckBox* box : cbFire) {
        if (!allowed)
            box->setChecked(false);
        box->setEnabled(allowed);
    }
}

// Repeated calls with the same value do nothing.
void TformRazd::SetColumnsShown(bool shown) {
    if (shown == m_columnsShown)
        return;
    m_columnsShown = shown;
    // The grid closes up the hidden columns, which moves the columns to their right left.
    for (int n = 0; n < kPartitionCount; ++n) {
        for (QWidget* w :
             {static_cast<QWidget*>(cbQuick1[size_t(n)]), static_cast<QWidget*>(cbEmpty[size_t(n)]),
              static_cast<QWidget*>(Edit[size_t(n)]), static_cast<QWidget*>(Edit[size_t(12 + n)])})
            w->setVisible(shown);
    }
    for (QLabel* label : {Label1, Label2, lbQuick1Head, lbEmptyHead})
        label->setVisible(shown);
    Label4->setVisible(!shown);
    // The grid is found as the layout of the widget that holds the cells.
    if (auto* grid = qobject_cast<QGridLayout*>(Edit[0]->parentWidget()->layout())) {
        // A minimum width of 0 lets the grid close up the hidden columns.
        grid->setColumnMinimumWidth(2, shown ? kCellWidth : 0);
        grid->setColumnMinimumWidth(4, shown ? kCellWidth : 0);
    }
}

// quickArming ticks only the two quick-arming boxes. The fire flag is cleared and enabled only if
// the zones allow it. Each setChecked fires the flag rules once m_rulesActive is set.
void TformRazd::ResetPartitionRow(size_t n, bool quickArming) {
    etState[n]->setText(kDisarmed);
    for (QCheckBox* box : {cbQuick1[n], cbQuick2[n], cbEmpty[n], cb24h[n], cbSiren[n]}) {
        box->setEnabled(true);
        box->setChecked(quickArming && (box == cbQuick1[n] || box == cbQuick2[n]));
    }
    cbFire[n]->setChecked(false);
    cbFire[n]->setEnabled(FireBoxAllowed());
    meIN[n]->setText(kZeroDelay);
}

void TformRazd::ClearFields() {
    ApplyClearRule(*this);
    for (size_t n = 0; n < size_t(kPartitionCount); ++n)
        ResetPartitionRow(n, false);
    // The zones page is told each partition's kind, because clearing removed every fire flag.
    UpdateExitAvailability();
    for (int n = 0; n < kPartitionCount; ++n)
        ApplyKindToZones(n);
}

void TformRazd::ApplyPartitionDefaults() {
    for (size_t n = 0; n < size_t(kPartitionCount); ++n)
        ResetPartitionRow(n, true);
    UpdateExitAvailability();
}

// With a zones page, the zones page applies the joint defaults; otherwise the partition defaults
// are applied here.
void TformRazd::SetDefaults() {
    ApplyItemTextDefaults(*this);
    if (m_zones)
        m_zones->ApplyJointDefaults();
    else
        ApplyPartitionDefaults();
}

void TformRazd::LoadFromIni(TIniFile& ini) {
    LoadControls(*this, ini);
    // Any value other than "0" or "1" leaves the columns as they are.
    const QString columns =
        ini.ReadString(PageName(), QStringLiteral("showQuick1Empty"), QStringLiteral("0"));
    if (columns == QLatin1String("0"))
        SetColumnsShown(false);
    else if (columns == QLatin1String("1"))
        SetColumnsShown(true);
    // Set after LoadControls, so the loaded ticks did not run the rules one by one. From here on,
    // each setChecked below fires the rules, and the enabled states and the state text are set
    // after those changes.
    m_rulesActive = true;
    for (size_t n = 0; n < size_t(kPartitionCount); ++n) {
        if (cbFire[n]->isChecked()) {
            cbQuick1[n]->setChecked(true);
            cbQuick2[n]->setChecked(true);
            // Fire wins: the 24-hour box is cleared here, so the 24-hour branch below finds it
            // unchecked.
            cb24h[n]->setChecked(false);
            for (QCheckBox* box : {cbQuick1[n], cbQuick2[n], cb24h[n]})
                box->setEnabled(false);
            etState[n]->setText(kArmed);
        } else if (!cb24h[n]->isChecked()) {
            for (QCheckBox* box : {cbQuick1[n], cbQuick2[n], cb24h[n]})
                box->setEnabled(true);
            etState[n]->setText(kDisarmed);
        }
        if (cb24h[n]->isChecked()) {
            for (QCheckBox* box : {cbQuick1[n], cbQuick2[n]}) {
                box->setChecked(true);
                box->setEnabled(false);
            }
            etState[n]->setText(kArmed);
            cbFire[n]->setChecked(false);
            cbFire[n]->setEnabled(false);
        } else if (!cbFire[n]->isChecked()) {
            cbQuick1[n]->setEnabled(true);
            cbQuick2[n]->setEnabled(true);
            etState[n]->setText(kDisarmed);
        }
        ApplyKindToZones(int(n));
    }
    UpdateExitAvailability();
}

void TformRazd::StoreValues(TPanelSettings& values) {
    // The column-visibility flag is stored beside the controls, marked as typed.
    TformIncl::StoreValues(values);
    values.Set(PageName(), QStringLiteral("showQuick1Empty"),
               m_columnsShown ? QStringLiteral("1") : QStringLiteral("0"), TOrigin::Typed);
}

QList<TPageForm*> TformRazd::PagesTransferredAlone() {
    // The partitions page is always first, followed by the linked zones and keys pages.
    QList<TPageForm*> pages{this};
    if (m_zonesPage)
        pages.append(m_zonesPage);
    if (m_keys)
        pages.append(m_keys);
    return pages;
}

// ---- Panel routines ---------------------------------------------------------------------------

QHash<QString, QWidget*> TformRazd::StatusLabels() const {
    return {{QStringLiteral("etSyr"), lbSyr},
            {QStringLiteral("cbSyr1"), lbSyr1},
            {QStringLiteral("cbWithoutLimit"), lbWithoutLimit},
            {QStringLiteral("eca"), lca}};
}

TPanelSettings TformRazd::SentValues() {
    // The count and the delays are replaced with their aligned text, read the same way the number
    // rules read it.
    TPanelSettings values = StoredValues(*this);
    values.Set(PageName(), eca->objectName(), NumberTextOf(eca), TOrigin::Typed);
    for (const TMaskEdit* field : meIN)
        values.Set(PageName(), field->objectName(), NumberTextOf(field), TOrigin::Typed);
    return values;
}

QList<QWidget*> TformRazd::ReadFields() const {
    // The kinds first: restoring them runs their rules, which set the delays restored after them.
    QList<QWidget*> fields;
    for (const auto* column : {&cb24h, &cbFire, &cbQuick1, &cbQuick2, &cbEmpty, &cbSiren, &CheckBox}) {
        for (QCheckBox* box : *column)
            fields.append(box);
    }
    for (int n = 0; n < kPartitionCount; ++n) {
        fields.append(etState[size_t(n)]);
        fields.append(meIN[size_t(n)]);
    }
    // The shared settings come after the rows.
    fields << cbWithoutLimit << eca << etSyr << cbSyr1;
    return fields;
}

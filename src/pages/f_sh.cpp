/*
 * The zones page builds a grid of zone rows (state, normal state, event code, partition, entry and
 * exit delays, type), a fault code list and a choice of loop type, and keeps them consistent with
 * the partitions, ADC and access codes pages. Choosing a zone's partition, or a partition's fire
 * flag, runs ApplyPartitionKind. It pairs the zones, then recomputes types, entry delays, fire
 * codes, exit availability and the access code boxes in that order. The loop type covers the rows
 * from zone 4 on and switches fire partitions on or off on the partitions page. The code lists
 * stay empty until LinkPages fills them from the catalogue. A read's view keeps the partition
 * digits the lists cannot show, and SentValues sends them back.
 */
#include "pages/f_sh.h"

#include "pages/framework/PageEvents.h"
#include "settings/Partitions.h"

#include "pages/MsgFileU.h"
#include "pages/f_Keys.h"
#include "protocol/DevOrvel.h"
#include "text/Digits.h"
#include "ui_queue/OutArray.h"
#include "widgets/FieldAccess.h"
#include "widgets/MaskEdit.h"
#include "widgets/Panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Matched with findText in the catalogue-filled lists: a fire pair's first zone gets the warning
// code, its second the fire alarm, and other zones default to the zone alarm.
const QString kFireWarningItem = QStringLiteral("118: Возможность пожара");
const QString kFireAlarmItem = QStringLiteral("110: Пожарная тревога");
const QString kZoneAlarmItem = QStringLiteral("130: Тревога по зоне");
// The zone alarm's place in a catalogue whose list does not hold its text.
constexpr int kZoneAlarmPosition = 16;

// Zones come in pairs 1–2, 3–4, 5–6: an odd k gives k + 1, an even k gives k − 1, so 3 gives 4 and
// 4 gives 3.
int Partner(int k) {
    return k % 2 == 1 ? k + 1 : k - 1;
}

// Integer division maps both zones of a pair to one number: zones 1 and 2 give 1, 3 and 4 give 2,
// 5 and 6 give 3.
int PairOf(int k) {
    return (k + 1) / 2;
}

// A flame of our own drawing, for the zones of a fire pair.
QPixmap FirePixmap() {
    QPixmap pixmap(18, 22);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outer;
    outer.moveTo(9, 1);
    outer.cubicTo(13, 7, 17, 10, 16, 15);
    outer.cubicTo(15, 20, 11, 21, 9, 21);
    outer.cubicTo(6, 21, 2, 20, 2, 15);
    outer.cubicTo(2, 11, 6, 9, 9, 1);
    // A vertical gradient over the full height, yellow at the top and red at the bottom; the inner
    // path is then filled over it as a lighter core.
    QLinearGradient fill(0, 0, 0, 22);
    fill.setColorAt(0, QColor(255, 200, 0));
    fill.setColorAt(1, QColor(220, 40, 0));
    painter.fillPath(outer, fill);
    QPainterPath inner;
    inner.moveTo(9, 10);
    inner.cubicTo(11, 13, 13, 15, 12, 17);
    inner.cubicTo(11, 20, 7, 20, 6, 17);
    inner.cubicTo(6, 15, 8, 13, 9, 10);
    painter.fillPath(inner, QColor(255, 235, 120));
    return pixmap;
}

} // namespace

// ---- The page ---------------------------------------------------------------------------------

TformShleif::TformShleif(QWidget* parent) : TformIncl(kZonesSection, parent) {
    // Row 0 holds the headers and rows 1 to kZoneCount the zones. Columns: 0 number, 1 flame, 2
    // state, 3 normal state, 4 event code, 5 partition, 6 and 7 delays, 8 type.
    auto* outer = new QVBoxLayout(this);
    auto* gridHost = new QWidget(this);
    m_grid = new QGridLayout(gridHost);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(4);
    m_grid->setVerticalSpacing(4);
    const auto header = [&](const char* name, const QString& text, int column, int columnSpan = 1) {
        QLabel* label = AddLabel(TPlace(m_grid, 0, column, 1, columnSpan), QLatin1String(name), text);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        // Wrapped at its own width once: a height that depends on the width would make the grid
        // hand the rows below uneven heights.
        QSizePolicy policy = label->sizePolicy();
        policy.setHeightForWidth(false);
        label->setSizePolicy(policy);
        return label;
    };
    header("lbNumHead", QStringLiteral("№ шлейфа"), 0);
    header("lbStateHead", QStringLiteral("Состояние"), 2);
    header("lbNormHead", QStringLiteral("Нормальное состояние"), 3);
    header("lbAdemcoHead", QStringLiteral("AdemcoID"), 4);
    header("lbRazdHead", QStringLiteral("Номер раздела"), 5);
    {
        // One header over both delay columns: its last two words go over their own columns instead of
        // wrapping wherever the width ends.
        QLabel* label = header("lbDelayHead", QStringLiteral("Задержка на (сек.) вход    выход"), 6, 2);
        // Qt::SkipEmptyParts drops the run of spaces, so the text gives five words. The first
        // three make the top row of a two-row table, and "вход" and "выход" go in the two
        // half-width cells below, one over each delay column.
        const QStringList words = label->text().split(u' ', Qt::SkipEmptyParts);
        if (words.size() > 2) {
            label->setTextFormat(Qt::RichText);
            label->setText(QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">"
                                          "<tr><td colspan=\"2\" align=\"center\">%1</td></tr>"
                                          "<tr><td width=\"50%\" align=\"center\">%2</td>"
                                          "<td width=\"50%\" align=\"center\">%3</td></tr></table>")
                               .arg(words.mid(0, words.size() - 2).join(u' ').toHtmlEscaped(),
                                    words[words.size() - 2], words.back()));
        }
    }
    header("lbTypeHead", QStringLiteral("Тип шлейфа"), 8);

    // Index 0 is open and 1 is closed; each zone starts at index 1.
    const QStringList normalStates{QStringLiteral("Разомкнутое"), QStringLiteral("Замкнутое")};
    // The partition items are "1" to "6", so an item's index is its partition less one. Zone 1
    // starts in partition 1 and the others in partition 2.
    const QStringList partitions{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                 QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")};
    const QPixmap flame = FirePixmap();
    for (int k = 1; k <= kZoneCount; ++k) {
        const size_t i = size_t(k - 1);
        const auto name = [k](const char* base) { return QLatin1String(base) + QString::number(k); };
        QLabel* number = AddLabel(TPlace(m_grid, k, 0), name("lbNum"), QString::number(k));
        number->setAlignment(Qt::AlignCenter);
        // The flame stays hidden until a fire partition claims the zone's pair; ApplyPartitionKind
        // also reads its hidden state to tell whether a pair is leaving fire.
        imFire[i] = AddLabel(TPlace(m_grid, k, 1), name("imFire"), QString());
        imFire[i]->setPixmap(flame);
        imFire[i]->hide();
        etState[i] = AddEdit(TPlace(m_grid, k, 2), name("etState"), kNormal);
        etState[i]->setText(kNormal);
        etState[i]->setEnabled(false);
        etState[i]->setFixedWidth(100);
        cbNorm[i] = AddComboBox(TPlace(m_grid, k, 3), name("cbNorm"), normalStates[1], normalStates);
        cbNorm[i]->setCurrentIndex(1);
        // Created with an empty list; the items and the default index come in LinkPages from the
        // catalogue.
        cbAdemco[i] = AddComboBox(TPlace(m_grid, k, 4), name("cbAdemco"), kZoneAlarmItem, {});
        cbAdemco[i]->setMinimumContentsLength(28);
        cbAdemco[i]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        cbRazdNum[i] =
            AddComboBox(TPlace(m_grid, k, 5), name("cbRazdNum"), partitions[k == 1 ? 0 : 1], partitions);
        cbRazdNum[i]->setCurrentIndex(k == 1 ? 0 : 1);
        // Zone 1 starts with a 30-second entry delay, matching its "входной" type text below.
        meTO[i] = AddMaskEdit(TPlace(m_grid, k, 6), name("meTO"), kZeroDelay, kNumberMask);
        meTO[i]->SetNumberEntry(3);
        meTO[i]->setText(k == 1 ? QStringLiteral("030") : kZeroDelay);
        meIN[i] = AddMaskEdit(TPlace(m_grid, k, 7), name("meIN"), kZeroDelay, kNumberMask);
        meIN[i]->setText(kZeroDelay);
        // The exit delay is never typed here: UpdateZoneTypes copies it from the zone's partition.
        meIN[i]->setEnabled(false);
        // One header names both delay columns; the fields say which is which.
        meTO[i]->setAccessibleName(QStringLiteral("№ шлейфа %1, задержка на вход (сек.)").arg(k));
        meIN[i]->setAccessibleName(QStringLiteral("№ шлейфа %1, задержка на выход (сек.)").arg(k));
        for (TMaskEdit* delay : {meTO[i], meIN[i]})
            delay->setFixedWidth(48);
        etType[i] = AddEdit(TPlace(m_grid, k, 8), name("etType"), kInstant);
        etType[i]->setText(k == 1 ? QStringLiteral("входной") : kInstant);
        etType[i]->setEnabled(false);
        etType[i]->setFixedWidth(100);
    }
    // Over the rows of zones 4 to 6 while the loops are dry contacts.
    Panel1 = Own(new TPanel(QString(), gridHost), QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::NoFrame);
    Panel1->setAutoFillBackground(true);
    // Ignored size policies keep the cover out of the grid's sizing; it spans rows 4 to 6 across
    // all nine columns.
    Panel1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_grid->addWidget(Panel1, 4, 0, 3, 9);
    Panel1->hide();
    // Height the wrapped headers leave over goes below the rows, not into the first of them.
    m_grid->setRowStretch(kZoneCount + 1, 1);
    m_grid->setColumnStretch(9, 1); // the columns keep their widths, the rest stays to their right
    outer->addWidget(gridHost);

    auto* lower = new QHBoxLayout;
    auto* codeBox = AddGroupBox(lower, QStringLiteral("gbCode"), QString());
    auto* codeLayout = new QHBoxLayout(codeBox);
    lbCode = AddLabel(codeLayout, QStringLiteral("lbCode"), QStringLiteral("Код неисправности"));
    cbCode = AddComboBox(codeLayout, QStringLiteral("cbCode"),
                         QStringLiteral("380: Неисправность датчика зоны"), {});
    cbCode->setMinimumContentsLength(30);
    cbCode->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    auto* typeBox = AddGroupBox(lower, QStringLiteral("gbLoopType"), QStringLiteral("Тип шлейфов"));
    auto* typeLayout = new QGridLayout(typeBox);
    rzt0 = AddRadioButton(TPlace(typeLayout, 0, 0), QStringLiteral("rzt0"), QStringLiteral("true"));
    lzt0 = AddLabel(TPlace(typeLayout, 0, 1), QStringLiteral("lzt0"), QStringLiteral("резистивные"));
    rzt1 = AddRadioButton(TPlace(typeLayout, 1, 0), QStringLiteral("rzt1"), QStringLiteral("false"));
    lzt1 = AddLabel(TPlace(typeLayout, 1, 1), QStringLiteral("lzt1"), QStringLiteral("сухие контакты"));
    typeLayout->setColumnStretch(1, 1);
    rzt0->setChecked(true);
    // The labels act as part of the radio buttons: eventFilter turns a press on a label into a
    // click on its button.
    for (QLabel* label : {lzt0, lzt1})
        label->installEventFilter(this);
    lower->addStretch();
    outer->addLayout(lower);

    QLabel* note = AddLabel(
        outer, QStringLiteral("Label7"),
        QStringLiteral("* если тип шлейфов - сухие контакты, то нельзя использовать пожарный раздел"));
    note->setWordWrap(true);
    outer->addStretch();

    for (int i = 0; i < kZoneCount; ++i) {
        TMaskEdit* delay = meTO[size_t(i)];
        // Each text change reruns the delay rule unless Entering() reports true; editingFinished
        // below runs it either way.
        connect(delay, &QLineEdit::textChanged, this, [this, i, delay] {
            if (!delay->Entering())
                EntryDelayRule(i);
        });
        connect(delay, &QLineEdit::editingFinished, this, [this, i] { EntryDelayRule(i); });
        // activated comes only from a user's choice, so the setCurrentIndex calls inside
        // ApplyPartitionKind do not set this off again.
        connect(cbRazdNum[size_t(i)], &QComboBox::activated, this, [this, i] {
            // A box with no selection gives 0 and is skipped.
            const int p = PartitionOfZone(i + 1);
            if (p > 0)
                ApplyPartitionKind(p, m_partitions && m_partitions->IsFirePartition(p));
        });
    }
    // rzt0 is resistive loops and rzt1 dry contacts, so the flag passed is "dry".
    connect(rzt0, &QRadioButton::clicked, this, [this] { LoopTypeRule(false); });
    connect(rzt1, &QRadioButton::clicked, this, [this] { LoopTypeRule(true); });
}

void TformShleif::LinkPages(const TPageLinks& links) {
    if (links.page) {
        m_partitionsPage = links.page(u"formRazd");
        // Stays null when the named page is not a TPartitionsLink; every use below checks it
        // first.
        m_partitions = dynamic_cast<TPartitionsLink*>(m_partitionsPage);
        m_keys = links.page(u"formKeys");
        m_adc = links.page(u"formACP");
    }
    // The lists are made once, from the catalogue loaded before the pages.
    m_catalogue = links.catalogue;
    if (m_catalogue) {
        const QStringList items = m_catalogue->CodeListItems();
        cbCode->addItems(items);
        // The fault code starts at the first item, or at no selection when the catalogue gives
        // none.
        cbCode->setCurrentIndex(items.isEmpty() ? -1 : 0);
        for (QComboBox* box : cbAdemco) {
            box->addItems(items);
            box->setCurrentIndex(DefaultCodeIndex());
        }
    }
}

bool TformShleif::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        // A press on a label clicks its button only while that button is enabled; the event still
        // goes on to the base filter.
        if (watched == lzt0 && rzt0->isEnabled())
            rzt0->click();
        else if (watched == lzt1 && rzt1->isEnabled())
            rzt1->click();
    }
    return TformIncl::eventFilter(watched, event);
}

// Looks first for the zone alarm's text, then falls back to its fixed position. With no matching
// text and a list of 10 items, the result is −1 and the box shows no selection.
int TformShleif::DefaultCodeIndex() const {
    const int byText = cbAdemco[0]->findText(kZoneAlarmItem);
    if (byText >= 0)
        return byText;
    return kZoneAlarmPosition < cbAdemco[0]->count() ? kZoneAlarmPosition : -1;
}

bool TformShleif::IsDry() const {
    return rzt1->isChecked();
}

// Out-of-range zones and boxes with no selection (index −1) give 0; index 2 gives partition 3.
int TformShleif::PartitionOfZone(int k) const {
    if (k < 1 || k > kZoneCount)
        return 0;
    return cbRazdNum[size_t(k - 1)]->currentIndex() + 1;
}

// The ADC page holds an ordinary panel "p1n<pair>" and a fire loop panel "p2n<pair>" for each
// pair; exactly one of them is shown. Pair 2 gives p1n2 and p2n2.
void TformShleif::SetAdcPairPanels(int pair, bool fire) {
    if (!m_adc)
        return;
    if (QWidget* ordinary = m_adc->FindField(QStringLiteral("p1n%1").arg(pair)))
        ordinary->setVisible(!fire);
    if (QWidget* fireLoop = m_adc->FindField(QStringLiteral("p2n%1").arg(pair)))
        fireLoop->setVisible(fire);
}

void TformShleif::SetFireIcon(int index, bool shown) {
    imFire[size_t(index)]->setVisible(shown);
}

// Each zone of p handles its partner as well. For fire, both get the flame and are locked to
// normal state index 0, and the partner is moved into p. When p is not fire, a pair still showing
// the flame is released together. An odd k skips its partner. An even k whose partner was outside
// p pulls the partner in and then goes on to the next pair.
void TformShleif::ApplyPartitionKind(int p, bool fire) {
    for (int k = 1; k <= kZoneCount; ++k) {
        if (PartitionOfZone(k) != p)
            continue;
        const size_t i = size_t(k - 1);
        const size_t partner = size_t(Partner(k) - 1);
        SetAdcPairPanels(PairOf(k), fire);
        if (fire) {
            for (size_t z : {i, partner}) {
                SetFireIcon(int(z), true);
                cbNorm[z]->setCurrentIndex(0);
                cbNorm[z]->setEnabled(false);
            }
            cbRazdNum[partner]->setCurrentIndex(p - 1);
        } else if (!imFire[i]->isHidden()) {
            // A pair leaves a fire partition together.
            for (size_t z : {i, partner}) {
                SetFireIcon(int(z), false);
                cbNorm[z]->setEnabled(true);
            }
            cbRazdNum[partner]->setCurrentIndex(p - 1);
        }
        if (k % 2 == 1)
            ++k; // the partner has been dealt with
    }
    // Dependent state is rebuilt only after every pair is settled. The key page must come last,
    // since it reads the partitions the loop may have moved.
    UpdateZoneTypes();
    UpdateEntryDelays();
    UpdateFireCodes();
    if (m_partitions)
        m_partitions->UpdateExitAvailability();
    UpdateKeyPartitions();
}

void TformShleif::UpdateZoneTypes() {
    for (int k = 1; k <= kZoneCount; ++k) {
        const int p = PartitionOfZone(k);
        if (p == 0 || !m_partitions)
            continue;
        const size_t i = size_t(k - 1);
        // The exit delay always follows the zone's partition; the type text is built from the
        // partition's fire flag and both delays.
        meIN[i]->setText(m_partitions->ExitDelayText(p));
        etType[i]->setText(ZoneTypeText(m_partitions->IsFirePartition(p), meTO[i]->text(), meIN[i]->text()));
    }
}

void TformShleif::UpdateEntryDelays() {
    for (int k = 1; k <= kZoneCount; ++k) {
        const int p = PartitionOfZone(k);
        if (p == 0 || !m_partitions)
            continue;
        const size_t i = size_t(k - 1);
        // Fire and all-day partitions force a zero entry delay and lock the field; other
        // partitions make it editable again without changing its value.
        if (!m_partitions->IsFirePartition(p) && !m_partitions->IsAllDayPartition(p)) {
            meTO[i]->setEnabled(true);
        } else {
            meTO[i]->setText(kZeroDelay);
            meTO[i]->setEnabled(false);
        }
    }
}

void TformShleif::UpdateFireCodes() {
    for (int pair = 1; pair <= kZoneCount / 2; ++pair) {
        const size_t first = size_t(2 * pair - 2);
        const size_t second = first + 1;
        // A pair's partition is read from its first zone; ApplyPartitionKind keeps both zones of a
        // fire pair in one partition.
        const int p = PartitionOfZone(int(first) + 1);
        const bool fire = m_partitions && m_partitions->IsFirePartition(p);
        if (fire) {
            // If the catalogue lacks a text, findText gives −1 and that box shows no selection.
            cbAdemco[first]->setCurrentIndex(cbAdemco[first]->findText(kFireWarningItem));
            cbAdemco[second]->setCurrentIndex(cbAdemco[second]->findText(kFireAlarmItem));
        }
        // Outside fire the boxes are unlocked but keep whatever codes they held.
        cbAdemco[first]->setEnabled(!fire);
        cbAdemco[second]->setEnabled(!fire);
    }
}

void TformShleif::UpdateKeyPartitions() {
    if (!m_keys)
        return;
    for (int n = 1; n <= kPartitionCount; ++n) {
        bool hasZones = false;
        // With dry contacts only the first three zones count, so a partition holding only zones 4
        // to 6 becomes unusable.
        for (int k = 1; k <= CountedZones(); ++k)
            hasZones = hasZones || PartitionOfZone(k) == n;
        const bool usable = hasZones && !(m_partitions && m_partitions->IsAllDayPartition(n));
        for (int code = 1; code <= 10; ++code) {
            // Boxes are named by code number and then partition: code 10, partition 3 gives
            // "cbRazd103". Names the key page lacks are skipped.
            auto* box = m_keys->Field<QCheckBox>(QStringLiteral("cbRazd%1%2").arg(code).arg(n));
            if (!box)
                continue;
            // An unusable partition is unticked as well as disabled, so no access code keeps it.
            if (!usable)
                box->setChecked(false);
            box->setEnabled(usable);
        }
    }
}

void TformShleif::SetRowsCovered(bool covered) {
    Panel1->setVisible(covered);
    // Raised so it is drawn over the row widgets added before it in the same grid.
    Panel1->raise();
    // Covered rows are out of the tab chain as well as out of sight.
    for (int k = 4; k <= kZoneCount; ++k) {
        const size_t i = size_t(k - 1);
        for (QWidget* w : {static_cast<QWidget*>(cbNorm[i]), static_cast<QWidget*>(cbAdemco[i]),
                           static_cast<QWidget*>(cbRazdNum[i]), static_cast<QWidget*>(meTO[i])})
            w->setFocusPolicy(covered ? Qt::NoFocus : Qt::StrongFocus);
    }
}

void TformShleif::LoopTypeRule(bool dry) {
    SetRowsCovered(dry);
    // Dry contacts forbid fire partitions. They also change CountedZones, so the access code boxes
    // and exit availability are worked out again.
    if (m_partitions)
        m_partitions->SetFireAllowed(!dry);
    UpdateKeyPartitions();
    if (m_partitions)
        m_partitions->UpdateExitAvailability();
}

void TformShleif::EntryDelayRule(int i) {
    TMaskEdit* delay = meTO[size_t(i)];
    const QString clamped = ClampDelay(delay->AlignedText());
    // A value already clamped goes straight on, so the second pass triggered by setText only
    // updates the types.
    if (delay->text() != clamped) {
        delay->setText(clamped); // its change runs this rule again, which then finds nothing to do
        return;
    }
    // Cleared so FinishTypedEntries does not run the rule again for this field.
    delay->setModified(false);
    UpdateZoneTypes();
}

void TformShleif::FinishTypedEntries() {
    for (int i = 0; i < kZoneCount; ++i) {
        // Only fields a user edited are settled; setText clears the modified flag, so values set
        // by rules are left alone.
        if (meTO[size_t(i)]->isModified())
            EntryDelayRule(i);
    }
}

void TformShleif::PrepareForWrite() {
    // This page's delays are settled first, then the partitions page's entries, and only then does
    // the base class take the values.
    FinishTypedEntries();
    if (m_partitions)
        m_partitions->FinishTypedEntries();
    TformIncl::PrepareForWrite();
}

void TformShleif::PrepareForWriteAll() {
    FinishTypedEntries();
    ApplyMarkReset(*this);
}

void TformShleif::ResetZoneRow(size_t i, int partitionItem, const QString& entryDelay) {
    SetFireIcon(int(i), false);
    etState[i]->setText(kNormal);
    etState[i]->setEnabled(false);
    cbNorm[i]->setCurrentIndex(1);
    cbNorm[i]->setEnabled(true);
    cbAdemco[i]->setCurrentIndex(DefaultCodeIndex());
    cbAdemco[i]->setEnabled(true);
    cbRazdNum[i]->setCurrentIndex(partitionItem);
    meTO[i]->setText(entryDelay);
    meIN[i]->setText(kZeroDelay);
    etType[i]->setText(entryDelay == kZeroDelay ? kInstant : QStringLiteral("входной"));
}

void TformShleif::ClearFields() {
    ApplyClearRule(*this);
    // Rows are reset into partition 1 with no entry delay, then each partition's kind is reapplied
    // so any fire partition re-pairs its zones.
    cbCode->setCurrentIndex(cbCode->count() > 0 ? 0 : -1);
    for (size_t i = 0; i < size_t(kZoneCount); ++i)
        ResetZoneRow(i, 0, kZeroDelay);
    for (int n = 1; n <= kPartitionCount; ++n)
        ApplyPartitionKind(n, m_partitions && m_partitions->IsFirePartition(n));
}

void TformShleif::SetDefaults() {
    ApplyItemTextDefaults(*this);
    ApplyJointDefaults();
}

void TformShleif::ApplyJointDefaults() {
    // The partitions get their defaults first, so ApplyPartitionKind below reads the new kinds.
    if (m_partitions)
        m_partitions->ApplyPartitionDefaults();
    // Zone 1 in partition 1 with an entry delay, the others in partition 2 without.
    for (size_t i = 0; i < size_t(kZoneCount); ++i)
        ResetZoneRow(i, i == 0 ? 0 : 1, i == 0 ? QStringLiteral("030") : kZeroDelay);
    for (int n = 1; n <= kPartitionCount; ++n)
        ApplyPartitionKind(n, m_partitions && m_partitions->IsFirePartition(n));
}

QList<TPageForm*> TformShleif::PagesTransferredAlone() {
    // This page always comes first, then the partitions and access codes pages when linked.
    QList<TPageForm*> pages{this};
    if (m_partitionsPage)
        pages.append(m_partitionsPage);
    if (m_keys)
        pages.append(m_keys);
    return pages;
}

// ---- Panel routines ---------------------------------------------------------------------------

// The page's view of its read: also keeps the partition digits its lists cannot show.
class TformShleif::TEvents : public TPageEvents {
  public:
    TEvents(TOutArray& queue, TformShleif& page, const TPageNames& names, bool read)
        : TPageEvents(queue, page, names, read), m_zones(page) {}
    // Stores the panel's partition digit for each zone field it matches; a value that is not a
    // number gives 0. Written here and read by SentValues, hence the atomics.
    void Kept(const QString& field, const QString& value) override {
        for (int i = 0; i < kZoneCount; ++i) {
            if (field == ZoneField(TZoneField::Partition, i))
                m_zones.m_unshownPartition[size_t(i)].store(value.toInt());
        }
    }

  private:
    TformShleif& m_zones;
};

QHash<QString, QWidget*> TformShleif::StatusLabels() const {
    return {{kFaultCodeField, lbCode}, {kResistiveLoopsField, lzt0}, {kDryLoopsField, lzt1}};
}

std::unique_ptr<TTransferEvents> TformShleif::TransferView(TOutArray& queue, const TPageNames& names,
                                                           bool read) {
    return std::make_unique<TEvents>(queue, *this, names, read);
}

void TformShleif::ReadEnded(TDevOrvel& device, bool reached) {
    // A read that never reached the panel leaves the page as it was.
    if (!reached)
        return;
    // Pairs the zones with their partitions as the page now shows them.
    device.Synchronize([this] {
        // Each zone reapplies its own partition's kind, so a partition holding several zones is
        // applied once for each of them.
        for (int k = 1; k <= kZoneCount; ++k) {
            const int p = PartitionOfZone(k);
            if (p > 0)
                ApplyPartitionKind(p, Partitions() && Partitions()->IsFirePartition(p));
        }
    });
}

TPanelSettings TformShleif::SentValues() {
    TPanelSettings values = StoredValues(*this);
    for (size_t i = 0; i < size_t(kZoneCount); ++i) {
        // The item index is sent as the partition less one, so partition 3 sends "2". A box with
        // no selection sends the digit the last read kept, so a panel digit of 6 goes back as "6".
        const int item = cbRazdNum[i]->currentIndex();
        values.Set(PageName(), cbRazdNum[i]->objectName(),
                   QString::number(item >= 0 ? item : m_unshownPartition[i].load()), TOrigin::Typed);
        values.Set(PageName(), meTO[i]->objectName(), meTO[i]->AlignedText(), TOrigin::Typed);
    }
    return values;
}

QList<QWidget*> TformShleif::ReadFields() const {
    QList<QWidget*> fields{cbCode};
    // The fault code comes first, then five fields for each zone, row by row.
    for (size_t i = 0; i < size_t(kZoneCount); ++i)
        fields << etState[i] << cbNorm[i] << cbRazdNum[i] << cbAdemco[i] << meTO[i];
    // Shown from the partitions and delays by a rule; put back with them when the read does not get there.
    for (size_t i = 0; i < size_t(kZoneCount); ++i)
        fields << etType[i];
    return fields;
}

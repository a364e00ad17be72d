/*
 * Builds and runs the loop thresholds page. For each ADC input it holds a five-threshold slider
 * for two detectors and a four-threshold slider for one, read-only kΩ boxes for every threshold
 * and for the live reading, resistor fields R1 and R2 on a wiring diagram, and two detector
 * pictures. Dragging either slider rewrites its boxes and mirrors the thresholds into the other
 * model, so both describe the same loop. Reads and live polls come back as queued slider records
 * that ApplySliderRecord applies. The zones page, found in LinkPages, decides whether an input is
 * fire or dry, which picks the layout and the picture rules.
 */
#include "pages/f_ACP.h"

#include "pages/framework/PageEvents.h"

#include "pages/f_sh.h"
#include "protocol/DevOrvel.h"
#include "ui_queue/ApplyRecord.h"
#include "ui_queue/OutArray.h"
#include "widgets/Trislider.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The unit label placed beside every threshold box and live reading box.
const QString kKOhm = QStringLiteral("кОм");

// A slider's name, kind "tsn" or "ts2n", input n from 0: the threshold records name it so.
QString SliderName(QStringView kind, int n) {
    // Kind "tsn" with n 0 gives "tsn1"; ApplySliderRecord prefixes "etKOM" to this name to find
    // the live reading box "etKOMtsn1", so the two naming schemes must stay in step.
    return kind.toString() + QString::number(n + 1);
}

// Detector panels: the lower (first detector) and upper (second) panel of each input, resistive
// layout; the dry layout moves the upper ones.
constexpr std::array<int, kAdcInputs> kSensorLeft{94, 281, 472};
// Used in the dry layout for the upper detector panels and for the dry diagram's wiring.
constexpr std::array<int, kAdcInputs> kDrySensorLeft{77, 247, 415};
// The diagram draws each branch wire at top + 21, which lines up with the wire DrawSecurity draws
// at y 21 inside a picture placed at this top.
constexpr int kUpperTop = 25;
constexpr int kLowerTop = 85;
constexpr int kDryTop = 57;
// The diagram widget and the area holding the fields share this fixed size, so the fields'
// absolute coordinates fall on the drawn resistors.
constexpr int kDiagramWidth = 640;
constexpr int kDiagramHeight = 200;

// The wiring diagrams, our own drawing: each loop runs from the terminal block at the bottom through
// its detectors and back.
class TLoopDiagram : public QWidget {
  public:
    TLoopDiagram(bool dry, QWidget* parent) : QWidget(parent), m_dry(dry) {
        setFixedSize(kDiagramWidth, kDiagramHeight);
    }

  protected:
    // Per input: the detector picture spans left to left + 72, the resistor left + 78 to left +
    // 118, and the wire runs from inX to outX at the branch's height and then down to the terminal
    // block at y 150. For input 0 in the resistive layout, left is 94, inX 80 and outX 226.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPen wire(QColor(40, 40, 40), 2);
        // Terminal block.
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(QColor(200, 200, 190));
        painter.drawRect(QRectF(20, 150, kDiagramWidth - 40, 16));
        for (int n = 0; n < kAdcInputs; ++n) {
            const int left = m_dry ? kDrySensorLeft[size_t(n)] : kSensorLeft[size_t(n)];
            const int inX = left - 14;
            const int outX = left + 132;
            painter.setPen(wire);
            painter.setBrush(Qt::NoBrush);
            if (m_dry) {
                const int y = kDryTop + 21;
                painter.drawLine(inX, y, left, y);
                painter.drawLine(left + 72, y, outX, y);
                painter.drawLine(inX, y, inX, 150);
                painter.drawLine(outX, y, outX, 150);
            } else {
                // Both branches of a resistive loop, each with its own resistor, share the same
                // two vertical wires.
                for (int top : {kUpperTop, kLowerTop}) {
                    const int y = top + 21;
                    painter.drawLine(inX, y, left, y);
                    painter.drawLine(left + 72, y, outX, y);
                    // The resistor the field sits on.
                    painter.setPen(QPen(Qt::black, 1));
                    painter.setBrush(QColor(235, 225, 190));
                    painter.drawRect(QRectF(left + 78, y - 12, 40, 24));
                    painter.setBrush(Qt::NoBrush);
                    painter.setPen(wire);
                }
                // The verticals start at the upper branch's height, so they also pass through the
                // lower branch.
                painter.drawLine(inX, kUpperTop + 21, inX, 150);
                painter.drawLine(outX, kUpperTop + 21, outX, 150);
            }
            painter.setPen(QPen(Qt::black, 1));
            painter.setBrush(QColor(90, 90, 90));
            // Two terminals per loop, on the terminal block under the wire ends.
            for (int x : {inX, outX})
                painter.drawEllipse(QPointF(x, 158), 4, 4);
            // Dry contacts: one zone a loop; otherwise the loop's two zones.
            painter.drawText(QRectF(inX, 150, outX - inX, 16), Qt::AlignCenter,
                             m_dry ? QString::number(n + 1)
                                   : QStringLiteral("%1, %2").arg(2 * n + 1).arg(2 * n + 2));
        }
    }

  private:
    bool m_dry;
};

// The boxes are only shown, never typed in: slider drags, reads and file loads fill them.
QLineEdit* ReadOnlyBox(QLineEdit* box) {
    box->setReadOnly(true);
    box->setFixedWidth(52);
    box->setAlignment(Qt::AlignCenter);
    return box;
}

// The regions of a threshold model side by side, and under them each threshold box on the border
// between the two regions it separates.
void AddRegionRows(QGridLayout* layout, QWidget* panel, const QStringList& regions,
                   const QList<QLineEdit*>& boxes) {
    // Regions go in row 2, one column each; threshold box i goes in row 3 spanning columns i and i
    // + 1, so it sits under the border of the two regions it separates. Six regions take five
    // boxes, five regions take four.
    for (int r = 0; r < int(regions.size()); ++r) {
        auto* label = new QLabel(regions[r], panel);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setMinimumWidth(84);
        layout->addWidget(label, 2, r);
    }
    for (int i = 0; i < int(boxes.size()); ++i) {
        auto* cell = new QHBoxLayout;
        // The boxes were created with the loops group as parent and move into this panel here.
        boxes[i]->setParent(panel);
        cell->addStretch();
        cell->addWidget(boxes[i]);
        cell->addWidget(new QLabel(kKOhm, panel));
        cell->addStretch();
        layout->addLayout(cell, 3, i, 1, 2);
    }
}

} // namespace

// Starts from the stored values and overrides every two-detector threshold with the text
// ThresholdTextForWrite gives, which may also reset that box on screen.
TPanelSettings TformACP::SentValues() {
    TPanelSettings values = StoredValues(*this);
    for (size_t n = 0; n < size_t(kAdcInputs); ++n) {
        for (size_t k = 0; k < 5; ++k)
            values.Set(PageName(), twoDetector[n][k]->objectName(), ThresholdTextForWrite(n, k),
                       TOrigin::Typed);
    }
    return values;
}

QString TformACP::ThresholdTextForWrite(size_t n, size_t k) {
    QLineEdit* box = twoDetector[n][k];
    // A text ThresholdCode accepts is sent unchanged.
    if (ThresholdCode(box->text()))
        return box->text();
    // Otherwise the box falls back to the last text ThresholdCode accepted, so what is sent and
    // what is shown agree.
    box->setText(m_lastGoodThreshold[n][k]);
    return box->text();
}

// ---- The page ---------------------------------------------------------------------------------

TformACP::TformACP(QWidget* parent) : TformIncl(kThresholdsSection, parent) {
    auto* outer = new QVBoxLayout(this);
    auto* loops = AddGroupBox(outer, QStringLiteral("gbLoops"), QStringLiteral("Шлейфы"));
    auto* loopsLayout = new QVBoxLayout(loops);

    // Fields first, in the order their keys take in the settings file.
    const std::array<std::array<const char*, 5>, 2> names{
        {{"etKZn", "etZAMn", "etZAM2n", "etZAM1n", "etRAZn"},
         {"etKz2n", "etNormn", "etWarnn", "etAlarmn", ""}}};
    // Passed to Own as the third argument for each box, in threshold order; the one-detector list
    // takes four.
    const std::array<const char*, 5> twoHints{"обрыв", "5,4", "3,4", "2,5", "0,8"};
    const std::array<const char*, 4> oneHints{"обрыв", "7", "1,8", "0,8"};
    for (int n = 0; n < kAdcInputs; ++n) {
        for (int i = 0; i < 5; ++i) {
            QLineEdit* box = ReadOnlyBox(Own(new QLineEdit(loops),
                                             QLatin1String(names[0][size_t(i)]) + QString::number(n + 1),
                                             QString::fromUtf8(twoHints[size_t(i)])));
            twoDetector[size_t(n)][size_t(i)] = box;
            // A reference into the member array, which lives as long as the page; the lambda below
            // is tied to this page as context, so it cannot outlive that reference.
            QString& lastGood = m_lastGoodThreshold[size_t(n)][size_t(i)];
            // Starts at the factory default, so LoadFromIni and ThresholdTextForWrite have a
            // fallback before any valid text has appeared.
            lastGood = FactoryDefault(box);
            // Only a text ThresholdCode accepts becomes the last good one.
            connect(box, &QLineEdit::textChanged, this, [&lastGood](const QString& text) {
                if (ThresholdCode(text))
                    lastGood = text;
            });
        }
    }
    for (int n = 0; n < kAdcInputs; ++n) {
        for (int i = 0; i < 4; ++i) {
            oneDetector[size_t(n)][size_t(i)] = ReadOnlyBox(
                Own(new QLineEdit(loops), QLatin1String(names[1][size_t(i)]) + QString::number(n + 1),
                    QString::fromUtf8(oneHints[size_t(i)])));
        }
    }
    for (int n = 0; n < kAdcInputs; ++n)
        etKOMtsn[size_t(n)] =
            ReadOnlyBox(Own(new QLineEdit(loops), QStringLiteral("etKOMtsn%1").arg(n + 1), kOpenLine));
    for (int n = 0; n < kAdcInputs; ++n)
        etKOMts2n[size_t(n)] =
            ReadOnlyBox(Own(new QLineEdit(loops), QStringLiteral("etKOMts2n%1").arg(n + 1), kOpenLine));
    auto* diagramArea = new QWidget(loops);
    diagramArea->setFixedSize(kDiagramWidth, kDiagramHeight);
    // r 1 gives the R1 fields, default "8", and r 2 the R2 fields, default "5"; the name is r then
    // the input, so "etNomZone12" is R1 of input 2.
    for (int r = 1; r <= 2; ++r) {
        for (int n = 0; n < kAdcInputs; ++n) {
            auto* field = Own(new QLineEdit(diagramArea), QStringLiteral("etNomZone%1%2").arg(r).arg(n + 1),
                              r == 1 ? QStringLiteral("8") : QStringLiteral("5"));
            // Drawn on the diagram, with no label beside it.
            field->setAccessibleName(
                QStringLiteral("Шлейфы %1, %2: резистор R%3").arg(2 * n + 1).arg(2 * n + 2).arg(r));
            // The length limit and validator allow up to three digits; the handler below clamps
            // values above 254.
            field->setMaxLength(3);
            field->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), field));
            field->setAlignment(Qt::AlignCenter);
            connect(field, &QLineEdit::textChanged, this, [field](const QString& text) {
                bool ok = false;
                // "300" becomes "254"; setText emits textChanged again, but 254 does not exceed
                // the limit, so there is no loop.
                if (text.toInt(&ok) > 254 && ok)
                    field->setText(QStringLiteral("254"));
            });
            (r == 1 ? etNomZone1 : etNomZone2)[size_t(n)] = field;
        }
    }
    // Must run before the group boxes below, because it creates btn[n], which they connect to.
    BuildDiagram(diagramArea);
    loopsLayout->addWidget(diagramArea);
    // clang-format off
    auto* note = new QLabel(QStringLiteral("* если установить значения по умолчанию, то зоны будут корректно работать с резисторами, входящими в комплект."), loops);
    // clang-format on
    note->setWordWrap(true);
    loopsLayout->addWidget(note);

    const std::array<QString, kAdcInputs> captions{QStringLiteral("Настройки шлейфов 1, 2"),
                                                   QStringLiteral("Настройки шлейфов 3, 4"),
                                                   QStringLiteral("Настройки шлейфов 5, 6")};
    // Each input's group box holds both threshold panels, the one-detector panel hidden at first,
    // and stays hidden until its button toggles it.
    for (int n = 0; n < kAdcInputs; ++n) {
        auto* box =
            Own(new QGroupBox(captions[size_t(n)], loops), QStringLiteral("RzGroupBox2n%1").arg(n + 1));
        auto* boxLayout = new QVBoxLayout(box);
        p1n[size_t(n)] = BuildTwoDetectorPanel(n, box);
        p2n[size_t(n)] = BuildOneDetectorPanel(n, box);
        boxLayout->addWidget(p1n[size_t(n)]);
        boxLayout->addWidget(p2n[size_t(n)]);
        p2n[size_t(n)]->hide();
        box->hide();
        RzGroupBox2n[size_t(n)] = box;
        loopsLayout->addWidget(box);
        connect(btn[size_t(n)], &QPushButton::clicked, this, [this, n] { ToggleGroupBox(n); });
    }
    loopsLayout->addStretch();

    // Slider values are codes shifted down by kCodeOffset; ApplySliderRecord subtracts the same
    // offset from incoming codes.
    for (int n = 0; n < kAdcInputs; ++n) {
        for (TTrislider* slider : {tsn[size_t(n)], ts2n[size_t(n)]}) {
            slider->Min = 0;
            slider->Max = kTopCode - kCodeOffset;
        }
        // Thumb counts match the boxes: five thresholds for two detectors, four for one.
        tsn[size_t(n)]->SetThumbCount(5);
        ts2n[size_t(n)]->SetThumbCount(4);
        for (TTrislider* slider : {tsn[size_t(n)], ts2n[size_t(n)]}) {
            slider->TickSpacing = 20;
            slider->Step = 1;
            slider->SetMargin(17);
            slider->ThumbWidth = 8;
        }
        // The handlers receive n from 0; the drag methods add 1 where they call 1-based methods.
        tsn[size_t(n)]->MouseMoveHandler = [this, n](int x) { DragTwoDetector(n, x); };
        ts2n[size_t(n)]->MouseMoveHandler = [this, n](int x) { DragOneDetector(n, x); };
    }
    // Every box is first set to its factory default, and only then are the thumbs placed from the
    // two-detector texts; the reverse order would place thumbs from empty texts.
    for (QWidget* control : Controls()) {
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->setText(FactoryDefault(edit));
    }
    for (int n = 0; n < kAdcInputs; ++n)
        SetThumbsFromTwoDetectorTexts(n + 1);
    // m_zones is still null here, so the page starts in the resistive layout until LinkPages and
    // showEvent run.
    ApplyLoopTypeLayout();
}

void TformACP::BuildDiagram(QWidget* area) {
    imgResistive = new TLoopDiagram(false, area);
    imgResistive->setObjectName(QStringLiteral("imgResistive"));
    imgDry = new TLoopDiagram(true, area);
    imgDry->setObjectName(QStringLiteral("imgDry"));
    imgDry->hide();
    // Two panels per input: index 2n is the lower, first-detector view P and 2n + 1 the upper,
    // second-detector view Q; ApplyLoopTypeLayout places them.
    for (int k = 1; k <= 2 * kAdcInputs; ++k) {
        auto* panel = new QWidget(area);
        panel->setObjectName(QStringLiteral("pSensor%1").arg(k));
        auto* view = new TformSensor(panel);
        view->setObjectName(QStringLiteral("formSensor%1").arg(k));
        view->resize(72, 44);
        view->show();
        pSensor[size_t(k - 1)] = panel;
        formSensor[size_t(k - 1)] = view;
    }
    const std::array<QString, kAdcInputs> captions{QStringLiteral("Настройки шлейфов 1, 2"),
                                                   QStringLiteral("Настройки шлейфов 3, 4"),
                                                   QStringLiteral("Настройки шлейфов 5, 6")};
    for (int n = 0; n < kAdcInputs; ++n) {
        const int left = kSensorLeft[size_t(n)];
        // R2 sits on the upper branch, R1 on the lower.
        etNomZone2[size_t(n)]->setGeometry(left + 82, kUpperTop + 11, 32, 20);
        etNomZone1[size_t(n)]->setGeometry(left + 82, kLowerTop + 11, 32, 20);
        btn[size_t(n)] = AddButton(TPlace(area), QStringLiteral("btn%1").arg(n + 1), captions[size_t(n)]);
        btn[size_t(n)]->setGeometry(left - 30, 172, 176, 24);
        // Not checkable: a click only toggles the input's group box through ToggleGroupBox.
        btn[size_t(n)]->setCheckable(false);
    }
    // The fields were created before the diagrams and sensor panels, which therefore lie above
    // them; raising brings the fields back on top.
    for (QWidget* field : etNomZone1)
        field->raise();
    for (QWidget* field : etNomZone2)
        field->raise();
}

QFrame* TformACP::BuildTwoDetectorPanel(int n, QWidget* parent) {
    // Named "p1n" plus the input from 1; the live box etKOMtsn moves in from the loops group.
    auto* panel = Own(new QFrame(parent), QStringLiteral("p1n%1").arg(n + 1));
    auto* layout = new QGridLayout(panel);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(new QLabel(QStringLiteral("Пороговые значения для шлейфов АЦП"), panel), 0, 0, 1, 6);
    auto* live = new QHBoxLayout;
    live->addWidget(new QLabel(QStringLiteral("Шлейф АЦП"), panel));
    etKOMtsn[size_t(n)]->setParent(panel);
    live->addWidget(etKOMtsn[size_t(n)]);
    live->addWidget(new QLabel(kKOhm, panel));
    tsn[size_t(n)] = new TTrislider(panel);
    tsn[size_t(n)]->setObjectName(SliderName(u"tsn", n));
    tsn[size_t(n)]->setFixedSize(414, 55);
    live->addWidget(tsn[size_t(n)]);
    live->addStretch();
    layout->addLayout(live, 1, 0, 1, 6);
    const std::array<QString, 6> regions{QStringLiteral("Обрыв"),
                                         QStringLiteral("Оба разомкнуты"),
                                         QStringLiteral("1-й замкнут\n2-й разомкнут"),
                                         QStringLiteral("2-й замкнут\n1-й разомкнут"),
                                         QStringLiteral("Оба замкнуты"),
                                         QStringLiteral("КЗ")};
    // The six regions run from open line to short circuit, and the five boxes sit on their
    // borders.
    AddRegionRows(layout, panel, {regions.begin(), regions.end()},
                  {twoDetector[size_t(n)].begin(), twoDetector[size_t(n)].end()});
    return panel;
}

QFrame* TformACP::BuildOneDetectorPanel(int n, QWidget* parent) {
    // The one-detector counterpart: five regions and four boxes.
    auto* panel = Own(new QFrame(parent), QStringLiteral("p2n%1").arg(n + 1));
    auto* layout = new QGridLayout(panel);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(new QLabel(QStringLiteral("Пороговые значения для шлейфов АЦП"), panel), 0, 0, 1, 5);
    auto* live = new QHBoxLayout;
    live->addWidget(new QLabel(QStringLiteral("Шлейф АЦП"), panel));
    etKOMts2n[size_t(n)]->setParent(panel);
    live->addWidget(etKOMts2n[size_t(n)]);
    live->addWidget(new QLabel(kKOhm, panel));
    ts2n[size_t(n)] = new TTrislider(panel);
    ts2n[size_t(n)]->setObjectName(SliderName(u"ts2n", n));
    ts2n[size_t(n)]->setFixedSize(418, 55);
    live->addWidget(ts2n[size_t(n)]);
    live->addStretch();
    layout->addLayout(live, 1, 0, 1, 5);
    const std::array<QString, 5> regions{QStringLiteral("Обрыв"), QStringLiteral("Норма"),
                                         QStringLiteral("Предупреждение"), QStringLiteral("Тревога"),
                                         QStringLiteral("КЗ")};
    AddRegionRows(layout, panel, {regions.begin(), regions.end()},
                  {oneDetector[size_t(n)].begin(), oneDetector[size_t(n)].end()});
    return panel;
}

void TformACP::LinkPages(const TPageLinks& links) {
    // Without a page lookup, or when "formShleif" is not a TformShleif, m_zones stays null and
    // every input is treated as neither fire nor dry.
    if (links.page)
        m_zones = qobject_cast<TformShleif*>(links.page(u"formShleif"));
}

void TformACP::ToggleGroupBox(int n) {
    QGroupBox* box = RzGroupBox2n[size_t(n)];
    // A shown box is just closed; otherwise every box is closed and this one opened, so at most
    // one is open at a time.
    if (!box->isHidden()) {
        box->hide();
        return;
    }
    for (QGroupBox* other : RzGroupBox2n)
        other->hide();
    box->show();
}

bool TformACP::IsFireInput(int n) const {
    // n is from 1: input n counts as fire when the fire indicator of its first zone, 2n - 1, is
    // not hidden; n 2 checks imFire[2].
    return m_zones && !m_zones->imFire[size_t(2 * n - 2)]->isHidden();
}

void TformACP::showEvent(QShowEvent* event) {
    // The zones page may have changed the loop type while this page was hidden, so boxes are
    // closed and the layout redone on each show.
    for (QGroupBox* box : RzGroupBox2n)
        box->hide();
    ApplyLoopTypeLayout();
    TformIncl::showEvent(event);
}

void TformACP::ApplyLoopTypeLayout() {
    // In the dry layout the lower views, resistor fields and buttons are hidden, and the upper
    // views move to the dry positions.
    const bool dry = m_zones && m_zones->IsDry();
    imgDry->setVisible(dry);
    imgResistive->setVisible(!dry);
    for (int n = 0; n < kAdcInputs; ++n) {
        etNomZone1[size_t(n)]->setVisible(!dry);
        etNomZone2[size_t(n)]->setVisible(!dry);
        pSensor[size_t(2 * n)]->setVisible(!dry);
        btn[size_t(n)]->setVisible(!dry);
        // The lower panel keeps its resistive place in both layouts; it is only hidden when dry.
        pSensor[size_t(2 * n)]->move(kSensorLeft[size_t(n)], kLowerTop);
        pSensor[size_t(2 * n + 1)]->move(dry ? kDrySensorLeft[size_t(n)] : kSensorLeft[size_t(n)],
                                         dry ? kDryTop : kUpperTop);
    }
    UpdateAllSensors();
}

void TformACP::UpdateSensorPair(int n) {
    // n is from 1; views 2i and 2i + 1 are P and Q of input n.
    const size_t i = size_t(n - 1);
    TformSensor* p = formSensor[2 * i];
    TformSensor* q = formSensor[2 * i + 1];
    TSensorPair pair;
    // Fire loops are judged on the one-detector slider's four thresholds, the others on the live
    // position of the two-detector slider.
    if (IsFireInput(n)) {
        const TTrislider* slider = ts2n[i];
        pair = FireSensorPair(slider->Position, {slider->GetThumb(0), slider->GetThumb(1),
                                                 slider->GetThumb(2), slider->GetThumb(3)});
    } else if (m_zones && m_zones->IsDry()) {
        // A dry loop has one zone per input, so its normal state is cbNorm[i], not 2i.
        pair = DrySensorPair(CodeToKOhmText(tsn[i]->Position, true), m_zones->cbNorm[i]->currentIndex());
    } else {
        const TTrislider* slider = tsn[i];
        // Without a zones page both detectors count as normally closed.
        const int firstNormal = m_zones ? m_zones->cbNorm[2 * i]->currentIndex() : 1;
        const int secondNormal = m_zones ? m_zones->cbNorm[2 * i + 1]->currentIndex() : 1;
        pair = ResistiveSensorPair(slider->Position,
                                   {slider->GetThumb(0), slider->GetThumb(1), slider->GetThumb(2),
                                    slider->GetThumb(3), slider->GetThumb(4)},
                                   firstNormal, secondNormal);
    }
    // Every pair function shown gives Q a picture, while P may have none, so Q's size sizes both
    // views and panels.
    const QSize size = SensorPictureSize(pair.q);
    for (TformSensor* view : {p, q}) {
        view->move(0, 0);
        view->resize(size);
    }
    pSensor[2 * i]->resize(size);
    pSensor[2 * i + 1]->resize(size);
    p->SetPicture(pair.p);
    q->SetPicture(pair.q);
    // Repaints even when SetPicture kept an unchanged picture.
    p->update();
    q->update();
}

void TformACP::UpdateAllSensors() {
    for (int n = 1; n <= kAdcInputs; ++n)
        UpdateSensorPair(n);
}

// n is from 1; each of the five thumbs takes the code of its box's kΩ text.
void TformACP::SetThumbsFromTwoDetectorTexts(int n) {
    const size_t i = size_t(n - 1);
    for (int k = 0; k < 5; ++k)
        tsn[i]->SetThumb(k, KOhmTextToCode(twoDetector[i][size_t(k)]->text(), true));
}

void TformACP::DragTwoDetector(int n, int x) {
    // n is from 0 here, unlike the 1-based methods it calls.
    const size_t i = size_t(n);
    try {
        tsn[i]->HandleMouseMove(x);
        std::array<int, 5> t{};
        for (int k = 0; k < 5; ++k) {
            t[size_t(k)] = tsn[i]->GetThumb(k);
            twoDetector[i][size_t(k)]->setText(CodeToKOhmText(t[size_t(k)], true));
        }
        // The one-detector model takes thumbs 0, 1, 2 and 4: t = {a, b, c, d, e} gives s = {a, b,
        // c, e}, dropping the second detector's closing threshold.
        const std::array<int, 4> s{t[0], t[1], t[2], t[4]};
        for (int k = 0; k < 4; ++k) {
            oneDetector[i][size_t(k)]->setText(CodeToKOhmText(s[size_t(k)], true));
            ts2n[i]->SetThumb(k, s[size_t(k)]);
        }
        UpdateSensorPair(n + 1);
    } catch (const std::exception&) {
        // A failing drag step leaves the rest of this movement undone.
    }
}

// The reverse of DragTwoDetector: the four texts fill the five two-detector boxes with the warning
// text twice, and the two-detector thumbs are then placed from those boxes.
void TformACP::DragOneDetector(int n, int x) {
    const size_t i = size_t(n);
    try {
        ts2n[i]->HandleMouseMove(x);
        std::array<QString, 4> texts;
        for (int k = 0; k < 4; ++k) {
            texts[size_t(k)] = CodeToKOhmText(ts2n[i]->GetThumb(k), true);
            oneDetector[i][size_t(k)]->setText(texts[size_t(k)]);
        }
        // The two-detector model has the warning threshold twice: c3 equals c2 on a fire loop.
        const std::array<QString, 5> two{texts[0], texts[1], texts[2], texts[2], texts[3]};
        // Writing the texts first lets SetThumbsFromTwoDetectorTexts derive the thumbs from them.
        for (int k = 0; k < 5; ++k)
            twoDetector[i][size_t(k)]->setText(two[size_t(k)]);
        SetThumbsFromTwoDetectorTexts(n + 1);
        UpdateSensorPair(n + 1);
    } catch (const std::exception&) {
    }
}

void TformACP::SetDefaults() {
    ApplyItemTextDefaults(*this);
    for (int n = 1; n <= kAdcInputs; ++n) {
        const size_t i = size_t(n - 1);
        // On a fire input the one-detector texts lead, R1 and R2 become "2", and the two-detector
        // model is rebuilt from them.
        if (IsFireInput(n)) {
            std::array<int, 4> s{};
            for (int k = 0; k < 4; ++k) {
                s[size_t(k)] = KOhmTextToCode(oneDetector[i][size_t(k)]->text(), true);
                ts2n[i]->SetThumb(k, s[size_t(k)]);
            }
            const std::array<int, 5> two{s[0], s[1], s[2], s[2], s[3]};
            for (int k = 0; k < 5; ++k)
                twoDetector[i][size_t(k)]->setText(CodeToKOhmText(two[size_t(k)], true));
            SetThumbsFromTwoDetectorTexts(n);
            etNomZone2[i]->setText(QStringLiteral("2"));
            etNomZone1[i]->setText(QStringLiteral("2"));
        } else {
            // Otherwise the two-detector texts lead and the one-detector model takes thumbs 0, 1,
            // 2 and 4.
            SetThumbsFromTwoDetectorTexts(n);
            const std::array<int, 4> s{tsn[i]->GetThumb(0), tsn[i]->GetThumb(1), tsn[i]->GetThumb(2),
                                       tsn[i]->GetThumb(4)};
            for (int k = 0; k < 4; ++k) {
                oneDetector[i][size_t(k)]->setText(CodeToKOhmText(s[size_t(k)], true));
                ts2n[i]->SetThumb(k, s[size_t(k)]);
            }
        }
        UpdateSensorPair(n);
    }
}

void TformACP::LoadFromIni(TIniFile& ini) {
    LoadControls(*this, ini);
    // A threshold the file gives no resistance for keeps the one the page had.
    for (size_t n = 0; n < size_t(kAdcInputs); ++n) {
        for (size_t k = 0; k < 5; ++k) {
            if (!ThresholdCode(twoDetector[n][k]->text()))
                twoDetector[n][k]->setText(m_lastGoodThreshold[n][k]);
        }
    }
    for (int n = 1; n <= kAdcInputs; ++n) {
        const size_t i = size_t(n - 1);
        // Live readings are not loaded from the file and go back to the open line text.
        etKOMtsn[i]->setText(kOpenLine);
        etKOMts2n[i]->setText(kOpenLine);
        SetThumbsFromTwoDetectorTexts(n);
        // Here the one-detector thumbs come from their own boxes, not from the two-detector thumbs
        // as in a drag.
        for (int k = 0; k < 4; ++k)
            ts2n[i]->SetThumb(k, KOhmTextToCode(oneDetector[i][size_t(k)]->text(), true));
        if (IsFireInput(n)) {
            etNomZone2[i]->setText(QStringLiteral("2"));
            etNomZone1[i]->setText(QStringLiteral("2"));
        }
    }
}

void TformACP::ApplySliderRecord(QWidget* slider, int value, const QString& text) {
    auto* target = qobject_cast<TTrislider*>(slider);
    if (!target)
        return;
    // A "position" record is a live reading: value is the reading's code, e.g. code kCodeOffset +
    // 50 puts the thumbless position at 50 and its kΩ text in "etKOM" plus the slider's name.
    if (text == QLatin1String("position")) {
        target->Position = value - kCodeOffset;
        if (auto* box = Field<QLineEdit>(QStringLiteral("etKOM") + target->objectName()))
            box->setText(CodeToKOhmText(value - kCodeOffset, true));
        UpdateAllSensors();
        return;
    }
    // Any other record is a threshold: value is the thumb index and text the code, so ("tsn1", 2,
    // "150") sets thumb 2 to 150 - kCodeOffset; a bad index or a non-number text is dropped.
    bool ok = false;
    const int code = text.toInt(&ok, 10);
    if (ok && value >= 0 && value < target->ThumbCount())
        target->SetThumb(value, code - kCodeOffset);
}

namespace {

// The page's view of its read: both sliders of an input show its thresholds as read; the
// one-detector slider has no fourth.
class TThresholdEvents : public TPageEvents {
  public:
    // Posts threshold records in the form the non-position branch of ApplySliderRecord reads:
    // thumb index as value, code as text.
    TThresholdEvents(TOutArray& queue, const TformACP& page, const TPageNames& names, bool read)
        : TPageEvents(queue, page, names, read), m_queue(queue), m_page(page.PageName()) {}
    // n is from 0, as SliderName expects.
    void ThresholdCodes(int n, const std::array<int, 5>& c) override {
        for (int k = 0; k < 5; ++k)
            m_queue.PostSlider({m_page, SliderName(u"tsn", n)}, k, QString::number(c[size_t(k)]));
        // The fourth code, c[3], has no place in the one-detector slider.
        const std::array<int, 4> one{c[0], c[1], c[2], c[4]};
        for (int k = 0; k < 4; ++k)
            m_queue.PostSlider({m_page, SliderName(u"ts2n", n)}, k, QString::number(one[size_t(k)]));
    }

  private:
    TOutArray& m_queue;
    // The page's name, copied at construction to address every record.
    const QString m_page;
};

} // namespace

std::unique_ptr<TTransferEvents> TformACP::TransferView(TOutArray& queue, const TPageNames& names,
                                                        bool read) {
    return std::make_unique<TThresholdEvents>(queue, *this, names, read);
}

void TformACP::RegisterRoutines(TDevOrvel& device, TPageRoutines& routines) {
    // Both sliders of input n show reading n; a reading not taken in this poll leaves them alone.
    std::array<std::array<TViewTarget, 2>, kAdcInputs> sliders{};
    for (int n = 0; n < kAdcInputs; ++n)
        sliders[size_t(n)] = {ViewTargetOf(tsn[size_t(n)]), ViewTargetOf(ts2n[size_t(n)])};
    // device is held by reference and must outlive these routines; sliders is copied into the
    // lambda. Each reading is optional; index n is the input from 0.
    routines.liveReadings = [&device, sliders](const TLiveReadings& readings) {
        for (size_t n = 0; n < readings.size(); ++n) {
            if (!readings[n])
                continue;
            // The "position" text makes ApplySliderRecord treat the record as a live reading.
            for (const TViewTarget& slider : sliders[n])
                device.Queue().PostSlider(slider, *readings[n], QStringLiteral("position"));
        }
    };
}

// ---- Panel routines ---------------------------------------------------------------------------

QList<QWidget*> TformACP::ReadFields() const {
    // Per input, in order: the five two-detector boxes, the four one-detector boxes, the two live
    // reading boxes and the fields R1 and R2.
    QList<QWidget*> fields;
    for (size_t n = 0; n < size_t(kAdcInputs); ++n) {
        for (QLineEdit* box : twoDetector[n])
            fields << box;
        for (QLineEdit* box : oneDetector[n])
            fields << box;
        fields << etKOMtsn[n] << etKOMts2n[n] << etNomZone1[n] << etNomZone2[n];
    }
    return fields;
}

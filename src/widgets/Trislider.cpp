/*
 * Draws a slider with several thumbs into an off-screen image. A 100 ms timer repaints that image
 * and counts idle ticks, and paintEvent only copies the image inside the frame. Thumbs are kept in
 * ascending order, snapped to Step and at least one thumb width apart, converted to value units by
 * TrisliderGeometry from the image's width. Mouse presses pick the nearest thumb. Drags move it
 * and push its neighbours with backward and forward passes, whose order depends on the drag
 * direction. The active thumb is drawn last and shows a value label until enough idle ticks pass.
 */
#include "widgets/Trislider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace {

// Far beyond any distance between two int values, yet small enough that sums of such values and
// ints stay inside 64 bits: distances and gaps are capped to it before any arithmetic.
constexpr qint64 kWide = qint64(1) << 40;

// Pixels drawn this far outside the drawing cannot show; coordinates are clamped to keep the
// painter's fixed-point arithmetic away from huge values.
constexpr qint64 kPixelSlack = 4096;

// Shadow colour for the track's top and left edges and for the thumbs' right edges.
constexpr QRgb kGrey = qRgb(128, 128, 128);

int SaturateToInt(qint64 value) {
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Example: extent 100, value -10000 gives -4096; value 50 stays 50.
int Pixel(qint64 value, int extent) {
    return int(std::clamp<qint64>(value, -kPixelSlack, extent + kPixelSlack));
}

} // namespace

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2, since floor is -3 and -3
// is odd.
qint64 RoundHalfEven(double value) {
    if (std::isnan(value))
        return 0;
    // 2^63: every double at or beyond it is outside the range.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit)
        return std::numeric_limits<qint64>::max();
    if (value <= -kLimit)
        return std::numeric_limits<qint64>::min();
    // The fraction lies in [0, 1) for negative values too, because floor rounds toward minus
    // infinity.
    double result = std::floor(value);
    const double fraction = value - result;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(result, 2.0) != 0.0))
        result += 1.0;
    return qint64(result);
}

// Scale is pixels per value unit, and Gap is one thumb width in value units. Example: width 220,
// margin 10, Min 0, Max 100 gives track 200 and scale 2.0; thumb width 11 gives 5.5, which rounds
// to 6. An empty range or track gives no geometry.
std::optional<TTrisliderGeometry> TrisliderGeometry(int drawingWidth, int min, int max, quint32 margin,
                                                    quint32 thumbWidth) {
    const qint64 range = qint64(max) - min;
    const qint64 track = qint64(drawingWidth) - 2 * qint64(margin);
    if (range <= 0 || track <= 0)
        return std::nullopt;
    const double scale = double(track) / double(range);
    return TTrisliderGeometry{scale, std::min(RoundHalfEven(thumbWidth / scale), kWide)};
}

TTrislider::TTrislider(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    // Hover movements too: the direction of a drag is judged against the previous movement.
    setMouseTracking(true);
    // The timer drives both painting and the idle count behind the value label; Buffer starts
    // null, so nothing is drawn before the first tick.
    Timer.setInterval(100);
    connect(&Timer, &QTimer::timeout, this, &TTrislider::Tick);
    Timer.start();
}

// A margin is taken only if it is smaller than both height and width less half the current margin.
// Example: margin 10 and height 30 accept values below 25; others are ignored.
void TTrislider::SetMargin(quint32 pixels) {
    const qint64 half = m_margin / 2;
    if (qint64(pixels) < height() - half && qint64(pixels) < width() - half)
        m_margin = pixels;
}

// Out-of-range indexes are ignored; the value is only ordered and snapped by the next tick's
// Normalize.
void TTrislider::SetThumb(int index, int value) {
    if (index >= 0 && size_t(index) < Thumbs.size())
        Thumbs[size_t(index)] = value;
}

int TTrislider::GetThumb(int index) const {
    return index >= 0 && size_t(index) < Thumbs.size() ? Thumbs[size_t(index)] : 0;
}

// Existing values are kept, and added thumbs start at 0 until the next Normalize moves them.
void TTrislider::SetThumbCount(int count) {
    if (count <= 0)
        return;
    Thumbs.resize(size_t(count), 0);
    // A removed active thumb can neither be dragged nor drawn on top.
    if (ActiveThumb >= count) {
        ActiveThumb = count - 1;
        Dragging = false;
    }
}

int TTrislider::ThumbCount() const {
    return int(Thumbs.size());
}

std::optional<TTrisliderGeometry> TTrislider::Geometry() const {
    return TrisliderGeometry(Buffer.width(), Min, Max, m_margin, ThumbWidth);
}

// Clamping the rounded offset to kWide keeps the sum with the margin inside 64 bits for any scale.
qint64 TTrislider::XOf(qint64 value, double scale) const {
    return qint64(m_margin) + std::clamp(RoundHalfEven(scale * double(value - Min)), -kWide, kWide);
}

// Example with Step 5: 12 gives 2.4, then 2, then 10; 13 gives 2.6, then 3, then 15. The product
// is saturated because it can pass the int range near its ends.
int TTrislider::RoundToStep(int value) const {
    // A zero step would divide by zero; it leaves values as they are, like a step of 1.
    const qint64 step = std::max<quint32>(Step, 1);
    return SaturateToInt(step * RoundHalfEven(double(value) / double(step)));
}

// Runs from the last thumb down to index 1, snapping each and pushing its left neighbour down to
// keep the gap. Index 0 is not snapped here. Example, step 1 and gap 6: {0, 50, 52} becomes {0,
// 46, 52}.
void TTrislider::BackwardPass(qint64 gap) {
    for (size_t i = Thumbs.size(); i-- > 1;) {
        Thumbs[i] = RoundToStep(Thumbs[i]);
        if (qint64(Thumbs[i]) - Thumbs[i - 1] < gap)
            Thumbs[i - 1] = SaturateToInt(Thumbs[i] - gap);
    }
}

// Mirror of BackwardPass: snaps indexes 0 to size-2 and pushes each right neighbour up, leaving
// the last unsnapped.
void TTrislider::ForwardPass(qint64 gap) {
    for (size_t i = 0; i + 1 < Thumbs.size(); ++i) {
        Thumbs[i] = RoundToStep(Thumbs[i]);
        if (qint64(Thumbs[i + 1]) - Thumbs[i] < gap)
            Thumbs[i + 1] = SaturateToInt(Thumbs[i] + gap);
    }
}

void TTrislider::RaiseFirstToMin() {
    if (!Thumbs.empty() && Thumbs.front() < Min)
        Thumbs.front() = Min;
}

void TTrislider::LowerLastToMax() {
    if (!Thumbs.empty() && Thumbs.back() > Max)
        Thumbs.back() = Max;
}

bool TTrislider::ActiveThumbValid() const {
    return ActiveThumb >= 0 && size_t(ActiveThumb) < Thumbs.size();
}

// The forward pass runs last, so the Min bound and the gaps decide the final positions.
void TTrislider::Normalize() {
    const auto geometry = Geometry();
    if (!geometry || Thumbs.empty())
        return;
    if (Thumbs.size() >= 2)
        BackwardPass(geometry->Gap);
    RaiseFirstToMin();
    if (Thumbs.size() >= 2)
        ForwardPass(geometry->Gap);
}

// Presses outside the area between the margins, widened sideways by half a thumb, grab nothing.
// Among equal distances the lower index wins because the comparison is strict.
void TTrislider::HandleMouseDown(int x, int y) {
    Dragging = false;
    const qint64 margin = m_margin;
    const qint64 halfThumb = ThumbWidth / 2;
    if (x < margin - halfThumb || x > width() - margin + halfThumb || y < margin || y > height() - margin)
        return;
    const auto geometry = Geometry();
    if (!geometry || Thumbs.empty())
        return;
    size_t nearest = 0;
    qint64 nearestDistance = std::numeric_limits<qint64>::max();
    for (size_t i = 0; i < Thumbs.size(); ++i) {
        const qint64 distance = std::abs(XOf(Thumbs[i], geometry->Scale) - x);
        if (distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    // The nearest thumb becomes active even when the press misses it. Dragging starts only within
    // half a thumb plus 2 pixels of its unrounded centre.
    ActiveThumb = int(nearest);
    const double centre = double(margin) + geometry->Scale * (double(Thumbs[nearest]) - Min);
    if (std::abs(x - centre) <= double(halfThumb + 2)) {
        Dragging = true;
        IdleTicks = 0;
    }
}

void TTrislider::HandleMouseMove(int x) {
    const auto geometry = Geometry();
    if (geometry && Dragging && ActiveThumbValid()) {
        IdleTicks = 0;
        // Example: margin 10, scale 2.0, x 61 gives 25.5, which rounds to 26 units above Min.
        const qint64 units = RoundHalfEven((qint64(x) - qint64(m_margin)) / geometry->Scale);
        Thumbs[size_t(ActiveThumb)] = SaturateToInt(Min + std::clamp(units, -kWide, kWide));
        // Index 0 is snapped here because the leftward branch starts with BackwardPass, which
        // snaps only from index 1 up.
        Thumbs.front() = RoundToStep(Thumbs.front());
        const bool several = Thumbs.size() >= 2;
        // Moving left, the Min side is settled last, so neighbours pushed down stop at Min and are
        // pushed back up. Moving right, the Max side is settled last.
        if (x < LastMouseCoord) {
            LowerLastToMax();
            if (several)
                BackwardPass(geometry->Gap);
            RaiseFirstToMin();
            if (several)
                ForwardPass(geometry->Gap);
        } else {
            RaiseFirstToMin();
            if (several)
                ForwardPass(geometry->Gap);
            LowerLastToMax();
            if (several)
                BackwardPass(geometry->Gap);
        }
    }
    // Updated on hover too, with mouse tracking on, so a drag's first movement is compared with
    // the last hover position.
    LastMouseCoord = x;
}

void TTrislider::HandleMouseUp() {
    Dragging = false;
}

void TTrislider::Tick() {
    ++IdleTicks;
    // Painting skips a tick that arrives while a paint is still running; after an exception it is
    // reset so later ticks still paint.
    if (Painting)
        return;
    try {
        Paint();
    } catch (...) {
        // The next tick paints anew.
        Painting = false;
    }
}

void TTrislider::Paint() {
    Painting = true;
    // An inverted range is swapped before any geometry uses it.
    if (Max < Min)
        std::swap(Min, Max);
    const QSize size(std::max(width(), 10), std::max(height(), 10));
    if (size != this->size())
        resize(size);
    // The margin check looks at the drawing of the previous paint.
    if (Buffer.width() > Buffer.height() && 2 * qint64(m_margin) >= Buffer.height())
        m_margin = quint32(RoundHalfEven(Buffer.height() / 2.0));
    // The image is 2 pixels smaller each way, leaving room for the one-pixel frame that paintEvent
    // draws around it.
    const QSize drawing = size - QSize(2, 2);
    if (Buffer.size() != drawing)
        Buffer = QImage(drawing, QImage::Format_RGB32);
    const auto geometry = Geometry();
    // Position is clamped and the thumbs normalized before drawing, so each tick draws ordered
    // values.
    Position = std::clamp(Position, Min, Max);
    Normalize();
    Draw(geometry);
    update();
    Painting = false;
}

void TTrislider::Draw(const std::optional<TTrisliderGeometry>& geometry) {
    const int w = Buffer.width();
    const int h = Buffer.height();
    const qint64 margin = m_margin;
    // Inclusive pixel rectangles, clamped to what can show.
    QPainter painter(&Buffer);
    painter.setFont(font());
    const auto fill = [&](qint64 x1, qint64 y1, qint64 x2, qint64 y2, const QColor& colour) {
        if (x2 < x1 || y2 < y1)
            return;
        const QRect rect(QPoint(Pixel(x1, w), Pixel(y1, h)), QPoint(Pixel(x2, w), Pixel(y2, h)));
        painter.fillRect(rect, colour);
    };

    painter.fillRect(Buffer.rect(), palette().color(QPalette::Button));

    // Sunken track: grey top and left, white bottom and right.
    const qint64 trackTop = h / 2 - qint64(TrackThickness / 2);
    const qint64 trackBottom = h / 2 + qint64(TrackThickness / 2);
    const qint64 trackLeft = margin;
    const qint64 trackRight = w - margin;
    fill(trackLeft, trackTop, trackRight, trackBottom, Qt::white);
    fill(trackLeft, trackTop, trackRight, trackTop, QColor(kGrey));
    fill(trackLeft, trackTop, trackLeft, trackBottom, QColor(kGrey));

    if (!geometry)
        return;
    const double scale = geometry->Scale;

    // Ticks, a longer one every fifth; a line ends before its last point.
    if (TickSpacing > 0) {
        // Example: range 100 and spacing 10 give 11 ticks, with long ones at k 0, 5 and 10.
        const qint64 count = (qint64(Max) - Min) / TickSpacing;
        for (qint64 k = 0; k <= count; ++k) {
            const qint64 x = margin + RoundHalfEven(scale * double(TickSpacing) * double(k));
            const qint64 length = k % 5 == 0 ? 8 : 4;
            // Pixel rows run from h-margin+1 to h-margin+length-1, so a tick of length 8 covers 7
            // rows.
            fill(x, h - margin + 1, x, h - margin + length - 1, Qt::black);
        }
    }

    const QPalette& colours = palette();
    fill(margin + 1, trackTop + 1, XOf(Position, scale), trackBottom - 1, colours.color(QPalette::Highlight));
    painter.setPen(colours.color(QPalette::WindowText));
    painter.drawText(QRect(0, 1, w, h), Qt::AlignCenter, QString::number(Position));

    // The active thumb is drawn after the others so it overlaps them.
    const bool activeValid = ActiveThumbValid();
    for (size_t i = 0; i < Thumbs.size(); ++i) {
        if (!activeValid || i != size_t(ActiveThumb))
            DrawThumb(painter, XOf(Thumbs[i], scale));
    }
    if (activeValid) {
        const qint64 x = XOf(Thumbs[size_t(ActiveThumb)], scale);
        DrawThumb(painter, x);
        // IdleTicks counts 100 ms ticks and is reset on a grab or a drag movement, so the label
        // fades out after a pause.
        if (IdleTicks < LabelTicks)
            DrawValueLabel(painter, x);
    }
}

// A pentagon: the tip on the track's lower line, shoulders 5 pixels above it, and a flat top at
// the margin. White edges on the left and top, grey on the right.
void TTrislider::DrawThumb(QPainter& painter, qint64 x) {
    const int w = Buffer.width();
    const int h = Buffer.height();
    const qint64 margin = m_margin;
    const qint64 half = ThumbWidth / 2;
    const QPoint tip(Pixel(x, w), Pixel(h - margin, h));
    const QPoint leftShoulder(Pixel(x - half, w), Pixel(h - margin - 5, h));
    const QPoint leftTop(Pixel(x - half, w), Pixel(margin, h));
    const QPoint rightTop(Pixel(x + half, w), Pixel(margin, h));
    const QPoint rightShoulder(Pixel(x + half, w), Pixel(h - margin - 5, h));

    painter.setPen(Qt::black);
    painter.setBrush(palette().color(QPalette::Button));
    painter.drawPolygon(QPolygon({tip, leftShoulder, leftTop, rightTop, rightShoulder}));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::white);
    painter.drawPolyline(QPolygon({tip, leftShoulder, leftTop, rightTop}));
    painter.setPen(QColor(kGrey));
    painter.drawLine(rightTop, rightShoulder);
}

void TTrislider::DrawValueLabel(QPainter& painter, qint64 x) {
    const QString text = QString::number(Thumbs[size_t(ActiveThumb)]);
    const QFontMetrics metrics = painter.fontMetrics();
    const int textWidth = metrics.horizontalAdvance(text);
    const int textHeight = metrics.height();
    const int w = Buffer.width();
    const int h = Buffer.height();
    const qint64 margin = m_margin;
    const qint64 textLeft = x - textWidth / 2;
    // The box is centred on the thumb and ends 2 pixels above the margin, over the thumbs' tops.
    const QRect box(QPoint(Pixel(textLeft - 3, w), Pixel(margin - textHeight - 4, h)),
                    QPoint(Pixel(textLeft + textWidth + 3, w), Pixel(margin - 2, h)));
    painter.fillRect(box, palette().color(QPalette::ToolTipBase));
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::ToolTipText));
    painter.drawText(QRect(Pixel(textLeft, w), box.top() + 1, textWidth, textHeight),
                     Qt::AlignLeft | Qt::AlignTop, text);
}

void TTrislider::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    // Drawn at (1, 1) so the image sits inside the frame's one-pixel line.
    painter.drawImage(1, 1, Buffer);
}

void TTrislider::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    HandleMouseDown(pos.x(), pos.y());
}

void TTrislider::mouseMoveEvent(QMouseEvent* event) {
    const int x = event->position().toPoint().x();
    // When set, the handler replaces the default drag handling completely, including the
    // LastMouseCoord update.
    if (MouseMoveHandler)
        MouseMoveHandler(x);
    else
        HandleMouseMove(x);
}

void TTrislider::mouseReleaseEvent(QMouseEvent*) {
    HandleMouseUp();
}

/*
 * Decides which picture each of an input's two detector views shows, from the slider's position
 * and thresholds, and draws those pictures with QPainter. The three pair functions map a reading
 * to open, closed, triggered or fault states for fire, resistive and dry loops. SensorPictureSize
 * and DrawSensorPicture give a picture's box and paint it at the painter's origin. TformSensor
 * holds one picture and repaints itself when that picture changes.
 */
#include "pages/fSensor.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>

namespace {

// Match items 0 and 1 of the zones' normal state lists, so they are compared directly with
// firstNormal, secondNormal and normal.
constexpr int kOpen = 0;
constexpr int kClosed = 1;

TSensorPicture Security(bool triggered) {
    return triggered ? TSensorPicture::SecurityTriggered : TSensorPicture::SecurityNormal;
}

TSensorPicture Fire(bool triggered) {
    return triggered ? TSensorPicture::FireTriggered : TSensorPicture::FireNormal;
}

// The loop wire runs through every picture at the same height.
void DrawWire(QPainter& painter, int width, int y) {
    // The same pen as the wires of the loop diagram the pictures sit on.
    painter.setPen(QPen(QColor(40, 40, 40), 2));
    painter.drawLine(0, y, width, y);
}

// Lit: a bright red dot with a pale red halo of radius 5.5; unlit: a dark red dot with no halo.
void DrawIndicator(QPainter& painter, QPointF centre, bool lit) {
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(lit ? QColor(230, 20, 20) : QColor(120, 60, 60));
    painter.drawEllipse(centre, 3.5, 3.5);
    if (lit) {
        painter.setPen(QPen(QColor(255, 120, 120), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, 5.5, 5.5);
    }
}

// save and restore undo the translate and rotate, so later drawing on the painter is not tilted;
// the stamp is centred in the picture and turned 12 degrees anticlockwise.
void DrawFaultStamp(QPainter& painter, int width, int height) {
    painter.save();
    painter.translate(width / 2.0, height / 2.0);
    painter.rotate(-12);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(13);
    painter.setFont(font);
    const QString word = QStringLiteral("АВАРИЯ");
    // A 64 x 18 box centred on the origin, which is the picture's centre after the translate.
    const QRectF box(-32, -9, 64, 18);
    painter.setPen(QPen(QColor(210, 0, 0), 2));
    // A translucent white fill, so the detector stays faintly visible behind the stamp.
    painter.setBrush(QColor(255, 255, 255, 170));
    painter.drawRect(box);
    painter.drawText(box, Qt::AlignCenter, word);
    painter.restore();
}

// Drawn within 72 x 42, the size SensorPictureSize gives security pictures.
void DrawSecurity(QPainter& painter, bool triggered, bool fault) {
    DrawWire(painter, 72, 21);
    // A wall-mounted motion detector: a rounded case with a dark lens and its indicator.
    QLinearGradient body(0, 4, 0, 38);
    body.setColorAt(0, QColor(250, 250, 250));
    body.setColorAt(1, QColor(205, 205, 210));
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(body);
    painter.drawRoundedRect(QRectF(18, 3, 36, 36), 7, 7);
    painter.setBrush(QColor(60, 60, 75));
    painter.drawRoundedRect(QRectF(24, 9, 24, 14), 5, 5);
    DrawIndicator(painter, QPointF(36, 31), triggered);
    if (fault)
        DrawFaultStamp(painter, 72, 42);
}

void DrawFire(QPainter& painter, bool triggered, bool fault) {
    DrawWire(painter, 72, 22);
    // A ceiling smoke detector seen from below: round case, vent ring, indicator.
    QRadialGradient body(QPointF(36, 22), 21);
    body.setColorAt(0, QColor(255, 255, 255));
    body.setColorAt(1, QColor(210, 210, 200));
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(body);
    painter.drawEllipse(QPointF(36, 22), 20, 20);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(150, 150, 150), 2, Qt::DotLine));
    painter.drawEllipse(QPointF(36, 22), 13, 13);
    DrawIndicator(painter, QPointF(36, 22), triggered);
    if (fault)
        DrawFaultStamp(painter, 72, 44);
}

} // namespace

// With s = {10, 40, 70, 100}: a position up to 10 or from 100 on is a fault on both views, 11 to
// 39 shows both normal, 40 to 69 shows the first triggered, and 70 to 99 shows both triggered.
TSensorPair FireSensorPair(int position, const std::array<int, 4>& s) {
    if (position <= s[0] || position >= s[3])
        return {TSensorPicture::FireFault, TSensorPicture::FireFault};
    if (position < s[1])
        return {Fire(false), Fire(false)};
    if (position < s[2])
        return {Fire(true), Fire(false)};
    return {Fire(true), Fire(true)};
}

TSensorPair ResistiveSensorPair(int position, const std::array<int, 5>& t, int firstNormal,
                                int secondNormal) {
    if (position <= t[0] || position >= t[4])
        return {TSensorPicture::SecurityFault, TSensorPicture::SecurityFault};
    // Both detectors start open; only the branches below close them.
    int first = kOpen;
    int second = kOpen;
    // With t = {10, 30, 50, 70, 90}: 11 to 30 leaves both open, 31 to 50 closes the first, 51 to
    // 70 closes the second, and 71 to 89 closes both.
    if (position <= t[1]) {
        // both open
    } else if (position <= t[2]) {
        first = kClosed;
    } else if (position <= t[3]) {
        second = kClosed;
    } else {
        first = kClosed;
        second = kClosed;
    }
    // A detector is triggered when its state differs from its normal state: position 40 with both
    // normals 0 shows the first triggered and the second normal.
    return {Security(first != firstNormal), Security(second != secondNormal)};
}

TSensorPair DrySensorPair(const QString& kOhmText, int normal) {
    bool ok = false;
    // The comma is turned into a dot and parsed in the C locale, so both "2,5" and "2.5" read as
    // 2.5 whatever the user's locale.
    const double kOhm =
        QLocale::c().toDouble(QString(kOhmText).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    // Text holding "обрыв", an unparsable text or 80 kΩ and above all count as a fault; the first
    // view never shows anything on a dry loop.
    if (kOhmText.contains(QStringLiteral("обрыв")) || !ok || kOhm >= 80)
        return {TSensorPicture::None, TSensorPicture::SecurityFault};
    // "2,5" is above 1.5 and so open, which with normal 1 shows triggered; "0,8" is closed and
    // with normal 1 shows normal.
    const int state = kOhm > 1.5 ? kOpen : kClosed;
    return {TSensorPicture::None, Security(state != normal)};
}

// None has an empty size, so a view sized from it would show nothing.
QSize SensorPictureSize(TSensorPicture picture) {
    switch (picture) {
    case TSensorPicture::None:
        return {};
    case TSensorPicture::FireNormal:
    case TSensorPicture::FireTriggered:
    case TSensorPicture::FireFault:
        return {72, 44};
    default:
        return {72, 42};
    }
}

void DrawSensorPicture(QPainter& painter, TSensorPicture picture) {
    // save and restore keep the antialiasing hint, pens and brushes set here from leaking into the
    // caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (picture) {
    case TSensorPicture::None:
        break;
    case TSensorPicture::SecurityNormal:
    case TSensorPicture::SecurityTriggered:
    case TSensorPicture::SecurityFault:
        DrawSecurity(painter, picture == TSensorPicture::SecurityTriggered,
                     picture == TSensorPicture::SecurityFault);
        break;
    case TSensorPicture::FireNormal:
    case TSensorPicture::FireTriggered:
    case TSensorPicture::FireFault:
        DrawFire(painter, picture == TSensorPicture::FireTriggered, picture == TSensorPicture::FireFault);
        break;
    }
    painter.restore();
}

TformSensor::TformSensor(QWidget* parent) : QWidget(parent) {}

void TformSensor::SetPicture(TSensorPicture picture) {
    // An unchanged picture is not repainted.
    if (picture == m_picture)
        return;
    m_picture = picture;
    update();
}

void TformSensor::paintEvent(QPaintEvent*) {
    // The diagram shows through around the picture; Qt's backing store keeps the redraw flicker-free.
    QPainter painter(this);
    DrawSensorPicture(painter, m_picture);
}

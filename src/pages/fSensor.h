#pragma once

#include <QString>
#include <QWidget>

#include <array>

class QPainter;

// The pictures a detector view shows.
enum class TSensorPicture {
    None,
    SecurityNormal,
    SecurityTriggered,
    SecurityFault,
    FireNormal,
    FireTriggered,
    FireFault,
};

// What the two detector views of one input show: P the first detector (lower branch), Q the second.
struct TSensorPair {
    TSensorPicture p = TSensorPicture::None;
    TSensorPicture q = TSensorPicture::None;
    bool operator==(const TSensorPair&) const = default;
};

// One detector on a fire loop: a reading on a threshold belongs to the higher-code region.
TSensorPair FireSensorPair(int position, const std::array<int, 4>& thumbs);
// Two detectors on a resistive loop: a reading on a threshold belongs to the lower-code region.
// Normal states: 0 open, 1 closed (the zones' normal state items).
TSensorPair ResistiveSensorPair(int position, const std::array<int, 5>& thumbs, int firstNormal,
                                int secondNormal);
// One switch on a dry loop, judged by the reading's kΩ text; only the second view shows it.
TSensorPair DrySensorPair(const QString& kOhmText, int normal);

// The pictures, our own drawing, at the painter's origin: security detectors 72 x 42, fire
// detectors 72 x 44.
QSize SensorPictureSize(TSensorPicture picture);
void DrawSensorPicture(QPainter& painter, TSensorPicture picture);

// A detector view: a borderless, double-buffered widget that draws its picture at its top left
// corner. Its owner sets the picture whenever the input's pair is brought up to date.
class TformSensor : public QWidget {
    Q_OBJECT
  public:
    explicit TformSensor(QWidget* parent = nullptr);

    void SetPicture(TSensorPicture picture);
    TSensorPicture Picture() const { return m_picture; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    TSensorPicture m_picture = TSensorPicture::None;
};

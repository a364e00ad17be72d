#pragma once

#include <QFrame>
#include <QImage>
#include <QTimer>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <vector>

class QPainter;

// The nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). Saturates at
// the ends of the 64-bit range; NaN gives 0.
qint64 RoundHalfEven(double value);

// The scale of a slider's drawing and the smallest distance between neighbouring thumbs.
struct TTrisliderGeometry {
    double Scale = 0; // pixels per scale unit
    qint64 Gap = 0;   // G: scale units that span one thumb width
};

// Geometry of a drawing `drawingWidth` pixels wide (the control's width - 2). Empty when there is
// no scale to draw or drag on: max <= min, or no pixels left between the margins.
std::optional<TTrisliderGeometry> TrisliderGeometry(int drawingWidth, int min, int max, quint32 margin,
                                                    quint32 thumbWidth);

// A horizontal track with any number of thumbs on one integer scale and a filled bar for one live
// value. It repaints itself from `Timer` into `Buffer`; value changes show at the next tick.
class TTrislider : public QFrame {
    Q_OBJECT
  public:
    explicit TTrislider(QWidget* parent = nullptr);

    QTimer Timer;                // 100 ms, drives Tick
    quint32 IdleTicks = 0;       // ticks since the last grab or drag
    std::vector<int> Thumbs{0};  // ascending scale values
    QImage Buffer;               // the drawing, control size - 2 each way
    int ActiveThumb = 0;         // drawn on top and labelled
    bool Dragging = false;       // the active thumb follows the mouse
    int LastMouseCoord = 0;      // x of the previous movement
    bool Painting = false;       // a paint is running; Tick starts no other
    quint32 LabelTicks = 100;    // ticks the value label stays after a grab or drag
    quint32 TrackThickness = 20; // pixels
    int Min = 0;
    int Max = 255;
    int Position = 0;        // live value, the filled bar
    quint32 Step = 1;        // thumb values are multiples of it
    quint32 TickSpacing = 5; // scale units between ticks
    quint32 ThumbWidth = 10; // pixels; also the smallest distance between thumbs on screen

    // When set, mouse movement goes here instead of HandleMouseMove; the owner calls that itself.
    std::function<void(int x)> MouseMoveHandler;

    quint32 Margin() const { return m_margin; }
    // Taken only while it leaves room: below the height and the width less half the current margin.
    void SetMargin(quint32 pixels);

    // No range or order check: the next paint puts the thumbs in order.
    void SetThumb(int index, int value);
    int GetThumb(int index) const;
    // 0 is ignored; new thumbs start at 0, existing ones keep their values.
    void SetThumbCount(int count);
    int ThumbCount() const;

    // Control coordinates.
    void HandleMouseDown(int x, int y);
    void HandleMouseMove(int x);
    void HandleMouseUp();

    void Tick();

    // Rounds the thumbs to Step and spaces them G apart, the first at Min or above.
    void Normalize();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    std::optional<TTrisliderGeometry> Geometry() const;
    qint64 XOf(qint64 value, double scale) const;
    int RoundToStep(int value) const;
    void BackwardPass(qint64 gap);
    void ForwardPass(qint64 gap);
    void RaiseFirstToMin();
    void LowerLastToMax();
    bool ActiveThumbValid() const;
    void Paint();
    void Draw(const std::optional<TTrisliderGeometry>& geometry);
    void DrawThumb(QPainter& painter, qint64 x);
    void DrawValueLabel(QPainter& painter, qint64 x);

    quint32 m_margin = 20;
};

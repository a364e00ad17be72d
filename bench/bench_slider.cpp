// Drags the middle thumb of a five-thumb slider (the ADC page's size) back and forth with N mouse
// moves, each followed by the control's timer paint and the copy to the screen, and prints the
// main thread's cost per move against a 5 ms target: once for the bare control, once on the ADC page,
// where every move also updates both threshold models and repaints the input's two detector views.
#include "pages/f_ACP.h"
#include "widgets/Trislider.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void Send(TTrislider& slider, QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons buttons) {
    const QPointF pos(x, slider.height() / 2);
    QMouseEvent event(type, pos, slider.mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&slider, &event);
}

constexpr double kTargetMs = 5.0;

// Drags from the thumb at value 400 to both ends and back; false when the press grabbed nothing.
bool MeasureDrag(const char* name, TTrislider& slider, QWidget& screen, int n) {
    slider.Timer.stop(); // the loop below paints once per move
    slider.Tick();
    const auto geometry =
        TrisliderGeometry(slider.Buffer.width(), slider.Min, slider.Max, slider.Margin(), slider.ThumbWidth);
    const int grab = int(slider.Margin()) + int(RoundHalfEven(geometry->Scale * 400));
    Send(slider, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    if (!slider.Dragging) {
        std::fprintf(stderr, "%s: the press at x=%d did not grab a thumb\n", name, grab);
        return false;
    }
    // Sweeps from end to end, pushing the neighbours ahead at both ends.
    constexpr int kLeft = 0;
    const int right = slider.width();
    int x = grab;
    int direction = 3;
    double totalMs = 0;
    std::vector<double> costs;
    costs.reserve(size_t(n));
    QElapsedTimer clock;
    for (int i = 0; i < n; ++i) {
        x += direction;
        if (x <= kLeft || x >= right)
            direction = -direction;
        slider.Position = (slider.Position + 7) % 786;
        clock.start();
        Send(slider, QEvent::MouseMove, x, Qt::NoButton, Qt::LeftButton);
        slider.Tick();
        screen.repaint();
        const double ms = clock.nsecsElapsed() / 1e6;
        totalMs += ms;
        costs.push_back(ms);
    }
    Send(slider, QEvent::MouseButtonRelease, x, Qt::LeftButton, Qt::NoButton);
    const double meanMs = totalMs / n;
    std::sort(costs.begin(), costs.end());
    const double worstMs = costs.back();
    const double p99Ms = costs[size_t(n - 1) * 99 / 100];
    std::printf("%s, per move (move + paint + copy): mean %.3f ms, 99th percentile %.3f ms, worst %.3f ms\n",
                name, meanMs, p99Ms, worstMs);
    // Met when even the worst move stays under it.
    std::printf("%s, target under %.0f ms a move: %s (mean %s, worst %s)\n", name, kTargetMs,
                worstMs < kTargetMs ? "met" : "NOT met", meanMs < kTargetMs ? "under" : "over",
                worstMs < kTargetMs ? "under" : "over");
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    std::printf("moves: %d, platform: %s\n", n, qPrintable(QApplication::platformName()));

    TTrislider slider;
    slider.resize(414, 55);
    slider.Min = 0;
    slider.Max = 785;
    slider.ThumbWidth = 8;
    slider.TickSpacing = 20;
    slider.SetMargin(17);
    slider.Thumbs = {100, 250, 400, 550, 700};
    slider.Position = 333;
    slider.show();
    if (!MeasureDrag("control", slider, slider, n))
        return 1;

    TformACP page;
    page.resize(1000, 700);
    page.show();
    page.btn[0]->click();
    page.tsn[0]->Thumbs = {100, 250, 400, 550, 700};
    if (!MeasureDrag("ADC page", *page.tsn[0], page, n))
        return 1;
    std::printf("ADC page thresholds after the drag:");
    for (QLineEdit* box : page.twoDetector[0])
        std::printf(" %s", qPrintable(box->text()));
    std::printf("\n");
    return 0;
}

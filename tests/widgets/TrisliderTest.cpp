/*
 * Tests for TTrislider, a slider with several thumbs. The tests cover its half-to-even rounding,
 * the geometry that maps values to pixel columns, and the paint step (Tick) that reorders thumbs
 * and normalises owner values. They also cover widget sizing and margin, the repaint timer, the
 * thumb-count API, mouse press, drag and hover, an owner's replacement move handler, and the drawn
 * pixels and value label. Each slider's timer is stopped, so every explicit Tick is exactly one
 * paint. PageSlider builds a painted slider so that ColumnOf has a drawing width to compute
 * columns from. HoverTo sends a buttonless move.
 */
#include "widgets/Trislider.h"

#include "widgets/FieldAccess.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The drawing is two pixels smaller than the widget each way, so this height gives a 53-high
// buffer.
constexpr int kHeight = 55;
constexpr int kRow = kHeight / 2; // inside the thumbs' band

// A slider as the ADC page sets it up, painted once so that its drawing has its size. The timer is
// stopped: the tests drive Tick themselves.
std::unique_ptr<TTrislider> PageSlider(int width, std::vector<int> thumbs = {0}) {
    auto slider = std::make_unique<TTrislider>();
    slider->Timer.stop();
    slider->resize(width, kHeight);
    slider->Min = 0;
    slider->Max = 785;
    slider->ThumbWidth = 8;
    slider->TickSpacing = 20;
    // 17 is accepted because it is below the limit the SetMargin test shows for a 55-high control;
    // 45 would be ignored.
    slider->SetMargin(17);
    slider->Thumbs = std::move(thumbs);
    slider->show();
    // The first paint creates Buffer, whose width ColumnOf needs, and puts the given thumbs in
    // order.
    slider->Tick();
    return slider;
}

// The pixel column of a value, from the geometry of the slider's drawing.
int ColumnOf(const TTrislider& slider, int value) {
    // The optional is dereferenced unchecked, so callers use this only when Min is below Max and
    // there are pixels between the margins.
    const auto geometry =
        TrisliderGeometry(slider.Buffer.width(), slider.Min, slider.Max, slider.Margin(), slider.ThumbWidth);
    // For a 414-wide control the drawing is 412 wide, Scale is 378/785, and value 100 gives 48.15,
    // rounding to 48, so the column is 17 + 48 = 65.
    return int(slider.Margin()) + int(RoundHalfEven(geometry->Scale * (value - slider.Min)));
}

void HoverTo(TTrislider& slider, int x) {
    // The event carries no button, so the slider sees a hover; sendEvent delivers it at once,
    // before the next line runs.
    QMouseEvent move(QEvent::MouseMove, QPointF(x, kRow), slider.mapToGlobal(QPointF(x, kRow)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &move);
}

} // namespace

// Exact halves go to the even neighbour in both signs, and other values round to nearest. Values
// beyond the qint64 range clamp to its limits, and NaN gives 0.
TEST(Trislider, RoundHalfEven) {
    const struct {
        double value;
        qint64 rounded;
    } cases[] = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {3.5, 4},
        {-0.5, 0},
        {-1.5, -2},
        {-2.5, -2},
        {2.4999, 2},
        {2.5001, 3},
        {-2.6, -3},
        {7.0, 7},
        {16.61, 17},
        {1e300, std::numeric_limits<qint64>::max()},
        {-1e300, std::numeric_limits<qint64>::min()},
        {std::nan(""), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

// Scale is the pixels between the margins over Max − Min: (412 − 2 × 17) / 785 = 378/785. The gaps
// fit ThumbWidth / Scale rounded half-even: 8 × 785 / 378 = 16.61 gives 17, and 8 × 785 / 382 =
// 16.44 gives 16.
TEST(Trislider, GeometryOfTheDrawing) {
    const struct {
        int drawingWidth;
        int min;
        int max;
        quint32 margin;
        bool usable;
        double scale;
        qint64 gap;
    } cases[] = {
        {412, 0, 785, 17, true, 378.0 / 785, 17}, // a 414-pixel control
        {416, 0, 785, 17, true, 382.0 / 785, 16}, // a 418-pixel control
        {412, -100, 685, 17, true, 378.0 / 785, 17},
        {412, 5, 5, 17, false, 0, 0},    // no scale: would divide by zero
        {412, 785, 0, 17, false, 0, 0},  // reversed until a paint swaps it
        {412, 0, 785, 206, false, 0, 0}, // no pixels between the margins
    };
    for (const auto& c : cases) {
        const auto geometry = TrisliderGeometry(c.drawingWidth, c.min, c.max, c.margin, 8);
        // ASSERT ends the test on a mismatch, so the dereference below is reached only when a
        // geometry exists.
        ASSERT_EQ(geometry.has_value(), c.usable) << c.drawingWidth << " " << c.min << ".." << c.max;
        if (geometry) {
            EXPECT_DOUBLE_EQ(geometry->Scale, c.scale);
            EXPECT_EQ(geometry->Gap, c.gap);
        }
    }
}

// Tick keeps thumbs at least G apart and none below Min, lowering the earlier thumb where it can
// and pushing later ones up where it cannot. It also snaps each thumb to Step, sending halves to
// the even multiple: 25 goes to 20 and 135 goes to 140.
TEST(Trislider, PaintPutsThumbsInOrder) {
    // A 414-pixel control: G is 17.
    const struct {
        const char* name;
        int min;
        quint32 step;
        std::vector<int> before;
        std::vector<int> after;
    } cases[] = {
        {"equal pair: the lower one moves down by G", 0, 1, {100, 100}, {83, 100}},
        {"equal at Min: first raised, the rest pushed up", 0, 1, {0, 0}, {0, 17}},
        {"three equal near Min", 0, 1, {5, 5, 5}, {0, 17, 34}},
        {"below Min: the first raised, the others by the forward pass", 0, 1, {-50, -40, 200}, {0, 17, 200}},
        {"above Max stays", 0, 1, {100, 900}, {100, 900}},
        {"far apart stay", 0, 1, {0, 17, 785}, {0, 17, 785}},
        {"step: halves to the even multiple", 0, 10, {25, 135, 300}, {20, 140, 300}},
        {"step: other halves", 0, 10, {35, 145, 300}, {40, 140, 300}},
        {"step: negative half", -100, 10, {-25, 100, 300}, {-20, 100, 300}},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh slider, so no thumb order or margin carries over between cases.
        auto slider = PageSlider(414);
        slider->Min = c.min;
        slider->Max = c.min + 785;
        slider->Step = c.step;
        slider->Thumbs = c.before;
        slider->Tick();
        EXPECT_EQ(slider->Thumbs, c.after) << c.name;
    }
}

// A reversed range is swapped back on paint, and Position is clamped into [Min, Max] on each Tick.
TEST(Trislider, PaintAppliesOwnerValues) {
    auto slider = PageSlider(414, {10, 100});
    slider->Min = 785;
    slider->Max = 0;
    slider->Position = 900;
    slider->Tick();
    EXPECT_EQ(slider->Min, 0);
    EXPECT_EQ(slider->Max, 785);
    EXPECT_EQ(slider->Position, 785);
    slider->Position = -5;
    slider->Tick();
    EXPECT_EQ(slider->Position, 0);
    // The buffer is the 414 × 55 widget less two pixels each way.
    EXPECT_EQ(slider->Buffer.size(), QSize(412, 53));
}

// A dimension below 10 pixels is raised to 10 on paint; the other dimension keeps its size.
TEST(Trislider, TooSmallAControlGrowsToTenPixels) {
    const struct {
        QSize size;
        QSize grown;
    } cases[] = {
        {{5, 3}, {10, 10}},
        {{200, 4}, {200, 10}},
        {{9, 40}, {10, 40}},
    };
    for (const auto& c : cases) {
        TTrislider slider;
        slider.Timer.stop();
        slider.resize(c.size);
        slider.Tick();
        EXPECT_EQ(slider.size(), c.grown);
        EXPECT_EQ(slider.Buffer.size(), c.grown - QSize(2, 2));
    }
}

TEST(Trislider, MarginShrinksToHalfTheHeightOfThePreviousDrawing) {
    auto slider = std::make_unique<TTrislider>();
    slider->Timer.stop();
    // The first Tick makes a 412 × 25 drawing; the second Tick caps the margin at 25 / 2 = 12.5,
    // truncated to 12.
    slider->resize(414, 27); // a drawing 25 high: half is 12.5
    slider->Tick();
    EXPECT_EQ(slider->Margin(), 20u) << "the first paint has no previous drawing";
    slider->Tick();
    EXPECT_EQ(slider->Margin(), 12u);
}

// The timer is left running here; qWaitFor keeps processing events until a timer tick has painted,
// or 5 seconds pass.
TEST(Trislider, TimerPaintsOnItsOwn) {
    TTrislider slider;
    slider.resize(414, kHeight);
    EXPECT_EQ(slider.Timer.interval(), 100);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !slider.Buffer.isNull(); }, 5000));
    EXPECT_GE(slider.IdleTicks, 1u);
}

// Painting set beforehand makes Tick return without drawing, though it still counts an idle tick.
TEST(Trislider, PaintingIsNotReentered) {
    auto slider = std::make_unique<TTrislider>();
    slider->Timer.stop();
    slider->resize(414, kHeight);
    slider->Painting = true;
    slider->Tick();
    EXPECT_EQ(slider->IdleTicks, 1u);
    EXPECT_TRUE(slider->Buffer.isNull());
    slider->Painting = false;
    slider->Tick();
    EXPECT_EQ(slider->IdleTicks, 2u);
    // A completed Tick clears the flag, so later ticks paint again.
    EXPECT_FALSE(slider->Painting);
    EXPECT_EQ(slider->Buffer.size(), QSize(412, 53));
}

// The tests bear out a rule of margin below the smaller side minus 10. A pixel count at or above
// that limit leaves the default margin of 20.
TEST(Trislider, SetMargin) {
    const struct {
        int width;
        int height;
        quint32 pixels;
        quint32 margin;
    } cases[] = {
        {414, 55, 17, 17}, {414, 55, 44, 44}, // below 55 - 20 / 2
        {414, 55, 45, 20},                    // not below: ignored
        {40, 200, 29, 29}, {40, 200, 30, 20}, // not below 40 - 20 / 2
    };
    for (const auto& c : cases) {
        TTrislider slider;
        slider.Timer.stop();
        slider.resize(c.width, c.height);
        slider.SetMargin(c.pixels);
        EXPECT_EQ(slider.Margin(), c.margin) << c.width << "x" << c.height << " " << c.pixels;
    }
}

TEST(Trislider, ThumbCountAndValues) {
    TTrislider slider;
    slider.Timer.stop();
    // Not a caption panel: the update queue reaches it only through its slider records.
    EXPECT_EQ(FieldKindOf(&slider), TFieldKind::Other);
    // A new slider has one thumb at 0.
    EXPECT_EQ(slider.ThumbCount(), 1);
    EXPECT_EQ(slider.GetThumb(0), 0);
    slider.SetThumbCount(2);
    slider.SetThumb(0, 7);
    slider.SetThumb(1, 9);
    // Zero and negative counts are ignored, keeping the two thumbs.
    slider.SetThumbCount(0);
    EXPECT_EQ(slider.ThumbCount(), 2);
    slider.SetThumbCount(-3);
    EXPECT_EQ(slider.ThumbCount(), 2);
    // Growing appends thumbs at 0; shrinking drops thumbs from the end.
    slider.SetThumbCount(5);
    EXPECT_EQ(slider.Thumbs, (std::vector<int>{7, 9, 0, 0, 0}));
    slider.SetThumbCount(1);
    EXPECT_EQ(slider.Thumbs, std::vector<int>{7});

    // Indexes out of range change nothing and read 0.
    slider.SetThumb(1, 50);
    slider.SetThumb(-1, 50);
    EXPECT_EQ(slider.Thumbs, std::vector<int>{7});
    EXPECT_EQ(slider.GetThumb(1), 0);
    EXPECT_EQ(slider.GetThumb(-1), 0);
}

// Pressing on the column of 700 grabs the last thumb, index 4.
TEST(Trislider, ShrinkingBelowTheActiveThumb) {
    auto slider = PageSlider(414, {100, 300, 500, 600, 700});
    QTest::mousePress(slider.get(), Qt::LeftButton, {}, QPoint(ColumnOf(*slider, 700), kRow));
    ASSERT_EQ(slider->ActiveThumb, 4);
    ASSERT_TRUE(slider->Dragging);
    // Shrinking below the active index moves it to the new last index and ends the drag, so the
    // move and release below change no thumb.
    slider->SetThumbCount(2);
    EXPECT_EQ(slider->ActiveThumb, 1);
    EXPECT_FALSE(slider->Dragging);
    QTest::mouseMove(slider.get(), QPoint(300, kRow));
    QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, QPoint(300, kRow));
    slider->Tick();
    EXPECT_EQ(slider->Thumbs, (std::vector<int>{100, 300}));

    // An index the owner set out of range is drawn as no thumb and dragged as none.
    for (int active : {7, -1}) {
        slider->ActiveThumb = active;
        slider->Dragging = true;
        slider->HandleMouseMove(50);
        slider->Tick();
        EXPECT_EQ(slider->Thumbs, (std::vector<int>{100, 300})) << active;
    }
}

// With Min equal to Max no geometry exists, so Tick leaves the thumbs unordered and a press starts
// no drag.
TEST(Trislider, EqualMinAndMaxNeitherDrawsNorDrags) {
    auto slider = PageSlider(414);
    slider->Min = 100;
    slider->Max = 100;
    slider->Thumbs = {100, 100};
    slider->Tick();
    EXPECT_EQ(slider->Thumbs, (std::vector<int>{100, 100}));
    QTest::mousePress(slider.get(), Qt::LeftButton, {}, QPoint(17, kRow));
    EXPECT_FALSE(slider->Dragging);
    QTest::mouseMove(slider.get(), QPoint(200, kRow));
    QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, QPoint(200, kRow));
    EXPECT_EQ(slider->Thumbs, (std::vector<int>{100, 100}));
}

TEST(Trislider, PressPicksTheNearestThumb) {
    // Thumbs at columns 65 and 113 (centres 65.16 and 113.31); a grab reaches 4 + 2 pixels.
    const struct {
        const char* name;
        int x;
        int y;
        int active;
        bool dragging;
    } cases[] = {
        {"on the first", 65, kRow, 0, true},
        {"between, out of reach of both: the left one", 89, kRow, 0, false},
        {"at the edge of the second's reach", 119, kRow, 1, true},
        {"just beyond it", 120, kRow, 1, false},
        {"just beyond the left edge of its reach", 107, kRow, 1, false},
        {"above the thumbs' band", 113, 16, 1, false},
        {"below the thumbs' band", 113, kHeight - 16, 1, false},
        {"left of the track area", 12, kRow, 1, false},
        {"right of the track area", 414 - 17 + 4 + 1, kRow, 1, false},
    };
    for (const auto& c : cases) {
        auto slider = PageSlider(414, {100, 200});
        ASSERT_EQ(ColumnOf(*slider, 100), 65);
        ASSERT_EQ(ColumnOf(*slider, 200), 113);
        // Presetting the active thumb, the drag flag and the idle count shows which of them a
        // press changes.
        slider->ActiveThumb = 1;
        slider->Dragging = true;
        slider->IdleTicks = 50;
        QTest::mousePress(slider.get(), Qt::LeftButton, {}, QPoint(c.x, c.y));
        EXPECT_EQ(slider->ActiveThumb, c.active) << c.name;
        EXPECT_EQ(slider->Dragging, c.dragging) << c.name;
        // Only a press that grabs a thumb resets the idle count, which also restarts the value
        // label.
        EXPECT_EQ(slider->IdleTicks, c.dragging ? 0u : 50u) << c.name;
        if (!c.dragging) {
            // After a press that grabs nothing, a move must not move any thumb.
            QTest::mouseMove(slider.get(), QPoint(c.x + 40, c.y));
            EXPECT_EQ(slider->Thumbs, (std::vector<int>{100, 200})) << c.name << ": moved without a grab";
        }
        QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, QPoint(c.x, c.y));
        EXPECT_FALSE(slider->Dragging);
    }
}

// Each move converts the column to a value and applies the ordering rules during the drag. For
// example, column 166 gives (166 − 17) × 785 / 378 = 309.4, so the first thumb lands on 309 and
// pushes the second to 309 + 17. A middle thumb stops G short of Max or Min, with its neighbour
// held at the bound.
TEST(Trislider, Drag) {
    const struct {
        const char* name;
        int width;
        quint32 step;
        std::vector<int> thumbs;
        int grab;
        std::vector<int> moves;
        std::vector<int> after;
    } cases[] = {
        {"middle of three far right stops at Max - G",
         414,
         1,
         {100, 300, 500},
         1,
         {250, 350, 412},
         {100, 768, 785}},
        {"the same on a wider control, G 16", 418, 1, {100, 300, 500}, 1, {250, 350, 416}, {100, 769, 785}},
        {"the first pushes the second ahead", 414, 1, {100, 300, 500}, 0, {100, 166}, {309, 326, 500}},
        {"middle far left stops at Min + G", 414, 1, {100, 300, 500}, 1, {100, 40, 0}, {0, 17, 500}},
        {"last far left pushes the row to Min", 414, 1, {100, 300, 500}, 2, {200, 0}, {0, 17, 34}},
        {"one thumb snaps to the step, halves to even", 414, 10, {0}, 0, {29}, {20}},
        {"one thumb snaps to the step", 414, 10, {0}, 0, {30}, {30}},
        {"a dragged thumb snaps to the step", 414, 10, {0, 300}, 1, {190}, {0, 360}},
    };
    for (const auto& c : cases) {
        auto slider = PageSlider(c.width, c.thumbs);
        slider->Step = c.step;
        // The grab is on the thumb's own column, so it is always within reach.
        const QPoint grab(ColumnOf(*slider, c.thumbs[size_t(c.grab)]), kRow);
        QTest::mousePress(slider.get(), Qt::LeftButton, {}, grab);
        ASSERT_TRUE(slider->Dragging) << c.name;
        ASSERT_EQ(slider->ActiveThumb, c.grab) << c.name;
        for (int x : c.moves)
            QTest::mouseMove(slider.get(), QPoint(x, kRow));
        QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, QPoint(c.moves.back(), kRow));
        EXPECT_FALSE(slider->Dragging) << c.name;
        EXPECT_EQ(slider->Thumbs, c.after) << c.name;
        // The last move's column is recorded for judging the direction of the next move.
        EXPECT_EQ(slider->LastMouseCoord, c.moves.back()) << c.name;
        // A paint after the drag changes nothing, so the drag already leaves the thumbs in the
        // order Tick would produce.
        slider->Tick();
        EXPECT_EQ(slider->Thumbs, c.after) << c.name << ": the paint after the drag";
    }
}

TEST(Trislider, HoverRecordsTheCoordinateOnly) {
    auto slider = PageSlider(414, {100, 300});
    // A hover only records its column; it moves no thumb even with a thumb active.
    HoverTo(*slider, 250);
    EXPECT_EQ(slider->LastMouseCoord, 250);
    EXPECT_EQ(slider->Thumbs, (std::vector<int>{100, 300}));
    // The direction of the next drag move is judged against the hover: 17 < 250 is towards Min.
    QTest::mousePress(slider.get(), Qt::LeftButton, {}, QPoint(ColumnOf(*slider, 300), kRow));
    QTest::mouseMove(slider.get(), QPoint(17, kRow));
    QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, QPoint(17, kRow));
    // Towards Min the row keeps the dragged thumb G above the first, which is raised to Min.
    EXPECT_EQ(slider->Thumbs, (std::vector<int>{0, 17}));
}

TEST(Trislider, OwnerTakesOverMouseMovement) {
    auto slider = PageSlider(414, {100, 300});
    std::vector<int> seen;
    bool forward = false;
    // Setting MouseMoveHandler replaces the built-in move routine; it receives only the column.
    // Calling HandleMouseMove from it restores the default behaviour.
    slider->MouseMoveHandler = [&](int x) {
        seen.push_back(x);
        if (forward)
            slider->HandleMouseMove(x);
    };
    QTest::mousePress(slider.get(), Qt::LeftButton, {}, QPoint(ColumnOf(*slider, 300), kRow));
    QTest::mouseMove(slider.get(), QPoint(250, kRow));
    EXPECT_EQ(slider->Thumbs, (std::vector<int>{100, 300})) << "the control's routine was replaced";
    forward = true;
    QTest::mouseMove(slider.get(), QPoint(260, kRow));
    QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, QPoint(260, kRow));
    EXPECT_EQ(seen, (std::vector<int>{250, 260}));
    EXPECT_EQ(slider->Thumbs, (std::vector<int>{100, 505})); // (260 - 17) * 785 / 378 = 504.6
}

TEST(Trislider, DrawingShowsTrackLiveBarAndTicks) {
    auto slider = PageSlider(414, {700, 760});
    slider->Position = 600;
    slider->Tick();
    // The track is highlighted from the margin up to Position's column and white beyond it.
    // Outside the margins the drawing shows the button colour.
    const QImage& image = slider->Buffer;
    const QPalette& palette = slider->palette();
    const int centre = image.height() / 2;
    const int bar = ColumnOf(*slider, 600); // 306, clear of the value text in the middle
    // Tick marks start below the track, and their rows are measured from this row.
    const int tipRow = image.height() - 17;
    EXPECT_EQ(image.pixelColor(30, centre), palette.color(QPalette::Highlight));
    EXPECT_EQ(image.pixelColor(bar, centre), palette.color(QPalette::Highlight));
    EXPECT_EQ(image.pixelColor(bar + 1, centre), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(330, centre), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(5, centre), palette.color(QPalette::Button));
    // Ticks every 20 units (about 10 pixels), below the track; every fifth reaches further down.
    EXPECT_EQ(image.pixelColor(17, tipRow + 6), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(ColumnOf(*slider, 20), tipRow + 2), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(ColumnOf(*slider, 20), tipRow + 6), palette.color(QPalette::Button));
    EXPECT_EQ(image.pixelColor(ColumnOf(*slider, 100), tipRow + 6), QColor(Qt::black));

    // The widget shows the drawing one pixel in from its edge.
    const QImage shown = slider->grab().toImage();
    EXPECT_EQ(shown.pixelColor(31, centre + 1), palette.color(QPalette::Highlight));
    EXPECT_EQ(shown.pixelColor(331, centre + 1), QColor(Qt::white));
}

// The label stays up while fewer than LabelTicks idle ticks have passed since the last grab.
TEST(Trislider, ValueLabelShowsUntilLabelTicksPass) {
    auto slider = PageSlider(414, {100, 300});
    slider->LabelTicks = 3;
    slider->IdleTicks = 0;
    // The label's frame runs along the row two pixels above the thumbs' top, over the active thumb.
    const auto labelShown = [&] {
        return slider->Buffer.pixelColor(ColumnOf(*slider, slider->Thumbs[1]), 17 - 2) == QColor(Qt::black);
    };
    slider->ActiveThumb = 1;
    // The first two ticks leave the idle count below 3.
    slider->Tick();
    slider->Tick();
    EXPECT_TRUE(labelShown()) << "after 2 ticks";
    // The third idle tick reaches LabelTicks, so this paint drops the label.
    slider->Tick();
    EXPECT_FALSE(labelShown()) << "after 3 ticks";
    // The press lands on the active thumb, so it grabs it and resets the idle count to 0, even
    // without a move.
    QTest::mousePress(slider.get(), Qt::LeftButton, {}, QPoint(ColumnOf(*slider, 300), kRow));
    QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, QPoint(ColumnOf(*slider, 300), kRow));
    slider->Tick();
    EXPECT_TRUE(labelShown()) << "a grab shows it again";
}

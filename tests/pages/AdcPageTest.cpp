/*
 * Checks the analogue-input page. It covers the pure conversions from a slider position to the
 * pair of detector pictures and the page's factory values. It covers dragging thumbs, which keeps
 * the two-detector and one-detector sliders and their kOhm text fields in step, and the filtering
 * of the resistor fields. It also covers settings-file round trips, and reads, writes and live
 * polling against the simulated panel. AdcPage fetches this page, the zones page and the
 * partitions page from the window, puts the zones to their defaults and shows the page; AdcPanel
 * adds a connection on top. Drag replays a user's mouse drag at the pixel columns X computes, and
 * the Texts overloads gather one row of fields for comparison.
 */
#include "pages/f_ACP.h"
#include "pages/f_razd.h"
#include "pages/f_sh.h"
#include "shell/SettingsFile.h"
#include "support/WindowFixture.h"
#include "widgets/Trislider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest/QTest>

#include <cmath>

// ---- Conversions ------------------------------------------------------------------------------
TEST(SensorStates, FireResistiveAndDry) {
    // Slider positions of the fire thresholds: at or below the first and at or above the last the
    // loop reads as a fault on both detectors.
    const std::array<int, 4> s{0, 186, 571, 785};
    struct Fire {
        int position;
        TSensorPair pair;
    };
    using P = TSensorPicture;
    // Positions 186 and 571 sit exactly on thresholds and already give the triggered pictures, so
    // a threshold belongs to the range above it.
    for (const Fire& c :
         {Fire{0, {P::FireFault, P::FireFault}}, Fire{100, {P::FireNormal, P::FireNormal}},
          Fire{186, {P::FireTriggered, P::FireNormal}}, Fire{571, {P::FireTriggered, P::FireTriggered}},
          Fire{785, {P::FireFault, P::FireFault}}})
        EXPECT_EQ(FireSensorPair(c.position, s), c.pair) << c.position;

    // The resistive thresholds are the page's factory thumbs, so these cases match what
    // FactoryFieldsAndThumbs expects of a fresh page.
    const std::array<int, 5> t{0, 235, 350, 447, 785};
    struct Resistive {
        int position;
        TSensorPicture first;
        TSensorPicture second;
    };
    // Normal states: first detector closed, second open.
    for (const Resistive& c : {Resistive{0, P::SecurityFault, P::SecurityFault},
                               Resistive{235, P::SecurityTriggered, P::SecurityNormal},
                               Resistive{236, P::SecurityNormal, P::SecurityNormal},
                               Resistive{400, P::SecurityTriggered, P::SecurityTriggered},
                               Resistive{500, P::SecurityNormal, P::SecurityTriggered},
                               Resistive{785, P::SecurityFault, P::SecurityFault}})
        EXPECT_EQ(ResistiveSensorPair(c.position, t, 1, 0), (TSensorPair{c.first, c.second})) << c.position;

    // A dry input only ever has a second picture; its first is None in every case here.
    EXPECT_EQ(DrySensorPair("1,2", 1), (TSensorPair{P::None, P::SecurityNormal}));
    // With the second argument 1 the text "5" triggers and "1,2" is normal; with 0 the same "5"
    // stays normal.
    EXPECT_EQ(DrySensorPair("5", 1), (TSensorPair{P::None, P::SecurityTriggered}));
    EXPECT_EQ(DrySensorPair("5", 0), (TSensorPair{P::None, P::SecurityNormal}));
    // A break, or a value as high as "80", gives the fault picture.
    EXPECT_EQ(DrySensorPair("обрыв", 1), (TSensorPair{P::None, P::SecurityFault}));
    EXPECT_EQ(DrySensorPair("80", 1), (TSensorPair{P::None, P::SecurityFault}));
}

// ---- The page ---------------------------------------------------------------------------------

namespace {

// Fixture with the window open on the analogue-input page. Zones get their defaults first so that
// zone 1 sits in partition 1, which the fire tick in FactoryFieldsAndThumbs relies on.
class AdcPage : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        page = form->PageAs<TformACP>(TPageId::ACP);
        zones = form->PageAs<TformShleif>(TPageId::Shleif);
        razd = form->PageAs<TformRazd>(TPageId::Razd);
        zones->SetDefaults();
        form->ShowPage(page);
    }
    // The pixel column of slider value v, as the slider draws it.
    static int X(const TTrislider* slider, int v) {
        // Pixels per slider unit over the drawable width: the width less two frame pixels and both
        // margins. For example, a 402-pixel slider with no margin over 0..800 gives 0.5, so v =
        // 300 lands on column 150.
        const double scale = double(slider->width() - 2 - 2 * slider->Margin()) / (slider->Max - slider->Min);
        return int(slider->Margin()) + int(std::nearbyint(scale * (v - slider->Min)));
    }
    // Drags a thumb with the mouse the way a user does.
    static void Drag(TTrislider* slider, int from, int to) {
        slider->Tick(); // painted once, so the slider knows its drawing size
        const int y = slider->height() / 2;
        // The press, every move and the release go to the same row, so only the column changes
        // during the drag.
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(X(slider, from), y));
        const int steps = 10;
        for (int i = 1; i <= steps; ++i) {
            // Ten intermediate moves with the left button held, in integer steps from the start
            // column to the end column, so the slider sees a continuous drag rather than a jump.
            QMouseEvent move(QEvent::MouseMove,
                             QPointF(X(slider, from) + (X(slider, to) - X(slider, from)) * i / steps, y),
                             slider->mapToGlobal(QPointF(0, 0)), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(slider, &move);
        }
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(X(slider, to), y));
    }
    // One input's five two-detector fields, in order.
    QStringList Texts(const std::array<QLineEdit*, 5>& boxes) const {
        QStringList texts;
        for (QLineEdit* box : boxes)
            texts << box->text();
        return texts;
    }
    // One input's four one-detector fields, in order.
    QStringList Texts(const std::array<QLineEdit*, 4>& boxes) const {
        QStringList texts;
        for (QLineEdit* box : boxes)
            texts << box->text();
        return texts;
    }
    TformACP* page = nullptr;
    TformShleif* zones = nullptr;
    TformRazd* razd = nullptr;
};

} // namespace

TEST_F(AdcPage, FactoryFieldsAndThumbs) {
    page->SetDefaults();
    EXPECT_EQ(Texts(page->twoDetector[0]), (QStringList{"обрыв", "5,4", "3,4", "2,5", "0,8"}));
    EXPECT_EQ(Texts(page->oneDetector[0]), (QStringList{"обрыв", "5,4", "3,4", "0,8"}));
    EXPECT_EQ(page->etNomZone1[0]->text(), "8");
    EXPECT_EQ(page->etNomZone2[0]->text(), "5");
    // The thumbs carry the same factory positions as the resistive thresholds used in
    // SensorStates.
    const std::array<int, 5> thumbs{0, 235, 350, 447, 785};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(page->tsn[0]->GetThumb(k), thumbs[size_t(k)]) << k;
    // The one-detector slider has four thumbs, and its last one takes the same top position, 785.
    EXPECT_EQ(page->ts2n[0]->GetThumb(3), 785);

    // A fire input takes the one-detector defaults and fire resistors.
    razd->cbFire[0]->click(); // zone 1 is in partition 1: with its partner, input 1 is a fire loop
    EXPECT_TRUE(page->IsFireInput(1));
    // A fire input shows the p2n panel and hides p1n.
    EXPECT_FALSE(page->p2n[0]->isHidden());
    EXPECT_TRUE(page->p1n[0]->isHidden());
    // Defaults are taken again after the partition change, because SetDefaults picks the fire or
    // ordinary set by the input's current type.
    page->SetDefaults();
    EXPECT_EQ(Texts(page->oneDetector[0]), (QStringList{"обрыв", "7", "1,8", "0,8"}));
    EXPECT_EQ(Texts(page->twoDetector[0]), (QStringList{"обрыв", "7", "1,8", "1,8", "0,8"}));
    EXPECT_EQ(page->etNomZone1[0]->text(), "2");
    EXPECT_EQ(page->etNomZone2[0]->text(), "2");
    EXPECT_EQ(page->etNomZone1[1]->text(), "8"); // input 2 stays ordinary
}

TEST_F(AdcPage, DraggingKeepsBothModelsInStep) {
    page->SetDefaults();
    // The btn button shows the two-detector group that the drag below works on.
    page->btn[0]->click();
    EXPECT_FALSE(page->RzGroupBox2n[0]->isHidden());
    Drag(page->tsn[0], 235, 300);
    const int t1 = page->tsn[0]->GetThumb(1);
    // Pixel rounding leaves the thumb near 300 rather than on it, hence a bound and not an exact
    // value.
    EXPECT_GT(t1, 280);
    // One drag updates the text of both detector models and the other slider's matching thumb to
    // the same code.
    EXPECT_EQ(page->twoDetector[0][1]->text(), CodeToKOhmText(t1, true));
    EXPECT_EQ(page->oneDetector[0][1]->text(), CodeToKOhmText(t1, true));
    EXPECT_EQ(page->ts2n[0]->GetThumb(1), t1);
    EXPECT_GE(page->tsn[0]->GetThumb(2) - t1, 17); // its neighbour was pushed along

    // The one-detector warning threshold stands for two of the two-detector model.
    Drag(page->ts2n[0], page->ts2n[0]->GetThumb(2), 500);
    EXPECT_EQ(page->twoDetector[0][2]->text(), page->twoDetector[0][3]->text());
    EXPECT_EQ(page->twoDetector[0][2]->text(), page->oneDetector[0][2]->text());
}

TEST_F(AdcPage, ResistorFieldsTakeDigitsUpTo254) {
    QLineEdit* field = page->etNomZone1[1];
    field->setFocus();
    field->selectAll();
    // The letters are dropped, which leaves "300"; that is above the limit and shows as 254.
    QTest::keyClicks(field, "3a0x0");
    EXPECT_EQ(field->text(), "254");
    field->selectAll();
    // A value within the limit is kept as typed.
    QTest::keyClicks(field, "12");
    EXPECT_EQ(field->text(), "12");
}

TEST_F(AdcPage, SettingsFileKeepsThresholdsAndResistors) {
    page->SetDefaults();
    // The drag and the emptied resistor field are both changes away from defaults, so the reload
    // can only pass if the file carried them.
    Drag(page->tsn[1], 447, 600);
    page->etNomZone2[1]->setText("");
    const QStringList dragged = Texts(page->twoDetector[1]);
    const QString path = dir.filePath("adc.ini");
    // Save, reset and load go through the window's full set of settings targets, not through this
    // page alone.
    ASSERT_EQ(SaveSettingsFile(path, form->SettingsTargets()), "");
    page->SetDefaults();
    ASSERT_EQ(LoadSettingsFile(path, form->SettingsTargets()), "");
    EXPECT_EQ(Texts(page->twoDetector[1]), dragged);
    EXPECT_EQ(page->etNomZone2[1]->text(), "");
    // The thumb is rebuilt from the saved text: the file holds the text, and the slider position
    // is derived from it on load.
    EXPECT_EQ(page->tsn[1]->GetThumb(3), KOhmTextToCode(dragged[3], true));
    EXPECT_EQ(page->etKOMtsn[1]->text(), "обрыв");
}

namespace {

class AdcPanel : public AdcPage {
  protected:
    void SetUp() override {
        AdcPage::SetUp();
        // Connect returns the status text of the attempt; the tests need a live link for reads and
        // writes.
        ASSERT_EQ(Connect(), "СОЕДИНЕНИЕ УСТАНОВЛЕНО");
    }
};

} // namespace

TEST_F(AdcPanel, ReadAndWriteThresholdsAndResistors) {
    panel->WithState([](sim::PanelState& s) {
        // Panel codes for input 2. In these tests the panel codes sit 15 above the slider
        // positions: 201 reads back as thumb 186, and 800 as 785.
        s.thresholds[1] = {15, 201, 365, 586, 800};
        s.resistorRecord = "0805FF02FF0A08050AFF";
    });
    form->tbtnReadClick();
    WaitForIdle();
    EXPECT_EQ(Texts(page->twoDetector[1]), (QStringList{"обрыв", "7", "3,4", "1,8", "0,8"}));
    EXPECT_EQ(Texts(page->oneDetector[1]), (QStringList{"обрыв", "7", "3,4", "0,8"}));
    EXPECT_EQ(page->tsn[1]->GetThumb(1), 186);
    EXPECT_EQ(page->ts2n[1]->GetThumb(3), 785);
    // Input 2's first resistor field takes the value the read brought, while input 1 below keeps
    // the factory 8.
    EXPECT_EQ(page->etNomZone1[1]->text(), "2");
    EXPECT_EQ(page->etNomZone2[1]->text(), ""); // FF: not set
    EXPECT_EQ(page->etNomZone1[0]->text(), "8");

    // A fire-loop drag makes c2 and c3 equal; the empty resistor goes back as FF.
    Drag(page->ts2n[0], page->ts2n[0]->GetThumb(2), 520);
    form->tbtnWriteClick();
    WaitForIdle();
    panel->WithState([&](const sim::PanelState& s) {
        // The write sends the equal pair, converted with false, which yields the panel's code
        // rather than the slider position.
        EXPECT_EQ(s.thresholds[0][2], s.thresholds[0][3]);
        EXPECT_EQ(s.thresholds[0][2], KOhmTextToCode(page->twoDetector[0][2]->text(), false));
        // Input 2 was not touched after the read and goes back unchanged.
        EXPECT_EQ(s.thresholds[1][1], 201);
        EXPECT_EQ(s.resistorRecord, "08050A02FF0A08050AFF");
    });
}

// An emptied or unreadable threshold (a read's clear, a bad settings file) is written as its last
// readable value, never as a code outside the page's range.
TEST_F(AdcPanel, EmptyOrUnreadableThresholdWritesItsLastGoodValue) {
    // The threshold is first moved off its default, so the restored text can be told apart from a
    // factory reset.
    Drag(page->tsn[0], page->tsn[0]->GetThumb(1), 190); // "5,4" becomes another readable value
    const QString dragged = page->twoDetector[0][1]->text();
    page->twoDetector[0][1]->clear();
    page->twoDetector[1][2]->setText("abc");
    form->tbtnWrite->click();
    WaitForIdle();
    // After the write the emptied field shows the value it held before it was cleared, not a
    // blank.
    EXPECT_EQ(page->twoDetector[0][1]->text(), dragged);
    EXPECT_EQ(page->twoDetector[1][2]->text(), "3,4"); // never changed: its default
    panel->WithState([&](const sim::PanelState& s) {
        EXPECT_EQ(s.thresholds[0][1], KOhmTextToCode(dragged, false));
        // 365 is the panel code of the default "3,4", whose slider thumb is 350.
        EXPECT_EQ(s.thresholds[1][2], 365);
        for (const auto& input : s.thresholds) {
            for (int code : input) {
                // Every code sent, for every input, stays within the page's 15..800 range.
                EXPECT_GE(code, 15);
                EXPECT_LE(code, 800);
            }
        }
    });
}

TEST_F(AdcPanel, FailedInputStaysAndOthersAreRead) {
    page->SetDefaults();
    panel->WithState([](sim::PanelState& s) { s.thresholds[2] = {15, 201, 365, 586, 800}; });
    // Only the "+t0" request goes unanswered; the read goes on with the other inputs.
    panel->SetFault("+t0", sim::Fault::Silence);
    form->tbtnReadClick();
    WaitForIdle();
    // Input 1 keeps its factory row because its request got no answer.
    EXPECT_EQ(Texts(page->twoDetector[0]), (QStringList{"обрыв", "5,4", "3,4", "2,5", "0,8"}));
    // Input 3's panel code 201 still arrives and shows as "7".
    EXPECT_EQ(page->twoDetector[2][1]->text(), "7");
}

TEST_F(AdcPanel, LiveReadingsMoveTheBarsAndDetectorsWhileThePageIsShown) {
    page->SetDefaults();
    panel->WithState([](sim::PanelState& s) { s.liveReadings = {300, 10, 900}; });
    // A live reading of 300 puts the bar at 285, the same offset of 15 seen in the threshold
    // reads. The wait allows up to 5000 ms for the poll.
    ASSERT_TRUE(WaitUntil([&] { return page->tsn[0]->Position == 285; }, 5000));
    EXPECT_EQ(page->etKOMtsn[0]->text(), CodeToKOhmText(285, true));
    // Input 2's reading of 10 shows as "обрыв", and input 3's reading of 900 as "0,8".
    EXPECT_EQ(page->etKOMts2n[1]->text(), "обрыв");
    EXPECT_EQ(page->etKOMtsn[2]->text(), "0,8");
    // Input 1 between t1 and t2: first detector closed, as it is normally; the second open, which
    // it is not normally.
    EXPECT_EQ(page->formSensor[0]->Picture(), TSensorPicture::SecurityNormal);
    EXPECT_EQ(page->formSensor[1]->Picture(), TSensorPicture::SecurityTriggered);
    EXPECT_EQ(page->formSensor[2]->Picture(), TSensorPicture::SecurityFault);

    // Once another page is shown, polling stops: new readings over two poll periods leave the bar
    // where it was.
    form->ShowPage(form->Page(TPageId::Common));
    panel->WithState([](sim::PanelState& s) { s.liveReadings = {500, 500, 500}; });
    Pump(timings.livePollPeriodMs * 2);
    EXPECT_EQ(page->tsn[0]->Position, 285);
}

TEST_F(AdcPage, ShownPageFollowsTheLoopType) {
    // The window is shown so that showing the page again runs the layout step.
    form->show(); // the layout follows the loop type whenever the page comes into view
    page->btn[1]->click();
    // Switches the loop type on the zones page; the analogue page picks it up only when it comes
    // back into view, hence the round trip through the Common page.
    zones->rzt1->click();
    form->ShowPage(form->Page(TPageId::Common));
    form->ShowPage(page);
    EXPECT_TRUE(page->RzGroupBox2n[1]->isHidden());
    EXPECT_FALSE(page->imgDry->isHidden());
    EXPECT_TRUE(page->imgResistive->isHidden());
    // Every input hides its first sensor, its first resistor field and its btn button in this
    // layout.
    for (int n = 0; n < kAdcInputs; ++n) {
        EXPECT_TRUE(page->pSensor[size_t(2 * n)]->isHidden()) << n;
        EXPECT_TRUE(page->etNomZone1[size_t(n)]->isHidden()) << n;
        EXPECT_TRUE(page->btn[size_t(n)]->isHidden()) << n;
    }
    // Exact pixel positions of the remaining sensor pictures in this layout.
    EXPECT_EQ(page->pSensor[1]->pos(), QPoint(77, 57));
    EXPECT_EQ(page->pSensor[5]->pos(), QPoint(415, 57));
    // No reading yet: "обрыв", the fault picture.
    EXPECT_EQ(page->formSensor[1]->Picture(), TSensorPicture::SecurityFault);

    // Going back with rzt0 restores the resistive layout and moves the sensor pictures to other
    // positions.
    zones->rzt0->click();
    form->ShowPage(form->Page(TPageId::Common));
    form->ShowPage(page);
    EXPECT_FALSE(page->imgResistive->isHidden());
    EXPECT_EQ(page->pSensor[1]->pos(), QPoint(94, 25));
    EXPECT_EQ(page->pSensor[0]->pos(), QPoint(94, 85));
    EXPECT_FALSE(page->btn[2]->isHidden());
}

#pragma once

#include "pages/fSensor.h"
#include "pages/framework/fIn.h"

#include <array>
#include <optional>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TTrislider;
class TformShleif;

inline constexpr int kAdcInputs = 3;
// ADC codes of the page: a slider unit is a code minus this.
inline constexpr int kCodeOffset = 15;
inline constexpr int kTopCode = 800;

// An ADC code (or, with offset, a slider value) as kΩ text with a decimal comma: "обрыв" at or below
// code 15, "0,8" at or above 800, otherwise the loop formula to two decimals without trailing zeros.
QString CodeToKOhmText(int value, bool offset);
// The inverse: "0,8" is exactly code 800, "обрыв" code 15, a text that is no number code 15.
int KOhmTextToCode(const QString& text, bool offset);
// The code a threshold text stands for, within the page's codes 15 to 800; none for an empty text or
// one that is no resistance, which must not be written as a code.
std::optional<int> ThresholdCode(const QString& text);
// The five codes of a "+t"p reply: 3-character hexadecimal fields, one separator after each, blanks
// inside a field ignored. None when a field does not read.
std::optional<std::array<int, 5>> DecodeThresholds(const QString& reply);
// The resistor record's six values (R1 and R2 of each input), 255 for not set, a pair that is no
// hexadecimal reading as 0; none for a record of another length than 20.
std::optional<std::array<int, 6>> DecodeResistorRecord(const QString& reply);
// R1 and R2 texts of the three inputs, in that order per input; a text that is no whole number is
// not set ("FF").
QString EncodeResistorRecord(const std::array<QString, 6>& texts);

// "Настройка шлейфов": thresholds of the three analogue inputs set on sliders, the resistors of the
// loops, and the live readings with the detectors they show on a wiring diagram.
class TformACP : public TformIncl {
    Q_OBJECT
  public:
    explicit TformACP(QWidget* parent = nullptr);

    void LinkPages(const TPageLinks& links) override;
    void RegisterRoutines(TDevOrvel& device, TPageRoutines& routines) override;
    QList<QWidget*> ReadFields() const override;
    void ApplySliderRecord(QWidget* slider, int value, const QString& text) override;
    void PrepareForReadAll() override { ApplyClearRule(*this); }
    void PrepareForWriteAll() override { ApplyMarkReset(*this); }

    void SetDefaults() override;
    void LoadFromIni(TIniFile& ini) override;

    // Input n is a fire loop: its first zone carries the zones page's fire mark.
    bool IsFireInput(int n) const;
    // Brings the two detector views of input n (1 to 3) up to date and repaints them.
    void UpdateSensorPair(int n);
    void UpdateAllSensors();
    // The diagram and detector layout for the zones page's loop type; every time the page is shown.
    void ApplyLoopTypeLayout();

    // Per input (index n - 1).
    std::array<std::array<QLineEdit*, 5>, kAdcInputs>
        twoDetector{}; // etKZn, etZAMn, etZAM2n, etZAM1n, etRAZn
    std::array<std::array<QLineEdit*, 4>, kAdcInputs> oneDetector{}; // etKz2n, etNormn, etWarnn, etAlarmn
    std::array<QLineEdit*, kAdcInputs> etKOMtsn{}, etKOMts2n{};
    std::array<QLineEdit*, kAdcInputs> etNomZone1{}, etNomZone2{};
    std::array<TTrislider*, kAdcInputs> tsn{}, ts2n{};
    std::array<QFrame*, kAdcInputs> p1n{}, p2n{};
    std::array<QGroupBox*, kAdcInputs> RzGroupBox2n{};
    std::array<QPushButton*, kAdcInputs> btn{};
    std::array<QWidget*, 2 * kAdcInputs> pSensor{};
    std::array<TformSensor*, 2 * kAdcInputs> formSensor{};
    QWidget* imgResistive = nullptr;
    QWidget* imgDry = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QFrame* BuildTwoDetectorPanel(int n, QWidget* parent);
    QFrame* BuildOneDetectorPanel(int n, QWidget* parent);
    void BuildDiagram(QWidget* area);
    void ToggleGroupBox(int n);
    void DragTwoDetector(int n, int x);
    void DragOneDetector(int n, int x);
    void SetThumbsFromTwoDetectorTexts(int n);

  public:
    // Main thread: the threshold text a write sends for input n (0 to 2), threshold k (0 to 4). A text
    // that says no resistance (emptied by a read, a bad settings file) gives way to the last one that
    // did, which the box shows again.
    QString ThresholdTextForWrite(size_t n, size_t k);

  private:
    TformShleif* m_zones = nullptr;
    // The last readable text of each threshold box, its factory default to begin with.
    std::array<std::array<QString, 5>, kAdcInputs> m_lastGoodThreshold{};
};

// The page's panel routines, run on the worker.
void ReadLoopThresholds(TDevOrvel& device, TformACP& page);
void WriteLoopThresholds(TDevOrvel& device, TformACP& page);

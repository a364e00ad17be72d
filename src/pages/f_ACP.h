#pragma once

#include "pages/fSensor.h"
#include "pages/framework/fIn.h"
#include "settings/PanelSettings.h"
#include "settings/Thresholds.h"

#include <array>
#include <optional>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TTrislider;
class TformShleif;

// "Настройка шлейфов": thresholds of the three analogue inputs set on sliders, the resistors of the
// loops, and the live readings with the detectors they show on a wiring diagram.
class TformACP : public TformIncl {
    Q_OBJECT
  public:
    explicit TformACP(QWidget* parent = nullptr);

    void LinkPages(const TPageLinks& links) override;
    // The live readings; the thresholds' read and write run on the window's settings.
    void RegisterRoutines(TDevOrvel& device, TPageRoutines& routines) override;
    std::unique_ptr<TTransferEvents> TransferView(TOutArray& queue, const TPageNames& names,
                                                  bool read) override;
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
    // The thresholds as ThresholdTextForWrite gives them.
    TPanelSettings SentValues() override;

  private:
    TformShleif* m_zones = nullptr;
    // The last readable text of each threshold box, its factory default to begin with.
    std::array<std::array<QString, 5>, kAdcInputs> m_lastGoodThreshold{};
};

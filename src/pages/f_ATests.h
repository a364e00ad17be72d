#pragma once

#include "pages/framework/fIn.h"
#include "settings/SystemEvents.h"

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class TDevOrvel;
class TMaskEdit;

// "Системные события": the daily autotests, the extra autotest, the restart and mains events and
// the delay of the mains events. Its settings-file rule is its own; its defaults come from the
// Hints, item indexes for the lists.
class TformATests : public TPageForm {
    Q_OBJECT
  public:
    explicit TformATests(QWidget* parent = nullptr);

    // Before a read of the page alone: the clear rule, then the delay shows its factory default.
    void PrepareForRead() override;
    void PrepareForWrite() override;
    void PrepareForWriteAll() override { FinishTypedEntries(); }
    void LoadSettings(TIniFile& ini) override;
    QHash<QString, QWidget*> WriteLabels() const override;
    QHash<QString, QWidget*> ReadLabels() const override;
    QList<QWidget*> ReadFields() const override;

    // A delay typed but not yet confirmed gets its rule before the page is written.
    void FinishTypedEntries();

    QComboBox* ComboBox1 = nullptr;
    std::array<QComboBox*, kAutotestCount> cbH{};
    std::array<QComboBox*, kAutotestCount> cbM{};
    QLineEdit* caa = nullptr;
    QCheckBox* cbRstEvent = nullptr;
    QCheckBox* cbVosst = nullptr;
    TMaskEdit* ewi = nullptr;

    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    std::array<QLabel*, kAutotestCount> lbH{};
    std::array<QLabel*, kAutotestCount> lbM{};
    QLabel* laa = nullptr;
    QLabel* lRstEv = nullptr;
    QLabel* lbEvents = nullptr;
    QLabel* lwi = nullptr;

  private:
    // The label beside each field that both a read and a write mark.
    QHash<QString, QWidget*> Labels() const;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void caaChange();
    void ewiChange();
    // Only the autotests in use can be given a time.
    void EnableAutotestRows();
    // The fields the settings file holds, in their order there.
    QList<QWidget*> StoredFields() const;

    // Each autotest's row: its number, hour box and label, minute box and label.
    std::array<std::array<QWidget*, 5>, kAutotestCount> m_autotestRows{};
};

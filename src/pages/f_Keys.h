#pragma once

#include "pages/framework/fIn.h"
#include "settings/AccessCodes.h"
#include "settings/PanelSettings.h"

#include <QString>

#include <array>
#include <atomic>
#include <optional>

class QCheckBox;
class TDevOrvel;
class TMaskEdit;

// "Ключи Touch Memory": the keyboard programming code and ten user codes, each with the
// partitions it arms and disarms and its duress mark.
class TformKeys : public TformIncl {
    Q_OBJECT
  public:
    explicit TformKeys(QWidget* parent = nullptr);

    void PrepareForReadAll() override;
    void PrepareForWriteAll() override { ApplyMarkReset(*this); }
    void SetDefaults() override;

    // Ticks of disabled partitions count as cleared; the write's answer clears them on the page.
    TPanelSettings SentValues() override;

    QList<QWidget*> ReadFields() const override;
    // The code, partition ticks and duress mark of row n (from 0).
    QList<QWidget*> RowFields(std::size_t n) const;

    // Whether row n's code shows as one the write leaves out (no partition ticked).
    bool CodeMarkedUnwritten(int row) const;

    TMaskEdit* meMCode = nullptr;
    std::array<TMaskEdit*, kAccessCodeRows> etCode{};
    std::array<std::array<QCheckBox*, kAccessCodePartitions>, kAccessCodeRows> cbRazd{};
    std::array<QCheckBox*, kAccessCodeRows> cbForce{};

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void MarkUnwrittenCodes();
    // The codes as the slots the write packs them into.
    TPanelSettings WrittenValues() override;
    void meMCodeChange();
    void etCode1Change(TMaskEdit* sender);
};

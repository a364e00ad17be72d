#pragma once

#include "pages/PartitionsAndZones.h"
#include "pages/framework/fIn.h"
#include "settings/PanelSettings.h"
#include "settings/Partitions.h"

#include <array>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class TDevOrvel;
class TMaskEdit;
class TformKeys;

// "Настройка разделов": the six partitions and the settings common to them. Works with the zones
// page: zone membership decides what a partition may use, the partition kind decides zone settings.
class TformRazd : public TformIncl, public TPartitionsLink {
    Q_OBJECT
  public:
    explicit TformRazd(QWidget* parent = nullptr);

    void LinkPages(const TPageLinks& links) override;
    // Alone, this page transfers the zones and access codes too.
    QList<TPageForm*> PagesTransferredAlone() override;
    QList<QWidget*> ReadFields() const override;
    // The number fields as they show a number.
    TPanelSettings SentValues() override;
    QHash<QString, QWidget*> WriteLabels() const override { return StatusLabels(); }
    void PrepareForReadAll() override { ApplyClearRule(*this); }
    void PrepareForWrite() override;
    void PrepareForWriteAll() override;

    void ClearFields() override;
    void SetDefaults() override;
    void LoadFromIni(TIniFile& ini) override;
    void StoreValues(TPanelSettings& values) override;

    bool IsFirePartition(int n) const override;
    bool IsAllDayPartition(int n) const override;
    QString ExitDelayText(int n) const override;
    void UpdateExitAvailability() override;
    void ApplyPartitionDefaults() override;
    // So that a write sends what the rules allow.
    void FinishTypedEntries() override;
    // Each fire box cleared runs the fire rule.
    void SetFireAllowed(bool allowed) override;
    bool ColumnsShown() const { return m_columnsShown; }

    std::array<QLineEdit*, kPartitionCount> etState{};
    std::array<QCheckBox*, kPartitionCount> cbQuick1{}, cbQuick2{}, cbEmpty{}, cbSiren{}, cb24h{}, cbFire{};
    std::array<TMaskEdit*, kPartitionCount> meIN{};
    std::array<QCheckBox*, kPartitionCount> CheckBox{};
    std::array<QLineEdit*, 36> Edit{}; // cell backgrounds Edit1 to Edit36
    TMaskEdit* eca = nullptr;
    TMaskEdit* etSyr = nullptr;
    QCheckBox* cbWithoutLimit = nullptr;
    QCheckBox* cbSyr1 = nullptr;
    QLabel* lca = nullptr;
    QLabel* lbWithoutLimit = nullptr;
    QLabel* lbSyr = nullptr;
    QLabel* lbSyr1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* lbQuick1Head = nullptr;
    QLabel* lbEmptyHead = nullptr;

  private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void BuildGrid(class QGridLayout* grid);
    void FireRule(int index);
    void AllDayRule(int index);
    void SirenRule();
    void EventsRule();
    void ExitDelayRule(int index);
    void ApplyKindToZones(int index);
    // All flags clear but the quick arming ones, which are ticked when asked; unlocked; disarmed.
    void ResetPartitionRow(size_t n, bool quickArming);
    void SetColumnsShown(bool shown);
    bool FireBoxAllowed() const;

    QHash<QString, QWidget*> StatusLabels() const;

    TPageForm* m_zonesPage = nullptr;
    TZonesLink* m_zones = nullptr; // the same page
    TformKeys* m_keys = nullptr;
    bool m_rulesActive = false; // set by the first LoadFromIni
    bool m_fireRuleIdle = true;
    bool m_columnsShown = true;
};

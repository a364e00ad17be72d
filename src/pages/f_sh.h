#pragma once

#include "pages/PartitionsAndZones.h"
#include "pages/framework/fIn.h"
#include "settings/PanelSettings.h"
#include "settings/Zones.h"

#include <array>
#include <atomic>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TDevOrvel;
class TMaskEdit;
class TMsgFile;
class TPanel;

// "Параметры шлейфов": the six zones, the fault code and the loop type. Drives the partitions page
// (which partitions have zones), the ADC page (fire loop panels) and the access codes page (which
// partition columns may be ticked).
class TformShleif : public TformIncl, public TZonesLink {
    Q_OBJECT
  public:
    explicit TformShleif(QWidget* parent = nullptr);

    void LinkPages(const TPageLinks& links) override;
    // Alone, this page transfers the partitions and access codes too.
    QList<TPageForm*> PagesTransferredAlone() override;
    QList<QWidget*> ReadFields() const override;
    // Its view also keeps the partition digits its lists cannot show.
    std::unique_ptr<TTransferEvents> TransferView(TOutArray& queue, const TPageNames& names,
                                                  bool read) override;
    // A read that got through pairs the zones with their partitions' kinds.
    void ReadEnded(TDevOrvel& device, bool reached) override;
    // Delays as the fields show a number, each zone's partition as its number less one (the
    // panel's own digit for a zone whose list shows none).
    TPanelSettings SentValues() override;
    QHash<QString, QWidget*> WriteLabels() const override { return StatusLabels(); }
    void PrepareForReadAll() override { ApplyClearRule(*this); }
    void PrepareForWrite() override;
    void PrepareForWriteAll() override;

    void ClearFields() override;
    void SetDefaults() override;

    void ApplyJointDefaults() override;
    // p is a partition number (1 to 6); see the definition for what a fire pair gets.
    void ApplyPartitionKind(int p, bool fire) override;
    void UpdateZoneTypes() override;
    void UpdateEntryDelays();
    void UpdateFireCodes();
    void UpdateKeyPartitions();
    void FinishTypedEntries() override;

    bool IsDry() const override;
    // Partition (1 to 6) zone k (1 to 6) belongs to; 0 when its box selects none.
    int PartitionOfZone(int k) const override;
    // 1 to 6, or 1 to 3 with dry contacts.
    int CountedZones() const override { return IsDry() ? 3 : kZoneCount; }
    // Catalogue the lists were made from and the zone texts come from; none without a catalogue.
    const TMsgFile* Catalogue() const { return m_catalogue; }
    TPartitionsLink* Partitions() const { return m_partitions; }

    std::array<QLineEdit*, kZoneCount> etState{};
    std::array<QComboBox*, kZoneCount> cbNorm{}, cbAdemco{}, cbRazdNum{};
    std::array<TMaskEdit*, kZoneCount> meTO{}, meIN{};
    std::array<QLineEdit*, kZoneCount> etType{};
    std::array<QLabel*, kZoneCount> imFire{};
    QComboBox* cbCode = nullptr;
    QRadioButton* rzt0 = nullptr;
    QRadioButton* rzt1 = nullptr;
    QLabel* lbCode = nullptr;
    QLabel* lzt0 = nullptr;
    QLabel* lzt1 = nullptr;
    TPanel* Panel1 = nullptr;

  private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void SetRowsCovered(bool covered);
    // A zone as the clear and default rules leave it; its type text follows the entry delay.
    void ResetZoneRow(size_t i, int partitionItem, const QString& entryDelay);
    int DefaultCodeIndex() const;
    void EntryDelayRule(int index);
    void LoopTypeRule(bool dry);
    void SetFireIcon(int index, bool shown);
    void SetAdcPairPanels(int pair, bool fire);

    class QGridLayout* m_grid = nullptr;
    TPageForm* m_partitionsPage = nullptr;
    TPartitionsLink* m_partitions = nullptr; // the same page
    TPageForm* m_keys = nullptr;
    TPageForm* m_adc = nullptr;
    const TMsgFile* m_catalogue = nullptr;
    // The partition digit the panel last reported for a zone whose box then selected none (6, 7),
    // sent back unchanged while the box still selects none. Written by the read's view on the worker,
    // read on the main thread when a write takes the values it sends.
    std::array<std::atomic<int>, kZoneCount> m_unshownPartition{};
    QHash<QString, QWidget*> StatusLabels() const;
    class TEvents;
};

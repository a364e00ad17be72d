#pragma once

#include <QString>

// What the partitions page and the zones page ask of each other. Each page knows the other only
// through these, so neither page's code depends on the other's.

// The partitions page, as the zones page sees it. Partitions are numbered from 1.
class TPartitionsLink {
  public:
    virtual bool IsFirePartition(int n) const = 0;
    virtual bool IsAllDayPartition(int n) const = 0;
    virtual QString ExitDelayText(int n) const = 0;
    virtual void UpdateExitAvailability() = 0;
    // The partition part of the joint defaults of the two pages.
    virtual void ApplyPartitionDefaults() = 0;
    // Runs the page's number rules over fields whose typed entry is not finished yet.
    virtual void FinishTypedEntries() = 0;
    // Loop type dry: the fire boxes are cleared and locked; resistive: unlocked.
    virtual void SetFireAllowed(bool allowed) = 0;

  protected:
    ~TPartitionsLink() = default;
};

// The zones page, as the partitions page sees it. Zones and partitions are numbered from 1.
class TZonesLink {
  public:
    virtual bool IsDry() const = 0;
    // Zones that count for partition membership.
    virtual int CountedZones() const = 0;
    // Partition zone k belongs to; 0 when none.
    virtual int PartitionOfZone(int k) const = 0;
    virtual void ApplyPartitionKind(int p, bool fire) = 0;
    virtual void UpdateZoneTypes() = 0;
    // Runs the entry delay rule over delays whose typed entry is not finished yet.
    virtual void FinishTypedEntries() = 0;
    // The joint defaults of the two pages.
    virtual void ApplyJointDefaults() = 0;

  protected:
    ~TZonesLink() = default;
};

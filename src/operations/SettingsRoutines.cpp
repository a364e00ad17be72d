/*
 * Ties each settings page to steps that read it from the device or write it to the device.
 * TSharedSettings holds the panel's values and the kept zone values under one mutex, so the steps
 * and their callers share one copy. In each step, TValueEvents stores what the panel reports into
 * those shared settings and forwards everything to the view when there is one. SettingsRoutines
 * builds each page's step lists from kPageTable, and RegisterSettingsRoutines hands them to the
 * device. ReadEveryPage runs a full read through the connection and applies the read rules to the
 * result.
 */
#include "operations/SettingsRoutines.h"

#include "history/HistoryExport.h"
#include "history/HistoryRecord.h"
#include "pages/MsgFileU.h"
#include "protocol/Connection.h"
#include "protocol/DevOrvel.h"
#include "settings/FieldTable.h"
#include "settings/PageRules.h"
#include "settings/PageTable.h"
#include "settings/Zones.h"
#include "transfer/AccessCodes.h"
#include "transfer/CommonSettings.h"
#include "transfer/NetworkSettings.h"
#include "transfer/Partitions.h"
#include "transfer/SystemEvents.h"
#include "transfer/Thresholds.h"
#include "transfer/Transfer.h"
#include "transfer/Zones.h"

#include <QMutexLocker>

// The history cache is created with the object and lives as long as it does.
TSharedSettings::TSharedSettings() : m_historyCache(std::make_unique<THistoryCache>()) {}

TSharedSettings::~TSharedSettings() = default;

// Returns a copy taken under the lock, so the caller works on a snapshot.
TPanelSettings TSharedSettings::Values() const {
    const QMutexLocker lock(&m_mutex);
    return m_values;
}

void TSharedSettings::SetValues(const TPanelSettings& values) {
    const QMutexLocker lock(&m_mutex);
    m_values = values;
}

TPanelSettings TSharedSettings::Kept() const {
    const QMutexLocker lock(&m_mutex);
    return m_kept;
}

// The value passes through TakePanelValue while the lock is held.
void TSharedSettings::Take(const QString& section, const QString& key, const QString& value) {
    const QMutexLocker lock(&m_mutex);
    TakePanelValue(m_values, section, key, value);
}

void TSharedSettings::Keep(const QString& key, const QString& value) {
    const QMutexLocker lock(&m_mutex);
    // Every kept value goes into the zones section with Panel origin, whatever section the
    // transfer was on.
    m_kept.Set(kZonesSection, key, value, TOrigin::Panel);
}

namespace {

// A page's transfer on the shared settings: what the panel says goes in, and to the view when the
// transfer has one.
class TValueEvents : public TTransferEvents {
  public:
    TValueEvents(TSharedSettings& settings, QString section, std::unique_ptr<TTransferEvents> view = {})
        : m_settings(settings), m_section(std::move(section)), m_view(std::move(view)) {}
    // The shared settings are updated before the view hears of the value.
    void Took(const QString& field, const QString& value) override {
        m_settings.Take(m_section, field, value);
        if (m_view)
            m_view->Took(field, value);
    }
    // Values that are only shown are not stored in the settings.
    void Shown(const QString& field, const QString& value) override {
        if (m_view)
            m_view->Shown(field, value);
    }
    void Kept(const QString& field, const QString& value) override {
        m_settings.Keep(field, value);
        if (m_view)
            m_view->Kept(field, value);
    }
    void Marked(const QStringList& fields, TFieldState state) override {
        if (m_view)
            m_view->Marked(fields, state);
    }
    void ThresholdCodes(int input, const std::array<int, 5>& codes) override {
        if (m_view)
            m_view->ThresholdCodes(input, codes);
    }
    // Named as its page names it while a silent panel's attempts run.
    std::optional<QString> LabelCaption(const QString& field) const override {
        if (m_view)
            return m_view->LabelCaption(field);
        const TFieldInfo* info = FindFieldInfo(m_section, field);
        if (!info)
            return std::nullopt;
        return QString::fromUtf8(info->caption);
    }

  private:
    TSharedSettings& m_settings;
    const QString m_section;
    const std::unique_ptr<TTransferEvents> m_view;
};

QString SectionOf(TPageId id) {
    return QLatin1String(RowOf(id).section);
}

// One page's read and write on values; a read says whether it got through the page.
struct TPageTransfer {
    std::function<bool(TTransfer&, const TPanelSettings& values)> read;
    std::function<void(TTransfer&, const TPanelSettings& values)> write;
};

// Wraps a read that returns nothing, so that it always counts as having got through its page.
template <class F> std::function<bool(TTransfer&, const TPanelSettings&)> Through(F read) {
    return [read](TTransfer& t, const TPanelSettings& v) {
        read(t, v);
        return true;
    };
}

// History gets empty functions. It is read by its own step in SettingsRoutines and never goes
// through here.
TPageTransfer TransferOf(TPageId id, const TMsgFile* catalogue) {
    switch (id) {
    case TPageId::Common:
        return {Through([](TTransfer& t, const TPanelSettings&) { ReadCommonSettings(t); }),
                [](TTransfer& t, const TPanelSettings& v) { WriteCommonSettings(t, v); }};
    case TPageId::ATests:
        // The read keeps what the panel leaves unsaid as shown before it.
        return {Through([](TTransfer& t, const TPanelSettings& v) { ReadSystemEvents(t, v); }),
                [](TTransfer& t, const TPanelSettings& v) { WriteSystemEvents(t, v); }};
    case TPageId::LAN:
        return {Through([](TTransfer& t, const TPanelSettings&) { ReadNetworkSettings(t); }),
                [](TTransfer& t, const TPanelSettings& v) { WriteNetworkSettings(t, v); }};
    case TPageId::Shleif:
        // Only the zones read reports its own result; the catalogue is captured by value.
        return {[catalogue](TTransfer& t, const TPanelSettings&) { return ReadZones(t, catalogue); },
                [catalogue](TTransfer& t, const TPanelSettings& v) { WriteZones(t, v, catalogue); }};
    case TPageId::Razd:
        return {Through([](TTransfer& t, const TPanelSettings&) { ReadPartitions(t); }),
                [](TTransfer& t, const TPanelSettings& v) { WritePartitions(t, v); }};
    case TPageId::ACP:
        return {Through([](TTransfer& t, const TPanelSettings&) { ReadLoopThresholds(t); }),
                [](TTransfer& t, const TPanelSettings& v) { WriteLoopThresholds(t, v); }};
    case TPageId::Keys:
        return {Through([](TTransfer& t, const TPanelSettings&) { ReadAccessCodes(t); }),
                [](TTransfer& t, const TPanelSettings& v) { WriteAccessCodes(t, v); }};
    case TPageId::History:
        break;
    }
    return {};
}

// device and settings are captured by reference, so both must outlive the step. The skipped
// callback exists only when there is a view.
TPageStep ReadStep(TDevOrvel& device, TSharedSettings& settings, TPageId id, const TMsgFile* catalogue,
                   TSettingsView* view, bool outsideBulkOnly = false) {
    std::function<void()> skipped;
    if (view)
        skipped = [view, id] { view->ReadSkipped(id); };
    return {[&device, &settings, id, catalogue, view] {
                bool reached = false;
                {
                    TValueEvents events(settings, SectionOf(id), view ? view->Events(id, true) : nullptr);
                    TTransfer transfer(device, events);
                    // The read starts from a snapshot of the values, while each value the panel
                    // reports updates the shared settings as it arrives.
                    reached = TransferOf(id, catalogue).read(transfer, settings.Values());
                } // the view has put back what was not read before it hears the end
                if (view)
                    view->ReadEnded(id, reached);
            },
            outsideBulkOnly, std::move(skipped)};
}

TPageStep WriteStep(TDevOrvel& device, TSharedSettings& settings, TPageId id, const TMsgFile* catalogue,
                    TSettingsView* view, bool outsideBulkOnly = false) {
    return {[&device, &settings, id, catalogue, view] {
                // The values to write are computed when the step runs rather than when it is
                // built, so changes made in between are written.
                const TPanelSettings values = ValuesToWrite(settings.Values(), settings.Kept());
                TValueEvents events(settings, SectionOf(id), view ? view->Events(id, false) : nullptr);
                TTransfer transfer(device, events);
                TransferOf(id, catalogue).write(transfer, values);
            },
            outsideBulkOnly};
}

} // namespace

std::vector<TPageRoutines> SettingsRoutines(TDevOrvel& device, TSharedSettings& settings,
                                            const TMsgFile* catalogue, const QString& historyStore,
                                            TSettingsView* view) {
    std::vector<TPageRoutines> pages;
    for (const TPageRow& row : kPageTable) {
        TPageRoutines routines;
        routines.title = QString::fromUtf8(row.treeText);
        routines.inReadAll = row.inReadAll;
        routines.inWriteAll = row.inWriteAll;
        // The flag is passed as the step's outsideBulkOnly.
        const auto read = [&](TPageId id, bool alone = false) {
            routines.read.push_back(ReadStep(device, settings, id, catalogue, view, alone));
        };
        const auto write = [&](TPageId id, bool alone = false) {
            routines.write.push_back(WriteStep(device, settings, id, catalogue, view, alone));
        };
        switch (row.id) {
        // On both pages, the partitions are read before the zones, and the zones are written
        // before the partitions.
        case TPageId::Shleif:
            // Alone, the zones transfer the partitions and the access codes too.
            read(TPageId::Razd, true);
            read(TPageId::Shleif);
            read(TPageId::Keys, true);
            write(TPageId::Shleif);
            write(TPageId::Razd, true);
            write(TPageId::Keys, true);
            break;
        case TPageId::Razd:
            read(TPageId::Razd);
            read(TPageId::Shleif, true);
            read(TPageId::Keys, true);
            write(TPageId::Shleif, true);
            write(TPageId::Razd);
            write(TPageId::Keys, true);
            break;
        case TPageId::History:
            // History only has a read step. The history store is copied into the lambda, while
            // device and settings are held by reference.
            routines.read.push_back({[&device, &settings, historyStore] {
                THistoryView view;
                view.storePath = historyStore;
                view.cache = &settings.HistoryCache();
                view.pageStart = &settings.HistoryPageStart();
                ShowFirstHistoryPage(device, view);
            }});
            break;
        default:
            read(row.id);
            write(row.id);
            break;
        }
        // There is one routines entry per row of kPageTable, in table order.
        pages.push_back(std::move(routines));
    }
    return pages;
}

void RegisterSettingsRoutines(TDevOrvel& device, TSharedSettings& settings, const TMsgFile* catalogue,
                              const QString& historyStore) {
    for (TPageRoutines& routines : SettingsRoutines(device, settings, catalogue, historyStore))
        device.RegisterPage(std::move(routines));
    // Writing the system texts is registered only when a catalogue exists.
    if (catalogue)
        device.RegisterOperation(OpWriteTexts,
                                 [&device, catalogue] { WriteSystemTexts(device, *catalogue); });
}

// Starts from start, clears LastReadSound, hands the read over and waits for the worker to go
// idle. It returns nullopt when the worker no longer takes requests or the read was not sound.
// Otherwise the read rules are applied to a copy, which is stored back and returned.
std::optional<TPanelSettings> ReadEveryPage(TConnection& connection, TSharedSettings& settings,
                                            const TPanelSettings& start, const TEventCodes* catalogue) {
    settings.SetValues(start);
    connection.Device().LastReadSound.store(false);
    connection.HandOver(OpReadForBackup);
    connection.WaitUntilIdle();
    if (!connection.WorkerTakesRequests() || !connection.Device().LastReadSound.load())
        return std::nullopt;
    TPanelSettings values = settings.Values();
    ApplyReadRules(values, catalogue);
    settings.SetValues(values);
    return values;
}

// A zone whose partition field is missing, not an integer or negative gets the kept value instead,
// or "0" when nothing is kept. The field's origin is reused, or Default when the field is missing.
// For example, a partition of "-1" with a kept "3" is written as "3".
TPanelSettings ValuesToWrite(const TPanelSettings& values, const TPanelSettings& kept) {
    TPanelSettings written = values;
    for (int i = 0; i < kZoneCount; ++i) {
        const QString key = ZoneField(TZoneField::Partition, i);
        const auto field = values.Field(kZonesSection, key);
        bool ok = false;
        const int item = field ? field->value.toInt(&ok) : -1;
        if (field && ok && item >= 0)
            continue;
        const auto digit = kept.Field(kZonesSection, key);
        written.Set(kZonesSection, key, digit ? digit->value : QStringLiteral("0"),
                    field ? field->origin : TOrigin::Default);
    }
    return written;
}

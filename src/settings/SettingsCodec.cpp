#include "settings/SettingsCodec.h"

#include "settings/AccessCodes.h"
#include "settings/Common.h"
#include "settings/FieldTable.h"
#include "settings/Network.h"
#include "settings/PanelSettings.h"
#include "settings/Partitions.h"
#include "settings/SystemEvents.h"
#include "settings/Thresholds.h"
#include "settings/Zones.h"
#include "text/IniFile.h"

#include <QSet>

const QStringList& SettingsFileSections() {
    static const QStringList sections{kCommonSection,     kNetworkSection,     kKeysSection,
                                      kHistorySection,    kZonesSection,       kPartitionsSection,
                                      kThresholdsSection, kSystemEventsSection};
    return sections;
}

namespace {

void WriteSection(TIniFile& ini, const TPanelSettings& values, const QString& section) {
    const QList<TPanelSettings::TField> held = values.SectionFields(section);
    if (held.isEmpty())
        return;
    QSet<QString> written; // keys in lower case, as they match
    if (const TPageFields* table = FindPageFields(section)) {
        for (const TFieldInfo& info : table->fields) {
            const QString key = QString::fromUtf8(info.key);
            if (const auto field = values.Field(section, key)) {
                ini.WriteString(section, key, field->value);
                written.insert(key.toLower());
            }
        }
    }
    for (const TPanelSettings::TField& field : held) {
        if (!written.contains(field.key.toLower()))
            ini.WriteString(section, field.key, field.value);
    }
}

} // namespace

void WriteSettings(TIniFile& ini, const TPanelSettings& values) {
    QSet<QString> done;
    for (const QString& section : SettingsFileSections()) {
        WriteSection(ini, values, section);
        done.insert(section.toLower());
    }
    for (const TPanelSettings::TField& field : values.AllFields()) {
        if (done.contains(field.section.toLower()))
            continue;
        WriteSection(ini, values, field.section);
        done.insert(field.section.toLower());
    }
}

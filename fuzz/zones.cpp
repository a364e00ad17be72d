// "+z" replies: a decoded zone written back in the panel's shape decodes to the same zone.
#include "FuzzSupport.h"

#include "settings/Zones.h"

namespace {

bool SameZone(const TZone& a, const TZone& b) {
    return a.state == b.state && a.normalState == b.normalState && a.partition == b.partition &&
           a.eventCode == b.eventCode && a.entryDelay == b.entryDelay && a.condition == b.condition;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString reply = LineText(data, size);
    const auto zones = DecodeZones(reply);
    if (!zones)
        return 0;
    QString again;
    for (const TZone& zone : *zones) {
        FUZZ_CHECK(zone.state <= 2 && zone.normalState <= 9 && zone.partition <= 9 &&
                       zone.eventCode.size() == 3,
                   Shown(reply));
        FUZZ_CHECK(!ZoneStateText(zone.condition, zone.normalState).isEmpty() || zone.condition > '2',
                   Shown(reply));
        // The body of "+z"m"=" after the condition digit is the group the panel sends back.
        const QString body = EncodeZone(zone);
        FUZZ_CHECK(body.size() == 7, Shown(reply) + QStringLiteral(" -> ") + Shown(body));
        again += QLatin1Char(zone.condition) + body + QLatin1Char(' ');
    }
    const auto decoded = DecodeZones(again);
    FUZZ_CHECK(decoded.has_value(), Shown(reply) + QStringLiteral(" -> ") + Shown(again));
    for (int k = 0; k < kZoneCount; ++k)
        FUZZ_CHECK(SameZone((*zones)[size_t(k)], (*decoded)[size_t(k)]),
                   Shown(reply) + QStringLiteral(" -> ") + Shown(again));
    return 0;
}

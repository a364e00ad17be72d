// "+p" replies: a decoded partition written as "+p"n"=" decodes to the same partition.
#include "FuzzSupport.h"

#include "settings/Partitions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString reply = LineText(data, size);
    const auto records = DecodePartitions(reply);
    if (!records)
        return 0;
    QString again;
    for (const TPartitionRecord& r : *records) {
        FUZZ_CHECK(r.state >= 0 && r.state <= 9 && r.exitDelay >= 0 && r.exitDelay <= 255, Shown(reply));
        const QString body = EncodePartition(r);
        // Whatever reply it decoded from, each record must encode to exactly nine characters.
        FUZZ_CHECK(body.size() == 9, Shown(reply) + QStringLiteral(" -> ") + Shown(body));
        // Each body is followed by a blank, so the decoder must also accept a trailing blank.
        again += body + QLatin1Char(' ');
    }
    const auto decoded = DecodePartitions(again);
    FUZZ_CHECK(decoded.has_value(), Shown(reply) + QStringLiteral(" -> ") + Shown(again));
    for (int n = 0; n < kPartitionCount; ++n) {
        // The original and the decoded records are compared one by one, by position, for each of
        // the kPartitionCount partitions.
        const TPartitionRecord& a = (*records)[size_t(n)];
        const TPartitionRecord& b = (*decoded)[size_t(n)];
        // The records are compared field by field.
        FUZZ_CHECK(a.state == b.state && a.quick1 == b.quick1 && a.quick2 == b.quick2 &&
                       a.emptyLog == b.emptyLog && a.siren == b.siren && a.allDay == b.allDay &&
                       a.fire == b.fire && a.exitDelay == b.exitDelay,
                   Shown(reply) + QStringLiteral(" -> ") + Shown(again));
    }
    return 0;
}

#pragma once

#include "settings/AccessCodes.h"

#include <algorithm>
#include <initializer_list>
#include <ostream>

// Readable failure messages for code rows.
inline void PrintTo(const TAccessCode& row, std::ostream* os) {
    *os << '{' << row.code.toStdString() << ", mask " << int(row.partitions)
        << (row.duress ? ", duress}" : "}");
}

inline TAccessCode Row(const char* code, quint8 partitions, bool duress = false) {
    return {QString::fromLatin1(code), partitions, duress};
}

// The first rows as given, the rest empty.
inline TAccessCodes Rows(std::initializer_list<TAccessCode> first) {
    TAccessCodes rows{};
    std::copy(first.begin(), first.end(), rows.begin());
    return rows;
}

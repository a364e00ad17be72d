#pragma once

#include <QString>

// One record as the panel gave it: its raw text, or why there is none.
struct THistoryFetch {
    enum Kind { Text, NoReply, Undecodable };
    Kind kind = NoReply;
    QString raw;
};

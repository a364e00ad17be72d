/*
 * Keeps one table of the settings pages in tree order, and three orderings of the same page ids
 * for creating, resetting to defaults and loading pages. The lookups scan the eight rows from the
 * top, so a row's index is its tree position.
 */
#include "settings/PageTable.h"

// clang-format off
const std::array<TPageRow, kPageCount> kPageTable{{
    // id               tree text              identifiers  section        read-all write-all
    {TPageId::Common,  "Общие настройки",     16, 16, "formCommon",  true, true},
    {TPageId::ATests,  "Системные события",   20, 20, "formATests",  true, true},
    {TPageId::LAN,     "Настройка связи",     17, 17, "formLAN",     true, true},
    {TPageId::Shleif,  "Параметры шлейфов",   12, 12, "formShleif",  true, true},
    {TPageId::Razd,    "Настройка разделов",  13, 13, "formRazd",    true, true},
    {TPageId::ACP,     "Настройка шлейфов",    1,  8, "formACP",     true, true},
    {TPageId::Keys,    "Коды",                14, 14, "formKeys",    true, true},
    {TPageId::History, "История",             15, 15, "formHistory", true, false},
}};

// Common comes last, so it is the page left on top once every page has been created.
const TPageOrder kCreationOrder{TPageId::History, TPageId::ACP, TPageId::Keys, TPageId::Razd,
                                TPageId::Shleif, TPageId::LAN, TPageId::ATests, TPageId::Common};
const TPageOrder kDefaultsOrder{TPageId::ATests, TPageId::Keys, TPageId::Razd, TPageId::Shleif,
                                TPageId::Common, TPageId::LAN, TPageId::History, TPageId::ACP};
const TPageOrder kLoadOrder{TPageId::Common, TPageId::LAN, TPageId::Keys, TPageId::History,
                            TPageId::Shleif, TPageId::Razd, TPageId::ATests, TPageId::ACP};
// clang-format on

int TreePosition(TPageId id) {
    // Each enum value has exactly one row, so for any TPageId this returns its tree index, from 0
    // to 7.
    for (int position = 0; position < kPageCount; ++position) {
        if (kPageTable[size_t(position)].id == id)
            return position;
    }
    // Only reached for an id with no row.
    return -1;
}

const TPageRow& RowOf(TPageId id) {
    // Expects id to have a row, since the index comes straight from TreePosition.
    return kPageTable[size_t(TreePosition(id))];
}

std::optional<TPageId> PageOfIdentifier(int identifier) {
    // The first row whose inclusive range holds the identifier wins: 5 falls in ACP's 1 to 8,
    // while 9, 10, 11, 18 and 19 fall in no range and give none.
    for (const TPageRow& row : kPageTable) {
        if (identifier >= row.identifier && identifier <= row.lastIdentifier)
            return row.id;
    }
    return std::nullopt;
}

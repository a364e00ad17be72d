#include "shell/PageTable.h"

#include "history/f_history.h"
#include "pages/f_ACP.h"
#include "pages/f_ATests.h"
#include "pages/f_Keys.h"
#include "pages/f_LAN.h"
#include "pages/f_common.h"
#include "pages/f_razd.h"
#include "pages/f_sh.h"

namespace {

template <class TPage> TPageForm* Create(QWidget* parent) {
    return new TPage(parent);
}

} // namespace

// clang-format off
const std::array<TPageRow, kPageCount> kPageTable{{
    // id               tree text              identifiers  section        read-all write-all
    {TPageId::Common,  "Общие настройки",     16, 16, "formCommon",  true, true,  &Create<TformCommon>},
    {TPageId::ATests,  "Системные события",   20, 20, "formATests",  true, true,  &Create<TformATests>},
    {TPageId::LAN,     "Настройка связи",     17, 17, "formLAN",     true, true,  &Create<TformLAN>},
    {TPageId::Shleif,  "Параметры шлейфов",   12, 12, "formShleif",  true, true,  &Create<TformShleif>},
    {TPageId::Razd,    "Настройка разделов",  13, 13, "formRazd",    true, true,  &Create<TformRazd>},
    {TPageId::ACP,     "Настройка шлейфов",    1,  8, "formACP",     true, true,  &Create<TformACP>},
    {TPageId::Keys,    "Коды",                14, 14, "formKeys",    true, true,  &Create<TformKeys>},
    {TPageId::History, "История",             15, 15, "formHistory", true, false, &Create<TformHistory>},
}};

const TPageOrder kCreationOrder{TPageId::History, TPageId::ACP, TPageId::Keys, TPageId::Razd,
                                TPageId::Shleif, TPageId::LAN, TPageId::ATests, TPageId::Common};
const TPageOrder kDefaultsOrder{TPageId::ATests, TPageId::Keys, TPageId::Razd, TPageId::Shleif,
                                TPageId::Common, TPageId::LAN, TPageId::History, TPageId::ACP};
const TPageOrder kLoadOrder{TPageId::Common, TPageId::LAN, TPageId::Keys, TPageId::History,
                            TPageId::Shleif, TPageId::Razd, TPageId::ATests, TPageId::ACP};
// clang-format on

int TreePosition(TPageId id) {
    for (int position = 0; position < kPageCount; ++position) {
        if (kPageTable[size_t(position)].id == id)
            return position;
    }
    return -1;
}

const TPageRow& RowOf(TPageId id) {
    return kPageTable[size_t(TreePosition(id))];
}

std::optional<TPageId> PageOfIdentifier(int identifier) {
    for (const TPageRow& row : kPageTable) {
        if (identifier >= row.identifier && identifier <= row.lastIdentifier)
            return row.id;
    }
    return std::nullopt;
}

/*
 * Builds a new page widget of the class matching a page kind, parented to the given widget; the
 * switch names eight kinds.
 */
#include "shell/PageTable.h"

#include "history/f_history.h"
#include "pages/f_ACP.h"
#include "pages/f_ATests.h"
#include "pages/f_Keys.h"
#include "pages/f_LAN.h"
#include "pages/f_common.h"
#include "pages/f_razd.h"
#include "pages/f_sh.h"

TPageForm* CreatePage(TPageId id, QWidget* parent) {
    switch (id) {
    case TPageId::Common:
        return new TformCommon(parent);
    case TPageId::ATests:
        return new TformATests(parent);
    case TPageId::LAN:
        return new TformLAN(parent);
    case TPageId::Shleif:
        return new TformShleif(parent);
    case TPageId::Razd:
        return new TformRazd(parent);
    case TPageId::ACP:
        return new TformACP(parent);
    case TPageId::Keys:
        return new TformKeys(parent);
    case TPageId::History:
        return new TformHistory(parent);
    }
    // An id matching none of the cases, such as an out-of-range cast value, yields nullptr.
    return nullptr;
}

#pragma once

#include <array>
#include <optional>

// The settings pages, one row each, in the order of the page tree (a row's position is its node's
// position). Adding a page: its own files, one row here, and its places in the order lists below.
enum class TPageId { Common, ATests, LAN, Shleif, Razd, ACP, Keys, History };
inline constexpr int kPageCount = 8;

struct TPageRow {
    TPageId id;
    const char* treeText;
    // The node's page identifier; identifiers from it to lastIdentifier all select the page.
    int identifier;
    int lastIdentifier;
    const char* section; // the page's name: its section in settings files
    bool inReadAll;
    bool inWriteAll;
};

extern const std::array<TPageRow, kPageCount> kPageTable;

using TPageOrder = std::array<TPageId, kPageCount>;
// Each page is shown as it is created, so the last one stays on top until the tree selects one.
extern const TPageOrder kCreationOrder;
// "Все настройки по умолчанию": a page's defaults may depend on pages reset before it.
extern const TPageOrder kDefaultsOrder;
// Loading a settings file: page rules run as values arrive, so a page whose fields follow another's loads
// after it (the system events before the ADC page, unlike the file's order).
extern const TPageOrder kLoadOrder;

const TPageRow& RowOf(TPageId id);
int TreePosition(TPageId id);
// The page a tree node's identifier selects, if any.
std::optional<TPageId> PageOfIdentifier(int identifier);

#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace kestrand {

// One entry of the drop-down: a group heading or a tradable instrument of
// the group above it.
struct AssetSpec
{
    QString name;         // what the drop-down shows
    bool heading = false; // a heading names a group and has no price
    QString symbol = {};  // the market-data ticker symbol, sent unchanged
    int val = 0;          // dollars per pip (or point) for one lot
};

// Every entry of the drop-down, headings included, in the order shown. A
// heading is any entry whose text contains "---", and only those are marked
// as headings.
extern const std::vector<AssetSpec> ASSET_DISPLAY_LIST;

// The texts the drop-down lists, in order: the i-th text is entry i.
[[nodiscard]] QStringList asset_display_texts();

// Entry index of ASSET_DISPLAY_LIST, or null for an index outside it.
[[nodiscard]] const AssetSpec *catalogue_entry(qsizetype index) noexcept;

} // namespace kestrand

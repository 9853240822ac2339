#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace kestrand {

// The drop-down's groups, in the order they are listed.
enum class AssetGroup {
    Forex,
    FuturesIndices,
    Crypto,
};

// One entry of the drop-down: a group heading or a tradable instrument of
// its group.
struct AssetSpec
{
    QString name;         // what the drop-down shows
    AssetGroup group;     // the heading it stands under, or heads
    bool heading = false; // a heading names a group and has no price
    QString symbol = {};  // the market-data ticker symbol, sent unchanged
    int val = 0;          // dollars per pip (or point) for one lot
};

// Every entry of the drop-down, headings included, in the order shown.
extern const std::vector<AssetSpec> ASSET_DISPLAY_LIST;

// The texts the drop-down lists, in order.
[[nodiscard]] QStringList asset_display_texts();

// The catalogue record for a drop-down text, if it names an instrument.
[[nodiscard]] const AssetSpec *find_asset(const QString &name) noexcept;

// A group heading is any drop-down text containing "---".
[[nodiscard]] bool is_group_heading(const QString &text);

} // namespace kestrand

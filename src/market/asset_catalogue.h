#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace kestrand {

struct AssetSpec
{
    QString name;   // what the drop-down shows
    QString symbol; // the market-data ticker symbol, sent unchanged
    int val;        // dollars per pip (or point) for one lot
};

// The 14 tradable instruments.
extern const std::array<AssetSpec, 14> ASSET_SPECS;

// The drop-down's 17 entries: the instruments under three group headings.
extern const QStringList ASSET_DISPLAY_LIST;

// The catalogue record for a drop-down text, if it names an instrument.
[[nodiscard]] const AssetSpec *find_asset(const QString &name) noexcept;

// A group heading is any drop-down text containing "---".
[[nodiscard]] bool is_group_heading(const QString &text);

} // namespace kestrand

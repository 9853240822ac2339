#pragma once

// Figures the benchmarks report from their samples.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace kestrand::bench {

// The sample at fraction p (0 to 1) of the way through the sorted samples,
// rounded down; 0 for no samples.
inline double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::size_t(p * double(values.size() - 1))];
}

} // namespace kestrand::bench

// Median time of the calculation path that runs on every key release, and of
// its parts. Prints nanoseconds per call; run a Release or RelWithDebInfo build.

#include "position_size.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace kestrand::calc;

namespace {

// Each timed call adds its result here. Volatile writes are observable, so the optimizer can't
// drop them and leave an empty loop to time.
volatile std::size_t sink = 0;

// Times batches, not single calls, so that the cost of reading the clock is spread over
// calls_per_sample. Both counts must be above zero: one is a divisor, the other sizes the vector
// that is indexed at the end.
template<typename Call> double median_ns(Call &&call, int calls_per_sample, int samples = 51)
{
    std::vector<double> per_call;
    per_call.reserve(samples);
    for (int s = 0; s < samples; ++s) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls_per_sample; ++i)
            call();
        // The clock is read before push_back, so storing a sample is never timed. A batch of 20000
        // calls taking 5 ms gives 250 ns per call.
        const std::chrono::duration<double, std::nano> took =
            std::chrono::steady_clock::now() - start;
        per_call.push_back(took.count() / calls_per_sample);
    }
    // Only the middle element needs its sorted place: with 51 samples that is index 25, with 25 on
    // either side. An even count would give the upper of the two middle values.
    std::nth_element(per_call.begin(), per_call.begin() + samples / 2, per_call.end());
    return per_call[samples / 2];
}

struct Inputs
{
    const char *name;
    std::string balance, risk, sl, asset;
};

} // namespace

int main()
{
    const Inputs cases[] = {
        {"defaults", "100000", "0.5", "10", "10"},
        {"danger (risk 2)", "100000", "2", "10", "10"},
        {"pasted: spaces, underscores", "\xc2\xa0 100_000 ", " 0.5\t", "1_0", "1e1"},
        {"large money 1e20", "1e20", "1", "10", "10"},
        {"309-digit trades left", "100000", "1e-300", "10", "10"},
        {"800-digit stop-loss", "100000", "0.5", "1." + std::string(800, '3'), "10"},
        {"rejected: thousands comma", "100,000", "0.5", "10", "10"},
        {"stopped: stop-loss 0", "100000", "0.5", "0", "10"},
    };

    std::printf("%-34s %12s\n", "calculate()", "median ns");
    for (const Inputs &in : cases) {
        const double ns = median_ns(
            [&in] {
                const std::optional<PanelText> panel =
                    calculate(in.balance, in.risk, in.sl, in.asset);
                // An empty optional adds 1, so inputs that yield no panel also write to sink.
                sink = sink + (panel ? panel->trades_left.size() : 1);
            },
            20000);
        std::printf("%-34s %12.1f\n", in.name, ns);
    }

    auto report = [](const char *name, double value) {
        std::printf("%-34s %12.1f\n", name, value);
    };

    std::printf("\n%-34s %12s\n", "parts", "median ns");
    const std::string balance = "100000";
    report("parse_number(\"100000\")",
           median_ns([&] { sink = sink + parse_number(balance).has_value(); }, 100000));
    report("format_money(1234567.891)",
           median_ns([] { sink = sink + format_money(1234567.891).size(); }, 100000));
    report("format_whole(5e301)",
           median_ns([] { sink = sink + format_whole(5e301).size(); }, 20000));

    // One underscore sends the second text through the copy without underscores.
    const std::string tenth = "0.1" + std::string(1 << 20, '0') + "1";
    // The underscore replaces the second digit, so the text keeps its 1048576 characters.
    const std::string ones = std::string(1 << 20, '1').replace(1, 1, "_");
    std::printf("\n%-34s %12s\n", "1 MB texts", "median us");
    // One call per sample is long enough to time here; dividing by 1000 turns nanoseconds into
    // microseconds.
    report("parse_number(\"0.1000...0001\")",
           median_ns([&] { sink = sink + parse_number(tenth).has_value(); }, 1, 21) / 1000);
    report("parse_number(\"1_111...1\")",
           median_ns([&] { sink = sink + parse_number(ones).has_value(); }, 1, 21) / 1000);
    return 0;
}

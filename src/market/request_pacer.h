#pragma once

#include "quote_source.h"

#include <chrono>
#include <functional>
#include <optional>

namespace kestrand {

// When the price service may be asked again. Good answers, and answers that
// merely held no price, keep the program's 5-second cycle. A 429 or 503
// answer with Retry-After is obeyed (for at most 10 minutes); repeated
// refusals and service errors without it double the wait from 5 seconds up
// to 2 minutes, connection failures and time-outs up to 30 seconds, each
// wait drawn at random from its upper half so that many traders do not come
// back in step, and ending a quarter second early so that the tick at its
// end may ask. The first good answer ends the wait. Times are of a steady
// clock; if it runs backwards (it should not) the wait ends.
class RequestPacer
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::seconds CYCLE{5};
    static constexpr std::chrono::seconds RETRY_AFTER_CAP{600};
    static constexpr std::chrono::seconds SERVICE_BACKOFF_CAP{120};
    static constexpr std::chrono::seconds NETWORK_BACKOFF_CAP{30};
    // How much earlier than drawn a backoff wait ends.
    static constexpr std::chrono::milliseconds TICK_SLACK{250};

    // jitter gives a number in [0, 1) for each wait drawn.
    explicit RequestPacer(std::function<double()> jitter);

    // An answer came at now (for an old request too: it tells of the
    // service as it is).
    void answered(const QuoteFailure &failure, Clock::time_point now);

    [[nodiscard]] bool may_ask(Clock::time_point now) const noexcept;
    // The end of the wait going on at now, if one is.
    [[nodiscard]] std::optional<Clock::time_point> wait_end(Clock::time_point now) const noexcept;

private:
    [[nodiscard]] std::chrono::milliseconds backoff(std::chrono::seconds cap);

    std::function<double()> m_jitter;
    int m_failures = 0; // in a row, of those that spread the requests out
    std::optional<Clock::time_point> m_until;
    Clock::time_point m_since;
};

} // namespace kestrand

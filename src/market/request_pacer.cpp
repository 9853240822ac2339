#include "request_pacer.h"

#include <algorithm>
#include <utility>

namespace kestrand {

using std::chrono::milliseconds;

RequestPacer::RequestPacer(std::function<double()> jitter)
    : m_jitter(std::move(jitter))
{}

milliseconds RequestPacer::backoff(std::chrono::seconds cap)
{
    // 5, 10, 20 ... seconds, the doubling stopped well before it overflows.
    const int doublings = std::min(m_failures - 1, 16);
    const milliseconds ceiling = std::min<milliseconds>(CYCLE * (1LL << doublings), cap);
    // Drawn from the upper half of the ceiling.
    const milliseconds half = ceiling / 2;
    const double share = std::clamp(m_jitter(), 0.0, 1.0);
    const auto drawn = half + milliseconds(static_cast<long long>(share * double(half.count())));
    // An answer comes a little after the tick that sent its request, a
    // time-out a whole deadline after it: a wait of whole cycles would end
    // just after the tick at its end and lose a cycle.
    return std::max<milliseconds>(drawn, CYCLE) - TICK_SLACK;
}

void RequestPacer::answered(const QuoteFailure &failure, Clock::time_point now)
{
    using Kind = QuoteFailure::Kind;
    milliseconds wait{0};
    switch (failure.kind) {
    case Kind::None:
        m_failures = 0;
        m_until.reset();
        return;
    case Kind::NoPrice:
        return;
    case Kind::TooManyRequests:
    case Kind::ServiceError:
        ++m_failures;
        if (failure.retry_after &&
            (failure.kind == Kind::TooManyRequests || failure.http_status == 503))
            wait = std::clamp<milliseconds>(*failure.retry_after, CYCLE, RETRY_AFTER_CAP);
        else
            wait = backoff(SERVICE_BACKOFF_CAP);
        break;
    case Kind::Timeout:
    case Kind::Network:
        ++m_failures;
        wait = backoff(NETWORK_BACKOFF_CAP);
        break;
    }
    // Of two waits asked for, the longer holds.
    if (!m_until || now + wait > *m_until || now < m_since) {
        m_until = now + wait;
        m_since = now;
    }
}

bool RequestPacer::may_ask(Clock::time_point now) const noexcept
{
    return !wait_end(now);
}

std::optional<RequestPacer::Clock::time_point>
RequestPacer::wait_end(Clock::time_point now) const noexcept
{
    if (!m_until || now >= *m_until || now < m_since)
        return std::nullopt;
    return m_until;
}

} // namespace kestrand

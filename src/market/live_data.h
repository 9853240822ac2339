#pragma once

#include <QString>

namespace kestrand {

// Whether live prices can work at all: the price service speaks only HTTPS,
// so Qt must be able to load a TLS backend and its TLS library.
struct LiveDataStatus
{
    bool available = false;
    QString reason; // why not, for the trader; empty when available
};

LiveDataStatus check_live_data();

} // namespace kestrand

/*
 * Keeps one unowned host pointer, null until SetCounterHost stores one.
 */
#include "counters/CounterHost.h"

namespace {
TCounterHost *registeredHost = nullptr;
}

TCounterHost *CounterHost()
{
    return registeredHost;
}

void SetCounterHost(TCounterHost *host)
{
    registeredHost = host;
}

/*
 * Keeps the shared sample rate and a list of distinct, non-null client pointers. Whenever an
 * accepted rate differs from the stored one, it calls each client's sampleRateChanged with the new
 * rate and the previous one.
 */
#include "dsp/Stk.h"

#include <algorithm>
#include <cmath>

namespace stk
{

void Stk::setSampleRate (double newRate)
{
    if (! std::isfinite (newRate) || newRate <= 0.0 || newRate == sampleRate)
        return;

    const auto oldRate = sampleRate.exchange (newRate);

    for (auto* client : clients)
        client->sampleRateChanged (newRate, oldRate);
}

void Stk::addClient (DSPClient* client)
{
    if (client != nullptr && std::find (clients.begin(), clients.end(), client) == clients.end())
        clients.push_back (client);
}

void Stk::removeClient (DSPClient* client)
{
    clients.erase (std::remove (clients.begin(), clients.end(), client), clients.end());
}

} // namespace stk

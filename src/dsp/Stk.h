#pragma once

#include "dsp/DSPClient.h"

#include <atomic>
#include <vector>

namespace stk
{

/** Holds the sample rate shared by a group of DSP stages and tells the stages
    that registered as clients when it changes. One per owner (the processor,
    each voicing module); stages keep a pointer to it and read the rate from it. */
class Stk
{
public:
    static constexpr double defaultSampleRate = 44100.0;

    /** Stores a new rate and notifies every client, in registration order.
        Ignores rates that are not positive and finite, and an unchanged rate,
        so a host that re-prepares at the same rate causes no notifications. */
    void setSampleRate (double newRate);

    /** The rate the clients should run at; safe to read on any thread. */
    double getSampleRate() const noexcept { return sampleRate.load(); }

    /** Registration happens while owners are built, never on the audio thread. */
    void addClient (DSPClient* client);
    void removeClient (DSPClient* client);

private:
    // Written when the owner is prepared, read by stages whose corner may be
    // changed from another thread.
    std::atomic<double> sampleRate { defaultSampleRate };
    std::vector<DSPClient*> clients;
};

} // namespace stk

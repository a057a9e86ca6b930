#pragma once

namespace stk
{

/** Something that wants to hear when its owner's sample rate changes.
    Register it with an Stk holder; the holder calls it on every change. */
class DSPClient
{
public:
    DSPClient() = default;
    DSPClient (const DSPClient&) = default;
    DSPClient& operator= (const DSPClient&) = default;
    virtual ~DSPClient();

    /** Called by the holder right after it stored the new rate.
        The default ignores the change: most clients read the rate when they need it. */
    virtual void sampleRateChanged (double newRate, double oldRate);
};

} // namespace stk

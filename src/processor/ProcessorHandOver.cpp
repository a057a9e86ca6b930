#include "processor/PluginProcessor.h"

// Parameter changes arrive on any thread, the host's audio thread included.
// What they may not do there (report latency, re-prepare) they ask of the
// message thread; on the message thread itself, or inside a preparation, the
// work is done at once.
void PluginProcessor::askMessageThread (MessageThreadRequests::Kind kind)
{
    messageThreadRequests.ask (kind);

    if (mayCarryOutRequestsHere())
        carryOutRequests();
}

bool PluginProcessor::mayCarryOutRequestsHere() const noexcept
{
    return preparingThread.load() == juce::Thread::getCurrentThreadId()
        || juce::MessageManager::existsAndIsCurrentThread();
}

void PluginProcessor::carryOutRequests()
{
    const auto work = messageThreadRequests.takeAll();

    if ((work & MessageThreadRequests::prepareEqualiser) != 0)
        prepareEqualiserNow();

    if ((work & MessageThreadRequests::reportLatency) != 0)
        reportLatency();

    if ((work & MessageThreadRequests::selectVoicing) != 0)
        if (auto* target = voicingTarget.load())
            target->voicingSwitchesChanged();
}

void PluginProcessor::reportLatency()
{
    const juce::ScopedLock lock (latencyLock);
    setLatencySamples (pendingLatency.load());
}

//==============================================================================
// Whether the equaliser should run oversampled for the switch and the rate;
// it does once its bands have been prepared for it (eqRunsOversampled).
bool PluginProcessor::isEqOversampled() const noexcept
{
    return osButtonValue.get() != 0.0f || processSpec.sampleRate() < 88200.0;
}

void PluginProcessor::updateOS()
{
    int latency = 0;

    if (eqActvBtnValue.get() != 0.0f && eqRunsOversampled.load())
        latency = eqOversamplingLatency.load();

    pendingLatency = latency;
    askMessageThread (MessageThreadRequests::reportLatency);
}

// Audio thread: the delay lines follow the latency at the start of a block.
void PluginProcessor::applyPendingLatency() noexcept
{
    const auto latency = pendingLatency.load();

    if (latency == appliedLatency)
        return;

    for (auto* delay : { sideChainDelay.get(), dryDelay.get(), punchDelay.get() })
        delay->setDelay ((double) latency);

    appliedLatency = latency;
}

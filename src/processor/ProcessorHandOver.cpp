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

// Decided by thread ids kept in atomics: the framework's own question about
// the message thread takes a mutex, and this runs on the audio thread too.
bool PluginProcessor::mayCarryOutRequestsHere() const noexcept
{
    return preparingThread.load() == juce::Thread::getCurrentThreadId()
        || messageThread.isCurrent();
}

void PluginProcessor::carryOutRequests()
{
    const CallbackGate::Entry entry (callbackGate);

    if (! entry.isOpen())
        return;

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

// The latency is every delay of the chain: the equaliser's oversampling while
// it runs, and the voicing modules' own. The punch copy and the side chain
// join the block after the equaliser and Ferrel, so they are delayed by those
// two; the dry copy by all of it.
void PluginProcessor::updateOS()
{
    int equaliser = 0;

    if (eqActvBtnValue.get() != 0.0f && eqRunsOversampled.load())
        equaliser = eqOversamplingLatency.load();

    const auto modules = getModuleLatency();
    includedModuleLatency = modules;
    pendingJoinLatency = equaliser + ferrel.getLatency();
    pendingLatency = equaliser + modules;
    askMessageThread (MessageThreadRequests::reportLatency);
}

// Audio thread: the delay lines follow the latency at the start of a block.
void PluginProcessor::applyPendingLatency() noexcept
{
    const auto latency = pendingLatency.load();
    const auto join = pendingJoinLatency.load();

    if (latency == appliedLatency && join == appliedJoinLatency)
        return;

    dryDelay->setDelay ((double) latency);

    for (auto* delay : { sideChainDelay.get(), punchDelay.get() })
        delay->setDelay ((double) join);

    appliedLatency = latency;
    appliedJoinLatency = join;
}

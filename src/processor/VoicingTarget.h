#pragma once

/** What the parameter dispatch hands to the voicing selection, which selects
    the voicing set of the four voicing switches and drives the voicing
    modules (their sets, the change fade and the modules' own filters).

    The processor calls it; the selection implements it and attaches itself
    with PluginProcessor::setVoicingTarget. */
class VoicingTarget
{
public:
    virtual ~VoicingTarget() = default;

    /** Message thread (or a preparation's thread, while it re-applies the
        parameters): one of the four voicing switches changed; their mirrors
        hold the new values. A change made on another thread arrives here from
        the processor's hand-over timer, once for any number of changes. */
    virtual void voicingSwitchesChanged() = 0;

    /** Any thread, the audio thread included: the Smooth switch's new value,
        for the modules (their id 12 and the random deviations of their own
        filters). Must not allocate, lock or block. */
    virtual void smoothChanged (float value) = 0;
};

#include "processor/PluginProcessor.h"

// A new instance brings the preset library up to date, makes sure a Default
// preset exists, loads the start-up preset and fills both A/B snapshots with
// it. The library writes a file only when its bytes change, and nothing at
// all when it is read-only (while the build describes the plug-in, or when
// no plug-in format made this instance). When the Default's name is taken by
// something that is no preset file of ours (a FIFO, a dangling link, a
// folder), that stays as it is and the instance starts from the first preset
// listed, or from the defaults when there is none.
void PluginProcessor::runStartUpSequence()
{
    juce::MemoryBlock defaults;
    getStateInformation (defaults);
    presetManager.writeDefaultIfMissing (defaults);

    presetFiles = presetManager.scan();

    const auto index = getEXTRAState (Globals::pPresetIndex, Globals::pEXTRATree).toString().getIntValue();
    const auto data = PresetManager::loadPreset (PresetManager::presetAt (presetFiles, index));

    if (data.isEmpty())
        return;

    setStateInformation (data.getData(), (int) data.getSize());
    getStateInformation (stateB);
    getStateInformation (stateA);
    abState = 0;
}

//==============================================================================
void PluginProcessor::setRandomSeed (juce::int64 seed)
{
    random.setSeed (seed);
    seedRandomObjects();
}

void PluginProcessor::seedRandomObjects()
{
    for (auto* band : allBands())
        band->setRandomSeed (random.nextInt64());

    compressor->setRandomSeed (random.nextInt64());
    ferrel.setRandomSeed (random.nextInt64());
    dravik.setRandomSeed (random.nextInt64());
    vantor.setRandomSeed (random.nextInt64());
}

void PluginProcessor::setDriftEnabled (bool enabled)
{
    for (auto* band : allBands())
        band->setJitterEnabled (enabled);

    ferrel.setDriftEnabled (enabled);

    // The other modules drift when their clocks say a period has passed: a
    // clock that stands still keeps them where they are.
    if (enabled)
    {
        dravik.setDriftClock ([] { return (juce::int64) juce::Time::getMillisecondCounterHiRes(); });
        vantor.setClock ([] { return juce::Time::getMillisecondCounter(); });
    }
    else
    {
        dravik.setDriftClock ([] { return (juce::int64) 0; });
        vantor.setClock ([] { return (juce::uint32) 0; });
    }
}

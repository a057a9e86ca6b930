/*
 * Works out which voicing set the four switch mirrors select and hands it from the message thread
 * to the audio thread. The message side publishes the set as one atomic word, either at once or at
 * the bottom of a fade. The fade is two processor timers that step the shared processor.fadeGain
 * down and then up. The audio side compares that word with the one it last took and applies the
 * whole set when it differs. Only the taking thread reads or writes taken; published is the one
 * field both threads share.
 */
#include "processor/VoicingSelection.h"

#include "processor/PluginProcessor.h"

#include <cmath>

VoicingSelection::VoicingSelection (PluginProcessor& p, Ferrel& f, Dravik& d, Vantor& v) noexcept
    : processor (p), ferrel (f), dravik (d), vantor (v)
{
}

std::optional<Voicing::VoicingSet> VoicingSelection::chooseFromSwitches() const noexcept
{
    return Voicing::chooseVoicingSet (processor.ombraCreskSliderValue.get(), processor.x2x8SliderValue.get(),
                                      processor.lineAmpSliderValue.get(), processor.lineAmpModeSliderValue.get());
}

std::optional<Voicing::VoicingSet> VoicingSelection::getPublishedSet() const noexcept
{
    // The low setBits bits hold the set index plus one, and zero means nothing was published. For
    // example, set 2 at generation 3 is (3 << 4) | 3 = 51; 51 & 15 = 3, which gives set 2.
    const auto word = published.load();
    const auto index = word & ((1u << setBits) - 1u);

    if (index == noSet)
        return std::nullopt;

    return static_cast<Voicing::VoicingSet> (index - 1u);
}

//==============================================================================
void VoicingSelection::voicingSwitchesChanged()
{
    // Dimming needs all three: the option on, an editor showing and real-time processing. Offline
    // rendering and headless hosts always switch at once.
    const auto dimming = processor.fxSwitchValue.get() != 0.0f && processor.editorActive.load()
                      && ! processor.isNonRealtime();

    // The same set again needs no fade: its values are simply sent once more.
    const auto changesSet = chooseFromSwitches() != getPublishedSet();

    // While a fade runs, any switch change restarts the fade-out from the current gain.
    // updateModules then runs at the floor and reads the switches as they are by then, so a change
    // made mid-fade is never applied at full level.
    if (isFading() || (dimming && changesSet))
        startSmoothTransitionOut();
    else
        updateModules();
}

void VoicingSelection::smoothChanged (float value)
{
    // The braced list only holds three pointers, so this loop allocates nothing and keeps to the
    // audio-thread rule for smoothChanged.
    for (VoicingModule* module : { static_cast<VoicingModule*> (&ferrel), static_cast<VoicingModule*> (&dravik),
                                   static_cast<VoicingModule*> (&vantor) })
        module->parameterChanged (VoicingIds::boostEngine, value);
}

void VoicingSelection::updateModules()
{
    // When the switches select no set, nothing is published and the two transformer mirrors keep
    // their old values. Both are still sent to the processor below.
    if (const auto set = chooseFromSwitches())
    {
        const auto& data = Voicing::getVoicingSetData (*set);
        publish (*set);
        processor.txEmuTypeSliderValue = (float) data.txEmuType;
        processor.txEmuSliderValue = 2.0f;
    }

    processor.parameterChanged (PluginProcessor::pTXEmuTypeSlider, processor.txEmuTypeSliderValue.get());
    processor.parameterChanged (PluginProcessor::pTXEmuSlider, processor.txEmuSliderValue.get());
}

void VoicingSelection::publish (Voicing::VoicingSet set) noexcept
{
    // The generation is raised on every publish, so the same set published twice still makes a new
    // word and takePublishedSet applies it again. The count wraps once the shift pushes its top
    // bits out of the 32-bit word.
    const auto generation = (published.load() >> setBits) + 1u;
    published = (generation << setBits) | ((std::uint32_t) set + 1u);
}

bool VoicingSelection::takePublishedSet() noexcept
{
    const auto word = published.load();

    // The same word as last time means nothing new was published since then, so the modules are
    // left alone.
    if (word == taken)
        return false;

    // The word is recorded before the set is applied. A publish that lands during the apply
    // therefore differs from taken and is picked up on the next call.
    taken = word;

    if (const auto set = getPublishedSet())
    {
        Voicing::applyVoicingSet (*set, &ferrel, &dravik, &vantor);

        // The first drive stage's poles move with the instance's corner.
        processor.driveStage->setDCBlockerHpfFreq (Voicing::getVoicingSetData (*set).dcBlockerHz);
    }

    return true;
}

//==============================================================================
void VoicingSelection::startSmoothTransitionOut()
{
    // Stopping the fade-in first lets a restart go down from whatever gain the fade-in had
    // reached.
    processor.stopTimer (fadeInTimer);
    processor.startTimer (fadeOutTimer, fadeTickMs);
}

bool VoicingSelection::isFading() const
{
    return processor.isTimerRunning (fadeOutTimer) || processor.isTimerRunning (fadeInTimer);
}

void VoicingSelection::fadeOutTick()
{
    // Each 30 ms tick takes 0.1 off, so a fade from full gain reaches zero in about ten ticks,
    // roughly 300 ms. The clamp makes the gain land on exactly 0 instead of going negative.
    const auto gain = juce::jlimit (0.0f, 1.0f, processor.fadeGain.load() - 0.1f);
    processor.fadeGain = gain;

    const auto floorDb = processor.fadeFloorDb;
    // A floor at or below -100 dB means silence, so the switch waits for gain 0. Otherwise the dB
    // floor becomes a linear gain: -20 dB gives 10^(-1) = 0.1, and the switch happens on the first
    // step whose gain is at or below 0.1.
    const auto threshold = floorDb <= -100.0f ? 0.0f : std::pow (10.0f, floorDb * 0.05f);

    if (threshold >= gain)
    {
        updateModules();
        processor.stopTimer (fadeOutTimer);
        processor.startTimer (fadeInTimer, fadeTickMs);
    }
}

void VoicingSelection::fadeInTick()
{
    const auto gain = juce::jlimit (0.0f, 1.0f, processor.fadeGain.load() + 0.1f);
    processor.fadeGain = gain;

    // The exact comparison holds because jlimit clamps the last step to exactly 1.0.
    if (gain == 1.0f)
        processor.stopTimer (fadeInTimer);
}

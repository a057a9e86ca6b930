#pragma once

#include "processor/VoicingTarget.h"
#include "voicing/VoicingSets.h"

#include <atomic>
#include <cstdint>
#include <optional>

class PluginProcessor;
class Ferrel;
class Dravik;
class Vantor;

/** Chooses the voicing set of the four voicing switches and drives the three
    voicing modules with it, with the optional dimming fade around a change.

    A set is published whole (its index and a generation count in one atomic
    word); the audio thread takes it at the start of a block and hands all of
    its values to the modules there, so no block ever runs with half of one set
    and half of another. The fade runs on the processor's timers 12 and 13. */
class VoicingSelection : public VoicingTarget
{
public:
    static constexpr int fadeOutTimer = 12, fadeInTimer = 13, fadeTickMs = 30;

    VoicingSelection (PluginProcessor& processor, Ferrel& ferrel, Dravik& dravik, Vantor& vantor) noexcept;

    //==========================================================================
    // VoicingTarget
    /** Message thread or a preparation. With the dimming option on, an editor
        showing and real-time processing, a change of set fades the output
        down, switches and fades it up again; otherwise the set switches now. */
    void voicingSwitchesChanged() override;
    void smoothChanged (float value) override;

    //==========================================================================
    /** Publishes the set of the current switch positions, moves the DC-blocker
        corner and the first drive stage's poles to it and sets the transformer
        emulation. Any switch position that selects no set changes no module. */
    void updateModules();

    /** Starts (or restarts) the fade towards the switch. Message thread. */
    void startSmoothTransitionOut();

    /** The fade's timers: one step down (switching at the floor), one step up. */
    void fadeOutTick();
    void fadeInTick();

    bool isFading() const;

    /** Audio thread, or while processing is suspended: hands the latest
        published set to the modules, all of it. True when a new set was taken. */
    bool takePublishedSet() noexcept;

    /** The set last published, if any. */
    std::optional<Voicing::VoicingSet> getPublishedSet() const noexcept;

private:
    static constexpr std::uint32_t noSet = 0, setBits = 4;

    std::optional<Voicing::VoicingSet> chooseFromSwitches() const noexcept;
    void publish (Voicing::VoicingSet set) noexcept;

    PluginProcessor& processor;
    Ferrel& ferrel;
    Dravik& dravik;
    Vantor& vantor;

    // (generation << setBits) | (set index + 1); noSet before the first set.
    std::atomic<std::uint32_t> published { noSet };
    std::uint32_t taken = noSet;
};

#pragma once

#include <atomic>

/** The DC-blocker corner (Hz) that the analog voicing selects for the saturation
    stages of one plug-in instance. The processor owns one and hands it to every
    stage and module that reads or writes it, so one instance's voicing never
    changes another instance's sound.

    Written on whatever thread changes the voicing or prepares, read when stages
    are prepared: the value is atomic. */
class DCBlockerCorner
{
public:
    static constexpr float defaultHz = 3.0f;

    float get() const noexcept { return hz.load(); }
    void set (float newHz) noexcept;

private:
    std::atomic<float> hz { defaultHz };
};

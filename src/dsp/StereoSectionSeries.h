#pragma once

#include "dsp/StereoLanes.h"

#include <array>
#include <cstddef>
#include <type_traits>

/** Second-order sections in series on a stereo pair, left and right side by
    side in two lanes, every section of the series in one per-sample loop: each
    section's output feeds the next in registers, so the sections' recursions
    overlap instead of each waiting out its own feedback.

    A section runs the transposed direct form II with normalised coefficients
    b0, b1, b2, a1, a2, in this order of operations for each channel:
        y = b0 x + s1,  s1 = (b1 x - a1 y) + s2,  s2 = b2 x - a2 y.
    The same operations in the same order as one section after another on each
    channel alone, so the output is the same to the last bit.

    The series only borrows the sections: add() reads the coefficients and the
    states, run() writes the states back. Flushing tiny states is the owners'
    work, after run(). */
class StereoSectionSeries
{
public:
    static constexpr size_t capacity = 16;

    /** The two channels' coefficients (b0, b1, b2, a1, a2) and the state
        variables s1 and s2 of each. False, and nothing added, when the series
        is full. */
    bool add (const double* leftCoefficients, const double* rightCoefficients, double& left1, double& left2,
              double& right1, double& right2) noexcept;

    /** The tail that leaves every frame as it is: run() without a tail. */
    struct NoTail
    {
        StereoLanes operator() (StereoLanes x) const noexcept { return x; }
    };

    size_t size() const noexcept { return count; }
    void clear() noexcept        { count = 0; }

    /** Runs every section added, in the order added, over both channels in
        place, then writes the states back and empties the series. */
    void run (double* left, double* right, size_t numSamples) noexcept
    {
        NoTail none;
        run (left, right, numSamples, none);
    }

    /** run(), each frame then through tail (a step on both lanes at once,
        StereoLanes tail (StereoLanes), such as filters of another kind that
        follow the sections) in the same per-sample loop, so that the tail's
        recursions overlap the sections'. The tail runs even with no sections. */
    template <typename Tail>
    void run (double* left, double* right, size_t numSamples, Tail& tail) noexcept;

private:
    struct Section
    {
        double coefficients[5][2];
        double* state[2][2];
    };

    /** The most sections one loop carries: beyond it their states no longer
        stay in registers. Longer series run as several loops. */
    static constexpr size_t maxGroup = 6;

    template <size_t K, typename Tail>
    static void runGroup (Section* sections, double* left, double* right, size_t numSamples, Tail& tail) noexcept;
    template <typename Tail>
    static void runAnyGroup (Section* sections, size_t size, double* left, double* right, size_t numSamples,
                             Tail& tail) noexcept;

    std::array<Section, capacity> sections;
    size_t count = 0;
};

template <size_t K, typename Tail>
void StereoSectionSeries::runGroup (Section* group, double* left, double* right, size_t numSamples, Tail& tail) noexcept
{
    StereoLanes b0[K + 1], b1[K + 1], b2[K + 1], a1[K + 1], a2[K + 1], s1[K + 1], s2[K + 1];

    for (size_t k = 0; k < K; ++k)
    {
        const auto& c = group[k].coefficients;
        b0[k] = StereoLanes::of (c[0][0], c[0][1]);
        b1[k] = StereoLanes::of (c[1][0], c[1][1]);
        b2[k] = StereoLanes::of (c[2][0], c[2][1]);
        a1[k] = StereoLanes::of (c[3][0], c[3][1]);
        a2[k] = StereoLanes::of (c[4][0], c[4][1]);
        s1[k] = StereoLanes::of (*group[k].state[0][0], *group[k].state[0][1]);
        s2[k] = StereoLanes::of (*group[k].state[1][0], *group[k].state[1][1]);
    }

    for (size_t i = 0; i < numSamples; ++i)
    {
        auto x = StereoLanes::load (left + i, right + i);

        for (size_t k = 0; k < K; ++k)
        {
            const auto y = b0[k] * x + s1[k];
            s1[k] = b1[k] * x - a1[k] * y + s2[k];
            s2[k] = b2[k] * x - a2[k] * y;
            x = y;
        }

        tail (x).store (left + i, right + i);
    }

    for (size_t k = 0; k < K; ++k)
    {
        s1[k].store (group[k].state[0][0], group[k].state[0][1]);
        s2[k].store (group[k].state[1][0], group[k].state[1][1]);
    }
}

template <typename Tail>
void StereoSectionSeries::runAnyGroup (Section* group, size_t size, double* left, double* right, size_t numSamples,
                                       Tail& tail) noexcept
{
    static_assert (maxGroup == 6, "one case per group size");

    switch (size)
    {
        case 0:  runGroup<0> (group, left, right, numSamples, tail); break;
        case 1:  runGroup<1> (group, left, right, numSamples, tail); break;
        case 2:  runGroup<2> (group, left, right, numSamples, tail); break;
        case 3:  runGroup<3> (group, left, right, numSamples, tail); break;
        case 4:  runGroup<4> (group, left, right, numSamples, tail); break;
        case 5:  runGroup<5> (group, left, right, numSamples, tail); break;
        case 6:  runGroup<6> (group, left, right, numSamples, tail); break;
        default: break;
    }
}

template <typename Tail>
void StereoSectionSeries::run (double* left, double* right, size_t numSamples, Tail& tail) noexcept
{
    // Groups of even size: nine sections run as five and four, not six and
    // three. The tail rides on the last group's loop (or runs alone).
    const auto groups = (count + maxGroup - 1) / maxGroup;
    NoTail none;

    for (size_t start = 0, g = 0; g < groups; ++g)
    {
        const auto size = (count - start + (groups - g) - 1) / (groups - g);

        if (g + 1 == groups)
            runAnyGroup (sections.data() + start, size, left, right, numSamples, tail);
        else
            runAnyGroup (sections.data() + start, size, left, right, numSamples, none);

        start += size;
    }

    if constexpr (! std::is_same_v<Tail, NoTail>)
        if (groups == 0)
            runGroup<0> (sections.data(), left, right, numSamples, tail);

    count = 0;
}

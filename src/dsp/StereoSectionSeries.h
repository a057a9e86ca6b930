#pragma once

#include <array>
#include <cstddef>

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

    size_t size() const noexcept { return count; }
    void clear() noexcept        { count = 0; }

    /** Runs every section added, in the order added, over both channels in
        place, then writes the states back and empties the series. */
    void run (double* left, double* right, size_t numSamples) noexcept;

private:
    struct Section
    {
        double coefficients[5][2];
        double* state[2][2];
    };

    /** The most sections one loop carries: beyond it their states no longer
        stay in registers. Longer series run as several loops. */
    static constexpr size_t maxGroup = 6;

    template <size_t K>
    static void runGroup (Section* sections, double* left, double* right, size_t numSamples) noexcept;
    static void runAnyGroup (Section* sections, size_t size, double* left, double* right, size_t numSamples) noexcept;

    std::array<Section, capacity> sections;
    size_t count = 0;
};

#include "dsp/StereoSectionSeries.h"
#include "dsp/StereoLanes.h"

#include <algorithm>

bool StereoSectionSeries::add (const double* leftCoefficients, const double* rightCoefficients, double& left1,
                               double& left2, double& right1, double& right2) noexcept
{
    if (count == capacity)
        return false;

    auto& section = sections[count++];

    for (size_t j = 0; j < 5; ++j)
    {
        section.coefficients[j][0] = leftCoefficients[j];
        section.coefficients[j][1] = rightCoefficients[j];
    }

    section.state[0][0] = &left1;
    section.state[0][1] = &right1;
    section.state[1][0] = &left2;
    section.state[1][1] = &right2;
    return true;
}

template <size_t K>
void StereoSectionSeries::runGroup (Section* group, double* left, double* right, size_t numSamples) noexcept
{
    StereoLanes b0[K], b1[K], b2[K], a1[K], a2[K], s1[K], s2[K];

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

        x.store (left + i, right + i);
    }

    for (size_t k = 0; k < K; ++k)
    {
        s1[k].store (group[k].state[0][0], group[k].state[0][1]);
        s2[k].store (group[k].state[1][0], group[k].state[1][1]);
    }
}

void StereoSectionSeries::runAnyGroup (Section* group, size_t size, double* left, double* right,
                                       size_t numSamples) noexcept
{
    static_assert (maxGroup == 6, "one case per group size");

    switch (size)
    {
        case 1:  runGroup<1> (group, left, right, numSamples); break;
        case 2:  runGroup<2> (group, left, right, numSamples); break;
        case 3:  runGroup<3> (group, left, right, numSamples); break;
        case 4:  runGroup<4> (group, left, right, numSamples); break;
        case 5:  runGroup<5> (group, left, right, numSamples); break;
        case 6:  runGroup<6> (group, left, right, numSamples); break;
        default: break;
    }
}

void StereoSectionSeries::run (double* left, double* right, size_t numSamples) noexcept
{
    // Groups of even size: nine sections run as five and four, not six and three.
    const auto groups = (count + maxGroup - 1) / maxGroup;

    for (size_t start = 0, g = 0; g < groups; ++g)
    {
        const auto size = (count - start + (groups - g) - 1) / (groups - g);
        runAnyGroup (sections.data() + start, size, left, right, numSamples);
        start += size;
    }

    count = 0;
}

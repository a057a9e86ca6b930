/*
 * Registers a left and right section pair in the next free slot, copying coefficients lane by lane
 * and keeping pointers to the states.
 */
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

    // The referenced state variables must still exist when run() reads and writes them.
    section.state[0][0] = &left1;
    section.state[0][1] = &right1;
    section.state[1][0] = &left2;
    section.state[1][1] = &right2;
    return true;
}

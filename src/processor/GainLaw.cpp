/*
 * Turns a level in dB into a linear gain factor, one law in float arithmetic and one in double.
 */
#include "processor/GainLaw.h"

#include <cmath>

namespace GainLaw
{
    double singlePrecision (float db) noexcept
    {
        return db > -100.0f ? (double) std::pow (10.0f, 0.05f * db) : 0.0;
    }

    double roundedToSingle (double db) noexcept
    {
        return db > -100.0 ? (double) (float) std::pow (10.0, db / 20.0) : 0.0;
    }
}

/*
 * Stores the corner frequency that saturation stages read when prepared.
 */
#include "dsp/DCBlockerCorner.h"

void DCBlockerCorner::set (float newHz) noexcept
{
    // Any float is stored as given, with no range check.
    hz.store (newHz);
}

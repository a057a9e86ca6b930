/*
 * Default coefficients: a first-order section that passes its input through unchanged.
 */
#include "dsp/SmacoreCoefficients.h"

namespace smacore
{
Coefficients::Coefficients() noexcept
{
    assign (std::array<double, 4> { 1.0, 0.0, 1.0, 0.0 });
}
} // namespace smacore

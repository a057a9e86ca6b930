// Vector helpers shared by the runtime-dispatched kernels: included once per
// instruction set, inside each kernel file's per-target pass.
#if defined(TAMSEL_DSP_SINGLE_ROUNDING_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef TAMSEL_DSP_SINGLE_ROUNDING_INL_H_
#undef TAMSEL_DSP_SINGLE_ROUNDING_INL_H_
#else
#define TAMSEL_DSP_SINGLE_ROUNDING_INL_H_
#endif

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace SingleRounding
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

// A double holding a single-precision result: rounds to single precision and
// back. Single-precision +, -, * and / of single-precision values done in
// double and rounded this way give exactly the single-precision result
// (double has more than twice single precision's digits plus two).
template <class D, class V>
HWY_INLINE V roundToFloat (D d, V x)
{
    const hn::Rebind<float, D> df;
    return hn::PromoteTo (d, hn::DemoteTo (df, x));
}
} // namespace HWY_NAMESPACE
} // namespace SingleRounding
HWY_AFTER_NAMESPACE();

#endif

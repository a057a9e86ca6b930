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

// Doubles rounded to single precision as a cast rounds them. The scalar and
// emulated targets saturate magnitudes beyond the largest float at it, where
// a cast gives infinity from the midpoint above the largest float (2^128 -
// 2^103, which rounds to even, up) on; there the saturated value is doubled
// into the infinity of its sign.
template <class DF, class V>
HWY_INLINE hn::Vec<DF> demoteToFloat (DF df, V x)
{
#if HWY_TARGET == HWY_SCALAR || HWY_TARGET == HWY_EMU128
    const hn::Rebind<double, DF> d;
    const auto overflows = hn::Ge (hn::Abs (x), hn::Set (d, 0x1.ffffffp+127));
    const auto scale = hn::DemoteTo (df, hn::IfThenElse (overflows, hn::Set (d, 2.0), hn::Set (d, 1.0)));
    return hn::Mul (hn::DemoteTo (df, x), scale);
#else
    return hn::DemoteTo (df, x);
#endif
}

// A double holding a single-precision result: rounds to single precision and
// back. Single-precision +, -, * and / of single-precision values done in
// double and rounded this way give exactly the single-precision result
// (double has more than twice single precision's digits plus two).
template <class D, class V>
HWY_INLINE V roundToFloat (D d, V x)
{
    const hn::Rebind<float, D> df;
    return hn::PromoteTo (d, demoteToFloat (df, x));
}
} // namespace HWY_NAMESPACE
} // namespace SingleRounding
HWY_AFTER_NAMESPACE();

#endif

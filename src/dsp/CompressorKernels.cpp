// Compiled once per instruction set; the processor's best is picked at run time.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/CompressorKernels.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/contrib/math/math-inl.h>
#include <hwy/highway.h>

#include "dsp/SingleRounding-inl.h"

#include "dsp/CompressorKernels.h"

#include <cmath>
#include <limits>

HWY_BEFORE_NAMESPACE();
namespace CompressorKernels
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

using SingleRounding::HWY_NAMESPACE::roundToFloat;

// e^t for the natural logarithm t of a power, 1 for y = 0 exactly.
template <class D, class V>
HWY_INLINE V powerFromLog (D d, V logX, V y)
{
    const auto powered = hn::Exp (d, hn::Mul (y, logX));
    return hn::IfThenElse (hn::Eq (y, hn::Zero (d)), hn::Set (d, 1.0), powered);
}

// ln (rounded) from ln (exact) and the two values: ln (1 + r) for the tiny
// relative rounding r, to second order, which is exact far below double's
// last place for a normal single-precision rounding.
template <class V>
HWY_INLINE V logOfRounded (V logExact, V exact, V rounded)
{
    const auto r = hn::Div (hn::Sub (rounded, exact), exact);
    return hn::Add (logExact, hn::Mul (r, hn::NegMulAdd (hn::Set (hn::DFromV<V>(), 0.5), r, hn::Set (hn::DFromV<V>(), 1.0))));
}

// 10^s for s close to log10 (gain), from the gain and its natural logarithm:
// the gain times e^t for the tiny t = s ln 10 - ln gain, to third order.
template <class D, class V>
HWY_INLINE V tenToNear (D d, V s, V gain, V logGain)
{
    const auto t = hn::MulSub (s, hn::Set (d, 2.302585092994045684), logGain);
    const auto series = hn::MulAdd (t, hn::MulAdd (t, hn::MulAdd (t, hn::Set (d, 1.0 / 6.0), hn::Set (d, 0.5)),
                                                   hn::Set (d, 1.0)), hn::Set (d, 1.0));
    return hn::Mul (gain, series);
}

int GainRun (const GainCurve& curve, const double* envelopes, float* gains, double* levelsDb,
             double* roundedLevelsDb, int numSamples)
{
    const hn::ScalableTag<double> d;
    const hn::Rebind<float, decltype (d)> df;
    const auto lanes = (int) hn::Lanes (d);

    const auto one = hn::Set (d, 1.0), zero = hn::Zero (d), half = hn::Set (d, 0.5);
    const auto floorDb = hn::Set (d, -100.0), twenty = hn::Set (d, 20.0);
    const auto tiny = hn::Set (d, 1.0e-200);
    const auto smallestArgument = hn::Set (d, std::ldexp (1.0, -1000));
    const auto largestArgument = hn::Set (d, std::ldexp (1.0, 1000));
    const auto log10e = hn::Set (d, 0.4342944819032518276511);
    const auto largestGain = hn::Set (d, (double) std::numeric_limits<float>::max());
    const auto tenth20 = hn::Set (d, (double) 0.05f);
    const auto infinity = hn::Set (d, std::numeric_limits<double>::infinity());

    const auto thresholdGain = hn::Set (d, curve.thresholdGain);
    const auto thresholdInverse = hn::Set (d, curve.thresholdInverse);
    const auto exponent = hn::Set (d, (double) curve.exponent);
    const auto kneeStart = hn::Set (d, curve.kneeStartDb), kneeEnd = hn::Set (d, curve.kneeEndDb);
    const auto kneeBound = hn::Set (d, (double) curve.kneeBoundGain);
    const auto kneeScale = hn::Set (d, curve.kneeScale);
    const auto logThresholdInverse = hn::Set (d, curve.logThresholdInverse);
    const auto logKneeScale = hn::Set (d, curve.logKneeScale);
    const auto kneeExponent = hn::Set (d, (double) curve.kneeExponent);
    const auto minusRange = hn::Set (d, -curve.rangeDb);
    const auto floorGain = hn::Set (d, (double) curve.floorGain);
    const auto invalidGain = curve.rangeDb < 100.0 ? floorGain : zero;
    const auto scalarMarker = hn::Set (d, std::numeric_limits<double>::quiet_NaN());
    // What the steps below give a unity lane: a gain of 1, 0 dB, then the range.
    const auto unityResult = hn::Min (hn::IfThenElse (hn::Gt (minusRange, zero), floorGain, one), one);

    int i = 0, firstScalar = -1;

    for (; i + lanes <= numSamples; i += lanes)
    {
        const auto e = hn::LoadU (d, envelopes + i);

        // One logarithm of the envelope serves the level and the power. The
        // level in dB, and rounded half away from zero (Log10 is this product).
        const auto isTiny = hn::Lt (e, tiny);
        const auto logE = hn::Log (d, hn::IfThenElse (hn::Gt (e, zero), e, one));
        const auto level = hn::IfThenElse (isTiny, floorDb, hn::Max (hn::Mul (hn::Mul (logE, log10e), twenty), floorDb));
        const auto whole = hn::Trunc (level);
        const auto step = hn::IfThenElse (hn::Ge (hn::Abs (hn::Sub (level, whole)), half),
                                          hn::CopySign (one, level), zero);
        hn::StoreU (level, d, levelsDb + i);
        hn::StoreU (hn::Add (whole, step), d, roundedLevelsDb + i);

        // Which curve: knee, hard curve or unity.
        const auto below = hn::Gt (thresholdGain, e);
        const auto acting = curve.expanding ? below : hn::Not (below);
        const auto inKnee = curve.kneeActive ? hn::And (hn::Lt (kneeStart, level), hn::Lt (level, kneeEnd))
                                             : hn::FirstN (d, 0);
        const auto kneeUnity = curve.expanding ? hn::Le (kneeBound, e) : hn::Gt (kneeBound, e);
        const auto unity = hn::Or (hn::And (inKnee, kneeUnity), hn::AndNot (inKnee, hn::Not (acting)));

        // Where the curve leaves every lane alone (below the threshold, the
        // common case), the rest gives the gain of 0 dB through the range floor.
        if (hn::AllTrue (d, unity))
        {
            hn::StoreU (hn::DemoteTo (df, unityResult), df, gains + i);
            continue;
        }

        // The power's argument is the envelope scaled: its logarithm is the
        // envelope's plus the scale's.
        const auto kneeArgument = curve.expanding ? hn::Div (e, kneeScale) : hn::Mul (e, kneeScale);
        const auto argument = hn::IfThenElse (inKnee, kneeArgument, hn::Mul (e, thresholdInverse));
        const auto logScale = hn::IfThenElse (inKnee, logKneeScale, logThresholdInverse);
        const auto y = hn::IfThenElse (inKnee, kneeExponent, exponent);

        const auto zeroArgument = hn::Eq (argument, zero);
        const auto ordinary = hn::And (hn::Ge (argument, smallestArgument), hn::Le (argument, largestArgument));
        const auto logArgument = hn::IfThenElse (ordinary, hn::Add (logE, logScale), zero);

        const auto exact = powerFromLog (d, logArgument, y);
        const auto zeroPowered = hn::IfThenElse (hn::Gt (y, zero), zero, hn::IfThenElse (hn::Lt (y, zero), infinity, one));
        const auto powered = hn::IfThenElse (zeroArgument, zeroPowered, exact);
        const auto gain = roundToFloat (d, hn::IfThenElse (unity, one, powered));

        // A gain beyond single precision's range takes the plain form.
        const auto needsScalar = hn::Or (hn::Not (hn::Or (unity, hn::Or (zeroArgument, ordinary))),
                                         hn::Gt (gain, largestGain));

        // The gain in dB (single precision), then the range floor. The
        // logarithm of the rounded gain follows from the exact power's.
        const auto valid = hn::Gt (gain, zero);
        const auto poweredLanes = hn::AndNot (unity, hn::AndNot (zeroArgument, valid));
        const auto logGain = hn::IfThenElse (poweredLanes, logOfRounded (hn::Mul (y, logArgument), exact, gain), zero);
        const auto log10Gain = roundToFloat (d, hn::Mul (logGain, log10e));
        auto gainDb = hn::Max (roundToFloat (d, hn::Mul (log10Gain, twenty)), floorDb);
        gainDb = hn::IfThenElse (hn::Eq (gain, one), zero, gainDb);
        const auto scaledDb = roundToFloat (d, hn::Mul (gainDb, tenth20));
        auto back = hn::IfThenElse (hn::Eq (scaledDb, zero), one, roundToFloat (d, tenToNear (d, scaledDb, gain, logGain)));
        back = hn::IfThenElse (hn::Gt (gainDb, floorDb), back, zero);

        const auto ranged = hn::IfThenElse (hn::Gt (minusRange, gainDb), floorGain, back);
        auto result = hn::Min (hn::IfThenElse (valid, ranged, invalidGain), one);
        result = hn::IfThenElse (needsScalar, scalarMarker, result);
        hn::StoreU (hn::DemoteTo (df, result), df, gains + i);

        if (firstScalar < 0 && ! hn::AllFalse (d, needsScalar))
            firstScalar = i;
    }

    const auto tail = i;

    for (; i < numSamples; ++i)
    {
        gains[i] = std::numeric_limits<float>::quiet_NaN();
        levelsDb[i] = roundedLevelsDb[i] = 0.0;
    }

    return firstScalar >= 0 ? firstScalar : tail;
}

// The turn at sample i, as the plain scan takes it: -1 for none.
HWY_INLINE int turnAt (const double* levelsDb, const double* roundedLevelsDb, double before, double floorDb, int i)
{
    const auto previous = i > 0 ? roundedLevelsDb[i - 1] : before;

    if (! (levelsDb[i] > floorDb))
        return -1;

    if (roundedLevelsDb[i] > previous)
        return 1;

    return roundedLevelsDb[i] < previous ? 0 : -1;
}

// Whole vectors from the end (each lane's previous level loaded one slot
// earlier) are passed over while none of their lanes turns.
int LastLevelTurn (const double* levelsDb, const double* roundedLevelsDb, double before, double floorDb,
                   int numSamples)
{
    const hn::ScalableTag<double> d;
    const auto lanes = (int) hn::Lanes (d);
    const auto floorLanes = hn::Set (d, floorDb);
    int end = numSamples;

    for (; end - lanes >= 1; end -= lanes)
    {
        const auto start = end - lanes;
        const auto rounded = hn::LoadU (d, roundedLevelsDb + start);
        const auto previous = hn::LoadU (d, roundedLevelsDb + start - 1);
        const auto turns = hn::And (hn::Gt (hn::LoadU (d, levelsDb + start), floorLanes),
                                    hn::Or (hn::Gt (rounded, previous), hn::Lt (rounded, previous)));

        if (hn::AllFalse (d, turns))
            continue;

        for (int i = end - 1; i >= start; --i)
            if (const auto turn = turnAt (levelsDb, roundedLevelsDb, before, floorDb, i); turn >= 0)
                return turn;
    }

    for (int i = end - 1; i >= 0; --i)
        if (const auto turn = turnAt (levelsDb, roundedLevelsDb, before, floorDb, i); turn >= 0)
            return turn;

    return -1;
}
} // namespace HWY_NAMESPACE
} // namespace CompressorKernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace CompressorKernels
{
HWY_EXPORT (GainRun);
HWY_EXPORT (LastLevelTurn);

int lastLevelTurn (const double* levelsDb, const double* roundedLevelsDb, double before, double floorDb,
                   int numSamples) noexcept
{
    return HWY_DYNAMIC_DISPATCH (LastLevelTurn) (levelsDb, roundedLevelsDb, before, floorDb, numSamples);
}

int gainRun (const GainCurve& curve, const double* envelopes, float* gains, double* levelsDb,
             double* roundedLevelsDb, int numSamples) noexcept
{
    return HWY_DYNAMIC_DISPATCH (GainRun) (curve, envelopes, gains, levelsDb, roundedLevelsDb, numSamples);
}
} // namespace CompressorKernels
#endif

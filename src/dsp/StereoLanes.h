#pragma once

#include <cmath>
#include <cstddef>

// Only where scalar doubles use the same SSE2 unit (x86-64): on 32-bit x86
// they may go through the x87 unit, whose rounding differs.
#if defined(__x86_64__) || defined(_M_X64)
 #include <emmintrin.h>
 #define TAMSEL_STEREO_LANES_SSE2 1
#else
 #define TAMSEL_STEREO_LANES_SSE2 0
#endif

/** A left and a right sample side by side. Every operation is the IEEE
    operation on each lane alone (multiplies and adds are never fused), so a
    recursion written on lanes gives each channel exactly what the same
    recursion written on one double gives it. Every x86-64 processor has the
    128-bit double vector this uses; elsewhere it is two plain doubles. */
struct StereoLanes
{
#if TAMSEL_STEREO_LANES_SSE2
    __m128d v;

    static StereoLanes of (double left, double right) noexcept  { return { _mm_set_pd (right, left) }; }
    static StereoLanes both (double value) noexcept             { return { _mm_set1_pd (value) }; }
    static StereoLanes load (const double* left, const double* right) noexcept
    {
        return { _mm_loadh_pd (_mm_load_sd (left), right) };
    }

    void store (double* left, double* right) const noexcept
    {
        _mm_storel_pd (left, v);
        _mm_storeh_pd (right, v);
    }

    /** Two neighbouring samples of one channel, p[0] and p[1]. */
    static StereoLanes loadPair (const double* p) noexcept { return { _mm_loadu_pd (p) }; }
    /** p[0] and p[1] widened to double (exactly). */
    static StereoLanes widenPair (const float* p) noexcept
    {
        return { _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p)))) };
    }
    void storePair (double* p) const noexcept { _mm_storeu_pd (p, v); }

    /** Each lane rounded to single precision and widened back, as (double) (float) x. */
    StereoLanes roundedToFloat() const noexcept { return { _mm_cvtps_pd (_mm_cvtpd_ps (v)) }; }

    /** Each lane's sign flipped, as -x (not 0 - x, which differs at zero). */
    StereoLanes negated() const noexcept { return { _mm_xor_pd (v, _mm_set1_pd (-0.0)) }; }
    /** The lanes exchanged: (right, left). */
    StereoLanes swapped() const noexcept { return { _mm_shuffle_pd (v, v, 1) }; }

    /** Each lane's magnitude, its sign bit cleared. */
    StereoLanes magnitude() const noexcept { return { _mm_andnot_pd (_mm_set1_pd (-0.0), v) }; }
    /** The larger of each pair of lanes, for numbers (not NaN). */
    static StereoLanes larger (StereoLanes a, StereoLanes b) noexcept { return { _mm_max_pd (a.v, b.v) }; }

    double left() const noexcept  { return _mm_cvtsd_f64 (v); }
    double right() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }

    friend StereoLanes operator+ (StereoLanes a, StereoLanes b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
    friend StereoLanes operator- (StereoLanes a, StereoLanes b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
    friend StereoLanes operator* (StereoLanes a, StereoLanes b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }
#else
    double l, r;

    static StereoLanes of (double left, double right) noexcept  { return { left, right }; }
    static StereoLanes both (double value) noexcept             { return { value, value }; }
    static StereoLanes load (const double* left, const double* right) noexcept { return { *left, *right }; }

    void store (double* left, double* right) const noexcept
    {
        *left = l;
        *right = r;
    }

    static StereoLanes loadPair (const double* p) noexcept { return { p[0], p[1] }; }
    static StereoLanes widenPair (const float* p) noexcept { return { (double) p[0], (double) p[1] }; }
    void storePair (double* p) const noexcept { store (p, p + 1); }

    StereoLanes roundedToFloat() const noexcept { return { (double) (float) l, (double) (float) r }; }
    StereoLanes negated() const noexcept { return { -l, -r }; }
    StereoLanes swapped() const noexcept { return { r, l }; }
    StereoLanes magnitude() const noexcept { return { std::fabs (l), std::fabs (r) }; }
    static StereoLanes larger (StereoLanes a, StereoLanes b) noexcept
    {
        return { a.l > b.l ? a.l : b.l, a.r > b.r ? a.r : b.r };
    }

    double left() const noexcept  { return l; }
    double right() const noexcept { return r; }

    friend StereoLanes operator+ (StereoLanes a, StereoLanes b) noexcept { return { a.l + b.l, a.r + b.r }; }
    friend StereoLanes operator- (StereoLanes a, StereoLanes b) noexcept { return { a.l - b.l, a.r - b.r }; }
    friend StereoLanes operator* (StereoLanes a, StereoLanes b) noexcept { return { a.l * b.l, a.r * b.r }; }
#endif

    StereoLanes& operator+= (StereoLanes b) noexcept { return *this = *this + b; }
};

/*
 * Defines the measured step tables that the header declares, one constant array per curve. Nothing
 * here computes anything; FerrelCurves reads the tables by step index. All six peak and notch gain
 * tables start at 0 dB, so step 0 of either leaves a band flat. Each Q table holds the (low, high)
 * pairs that the Q range control chooses between.
 */
#include "voicing/FerrelGlobals.h"

namespace FerrelGlobals
{
// These frequencies do not rise steadily with the step: step 1 is 37 Hz, step 2 is 31 Hz, and step
// 8 drops back to 100 Hz. The lookup reads them as stored.
const ShelfTable lowShelfLowerFreqPoints { 27, 37, 31, 42, 49, 79, 100, 119, 100, 126, 170, 169 };
const ShelfTable lowShelfLowerGainPoints { -28.83f, -26.78f, -20.25f, -18.9366f, -14.9111f, -12.7205f,
                                           -12.3105f, -9.90664f, -7.82634f, -5.53119f, -3.32557f, -1.83582f };
// This set peaks at 216 Hz on step 3 and falls to 114 Hz by step 11, while its gain climbs to
// +1.4627 dB, the one positive shelf gain in these tables.
const ShelfTable lowShelfHigherFreqPoints { 133, 163, 167, 216, 183, 183, 210, 199, 140, 129, 119, 114 };
const ShelfTable lowShelfHigherGainPoints { -29.28f, -26.68f, -20.25f, -18.2985f, -14.387f, -12.365f,
                                            -11.925f, -10.3197f, -5.88881f, -3.18f, -0.84f, 1.4627f };

// Each band has 24 frequency steps; the low band's rise steadily from 11.2 Hz to 554.5 Hz.
const BandFreqTable lowBandFreqPoints { 11.2f, 13.2f, 15, 17.8f, 22, 26, 31.2f, 37, 44.2f, 50.4f, 60.1f, 72.9f,
                                        87.7f, 106.5f, 119.8f, 146.4f, 171.7f, 204.7f, 235.9f, 279.8f, 332.2f,
                                        395.6f, 467.5f, 554.5f };
// The pairs (0.525, 1.913), (0.85, 3.095) and (1.3753, 5.001) serve ranges 0, 1 and 2; all three
// bands carry these same values.
const QTable lowBandQPeakPoints { 0.525f, 1.913f, 0.85f, 3.095f, 1.3753f, 5.001f };
const QTable lowBandQNotchPoints { 0.84945f, 2.002f, 1.3745f, 3.239f, 2.224f, 5.241f };
// Steps 1 to 6 rise by about 0.5 dB each and steps 7 to 12 by about 1 dB each, topping out at
// 8.88714 dB.
const GainTable lowBandPeakGainPoints { 0, 0.545361f, 1.07232f, 1.58218f, 2.10066f, 2.62467f, 3.12977f,
                                        4.1473f, 5.13628f, 6.09412f, 7.03361f, 7.96297f, 8.88714f };
// The cut deepens faster toward the end, from -0.21 dB at step 1 to -8.96 dB at step 12. The
// companion gain is scaled over this span.
const GainTable lowBandNotchGainPoints { 0, -0.205666f, -0.422244f, -0.650445f, -0.903576f, -1.1837f, -1.47984f,
                                         -2.16925f, -2.98953f, -3.97536f, -5.19986f, -6.78459f, -8.95881f };

// The mid and high gain tables are identical, while the low band's differ at a few steps.
const BandFreqTable midBandFreqPoints { 131, 186.5f, 193, 222, 268.5f, 314.5f, 369, 444, 526, 613, 722, 867,
                                        1034, 1204, 1443, 1733, 2075, 2460, 2931, 3433, 4113, 4922, 5624, 6829 };
const QTable midBandQPeakPoints { 0.525f, 1.913f, 0.85f, 3.095f, 1.3753f, 5.001f };
const QTable midBandQNotchPoints { 0.84945f, 2.002f, 1.3745f, 3.239f, 2.224f, 5.241f };
const GainTable midBandPeakGainPoints { 0, 0.545361f, 1.05849f, 1.58218f, 2.10066f, 2.61311f, 3.14067f,
                                        4.15699f, 5.14493f, 6.10961f, 7.04751f, 7.98794f, 8.93199f };
const GainTable midBandNotchGainPoints { 0, -0.205666f, -0.416319f, -0.650445f, -0.903576f, -1.17723f, -1.48654f,
                                         -2.1765f, -2.99749f, -3.99322f, -5.22043f, -6.83405f, -9.08644f };

// The high band's steps crowd together at 9690 and 9770 Hz and again at the top, from 20500 Hz to
// 20800 Hz.
const BandFreqTable highBandFreqPoints { 3400, 3770, 4030, 4460, 4840, 5260, 5730, 6240, 6850, 7440, 8150, 8880,
                                         9690, 9770, 10960, 11870, 12810, 13700, 15720, 16600, 18500, 20500,
                                         20720, 20800 };
const QTable highBandQPeakPoints { 0.525f, 1.913f, 0.85f, 3.095f, 1.3753f, 5.001f };
const QTable highBandQNotchPoints { 0.84945f, 2.002f, 1.3745f, 3.239f, 2.224f, 5.241f };
const GainTable highBandPeakGainPoints { 0, 0.545361f, 1.05849f, 1.58218f, 2.10066f, 2.61311f, 3.14067f,
                                         4.15699f, 5.14493f, 6.10961f, 7.04751f, 7.98794f, 8.93199f };
const GainTable highBandNotchGainPoints { 0, -0.205666f, -0.416319f, -0.650445f, -0.903576f, -1.17723f, -1.48654f,
                                          -2.1765f, -2.99749f, -3.99322f, -5.22043f, -6.83405f, -9.08644f };

// With no fine offset, highShelfSettings clamps steps 0 to 3 and 9 to 11 of this table to 4000 Hz
// before drift, so all of those steps give the same corner.
const ShelfTable highShelfLowerFreqPoints { 5390, 4240, 4480, 4270, 3590, 3021, 2571, 2651, 3970, 5908, 6851, 11770 };
const ShelfTable highShelfLowerGainPoints { -28.12f, -27.37f, -24.14f, -19.21f, -19.22f, -19, -15.77f, -12.3288f,
                                            -13.75f, -8.1588f, -6.11431f, -6.53903f };
// The air corner sits at 19000 Hz for steps 0 to 3, then falls to around 5.5 to 7.4 kHz from step
// 5 on.
const ShelfTable AirLowerFreqPoints { 19000, 19000, 19000, 19000, 16000, 5480, 5490, 5950, 7350, 6050, 5790, 6450 };
const ShelfTable AirLowerGainPoints { -27, -27, -27, -19, -19, -19, -19, -19, -19, -10.6634f, -3.6815f, -1.40793f };
const ShelfTable highShelfHigherFreqPoints { 9270, 8060, 7120, 6010, 3582, 3310, 3130, 2990, 3280, 3080, 3150, 3090 };
const ShelfTable highShelfHigherGainPoints { -20.2f, -19, -17.9f, -16.15f, -18.0524f, -16.1248f, -13.3447f,
                                             -11.1257f, -9.57342f, -7.82067f, -5.64768f, -4.96976f };
// The higher air corner holds at 19000 Hz for steps 0 to 4, then sits at 12000 Hz or above.
const ShelfTable AirHigherFreqPoints { 19000, 19000, 19000, 19000, 19000, 12000, 12000, 12000, 12000, 12000,
                                      13440, 13560 };
const ShelfTable AirHigherGainPoints { -19, -19, -19, -19, -19, -19, -19, -19, -19, -10.018f, -7.51387f, -2.91654f };
} // namespace FerrelGlobals

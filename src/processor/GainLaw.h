#pragma once

// The two ways the processor turns a level in dB into a gain factor. Both give
// exactly 0 at or below -100 dB.
namespace GainLaw
{
    // 10^(0.05 dB) evaluated in single precision: the targets that parameter
    // changes give the gain stages.
    double singlePrecision (float db) noexcept;

    // 10^(dB / 20) evaluated in double precision and rounded once to single
    // precision: the gains set at preparation and the BIAS drive's pair.
    double roundedToSingle (double db) noexcept;
}

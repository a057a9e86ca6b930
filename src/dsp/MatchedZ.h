#pragma once

#include "dsp/StereoSectionSeries.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

/** A peaking (bell) biquad whose response keeps the shape of the analog bell
    up to the Nyquist frequency instead of cramping it there: the gain at Nyquist
    is taken from the analog bell rather than forced back to 0 dB, as a bilinear
    design would do. The reference gain is 1 and the band-edge gain is the peak
    gain's decibels divided by sqrt 2.

    Single-threaded: nothing here is atomic or locked. The design inputs, the
    design (coefficients()), prepare(), reset() and process() must all run on
    one thread, or be serialised by the owner; a design running while another
    thread processes could hand process() a mix of two coefficient sets. MSIIR
    keeps to this by handing values from other threads over to its processing
    thread and designing there. */
template <typename SampleType>
class MatchedZ
{
public:
    /** The normalised set that process() runs with; c1 and c2 are -a1 and -a2. */
    struct CoefficientSet
    {
        double a0 = 1.0, c1 = 0.0, c2 = 0.0, b0 = 1.0, b1 = 0.0, b2 = 0.0;
    };

    enum Structure
    {
        directFormI = 0,
        directFormII = 1,
        transposedDirectFormI = 2,
        transposedDirectFormII = 3
    };

    MatchedZ();

    /** Sizes one state slot per channel, sets the frequency limits, clears the
        state and computes the design for the current inputs. */
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    /** Design inputs; they take effect at the next coefficients() call. The
        owner keeps them inside getMinFrequency()..getMaxFrequency(), a
        bandwidth factor (1/Q) in (0, 1] and a gain above 0. */
    void setFrequency (double hz) noexcept               { frequency = hz; }
    void setBandwidthFactor (double inverseQ) noexcept   { bandwidthFactor = inverseQ; }
    void setGain (double linearGain) noexcept            { gain = linearGain; }
    /** 0 to 3 (see Structure); any other value acts as the transposed direct form II. */
    void setStructure (int newStructure) noexcept        { structure = newStructure; }

    /** Computes the design from the current inputs. */
    void coefficients() noexcept;

    /** Filters every channel of the block in place, each with its own state slot. */
    void process (const juce::dsp::ProcessContextReplacing<SampleType>& context) noexcept;

    /** Channel slot 0 of two filters in one loop (the left filter on the left
        samples, the right on the right), then each one's flush: the same
        output, bit for bit, as process() on a one-channel block of each. */
    static void processPair (MatchedZ& left, MatchedZ& right, SampleType* leftSamples, SampleType* rightSamples,
                             size_t numSamples) noexcept;

    /** Adds channel slot 0 of two filters to a series, as processPair() would
        run them (c1 and c2 enter as a1 = -c1 and a2 = -c2, which gives the same
        sums). False, and nothing added, unless both run the transposed direct
        form II, or when the series is full. After the series has run, each
        filter's snapStateToZero() finishes the block as processPair() does. */
    static bool addPairTo (StereoSectionSeries& series, MatchedZ& left, MatchedZ& right) noexcept;

    /** Flushes tiny state to 0, and starts afresh from state that non-finite input has reached. */
    void snapStateToZero() noexcept;

    double getFrequency() const noexcept         { return frequency; }
    double getBandwidthFactor() const noexcept   { return bandwidthFactor; }
    double getGain() const noexcept              { return gain; }
    double getMinFrequency() const noexcept      { return minFrequency; }
    double getMaxFrequency() const noexcept      { return maxFrequency; }
    double getBandEdgeGain() const noexcept      { return bandEdgeGain; }
    double getNyquistGain() const noexcept       { return nyquistGain; }
    /** The bandwidth of the last design in radians per sample. */
    double getDeltaOmega() const noexcept        { return deltaOmega; }
    double getSampleRate() const noexcept        { return sampleRate; }
    const CoefficientSet& getCoefficients() const noexcept { return normalised; }

private:
    struct RawCoefficients
    {
        double a0 = 1.0, a1 = 0.0, a2 = 0.0, b0 = 1.0, b1 = 0.0, b2 = 0.0;
    };

    static double bandEdgeGainFor (double peakGain) noexcept;
    RawCoefficients designBell (double peakGain, double edgeGain, double w0, double dw) noexcept;
    void publish (const RawCoefficients& raw) noexcept;

    void processChannel (SampleType* samples, size_t numSamples, size_t slot) noexcept;
    static SampleType transposedStep (const CoefficientSet& c, SampleType in, SampleType& s3, SampleType& s4) noexcept;
    bool isTransposedDirectFormII() const noexcept;

    static constexpr double referenceGain = 1.0;
    static constexpr double pi = juce::MathConstants<double>::pi;
    static constexpr double squareRootOfTwo = juce::MathConstants<double>::sqrt2;

    double sampleRate = 44100.0;
    std::array<std::vector<SampleType>, 6> state;

    CoefficientSet normalised;
    RawCoefficients raw;

    double peakGain = 1.0, bandEdgeGain = 1.0, omega0 = 0.0, deltaOmega = 0.0, nyquistGain = 1.0;
    double minFrequency = 20.0, maxFrequency = 20000.0;
    double frequency = 20.0, bandwidthFactor = 0.5, gain = 0.0;
    double radiansPerHz = 2.0 * juce::MathConstants<double>::pi / 44100.0;
    int structure = transposedDirectFormII;
};

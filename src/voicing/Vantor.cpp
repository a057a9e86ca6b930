/*
 * Runs double-precision audio through an emulated channel. It flips polarity, applies a drifting
 * DI bell and an input gain that can target mid or side, saturates before or after a DI filter
 * engine, applies an output gain, and finally mixes, or takes the delta, against a dry copy
 * aligned for latency. Each control starts at the default in its slot. applyControl turns a
 * changed control into filter or stage settings, and the audio path also reads several controls
 * directly on each slice. prepareToPlay must run before any processing, since it sizes every
 * scratch buffer. midBuffer and sideBuffer are shared by every mid/side split, so each split must
 * be used up before the next one starts.
 */
#include "voicing/Vantor.h"
#include "dsp/Slices.h"
#include "dsp/StereoLanes.h"

#include <cmath>

namespace
{
namespace Common = VoicingIds;

// Each slot pairs a control id with its default; reapplyAllControls at the end of prepareToPlay
// pushes all of them through applyControl.
const std::vector<VoicingModule::ControlSlot> vantorSlots {
    { Common::lowPassCorner, 20000.0f },
    { Common::highPassCorner, 15.0f },
    { Vantor::satAmount, 0.009f },
    { Common::outputGain, 1.0f },
    { Vantor::lowBandGain, 0.375893f },
    { Vantor::lowBandFreq, 133.0f },
    { Vantor::highBandGain, 0.21589252f },
    { Vantor::highBandFreq, 750.0f },
    { Vantor::channelMode, 0.0f },
    { Vantor::lowBandOn, 1.0f },
    { Vantor::highBandOn, 1.0f },
    { Common::bypass, 0.0f },
    { Vantor::airOn, 1.0f },
    { Vantor::airFreq, 5000.0f },
    { Vantor::airGainDb, -19.0f },
    { Common::mix, 0.0f },
    { Vantor::polarity, 0.0f },
    { Vantor::isolate, 0.0f },
    { Common::inputGain, 1.0f },
    { Vantor::stateVariableFilters, 0.0f },
    { Vantor::oversampling, 0.0f },
    { Vantor::satBeforeDI, 0.0f },
    { Vantor::oversamplerKind, 1.0f },
    { Vantor::lowPassOn, 1.0f },
    { Vantor::highPassOn, 1.0f },
    { Vantor::inputMSGain, 1.0f },
    { Vantor::outputMSGain, 1.0f },
    { Vantor::inputMSGainSwitch, 1.0f },
    { Vantor::outputMSGainSwitch, 1.0f },
    { Vantor::mixMidSide, 0.0f },
    { Vantor::lowBandIsBell, 0.0f },
    { Vantor::highBandIsBell, 0.0f },
    { Common::dualMono, 0.0f },
    { Common::deltaSolo, 0.0f },
    { Vantor::transformerCorner, 1.0f },
};

// Channel modes of id 205.
constexpr int stereoMode = 0, midMode = 1, sideMode = 2;

// Shortest gap between two level-drift steps when dual mono is on.
constexpr juce::uint32 levelDriftPeriodMs = 34;
// The DI engine's drift interval is stretched by (1 + 3u), where drawDrift gives u below 0.01, so
// it ranges from 1010 ms to just under 1040.3 ms.
constexpr double diDriftPeriodMs = 1010.0;
// The DI bell drifts every 30 ms, up to 0.15% later (30.045 ms).
constexpr double diBellDriftPeriodMs = 30.0;
constexpr float diBellQ = 0.931236f;

// Any nonzero value counts as on, negatives included.
bool isOn (float value) noexcept { return value != 0.0f; }

// -19 dB, the air gain's default, gives about 0.112; -100 dB and below give silence.
float decibelsToGainFloored (float db) noexcept
{
    return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
}

} // namespace

// All three stages share the module's stk and the same corner pointer.
Vantor::Vantor (DCBlockerCorner* sharedCorner)
    : VoicingModule (VoicingIds::vantorSelector, vantorSlots),
      diStage (&stk, sharedCorner),
      satStageOne (&stk, sharedCorner),
      satStageTwo (&stk, sharedCorner)
{
    // Ready to process at the default spec even before a host prepares it.
    prepareToPlay (spec);
}

Vantor::~Vantor() = default;

//==============================================================================
void Vantor::prepareOversamplers (const juce::dsp::ProcessSpec& newSpec)
{
    // The channel count is held to 1 or 2 and the block size to at least 1, so even a degenerate
    // spec builds working oversamplers.
    const auto channels = (size_t) juce::jlimit (1, 2, (int) newSpec.numChannels);
    const auto blockSize = (size_t) juce::jmax (1, (int) newSpec.maximumBlockSize);

    // The own oversampler is rebuilt whole on every call, its high-rate buffer is sized from it,
    // and its latency is kept in an atomic for oversamplingLatency.
    ownOversampler = std::make_unique<OverSampling>();
    ownOversampler->prepare ({ newSpec.sampleRate, (juce::uint32) blockSize, (juce::uint32) channels });
    ownHighRate.setSize ((int) channels, ownOversampler->getHighRateBlockSize());
    ownLatency.store (ownOversampler->getLatencyInSamples());

    // Entry e runs e two-times stages. Integer latency keeps the dry path,
    // which is delayed by whole samples, aligned with the wet.
    for (size_t e = 0; e < oversamplers.size(); ++e)
    {
        oversamplers[e] = std::make_unique<FrameworkOversampler> (channels, e, FrameworkOversampler::filterHalfBandFIREquiripple,
                                                                  true, true);
        oversamplers[e]->initProcessing (blockSize);
        oversamplers[e]->reset();
    }

    // The low shelf is a low-passed copy, and the high shelf and air band are high-passed copies;
    // addParallelBands adds each of them back to the signal.
    lowShelfFilter.setType (SVF::Type::lowPass);
    svfLowPass.setType (SVF::Type::lowPass);
    highShelfFilter.setType (SVF::Type::highPass);
    airFilter.setType (SVF::Type::highPass);
    svfHighPass.setType (SVF::Type::highPass);

    // Recorded last; prepareToPlay compares against this to skip a rebuild.
    oversamplerSpec = { newSpec.sampleRate, (juce::uint32) blockSize, (juce::uint32) channels };
}

void Vantor::prepareToPlay (const juce::dsp::ProcessSpec& newSpec)
{
    // A zero, negative, NaN or infinite rate falls back to 44100 Hz.
    const auto rate = newSpec.sampleRate > 0.0 && std::isfinite (newSpec.sampleRate) ? newSpec.sampleRate : 44100.0;
    const auto channels = (juce::uint32) juce::jlimit (1, 2, (int) newSpec.numChannels);
    const auto blockSize = (juce::uint32) juce::jmax (1, (int) newSpec.maximumBlockSize);
    const juce::dsp::ProcessSpec prepared { rate, blockSize, channels };

    // The oversamplers are rebuilt only when the rate, the block size or the channel count has
    // changed.
    if (oversamplerSpec.sampleRate != rate || oversamplerSpec.maximumBlockSize != blockSize
        || oversamplerSpec.numChannels != channels)
        prepareOversamplers (prepared);

    spec = prepared;
    numChannels = channels;
    stk.setSampleRate (rate);

    // The rate is truncated to a whole number first: 44100 gives a 20000 Hz cap, 48000 up to just
    // under 48001 gives 22000, and 88200 gives 40000. A stored low-pass corner above the cap is
    // pulled down to it.
    const auto wholeRate = (int) rate;
    lpfMaxFreq.store (wholeRate < 48000 ? 20000.0f : (wholeRate == 48000 ? 22000.0f : 40000.0f));
    if (control (Common::lowPassCorner) > lpfMaxFreq.load())
        storeControl (Common::lowPassCorner, lpfMaxFreq.load());

    for (auto* filter : { &iirLowPass, &iirHighPass, &diBell, &bellOne, &bellTwo })
        filter->prepare (spec, 0);

    for (auto* filter : { &lowShelfFilter, &highShelfFilter, &airFilter, &svfLowPass, &svfHighPass })
        filter->prepare (rate);

    // Both saturation stages use the clip cascade, and the DI stage uses the sine cascade.
    satStageOne.setStageType (Losset::StageType::clipCascade);
    satStageTwo.setStageType (Losset::StageType::clipCascade);
    diStage.setStageType (Losset::StageType::sineCascade);

    // The corner the stages start from is the one they last recorded; the
    // transformer control moves them to this module's own when re-applied.
    for (auto* stage : { &satStageOne, &satStageTwo, &diStage })
        stage->prepare (rate, VoicingModule::transformerCornerHz (control (transformerCorner)));

    // processWet cuts blocks into slices of spec.maximumBlockSize, the same length these scratch
    // buffers get, so each slice fits.
    dryBuffer.setSize ((int) channels, (int) blockSize);
    midBuffer.setSize (1, (int) blockSize);
    sideBuffer.setSize (1, (int) blockSize);
    latencyDelay.prepare (spec);

    // Entry e runs e two-times stages, so rates up to 48 kHz oversample 8x (entry 3), rates up to
    // 96 kHz 4x, and higher rates 2x.
    osIndex = rate <= 48000.0 ? 3 : (rate <= 96000.0 ? 2 : 1);
    frameworkLatency.store ((int) oversamplers[osIndex]->getLatencyInSamples());

    // This runs last so that every filter and stage gets its settings at the new rate.
    reapplyAllControls();
}

//==============================================================================
bool Vantor::acceptControl (int id, float& value) noexcept
{
    // The low-pass corner is capped at the rate's limit; every control is accepted.
    if (id == Common::lowPassCorner)
        value = std::min (value, lpfMaxFreq.load());

    return true;
}

void Vantor::applyControl (int id) noexcept
{
    switch (id)
    {
        case Common::lowPassCorner:
            // Both the IIR and the SVF take the corner, so switching the filter kind keeps the
            // same cutoff.
            iirLowPass.setFilterFreq (control (id), -1.0f);
            setCutoff (svfLowPass, control (id));
            break;
        case Common::highPassCorner:
            iirHighPass.setFilterFreq (control (id), -1.0f);
            setCutoff (svfHighPass, control (id));
            break;
        case Common::bypass:
        case channelMode:
        case isolate:
        case oversampling:
        case oversamplerKind:
            // Each of these changes what oversamplingLatency reports, so the dry path's delay is
            // set again.
            updateOS();
            break;
        case satAmount:
        {
            const auto amount = control (id);
            // The amount is split across the two stages: 0.009 gives 0.009 and 0, while 1.5 gives
            // 1 and 0.5.
            satStageOne.setVolume (std::min (amount, 1.0f));
            satStageTwo.setVolume (amount > 1.0f ? amount - 1.0f : 0.0f);
            break;
        }
        case lowBandGain:
            updateBellFilterOne();
            break;
        case lowBandFreq:
        case lowBandOn:
            // The band can run as a shelf or as a bell, so its frequency sets both the shelf
            // cutoff and the bell.
            setCutoff (lowShelfFilter, control (lowBandFreq));
            updateBellFilterOne();
            break;
        case highBandGain:
            updateBellFilterTwo();
            break;
        case highBandFreq:
        case highBandOn:
            setCutoff (highShelfFilter, control (highBandFreq));
            updateBellFilterTwo();
            break;
        case airOn:
        case airFreq:
            setCutoff (airFilter, control (airFreq));
            break;
        case lowPassOn:
            // Off only sets the bypass flag; OrvaneDIEngine still puts the IIR in its series.
            iirLowPass.bypass.store (! isOn (control (id)));
            break;
        case highPassOn:
            iirHighPass.bypass.store (! isOn (control (id)));
            break;
        case transformerCorner:
            applyTransformerCorner (control (id), { &satStageOne, &satStageTwo, &diStage });
            break;
        default:
            // Read by the audio path as it runs (or by nothing at all).
            break;
    }
}

void Vantor::setBoostEngine (bool on) noexcept
{
    // Sets the smoothRandom flag on all five IIR filters together.
    for (auto* filter : { &iirLowPass, &iirHighPass, &diBell, &bellOne, &bellTwo })
        filter->smoothRandom.store (on);
}

void Vantor::updateBellFilterOne() noexcept
{
    updateBellFilter (bellOne, lowBandGain, lowBandFreq);
}

void Vantor::updateBellFilterTwo() noexcept
{
    updateBellFilter (bellTwo, highBandGain, highBandFreq);
}

// The bell's gain follows the band's linear gain from 1 at -19 dB to 2.8 at
// +6 dB, and its quality sharpens steeply towards the top of that range.
void Vantor::updateBellFilter (MSIIR& bell, int gainId, int freqId) noexcept
{
    // lo ≈ 0.1122 (-19 dB) and hi ≈ 1.995 (+6 dB). At the low band's default gain 0.375893 the
    // position is about 0.14, the Q gain about 1.252, and the Q stays near 0.85 because 0.14^5.6
    // is about 0.00002. Only the position is clamped, so gains below lo give a Q gain under 1.
    const auto lo = std::pow (10.0f, -0.95f);
    const auto hi = std::pow (10.0f, 0.3f);
    const auto g = control (gainId);

    bell.setFilterFreq (control (freqId), -1.0f);
    bell.setQGain ((g - lo) * 1.8f / (hi - lo) + 1.0f, -1.0f);
    const auto position = juce::jlimit (0.0f, 1.0f, (g - lo) / (hi - lo));
    bell.setQValue (0.85f + 2.245f * std::pow (position, 5.6f), -1.0f);
    bell.updateCoefficients();
}

int Vantor::oversamplingLatency() const noexcept
{
    // Kinds 1 and 2 use the framework oversamplers and the own kind its own; any other kind
    // reports 0, as saturateOversampled then runs no oversampler.
    if (! isOn (control (oversampling)))
        return 0;

    const auto kind = control (oversamplerKind);

    if (kind == 1.0f || kind == 2.0f)
        return frameworkLatency.load();

    return kind == (float) ownOversamplerKind ? ownLatency.load() : 0;
}

int Vantor::getLatencySamples() const noexcept
{
    // While bypassed the module reports no latency.
    return isOn (control (Common::bypass)) ? 0 : oversamplingLatency();
}

void Vantor::updateOS() noexcept
{
    // While bypassed the dry path keeps the delay it had.
    if (isOn (control (Common::bypass)))
        return;

    // The delay is held below the delay line's capacity.
    latencyDelay.setDelay ((double) std::min (oversamplingLatency(), latencyDelay.getCapacity() - 1));
}

// The filter keeps its cut-off below the Nyquist frequency: the air band's
// corners lie above it at the lowest rates.
void Vantor::setCutoff (SVF& filter, double hz) noexcept
{
    filter.setCutoffFrequency (hz);
}

double Vantor::getStateVariableCutoff (StateVariableFilter which) const noexcept
{
    // Any other value gives 0.
    switch (which)
    {
        case lowShelfSVF:  return lowShelfFilter.getCutoffFrequency();
        case highShelfSVF: return highShelfFilter.getCutoffFrequency();
        case airSVF:       return airFilter.getCutoffFrequency();
        case lowPassSVF:   return svfLowPass.getCutoffFrequency();
        case highPassSVF:  return svfHighPass.getCutoffFrequency();
    }

    return 0.0;
}

namespace
{
// A buffer that refers to the block's channels: no copy and, for one or two
// channels, no allocation.
struct BufferView
{
    explicit BufferView (const juce::dsp::AudioBlock<double>& block)
    {
        // Only the first two channels are wrapped; any beyond them are ignored.
        for (size_t c = 0; c < std::min (block.getNumChannels(), pointers.size()); ++c)
            pointers[c] = block.getChannelPointer (c);

        buffer.setDataToReferTo (pointers.data(), (int) std::min (block.getNumChannels(), pointers.size()),
                                 (int) block.getNumSamples());
    }

    std::array<double*, 2> pointers {};
    juce::AudioBuffer<double> buffer;
};
} // namespace

//==============================================================================
void Vantor::processWet (juce::AudioBuffer<double>& buffer) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    // Pending control changes are applied once per block, before any sample is processed.
    applyChangedControls();

    // Only the prepared channel count is processed; any extra channels pass untouched.
    const auto channels = std::min ((size_t) buffer.getNumChannels(), numChannels);
    const auto total = (size_t) buffer.getNumSamples();

    // endsFinite below reads the last sample, which an empty block does not have.
    if (channels == 0 || total == 0)
        return;

    const Block whole = Block (buffer).getSubsetChannelBlock (0, channels);

    forEachSlice (total, (size_t) spec.maximumBlockSize,
                  [&] (size_t start, size_t length) { processSlice (whole.getSubBlock (start, length)); });

    // Snapping to zero runs once per block, after all slices are done.
    for (auto* filter : { &lowShelfFilter, &highShelfFilter, &airFilter, &svfLowPass, &svfHighPass })
        filter->snapToZero();

    if (! endsFinite (whole))
        clearFilterStates();
}

// A non-finite sample would stay in a recursive filter's state for good and
// silence everything after it; when a block ends that way, every state starts
// afresh so the next block is clean.
bool Vantor::endsFinite (const Block& block) noexcept
{
    // Only the last sample of each channel is checked.
    const auto last = block.getNumSamples() - 1;

    for (size_t c = 0; c < block.getNumChannels(); ++c)
        if (! std::isfinite (block.getSample ((int) c, (int) last)))
            return false;

    return true;
}

void Vantor::reset() noexcept
{
    // Smoothed coefficients jump to their targets before the states are cleared, so the restart
    // does not glide.
    for (auto* filter : { &iirLowPass, &iirHighPass, &diBell, &bellOne, &bellTwo })
        filter->jumpToTargets();

    clearFilterStates();

    for (auto* stage : { &satStageOne, &satStageTwo, &diStage })
        stage->reset();

    // All three drift clocks start over from zero.
    diDriftTime = diBellDriftTime = levelDriftTime = 0;
}

void Vantor::clearFilterStates() noexcept
{
    for (auto* filter : { &lowShelfFilter, &highShelfFilter, &airFilter, &svfLowPass, &svfHighPass })
        filter->reset();

    for (auto* filter : { &iirLowPass, &iirHighPass, &diBell, &bellOne, &bellTwo })
        filter->reset();

    for (auto& oversampler : oversamplers)
        oversampler->reset();

    // ownOversampler is dereferenced here, so prepareOversamplers must already have run.
    ownOversampler->reset();
    latencyDelay.reset();
}

void Vantor::processSlice (const Block& block) noexcept
{
    const auto n = block.getNumSamples();
    // Read once, so the saturation runs in only one of its two places during a slice.
    const auto satPosition = isOn (control (satBeforeDI));

    // Polarity is flipped before the dry copy, so dry and wet share the same polarity for the mix
    // and the delta.
    if (isOn (control (polarity)))
        block.negate();

    const auto dry = Block (dryBuffer).getSubsetChannelBlock (0, block.getNumChannels()).getSubBlock (0, n);
    // The copy is taken before drift, the DI bell and the gains, so the dry path holds the input
    // only.
    dry.copyFrom (block);

    if (isStereo (block) && isOn (control (Common::dualMono)))
        applyLevelDrift (block);

    diBell.process (block);

    applyGains (block, control (Common::inputGain), control (inputMSGain), 1.0f);

    if (satPosition)
        mainSaturation (block);

    processDIEngine (block);

    if (! satPosition)
        mainSaturation (block);

    applyGains (block, 1.0f, control (outputMSGain), control (Common::outputGain));

    // The dry copy is delayed only while oversampling is on, by the amount updateOS gave
    // latencyDelay.
    if (isOn (control (oversampling)))
    {
        BufferView dryView (dry);
        latencyDelay.process (dryView.buffer);
    }

    // With isolation on, the dry copy is cut down to the same isolated part, so the mix and the
    // delta compare like with like.
    if (isOn (control (mixMidSide)) && isOn (control (isolate)) && isStereo (block))
    {
        splitMidSide (dry, n, 1.0);
        recombine (dry, 1.0, 1.0, 1.0);
    }

    mixDryAndWet (block, dry);
}

bool Vantor::isStereo (const Block& block) const noexcept
{
    return numChannels >= 2 && block.getNumChannels() >= 2;
}

void Vantor::applyLevelDrift (const Block& block) noexcept
{
    // One clock serves both channels: after one channel steps, the next finds
    // no time elapsed and waits for the following period.
    for (size_t c = 0; c < block.getNumChannels(); ++c)
    {
        const auto time = now();

        if (elapsedMs (levelDriftTime, time) < levelDriftPeriodMs)
            continue;

        levelDriftTime = time;
        // With u below 0.01 the factor stays under 1.0003.
        const auto factor = (float) (1.0 + (double) drawDrift() * 0.03);
        block.getSingleChannelBlock (c).multiplyBy ((double) factor);
    }
}

// Input and output share this: the gain before, then the gain of the processed
// mid or side alone (or of everything between modes 0 and 1), then the gain
// after. The split and the sum take the outer gains in their passes.
void Vantor::applyGains (const Block& block, float before, float msGain, float after) noexcept
{
    const auto mode = control (channelMode);
    const auto whole = (int) std::trunc (mode);
    const auto scale = [&block] (float gain) {
        if (gain != 1.0f)
            block.multiplyBy ((double) gain);
    };

    // Below mode 0, with fewer than two channels, or above mode 2, the mid/side gain has no
    // effect.
    if (mode <= 0.0f || ! isStereo (block) || whole > sideMode)
    {
        scale (before);
        scale (after);
        return;
    }

    // Whole mode 0 covers values from just above 0 up to just under 1; there the mid/side gain
    // scales everything.
    if (whole == stereoMode)
    {
        scale (before);
        scale (msGain);
        scale (after);
        return;
    }

    // The gain before is folded into the split and the gain after into the sum. In mode 1 with
    // msGain 2, the mid doubles and the side keeps its level.
    splitMidSide (block, block.getNumSamples(), (double) before);
    recombine (block, whole == midMode ? (double) msGain : 1.0, whole == sideMode ? (double) msGain : 1.0, (double) after);
}

void Vantor::mainSaturation (const Block& block) noexcept
{
    if (isOn (control (oversampling)))
        processVantorMainSatWithOS (block);
    else
        processVantorMainSat (block);
}

void Vantor::processDIEngine (const Block& block) noexcept
{
    const auto n = block.getNumSamples();
    const auto whole = (int) std::trunc (control (channelMode));
    const auto stereo = isStereo (block);

    // Mode is truncated, so 0.5 runs the stereo path, and modes 1 and 2 run on the whole block
    // when there are fewer than two channels.
    if (whole == stereoMode || ((whole == midMode || whole == sideMode) && ! stereo))
    {
        OrvaneDIEngine (block);
        return;
    }

    // Any other truncated mode, such as -1 or 3, skips the DI engine entirely.
    if (whole != midMode && whole != sideMode)
        return;

    splitMidSide (block, n, 1.0);
    // Only the mid or only the side goes through the engine before the sum.
    OrvaneDIEngine (whole == midMode ? midBlock (n) : sideBlock (n));
    recombine (block, 1.0, 1.0, 1.0);
}

void Vantor::mixDryAndWet (const Block& block, const Block& dry) noexcept
{
    if (isOn (control (Common::deltaSolo)))
    {
        // Delta solo leaves the dry input minus the processed signal.
        block.replaceWithDifferenceOf (dry, block);
        return;
    }

    const auto mixValue = (double) control (Common::mix);

    // mix is the dry share: 0 keeps the wet signal only, and 0.25 gives 75% wet plus 25% dry.
    if (mixValue == 0.0)
        return;

    for (size_t c = 0; c < block.getNumChannels(); ++c)
    {
        auto* out = block.getChannelPointer (c);
        juce::FloatVectorOperations::multiply (out, 1.0 - mixValue, block.getNumSamples());
        juce::FloatVectorOperations::addWithMultiply (out, dry.getChannelPointer (c), mixValue, block.getNumSamples());
    }
}

//==============================================================================
// The mid and side scaled by their gains and summed back into left and right
// (or only the isolated part), then scaled by the gain after: the values that
// scaling, summing and scaling again in separate passes give. Two neighbouring
// samples side by side, each through the same steps.
void Vantor::recombineRun (const double* __restrict mid, const double* __restrict side, double* __restrict left,
                           double* __restrict right, size_t n, double midGain, double sideGain, double after,
                           Recombination form) noexcept
{
    const auto midGains = StereoLanes::both (midGain), sideGains = StereoLanes::both (sideGain);
    const auto afterGains = StereoLanes::both (after);
    size_t i = 0;

    switch (form)
    {
        case Recombination::sumAndDifference:
            // Pairs first, then the scalar loop takes the odd sample left over: n = 5 runs two
            // pair steps and one scalar step.
            for (; i + 2 <= n; i += 2)
            {
                const auto m = StereoLanes::loadPair (mid + i) * midGains, s = StereoLanes::loadPair (side + i) * sideGains;
                ((m + s) * afterGains).storePair (left + i);
                ((m - s) * afterGains).storePair (right + i);
            }

            for (; i < n; ++i)
            {
                const auto m = mid[i] * midGain, s = side[i] * sideGain;
                left[i] = (m + s) * after;
                right[i] = (m - s) * after;
            }
            break;
        case Recombination::sideIsolated:
            for (; i + 2 <= n; i += 2)
            {
                // The isolated side goes to the left channel as is and to the right channel
                // inverted.
                const auto s = StereoLanes::loadPair (side + i) * sideGains;
                (s * afterGains).storePair (left + i);
                (s.negated() * afterGains).storePair (right + i);
            }

            for (; i < n; ++i)
            {
                const auto s = side[i] * sideGain;
                left[i] = s * after;
                right[i] = -s * after;
            }
            break;
        case Recombination::midIsolated:
            for (; i + 2 <= n; i += 2)
            {
                // The isolated mid goes to both channels alike.
                const auto m = StereoLanes::loadPair (mid + i) * midGains * afterGains;
                m.storePair (left + i);
                m.storePair (right + i);
            }

            for (; i < n; ++i)
                left[i] = right[i] = mid[i] * midGain * after;
            break;
    }
}

// Two neighbouring samples side by side, each through the plain steps.
void Vantor::splitRun (const double* __restrict left, const double* __restrict right, double* __restrict mid,
                       double* __restrict side, size_t n, double gain) noexcept
{
    const auto gains = StereoLanes::both (gain), half = StereoLanes::both (0.5);
    size_t i = 0;

    for (; i + 2 <= n; i += 2)
    {
        // With gain 1, l = 1 and r = 0.5 give mid 0.75 and side 0.25, and summing them back gives
        // 1 and 0.5.
        const auto l = StereoLanes::loadPair (left + i) * gains, r = StereoLanes::loadPair (right + i) * gains;
        ((l + r) * half).roundedToFloat().storePair (mid + i);
        ((l - r) * half).storePair (side + i);
    }

    for (; i < n; ++i)
    {
        const auto l = left[i] * gain, r = right[i] * gain;
        // The mid is kept at single precision, as the voicing was tuned with.
        mid[i] = (double) (float) ((l + r) / 2.0);
        side[i] = (l - r) / 2.0;
    }
}

void Vantor::splitMidSide (const Block& block, size_t numSamples, double gain) noexcept
{
    // Needs two channels and writes numSamples samples into the shared mid and side buffers.
    splitRun (block.getChannelPointer (0), block.getChannelPointer (1), midBuffer.getWritePointer (0),
              sideBuffer.getWritePointer (0), numSamples, gain);
}

void Vantor::recombine (const Block& out, double midGain, double sideGain, double after) noexcept
{
    recombineFrom (midBuffer.getReadPointer (0), sideBuffer.getReadPointer (0), out, midGain, sideGain, after);
}

void Vantor::recombineFrom (const double* mid, const double* side, const Block& out, double midGain,
                            double sideGain, double after) noexcept
{
    const auto mode = control (channelMode);
    const auto isolated = isOn (control (isolate));
    // The mode is compared exactly, so mode 1.5 with isolation on still sums both parts.
    const auto form = mode == (float) sideMode && isolated ? Recombination::sideIsolated
                    : mode == (float) midMode && isolated  ? Recombination::midIsolated
                                                           : Recombination::sumAndDifference;
    recombineRun (mid, side, out.getChannelPointer (0), out.getChannelPointer (1), out.getNumSamples(),
                  midGain, sideGain, after, form);
}

Vantor::Block Vantor::midBlock (size_t numSamples) noexcept
{
    // A view into the shared buffer, whose contents change at the next split.
    return Block (midBuffer).getSubBlock (0, numSamples);
}

Vantor::Block Vantor::sideBlock (size_t numSamples) noexcept
{
    return Block (sideBuffer).getSubBlock (0, numSamples);
}

void Vantor::mixMidAndSide (const Block& mid, const Block& side, const Block& out) noexcept
{
    // Sums mid and side blocks supplied by the caller at unit gains.
    recombineFrom (mid.getChannelPointer (0), side.getChannelPointer (0), out, 1.0, 1.0, 1.0);
}

//==============================================================================
void Vantor::processLosset (const Block& b) noexcept
{
    // Runs the two saturation stages in series, stage one first.
    Losset::renderSeries ({ &satStageOne, &satStageTwo }, b);
}

void Vantor::processVantorMainSat (const Block& b) noexcept
{
    saturateChosenPart (b, &Vantor::saturateAtBaseRate);
}

void Vantor::processVantorMainSatWithOS (const Block& b) noexcept
{
    saturateChosenPart (b, &Vantor::saturateOversampled);
}

// From mode 1 on (with two channels) only the mid or the side is saturated,
// and the channels are summed back even when neither is. Both parts go to the
// saturation, which saturates only the chosen one: oversampled, the other part
// still passes the oversampler, so mid and side keep one delay.
void Vantor::saturateChosenPart (const Block& b, Saturation saturate) noexcept
{
    const auto mode = control (channelMode);

    // With fewer than two channels, or below mode 1, every channel is saturated as it is.
    if (! (mode >= 1.0f && isStereo (b)))
    {
        (this->*saturate) (b, 0, b.getNumChannels());
        return;
    }

    const auto n = b.getNumSamples();
    splitMidSide (b, n, 1.0);

    std::array<double*, 2> parts { midBuffer.getWritePointer (0), sideBuffer.getWritePointer (0) };
    const Block both (parts.data(), parts.size(), n);
    // Mode 1 saturates part 0 (mid) and mode 2 part 1 (side). Mode 1.5 gives a count of 0, so
    // nothing is saturated, yet both parts are still split, oversampled and summed back.
    const auto chosen = mode == (float) midMode || mode == (float) sideMode;
    (this->*saturate) (both, mode == (float) sideMode ? 1 : 0, chosen ? 1 : 0);

    recombine (b, 1.0, 1.0, 1.0);
}

void Vantor::saturateAtBaseRate (const Block& b, size_t first, size_t count) noexcept
{
    // A count of 0 skips the stages, and in the oversampled paths only the up and down passes run.
    if (count > 0)
        processLosset (b.getSubsetChannelBlock (first, count));
}

void Vantor::saturateOversampled (const Block& b, size_t first, size_t count) noexcept
{
    const auto kind = control (oversamplerKind);

    // Any other kind runs neither oversampler, so the signal is not saturated at all.
    if (kind == 1.0f || kind == 2.0f)
        oversampleWithFramework (b, first, count);
    else if (kind == (float) ownOversamplerKind)
        oversampleWithOwn (b, first, count);
}

void Vantor::oversampleWithFramework (const Block& b, size_t first, size_t count) noexcept
{
    auto& oversampler = *oversamplers[osIndex];
    // Saturates at the high rate, then writes the downsampled result back into the same memory
    // through the copied view.
    const auto high = oversampler.processSamplesUp (b);
    saturateAtBaseRate (high.getSubsetChannelBlock (0, b.getNumChannels()), first, count);
    auto out = b;
    oversampler.processSamplesDown (out);
}

void Vantor::oversampleWithOwn (const Block& b, size_t first, size_t count) noexcept
{
    BufferView view (b);
    ownOversampler->process (view.buffer, ownHighRate);
    // The high-rate block is read as exactly twice the base length.
    saturateAtBaseRate (Block (ownHighRate).getSubsetChannelBlock (0, b.getNumChannels()).getSubBlock (0, 2 * b.getNumSamples()),
                        first, count);
    ownOversampler->decimator (view.buffer, ownHighRate);
}

//==============================================================================
float Vantor::drawDrift() noexcept
{
    // nextInt (10000) gives 0 to 9999, so the result lies between 0 and 0.009999 in steps of
    // 0.000001.
    return (float) randomGenerator().nextInt (10000) / 10000.0f / 100.0f;
}

void Vantor::OrvaneDIEngine (const Block& b) noexcept
{
    driftDIEngine();
    driftDIBell();

    // Each band is a bell, a parallel shelf or nothing; the parallel bands and
    // the air band run together in one pass wherever no bell comes between.
    const auto lowKind = isOn (control (lowBandOn)) ? control (lowBandIsBell) : -1.0f;
    // The high band counts as on only above 0.5, while the low band counts as on at any nonzero
    // value. A kind of -1 means off, and an IsBell value other than 0 or 1 makes the band neither
    // a bell nor a shelf.
    const auto highKind = control (highBandOn) > 0.5f ? control (highBandIsBell) : -1.0f;
    const auto air = isOn (control (airOn));

    // The biquads that follow one another run as one series.
    MSIIR* series[3];
    size_t count = 0;

    // The SVF low- and high-pass filters run here on their own, ahead of the series, and are
    // skipped when switched off.
    if (isOn (control (stateVariableFilters)))
    {
        for (auto* filter : { isOn (control (lowPassOn)) ? &svfLowPass : nullptr,
                              isOn (control (highPassOn)) ? &svfHighPass : nullptr })
        {
            if (filter == nullptr)
                continue;

            if (b.getNumChannels() == 2)
                filter->processStereo (b.getChannelPointer (0), b.getChannelPointer (1), b.getNumSamples());
            else
                for (size_t c = 0; c < b.getNumChannels(); ++c)
                    filter->process (b.getChannelPointer (c), b.getNumSamples(), c);
        }
    }
    else
    {
        // The IIR filters always join the series; their on switches act through the bypass flags.
        series[count++] = &iirLowPass;
        series[count++] = &iirHighPass;
    }

    // The series holds at most three filters: two IIRs and the low bell.
    if (lowKind == 1.0f)
        series[count++] = &bellOne;

    if (highKind == 1.0f)
    {
        // A high bell splits the pass so the order stays low band, high bell, then air.
        MSIIR::processSeries (series, count, b);
        addParallelBands (b, lowKind == 0.0f, false, false);
        bellTwo.process (b);
        addParallelBands (b, false, false, air);
    }
    else if (b.getNumChannels() == 2 && (lowKind == 0.0f || highKind == 0.0f || air))
    {
        // The parallel bands ride on the series' loop.
        ParallelBandsStep bands (*this, parallelBandGains (lowKind == 0.0f, highKind == 0.0f, air));
        // Two channels with a shelf or the air band on: the parallel bands run within the series'
        // loop.
        MSIIR::processSeriesThen (series, count, b, bands);
        bands.finish();
    }
    else
    {
        MSIIR::processSeries (series, count, b);
        addParallelBands (b, lowKind == 0.0f, highKind == 0.0f, air);
    }

    // The DI stage runs last, on the filtered block.
    diStage.renderBlock (b);
}

// The DI stage's drive and the corners of the filters wander a little, each
// at its own slow pace.
void Vantor::driftDIEngine() noexcept
{
    const auto interval = (1.0 + 3.0 * (double) drawDrift()) * diDriftPeriodMs;
    const auto time = now();

    if ((double) elapsedMs (diDriftTime, time) < interval)
        return;

    // The DI stage's volume wanders from 0.04 to just under 0.048. f1 stays below 0.001 and raises
    // the low-pass corner and the high shelf by under 0.1%; f2 stays below 0.005 and raises the
    // high-pass corner and the low shelf by under 0.5%. These cutoffs replace the ones
    // applyControl set until the next control change or drift.
    const auto u1 = drawDrift(), u2 = drawDrift(), u3 = drawDrift();
    diStage.setVolume (0.04f * (1.0f + 20.0f * u1));

    const auto f1 = 0.1f * u2;
    iirLowPass.setFilterFreqRand (f1, 0.0f);
    setCutoff (svfLowPass, (double) control (Common::lowPassCorner) * (1.0 + (double) f1));
    setCutoff (highShelfFilter, (double) control (highBandFreq) * (1.0 + (double) f1));

    const auto f2 = 0.5f * u3;
    iirHighPass.setFilterFreqRand (f2, 0.0f);
    setCutoff (svfHighPass, (double) control (Common::highPassCorner) * (1.0 + (double) f2));
    setCutoff (lowShelfFilter, (double) control (lowBandFreq) * (1.0 + (double) f2));

    diDriftTime = time;
}

void Vantor::driftDIBell() noexcept
{
    const auto interval = (1.0 + 0.15 * (double) drawDrift()) * diBellDriftPeriodMs;
    const auto time = now();

    if ((double) elapsedMs (diBellDriftTime, time) < interval)
        return;

    // w lies between 1 and 1.0003 and scales the frequency, gain and Q together.
    const auto w = 1.0f + 0.03f * drawDrift();
    diBell.setFilterFreq (diBellBaseFreq * w, 0.0f);
    diBell.setQGain (std::pow (10.0f, 0.01f) * w, 0.0f);
    diBell.setQValue (diBellQ * w, 0.0f);
    diBellDriftTime = time;
}

// Each band adds its filter's response to the signal as it leaves the band
// before: the low shelf's low-pass, the high shelf's high-pass, the air band's
// high-pass, in this order.
Vantor::ParallelBandGains Vantor::parallelBandGains (bool lowShelf, bool highShelf, bool air) const noexcept
{
    // The shelf gains are the linear controls as they stand, and the air gain is converted from
    // dB. A band that is off gets 0 and a false flag.
    return { lowShelf ? (double) control (lowBandGain) : 0.0, highShelf ? (double) control (highBandGain) : 0.0,
             air ? (double) decibelsToGainFloored (control (airGainDb)) : 0.0, lowShelf, highShelf, air };
}

void Vantor::addParallelBands (const Block& block, bool lowShelf, bool highShelf, bool air) noexcept
{
    // With no band on, the filters are not stepped at all and keep their states.
    if (! (lowShelf || highShelf || air))
        return;

    const auto gains = parallelBandGains (lowShelf, highShelf, air);

    if (block.getNumChannels() == 2)
    {
        ParallelBandsStep step (*this, gains);
        auto* left = block.getChannelPointer (0);
        auto* right = block.getChannelPointer (1);

        // Both channels step together, one sample pair at a time.
        for (size_t i = 0; i < block.getNumSamples(); ++i)
            step (StereoLanes::load (left + i, right + i)).store (left + i, right + i);

        step.finish();
        return;
    }

    for (size_t c = 0; c < block.getNumChannels(); ++c)
    {
        auto* samples = block.getChannelPointer (c);

        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            // Each band filters the signal as the band before left it, so the high shelf hears the
            // low shelf's addition.
            auto x = samples[i];

            if (lowShelf)
                x += gains.low * lowShelfFilter.processSample (c, x);
            if (highShelf)
                x += gains.high * highShelfFilter.processSample (c, x);
            if (air)
                x += gains.air * airFilter.processSample (c, x);

            samples[i] = x;
        }
    }
}

// The parallel bands on both channels at once, in two lanes: the same
// operations in the same order on each channel as the one-channel loop.
Vantor::ParallelBandsStep::ParallelBandsStep (Vantor& owner, const ParallelBandGains& gains) noexcept
    : low (owner.lowShelfFilter), high (owner.highShelfFilter), airBand (owner.airFilter),
      lowGains (StereoLanes::both (gains.low)), highGains (StereoLanes::both (gains.high)),
      airGains (StereoLanes::both (gains.air)), lowOn (gains.lowOn), highOn (gains.highOn), airOn (gains.airOn)
{
}

// Applies the enabled bands in the same order as the one-channel loop.
forcedinline StereoLanes Vantor::ParallelBandsStep::operator() (StereoLanes x) noexcept
{
    if (lowOn)
        x += lowGains * low.step (x);
    if (highOn)
        x += highGains * high.step (x);
    if (airOn)
        x += airGains * airBand.step (x);

    return x;
}

void Vantor::ParallelBandsStep::finish() noexcept
{
    // finish is called on all three filters, whether or not each one ran.
    low.finish();
    high.finish();
    airBand.finish();
}

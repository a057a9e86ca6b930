#include "voicing/Dravik.h"
#include "dsp/FrameCopy.h"
#include "dsp/Slices.h"
#include "dsp/StereoLanes.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace Common = VoicingIds;

const std::vector<VoicingModule::ControlSlot> dravikSlots {
    { Dravik::sideChainHighPass, 0.5f },
    { Common::outputGain, 0.0f },
    { Common::inputGain, 0.0f },
    { Common::mix, 0.0f },
    { Common::bypass, 0.0f },
    { Dravik::wetPolarity, 0.0f },
    { Dravik::mixedPolarity, 0.0f },
    { Dravik::threshold, 0.0f },
    { Dravik::ratio, 1.0f },
    { Dravik::attackTime, 0.022841f },
    { Dravik::releaseTime, 0.081001f },
    { Dravik::range, 50.0f },
    { Dravik::knee, 0.0f },
    { Dravik::listen, 0.0f },
    { Dravik::modernVintage, 0.0f },
    { Dravik::inEq1Gain, 0.0f },
    { Dravik::inEq1Freq, 45.0f },
    { Dravik::inEq2Gain, 0.0f },
    { Dravik::inEq2Freq, 9000.0f },
    { Dravik::scEq1Gain, 0.0f },
    { Dravik::scEq1Freq, 45.0f },
    { Dravik::scEq2Gain, 0.0f },
    { Dravik::scEq2Freq, 9000.0f },
    { Dravik::autoRelease, 1.0f },
    { Dravik::autoAttack, 1.0f },
    { Dravik::masterGain, 1.0f },
    { Dravik::inClass, 0.0f },
    { Dravik::outClass, 0.0f },
    { Dravik::link, 1.0f },
    { Dravik::inEq1Mode, 0.0f },
    { Dravik::inEq2Mode, 0.0f },
    { Dravik::scEq1Mode, 0.0f },
    { Dravik::scEq2Mode, 0.0f },
    { Dravik::clipperThreshold, 0.0f },
    { Common::o2Amount, 0.0f },
    { Dravik::clipperPosition, 1.0f },
    { Dravik::expander, 0.0f },
    { Dravik::oversampling, 0.0f },
    { Dravik::oversamplerKind, 1.0f },
    { Dravik::sideChainButton, 0.0f },
    { Dravik::pressure, 10.0f },
    { Dravik::meterMode, 0.0f },
    { Dravik::theme, 0.0f },
    { Common::deltaSolo, 0.0f },
    { Dravik::inEq1On, 0.0f },
    { Dravik::inEq2On, 0.0f },
    { Dravik::scEq1On, 0.0f },
    { Dravik::scEq2On, 0.0f },
    { Dravik::infoDump, 0.0f },
    { Dravik::bwLimiterOn, 0.0f },
    { Dravik::bwLimiterThreshold, 0.0f },
    { Dravik::diMidSide, 0.0f },
    { Dravik::soloMidSide, 0.0f },
    { Common::soulAmount, 100.0f },
    { Dravik::mixPosition, 0.0f },
    { Dravik::scFilterOrder, 1.0f },
    { Dravik::clipMeterUnit, 0.0f },
    { Dravik::mixingRule, 0.0f },
    { Dravik::autoAttackSpeed, 0.0f },
    { Dravik::autoReleaseSpeed, 0.0f },
    { Dravik::inTrim, 0.0f },
    { Dravik::outTrim, 0.0f },
    { Dravik::o2Position, 1.0f },
    { Common::transformerCorner, 0.0f },
    { Dravik::linkPercent, 100.0f },
    { Dravik::attackGroove, 1.0f },
    { Dravik::releaseGroove, 1.0f },
};

// The peaks of an equaliser group sharpen with its gain across this range.
constexpr float peakQMin = 0.84945f;
constexpr float peakQMax = 2.002f;
constexpr float bandPassQ = 0.4f;

// The side-chain high-pass runs only from this corner up.
constexpr float sideChainHighPassFloorHz = 10.0f;
constexpr double clipperReleaseMs = 10.0;

bool isOn (float value) noexcept { return value != 0.0f; }

float decibelsToGain (float db) noexcept
{
    return juce::Decibels::decibelsToGain (db, -100.0f);
}

// The automatic attack and release run from 0.045 to 1.8 times their crest
// times as the speed control goes from -10 to 10.
float autoSpeedFactor (float speed) noexcept
{
    return ((speed + 10.0f) * 1.95f / 20.0f + 0.05f) * 0.9f;
}
} // namespace

Dravik::EqGroupFilters::EqGroupFilters (MSIIR::FilterType shelfType, float shelfQuality, int gain, int freq,
                                        int on, int mode)
    : filters { MSIIR { shelfType }, MSIIR { MSIIR::bandPass }, MSIIR { MSIIR::peak }, MSIIR { MSIIR::peak } },
      shelfQ (shelfQuality),
      gainId (gain),
      freqId (freq),
      onId (on),
      modeId (mode)
{
}

Dravik::Dravik (DCBlockerCorner* sharedCorner)
    : VoicingModule (VoicingIds::dravikSelector, dravikSlots),
      compressor (std::make_unique<MCompressor<double>>()),
      eqGroups { {
          { MSIIR::lowShelf, 0.907f, inEq1Gain, inEq1Freq, inEq1On, inEq1Mode },
          { MSIIR::highShelf, 0.707f, inEq2Gain, inEq2Freq, inEq2On, inEq2Mode },
          { MSIIR::lowShelf, 0.707f, scEq1Gain, scEq1Freq, scEq1On, scEq1Mode },
          { MSIIR::highShelf, 0.707f, scEq2Gain, scEq2Freq, scEq2On, scEq2Mode },
      } },
      driftClock ([] { return (juce::int64) juce::Time::getMillisecondCounterHiRes(); })
{
    for (auto& s : stages)
        s = std::make_unique<Losset> (&rateHolder, sharedCorner);

    // Ready to process at the default spec even before a host prepares it.
    prepareToPlay (spec);
}

Dravik::~Dravik() = default;

void Dravik::setDriftClock (DriftClock newClock)
{
    driftClock = std::move (newClock);
}

const MSIIR& Dravik::getEqFilter (EqGroup group, EqFilter filter) const noexcept
{
    return eqGroups[(size_t) group].filters[(size_t) filter];
}

//==============================================================================
void Dravik::prepareToPlay (const juce::dsp::ProcessSpec& newSpec)
{
    const auto rate = newSpec.sampleRate > 0.0 && std::isfinite (newSpec.sampleRate) ? newSpec.sampleRate : 44100.0;
    const auto channels = (juce::uint32) juce::jlimit (1, 2, (int) newSpec.numChannels);
    const auto blockSize = (juce::uint32) juce::jmax (1, (int) newSpec.maximumBlockSize);

    spec = { rate, blockSize, channels };
    numChannels = channels;
    rateHolder.setSampleRate (rate);

    prepareStages (rate);

    sideChainHighPassFilter.prepare (spec, 0);

    for (auto& group : eqGroups)
    {
        for (auto& filter : group.filters)
            filter.prepare (spec, 0);

        group.band.setSize ((int) channels, (int) blockSize);
    }

    compressor->prepare (spec);
    sideChainTpt.setType (TptFilter::Type::highPass);
    sideChainTpt.prepare (rate);

    for (auto* buffer : { &workBuffer, &sideChainBuffer, &o2BufferA, &o2BufferB })
        buffer->setSize ((int) channels, (int) blockSize);

    crestKey.setSize (1, (int) blockSize);

    reapplyAllControls();
}

void Dravik::reset() noexcept
{
    for (auto& s : stages)
        s->reset();

    clipper.reset();
    compressor->reset();
    sideChainTpt.reset();
    sideChainHighPassFilter.restart();

    for (auto& group : eqGroups)
        for (auto& filter : group.filters)
            filter.restart();

    lastSaturationDrift = lastEqDrift = -1.0f;
    saturationDriftTime = eqDriftTime = 0;
}

void Dravik::prepareStages (double rate)
{
    using Type = Losset::StageType;

    for (auto which : { inputClip, outputClip, soulClip, o2Clip0, o2Clip1 })
        stage (which).setStageType (Type::clipCascade);

    for (auto which : { inputSine, outputSine, soulSine, o2Sine2, o2Sine3 })
        stage (which).setStageType (Type::sineCascade);

    // The O2 stages are left unprepared: their volumes follow the Soul and O2
    // amounts at once, without a ramp.
    const auto corner = VoicingModule::transformerCornerHz (control (Common::transformerCorner));

    for (auto which : { inputSine, inputClip, outputSine, outputClip, soulSine, soulClip })
        stage (which).prepare (rate, corner);

    clipper.setRelease (clipperReleaseMs);
    clipper.prepare (spec);
}

//==============================================================================
bool Dravik::acceptControl (int id, float&) noexcept
{
    // The side-chain switch and the information dump are no controls of this module.
    return id != sideChainButton && id != infoDump;
}

void Dravik::applyControl (int id) noexcept
{
    switch (id)
    {
        case sideChainHighPass:
            retuneSideChainHighPass();
            break;
        case Common::inputGain:
            updateInputDrive();
            break;
        case Common::outputGain:
            updateOutputDrive();
            break;
        case threshold:
            compressor->setThreshold ((double) control (id));
            break;
        case ratio:
            compressor->setRatio (std::max (1.0, (double) control (id)));
            break;
        case attackTime:
            compressor->setAttack ((double) control (id) * 1000.0);
            break;
        case releaseTime:
            compressor->setRelease ((double) control (id) * 1000.0);
            break;
        case range:
            compressor->setRange ((double) control (id));
            break;
        case knee:
            compressor->setKnee ((double) control (id));
            break;
        case autoRelease:
            compressor->getDetector().setAutoRelease (isOn (control (id)));
            compressor->setRelease ((double) control (releaseTime) * 1000.0);
            break;
        case autoAttack:
            compressor->getDetector().setAutoAttack (isOn (control (id)));
            compressor->setAttack ((double) control (attackTime) * 1000.0);
            break;
        case clipperThreshold:
            clipper.setThreshold ((double) control (id));
            break;
        case Common::o2Amount:
            updateO2Saturation (control (id));
            updateO2MakeUp();
            break;
        case Common::soulAmount:
            updateSoul ((double) control (id));
            updateO2Saturation (control (Common::o2Amount));
            updateO2MakeUp();
            break;
        case expander:
            compressor->setOpMode (control (id) == 1.0f ? MCompressor<double>::OpMode::expander
                                                        : MCompressor<double>::OpMode::compressor);
            break;
        case pressure:
            compressor->getDetector().setTauFactor (control (id) * 900.0f / 10.0f + 100.0f);
            break;
        case autoAttackSpeed:
            compressor->getDetector().setAutoAttackFactor (autoSpeedFactor (control (id)));
            break;
        case autoReleaseSpeed:
            compressor->getDetector().setAutoReleaseFactor (autoSpeedFactor (control (id)));
            break;
        case Common::transformerCorner:
        {
            const auto fc = transformerCornerHz (control (id));

            for (auto& s : stages)
                s->setDCBlockerHpfFreq (fc);

            break;
        }
        case attackGroove:
            compressor->setRandomAttack (isOn (control (id)));
            break;
        case releaseGroove:
            compressor->setRandomRelease (isOn (control (id)));
            break;
        default:
            if (auto* group = eqGroupFor (id))
                retuneEqGroup (*group);

            // Everything else is read by the audio path as it runs (or by nothing at all).
            break;
    }
}

void Dravik::setBoostEngine (bool on) noexcept
{
    sideChainHighPassFilter.smoothRandom.store (on);

    for (auto& group : eqGroups)
        for (auto& filter : group.filters)
            filter.smoothRandom.store (on);
}

Dravik::EqGroupFilters* Dravik::eqGroupFor (int id) noexcept
{
    for (auto& group : eqGroups)
        if (id == group.gainId || id == group.freqId)
            return &group;

    return nullptr;
}

//==============================================================================
void Dravik::retuneSideChainHighPass() noexcept
{
    const auto f = control (sideChainHighPass);
    sideChainTpt.setCutoffFrequency ((double) f);
    sideChainHighPassFilter.setFilterFreq (f, -1.0f);
    sideChainHighPassFilter.setQValue (0.5f, -1.0f);
    sideChainHighPassFilter.setQGain (1.0f, -1.0f);
    sideChainHighPassFilter.updateCoefficients();
}

void Dravik::updateInputDrive() noexcept
{
    setDriveVolumes (control (Common::inputGain), 12.0f, inputSine, inputClip);
}

// A negative output drive is kept for the gain but leaves the stages as they are.
void Dravik::updateOutputDrive() noexcept
{
    const auto value = control (Common::outputGain);

    if (value >= 0.0f)
        setDriveVolumes (value, 24.0f, outputSine, outputClip);
}

// The sine stage's volume follows the drive; the clip stage's grows
// exponentially with it from 0 at no drive.
void Dravik::setDriveVolumes (float value, float divisor, Stage sine, Stage clip) noexcept
{
    auto a = value * 0.6f / divisor;

    if (a < 0.001f)
        a = 0.0f;

    stage (sine).setVolume (a);
    stage (clip).setVolume (0.1f * std::pow (6.0f, a - 0.5f) - 0.0408248f);
}

// A group boosts or cuts around its frequency with its gain: the shelf by
// 1 + G, the peaks by a deep narrow cut and a shallow boost an octave's
// quality apart.
void Dravik::retuneEqGroup (EqGroupFilters& group) noexcept
{
    const auto f = control (group.freqId);
    const auto g = control (group.gainId);
    const auto firstPeakQ = peakQMin + (peakQMax - peakQMin) * g / 1.2f;

    const auto retune = [f] (MSIIR& filter, float q, float gain) {
        filter.setFilterFreq (f, -1.0f);
        filter.setQValue (q, -1.0f);
        filter.setQGain (gain, -1.0f);
        filter.updateCoefficients();
    };

    retune (group.filters[shelf], group.shelfQ, 1.0f + g);
    retune (group.filters[bandPass], bandPassQ, 1.0f);
    retune (group.filters[firstPeak], firstPeakQ, 1.0f - g * 0.6f / 1.2f);
    retune (group.filters[secondPeak], 2.0f * firstPeakQ, 1.0f + g * (1.2f - 1.0f) / 1.2f);
}

void Dravik::updateSoul (double soul) noexcept
{
    stage (soulSine).setVolume ((float) (0.1 * soul / 100.0));
    stage (soulClip).setVolume ((float) (soul * 0.08 / 100.0));
}

// The O2 pair differ only in that one chain's stages get up to 0.22 more
// volume than the Soul stages: their difference is the extra saturation.
void Dravik::updateO2Saturation (float o2) noexcept
{
    const auto d = o2 * 150.0f;
    const auto a = stage (soulClip).getVolume();
    const auto b = stage (soulSine).getVolume();

    stage (o2Clip0).setVolume (a);
    stage (o2Sine2).setVolume (b);
    stage (o2Clip1).setVolume (((a + 0.22f) - a) * d / 150.0f + a);
    stage (o2Sine3).setVolume (((0.22f + b) - b) * d / 150.0f + b);
}

void Dravik::updateO2MakeUp() noexcept
{
    const auto m = 2.5f * control (Common::o2Amount);
    o2MakeUp = m < 100.0f ? std::pow (10.0f, -0.05f * m) : 0.0f;
}

//==============================================================================
Dravik::Block Dravik::prepared (juce::AudioBuffer<double>& buffer, size_t channels, size_t numSamples) noexcept
{
    return Block (buffer).getSubsetChannelBlock (0, channels).getSubBlock (0, numSamples);
}

void Dravik::renderStage (Losset& s, const Block& block) noexcept
{
    if (block.getNumChannels() == 2)
    {
        s.renderBlock (block.getChannelPointer (0), block.getChannelPointer (1), (int) block.getNumSamples());
        return;
    }

    for (size_t c = 0; c < block.getNumChannels(); ++c)
        s.renderBlock (block.getChannelPointer (c), (int) block.getNumSamples(), (int) c);
}

void Dravik::processWet (juce::AudioBuffer<double>& buffer) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    applyChangedControls();

    const auto channels = std::min ((size_t) buffer.getNumChannels(), numChannels);
    const auto total = (size_t) buffer.getNumSamples();

    if (channels == 0 || total == 0)
        return;

    const Block whole = Block (buffer).getSubsetChannelBlock (0, channels);

    // One bad sample would stay in the stages' DC blockers and the filters for
    // good; as silence it passes like any other.
    for (size_t c = 0; c < channels; ++c)
        FrameCopy::zeroNonFinite (whole.getChannelPointer (c), (int) total);

    forEachSlice (total, (size_t) spec.maximumBlockSize,
                  [&] (size_t start, size_t length) { processSlice (whole.getSubBlock (start, length)); });

    sideChainTpt.snapToZero();
}

void Dravik::processSlice (const Block& io) noexcept
{
    const auto n = io.getNumSamples();
    const auto channels = io.getNumChannels();
    const auto work = prepared (workBuffer, channels, n);
    const auto key = prepared (sideChainBuffer, channels, n);

    // The key is a copy of the input, and the input drive's gain rides on the
    // copy into the work block: one pass makes both, two samples at a time.
    const auto inputGain = (double) decibelsToGain (control (Common::inputGain));
    const auto gains = StereoLanes::both (inputGain);

    for (size_t c = 0; c < channels; ++c)
    {
        const auto* x = io.getChannelPointer (c);
        auto* k = key.getChannelPointer (c);
        auto* w = work.getChannelPointer (c);
        size_t i = 0;

        for (; i + 2 <= n; i += 2)
        {
            const auto pair = StereoLanes::loadPair (x + i);
            pair.storePair (k + i);
            (pair * gains).storePair (w + i);
        }

        for (; i < n; ++i)
        {
            k[i] = x[i];
            w[i] = x[i] * inputGain;
        }
    }

    distort (work, control (inClass), inputSine, inputClip);
    filterSideChain (key);
    applyEqGroups (work, key, n);
    linkSideChain (key);
    compress (work, key);
    applySoul (work);
    driftSaturation();
    driftEqualisers();

    auto clipped = work;
    clipper.process (juce::dsp::ProcessContextReplacing<double> (clipped));

    gainDistortion (work, control (Common::outputGain), control (outClass), outputSine, outputClip);

    // The master gain and the output trim ride on the block's last pass: the
    // mix, or the O2 saturation that follows it (the mix then scaling by 1,
    // which changes nothing).
    const OutputGains output { (double) decibelsToGain (control (masterGain)),
                               (double) decibelsToGain (control (outTrim)) };

    if (isOn (control (o2Position)))
    {
        mixDryAndWet (io, work, { 1.0, 1.0 });
        processO2Saturations (io, output);
    }
    else
    {
        mixDryAndWet (io, work, output);
    }
}

// The drive sets the gain in dB and, through its handler, the stage volumes:
// one control pushes the level and the saturation together.
void Dravik::gainDistortion (const Block& work, float gainDb, float stageClass, Stage sine, Stage clip) noexcept
{
    work.multiplyBy ((double) decibelsToGain (gainDb));

    distort (work, stageClass, sine, clip);
}

void Dravik::distort (const Block& work, float stageClass, Stage sine, Stage clip) noexcept
{
    switch ((int) stageClass)
    {
        case 1: renderStage (stage (sine), work); break;
        case 2: renderStage (stage (clip), work); break;
        default: break;
    }
}

void Dravik::filterSideChain (const Block& key) noexcept
{
    if (control (sideChainHighPass) < sideChainHighPassFloorHz)
        return;

    if (! isOn (control (scFilterOrder)))
    {
        sideChainHighPassFilter.process (key);
        return;
    }

    if (key.getNumChannels() == 2)
        sideChainTpt.processStereo (key.getChannelPointer (0), key.getChannelPointer (1), key.getNumSamples());
    else
        for (size_t c = 0; c < key.getNumChannels(); ++c)
            sideChainTpt.process (key.getChannelPointer (c), key.getNumSamples(), c);
}

// Every group's band is taken from the signal as it arrives, before any group
// acts; then each group that is on shelves, adds its band or peaks its target.
// A band that no group adds, or adds at a gain of 0, is not worked out; its
// filter starts afresh when it is next needed.
void Dravik::applyEqGroups (const Block& work, const Block& key, size_t numSamples) noexcept
{
    const auto targetOf = [&] (size_t index) { return index < sideChainEq1 ? work : key; };

    for (size_t index = 0; index < eqGroups.size(); ++index)
    {
        auto& group = eqGroups[index];

        if (! addsBand (group))
        {
            group.bandIdle = true;
            continue;
        }

        if (group.bandIdle)
        {
            group.filters[bandPass].reset();
            group.bandIdle = false;
        }

        const auto band = prepared (group.band, work.getNumChannels(), numSamples);
        band.copyFrom (targetOf (index));
        group.filters[bandPass].process (band);
        band.multiplyBy ((double) control (group.gainId));
    }

    // The filters that follow one another on one target run as one series,
    // their recursions overlapping; an added band or another target ends it.
    MSIIR* series[2 * numEqGroups];
    size_t count = 0;
    auto seriesTarget = work;

    const auto runSeries = [&]
    {
        MSIIR::processSeries (series, count, seriesTarget);
        count = 0;
    };

    for (size_t index = 0; index < eqGroups.size(); ++index)
    {
        auto& group = eqGroups[index];

        if (! isOn (control (group.onId)))
            continue;

        const auto target = targetOf (index);
        const auto mode = control (group.modeId);

        if (target.getChannelPointer (0) != seriesTarget.getChannelPointer (0))
            runSeries();

        seriesTarget = target;

        if (mode == 0.0f)
        {
            series[count++] = &group.filters[shelf];
        }
        else if (mode == 1.0f)
        {
            runSeries();

            if (! group.bandIdle)
                target.add (prepared (group.band, target.getNumChannels(), numSamples));
        }
        else if (mode == 2.0f)
        {
            series[count++] = &group.filters[firstPeak];
            series[count++] = &group.filters[secondPeak];
        }
    }

    runSeries();
}

bool Dravik::addsBand (const EqGroupFilters& group) const noexcept
{
    return isOn (control (group.onId)) && control (group.modeId) == 1.0f && control (group.gainId) != 0.0f;
}

// The crest analysis's mean of the key comes out of the link's pass when both run.
void Dravik::linkSideChain (const Block& key) noexcept
{
    crestKeyLinked = false;

    if (! isOn (control (link)) || key.getNumChannels() != 2)
        return;

    crestKeyLinked = automaticTimes();
    linkChannels (key.getChannelPointer (0), key.getChannelPointer (1), key.getNumSamples(),
                  (double) (control (linkPercent) / 100.0f), crestKeyLinked ? crestKey.getWritePointer (0) : nullptr);
}

bool Dravik::automaticTimes() const noexcept
{
    return isOn (control (autoAttack)) || isOn (control (autoRelease));
}

// Each channel moves the share of the way towards the two channels' mean. Two
// samples of a channel side by side; halving is exact, as a multiply or a division.
// The linked channels' mean, (left + right) * 0.5 as an add and a scaling pass
// give it, comes out of the same pass where asked for.
void Dravik::linkChannels (double* s0, double* s1, size_t n, double p, double* mean) noexcept
{
    const auto share = StereoLanes::both (p), one = StereoLanes::both (1.0), half = StereoLanes::both (0.5);
    size_t i = 0;

    for (; i + 2 <= n; i += 2)
    {
        const auto a = StereoLanes::loadPair (s0 + i) + one;
        const auto b = StereoLanes::loadPair (s1 + i) + one;
        const auto m = (a + b) * half;
        const auto linkedA = share * (m - a) + a - one;
        const auto linkedB = share * (m - b) + b - one;
        linkedA.storePair (s0 + i);
        linkedB.storePair (s1 + i);

        if (mean != nullptr)
            ((linkedA + linkedB) * half).storePair (mean + i);
    }

    for (; i < n; ++i)
    {
        const auto a = s0[i] + 1.0;
        const auto b = s1[i] + 1.0;
        const auto m = (a + b) / 2.0;
        s0[i] = p * (m - a) + a - 1.0;
        s1[i] = p * (m - b) + b - 1.0;

        if (mean != nullptr)
            mean[i] = (s0[i] + s1[i]) * 0.5;
    }
}

void Dravik::compress (const Block& work, const Block& key) noexcept
{
    auto& detector = compressor->getDetector();
    const auto automaticAttack = isOn (control (autoAttack));
    const auto automaticRelease = isOn (control (autoRelease));
    detector.setAutoAttack (automaticAttack);
    detector.setAutoRelease (automaticRelease);
    compressor->beginBlock();

    const auto n = key.getNumSamples();
    const auto channels = key.getNumChannels();

    if (automaticAttack || automaticRelease)
    {
        // The crest analysis hears the mean of the key's channels.
        auto* mean = crestKey.getWritePointer (0);

        if (! crestKeyLinked)
        {
            const auto* first = key.getChannelPointer (0);
            std::copy (first, first + n, mean);

            if (channels > 1)
            {
                for (size_t c = 1; c < channels; ++c)
                    juce::FloatVectorOperations::add (mean, key.getChannelPointer (c), (int) n);

                juce::FloatVectorOperations::multiply (mean, (double) (1.0f / (float) channels), (int) n);
            }
        }

        detector.processCrestFactor (mean, (int) n);
    }

    // Two channels run their detectors side by side, with the results of two
    // one-channel calls.
    if (channels == 2)
    {
        const double* keys[] { key.getChannelPointer (0), key.getChannelPointer (1) };
        double* samples[] { work.getChannelPointer (0), work.getChannelPointer (1) };
        compressor->processStereoBlockWithSideChain (keys, samples, (int) n);
        return;
    }

    for (size_t c = 0; c < channels; ++c)
        compressor->processBlockWithSideChain ((int) c, key.getChannelPointer (c), work.getChannelPointer (c), (int) n);
}

// The Soul stage colours, and its make-up takes back the level it adds.
void Dravik::applySoul (const Block& work) noexcept
{
    renderStage (stage (soulSine), work);

    const auto v = control (Common::soulAmount) * 0.3f / 100.0f - 0.1f;
    work.multiplyBy ((double) decibelsToGain (-v));
}

void Dravik::mixDryAndWet (const Block& io, const Block& work, OutputGains output) const noexcept
{
    const auto dryShare = (double) control (Common::mix);

    for (size_t c = 0; c < io.getNumChannels(); ++c)
        mixAndScale (io.getChannelPointer (c), work.getChannelPointer (c), io.getNumSamples(), dryShare, output);
}

// Two samples side by side, each through the plain steps: the mix, then the
// master gain, then the trim.
void Dravik::mixAndScale (double* out, const double* wet, size_t n, double dryShare, OutputGains output) noexcept
{
    const auto wetShare = 1.0 - dryShare;
    const auto dry = StereoLanes::both (dryShare), wetLanes = StereoLanes::both (wetShare);
    const auto master = StereoLanes::both (output.master), trim = StereoLanes::both (output.trim);
    size_t i = 0;

    for (; i + 2 <= n; i += 2)
    {
        const auto mixed = wetLanes * StereoLanes::loadPair (wet + i)
                           + dry * StereoLanes::loadPair (out + i);
        (mixed * master * trim).storePair (out + i);
    }

    for (; i < n; ++i)
        out[i] = (wetShare * wet[i] + dryShare * out[i]) * output.master * output.trim;
}

// As mixAndScale(), the O2 chains' difference added at its make-up gain.
void Dravik::addAndScale (double* out, const double* more, const double* less, size_t n, double makeUp,
                          OutputGains output) noexcept
{
    const auto makeUpLanes = StereoLanes::both (makeUp);
    const auto master = StereoLanes::both (output.master), trim = StereoLanes::both (output.trim);
    size_t i = 0;

    for (; i + 2 <= n; i += 2)
    {
        const auto difference = StereoLanes::loadPair (more + i) - StereoLanes::loadPair (less + i);
        const auto added = StereoLanes::loadPair (out + i) + difference * makeUpLanes;
        (added * master * trim).storePair (out + i);
    }

    for (; i < n; ++i)
        out[i] = (out[i] + (more[i] - less[i]) * makeUp) * output.master * output.trim;
}

void Dravik::processO2Saturations (const Block& io, OutputGains output) noexcept
{
    const auto n = io.getNumSamples();
    const auto channels = io.getNumChannels();
    const auto a = prepared (o2BufferA, channels, n);
    const auto b = prepared (o2BufferB, channels, n);
    a.copyFrom (io);
    b.copyFrom (io);

    // Each chain's stages in order; the chains' second stages together, so
    // that their recursions run side by side.
    renderStage (stage (o2Clip1), a);
    renderStage (stage (o2Clip0), b);

    if (channels == 2)
    {
        double* const more[] { a.getChannelPointer (0), a.getChannelPointer (1) };
        double* const less[] { b.getChannelPointer (0), b.getChannelPointer (1) };
        Losset::renderBlocks (stage (o2Sine3), more, stage (o2Sine2), less, (int) n);
    }
    else
    {
        renderStage (stage (o2Sine3), a);
        renderStage (stage (o2Sine2), b);
    }

    for (size_t c = 0; c < channels; ++c)
        addAndScale (io.getChannelPointer (c), a.getChannelPointer (c), b.getChannelPointer (c), n,
                     (double) o2MakeUp, output);
}

//==============================================================================
// A draw in [-0.01, 0.0099] in steps of 0.0001.
float Dravik::drawDrift() noexcept
{
    const auto k = randomGenerator().nextInt (200);
    return (float) (k - 100) / 100.0f / 100.0f;
}

// Every second and a half or so the clipper, Soul and O2 settings wander by a
// fraction of a percent.
void Dravik::driftSaturation() noexcept
{
    const auto r = drawDrift();
    const auto interval = ((double) r * 20.0 + 1.0) * 1500.0;

    if (r == lastSaturationDrift || (double) (driftClock() - saturationDriftTime) < interval)
        return;

    clipper.setThreshold ((double) ((r * 0.5f + 1.0f) * control (clipperThreshold)));

    const auto f = r * 0.15f + 1.0f;
    updateSoul ((double) (control (Common::soulAmount) * f));
    updateO2Saturation (control (Common::o2Amount) * f);

    lastSaturationDrift = r;
    saturationDriftTime = driftClock();
}

// Every 30 ms or so each equaliser filter's frequency, quality and gain glide
// to a new deviation of up to 0.15 %.
void Dravik::driftEqualisers() noexcept
{
    const auto r = drawDrift();
    const auto interval = ((double) r * 0.15 + 1.0) * 30.0;
    const auto time = driftClock();

    if (r == lastEqDrift || (double) (time - eqDriftTime) < interval)
        return;

    const auto d = r * 0.15f;

    for (auto& group : eqGroups)
    {
        for (auto& filter : group.filters)
        {
            filter.setFilterFreqRand (d, 0.0f);
            filter.setFilterQValueRand (d, 0.0f);
            filter.setFilterQGainRand (d, 0.0f);
            filter.updateCoefficients();
        }
    }

    lastEqDrift = r;
    eqDriftTime = time;
}

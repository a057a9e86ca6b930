#pragma once

#include "processor/Platform.h"
#include "support/ScratchFolder.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <cstdio>
#include <cstdlib>

// Every benchmark runs in the same setting, a common host block at a common
// rate, so their real-time factors can be compared with one another.
namespace bench
{
inline constexpr double sampleRate = 48000.0;
inline constexpr int blockSize = 512;
inline constexpr int numChannels = 2;

// Uniform noise in [-amplitude, amplitude) on every channel; a fixed seed keeps
// one run comparable with the next.
template <typename Sample>
void fillWithNoise (juce::AudioBuffer<Sample>& buffer, juce::int64 seed, double amplitude = 1.0)
{
    juce::Random random (seed);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, (Sample) (amplitude * (random.nextDouble() * 2.0 - 1.0)));
}

// A stereo block of noise kept as the source, and the block each iteration
// processes in place: every iteration starts from the same signal, so a boost
// never compounds from one iteration to the next. Built outside the timed loop.
template <typename Sample = double>
struct BlockRig
{
    explicit BlockRig (juce::int64 seed, double amplitude = 1.0)
    {
        fillWithNoise (source, seed, amplitude);
        refill();
    }

    void refill() noexcept
    {
        for (int c = 0; c < numChannels; ++c)
            work.copyFrom (c, 0, source, c, 0, blockSize);
    }

    juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels };
    juce::AudioBuffer<Sample> source { numChannels, blockSize };
    juce::AudioBuffer<Sample> work { numChannels, blockSize };
};

// Seconds of audio processed per second of wall time: above 1 the code keeps
// up with a host running at that rate and the benchmark's block size.
inline void reportRealTime (benchmark::State& state, double rate = sampleRate)
{
    state.counters["realtime_x"] = benchmark::Counter ((double) state.iterations() * blockSize / rate,
                                                       benchmark::Counter::kIsRate);
}

// Times `process` once per iteration and keeps what it wrote into `output`
// alive, so the compiler cannot drop the work.
template <typename Sample, typename Process>
void timeIterations (benchmark::State& state, const juce::AudioBuffer<Sample>& output, Process&& process,
                     double rate = sampleRate)
{
    for (auto _ : state)
    {
        process();
        benchmark::DoNotOptimize (output.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    reportRealTime (state, rate);
}

// Times `process` on a fresh copy of the rig's source block per iteration;
// `rate` is the rate the block stands for in the real-time factor.
template <typename Sample, typename Process>
void timeBlocks (benchmark::State& state, BlockRig<Sample>& rig, Process&& process, double rate = sampleRate)
{
    timeIterations (state, rig.work, [&]
    {
        rig.refill();
        process();
    }, rate);
}

// Times a framework processor replacing the rig's block in place, the way
// its own examples run it.
template <typename Sample, typename Processor>
void timeReplacing (benchmark::State& state, BlockRig<Sample>& rig, Processor& processor)
{
    timeBlocks (state, rig, [&]
    {
        juce::dsp::AudioBlock<Sample> block (rig.work);
        processor.process (juce::dsp::ProcessContextReplacing<Sample> (block));
    });
}

// Points the folder the plug-in writes presets and guides below at a fresh
// scratch folder for the whole run, so no benchmark touches the user's own
// files, and deletes that folder when the executable ends. mkdtemp picks the
// name and creates it in one step, so two runs at once never share a folder.
class ScratchSharedFolder
{
public:
    ScratchSharedFolder()
        : folder (makeScratchFolder ("tamsel-bench"))
    {
        ::setenv (Platform::sharedFolderOverrideVariable, folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScratchSharedFolder()
    {
        folder.deleteRecursively();
    }

    ScratchSharedFolder (const ScratchSharedFolder&) = delete;
    ScratchSharedFolder& operator= (const ScratchSharedFolder&) = delete;

private:
    juce::File folder;
};

// One instance for the whole executable, made before benchmark_main's main()
// starts any benchmark and destroyed after it returns.
inline const ScratchSharedFolder scratchSharedFolder;
} // namespace bench

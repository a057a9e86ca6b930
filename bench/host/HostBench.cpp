#include "HostedChain.h"
#include "PeerChain.h"
#include "StripSettings.h"

#include "../../tests/support/ScratchFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <map>

// The built plug-in as a host runs it: the VST3 and LV2 bundles loaded through
// the framework's hosting classes, set through the host's parameter objects
// and called with 512-sample stereo float blocks of noise. The cases are named
// after tamsel_bench's in-process ones ("Processor/everySection/CreskX8T1/
// float/48k/512" reads beside "Host/VST3/everySection/CreskX8T1/48k/512"), and
// the peer chain, where it is installed, does the same jobs.
namespace
{
    constexpr int blockSize = 512;
    constexpr int numChannels = 2;

    // Found once per run: scanning a format's folders is a host's start-up
    // work, not part of any case.
    std::map<std::pair<bool, juce::String>, std::unique_ptr<HostedPlugin>> foundPlugins;

    const HostedPlugin* findPlugin (bool isVst3, const juce::String& bundle, const juce::String& uri = {})
    {
        auto& plugin = foundPlugins[{ isVst3, uri.isEmpty() ? bundle : uri }];

        if (plugin == nullptr)
            plugin = std::make_unique<HostedPlugin> (isVst3, bundle, uri);

        return plugin->getDescription() != nullptr ? plugin.get() : nullptr;
    }

    // The noise tamsel_bench uses (seed 1234, a quarter of full scale), made
    // the same way, so both see the same signal.
    juce::AudioBuffer<float> makeNoise()
    {
        juce::AudioBuffer<float> noise (numChannels, blockSize);
        juce::Random random (1234);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < blockSize; ++i)
                noise.setSample (c, i, (float) (0.25 * (random.nextDouble() * 2.0 - 1.0)));

        return noise;
    }

    void timeChain (benchmark::State& state, const std::vector<HostedChain::Link>& links, double rate)
    {
        HostedChain chain (links, rate, blockSize);

        if (chain.getError().isNotEmpty())
        {
            state.SkipWithError (chain.getError().toRawUTF8());
            return;
        }

        const auto source = makeNoise();
        juce::AudioBuffer<float> work (numChannels, blockSize);
        juce::MidiBuffer midi;

        const auto refill = [&]
        {
            for (int c = 0; c < numChannels; ++c)
                work.copyFrom (c, 0, source, c, 0, blockSize);
        };

        // Parameter changes reach a hosted plug-in with its next blocks: a
        // second of audio lets every switch and ramp settle before the clock
        // starts, as the in-process cases start from settled settings.
        for (int block = 0; block < (int) rate / blockSize; ++block)
        {
            refill();
            chain.process (work, midi);
        }

        for (auto _ : state)
        {
            refill();
            chain.process (work, midi);
            benchmark::DoNotOptimize (work.getReadPointer (0));
            benchmark::ClobberMemory();
        }

        state.counters["realtime_x"] = benchmark::Counter ((double) state.iterations() * blockSize / rate,
                                                           benchmark::Counter::kIsRate);
        state.counters["blocks"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
    }

    juce::String caseName (const juce::String& host, const juce::String& settings, double rate)
    {
        return "Host/" + host + "/" + settings + "/" + juce::String ((int) rate / 1000) + "k/" + juce::String (blockSize);
    }

    void registerCase (const juce::String& name, std::vector<HostedChain::Link> links, double rate)
    {
        benchmark::RegisterBenchmark (name.toRawUTF8(), [links, rate] (benchmark::State& state)
        {
            timeChain (state, links, rate);
        });
    }

    // Another build's bundle may stand in for the one built here, so that an
    // older version can be timed through the same host code.
    juce::String bundleFor (bool isVst3)
    {
        const auto* other = std::getenv (isVst3 ? "TAMSEL_HOST_BENCH_VST3" : "TAMSEL_HOST_BENCH_LV2");
        return other != nullptr && *other != 0 ? juce::String (other)
                                               : juce::String (isVst3 ? TAMSEL_VST3_BUNDLE : TAMSEL_LV2_BUNDLE);
    }

    void registerStrip (bool isVst3, double rate)
    {
        const auto* strip = isVst3 ? findPlugin (true, bundleFor (true))
                                   : findPlugin (false, bundleFor (false), TAMSEL_LV2_URI);
        const juce::String host = isVst3 ? "VST3" : "LV2";

        registerCase (caseName (host, "processBlock", rate), { { strip, StripSettings::defaults() } }, rate);

        for (const auto& section : StripSettings::sections())
            registerCase (caseName (host, juce::String ("section/") + section.name, rate),
                          { { strip, section.settings } }, rate);

        for (const auto& set : StripSettings::voicingSets)
            registerCase (caseName (host, juce::String ("everySection/") + set.name, rate),
                          { { strip, StripSettings::everySection (set) } }, rate);
    }

    // Left out, with a note, where the peer suite is not installed.
    bool registerPeer (double rate)
    {
        std::vector<HostedChain::Link> links;

        for (const auto& link : PeerChain::everySection())
        {
            const auto* plugin = findPlugin (false, {}, link.uri);

            if (plugin == nullptr)
                return false;

            links.push_back ({ plugin, link.settings });
        }

        registerCase (caseName ("Peer", "everySection", rate), links, rate);
        return true;
    }
}

int main (int argc, char** argv)
{
    // Hosts search the user's home for plug-ins and the plug-in writes below
    // its shared folder: both point into a scratch folder, so an installed
    // copy of the plug-in never stands in for the built one.
    const auto scratch = makeScratchFolder ("tamsel-host-bench");
    scratch.getChildFile ("home").createDirectory();
    scratch.getChildFile ("shared").createDirectory();
    ::setenv ("HOME", scratch.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
    ::setenv ("TAMSEL_SHARED_DOCUMENTS", scratch.getChildFile ("shared").getFullPathName().toRawUTF8(), 1);

    // No window opens here, but the message thread that the plug-in formats
    // start inside the plug-in connects to a display, by default :0; that may
    // be the private X server of a test running beside the benchmark, and when
    // it goes away Xlib ends the whole process. An address nobody serves keeps
    // the framework headless.
    ::setenv ("DISPLAY", ":65535", 1);

    {
        juce::ScopedJuceInitialiser_GUI framework;
        benchmark::Initialize (&argc, argv);

        auto peerFound = true;

        for (const auto rate : { 48000.0, 96000.0 })
        {
            registerStrip (true, rate);
            registerStrip (false, rate);
            peerFound = registerPeer (rate) && peerFound;
        }

        if (! peerFound)
            std::cerr << "The peer chain's LV2 plug-ins are not installed: its cases are left out.\n";

        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        foundPlugins.clear();
    }

    scratch.deleteRecursively();
    return 0;
}

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "../support/RandomOrder.h"
#include "HostedPlugin.h"

#include <vector>

// A host's check of state restoration, as plug-in validators run it at their
// strictest, in repeated randomised rounds: random values in a random order
// on every parameter through the host's parameter objects, a save, other
// random values, a load of the saved state, and every parameter read back
// through the host's parameter objects.
namespace
{
    struct Setting
    {
        double rate;
        int block;
    };

    struct Case
    {
        const char* name;
        bool isVst3;
        Setting setting;
    };

    using Values = std::vector<float>;

    // The state and block calls a host makes on one instance.
    class HostedInstance
    {
    protected:
        juce::MemoryBlock save()
        {
            juce::MemoryBlock state;
            instance->getStateInformation (state);
            return state;
        }

        void load (const juce::MemoryBlock& state)
        {
            instance->setStateInformation (state.getData(), (int) state.getSize());
        }

        void runSilence (int samples)
        {
            juce::AudioBuffer<float> buffer (2, samples);
            buffer.clear();
            juce::MidiBuffer midi;
            instance->processBlock (buffer, midi);
        }

        std::unique_ptr<juce::AudioPluginInstance> instance;
    };

    class HostStateRestoration : public ::testing::TestWithParam<Case>, protected HostedInstance
    {
    protected:
        void SetUp() override
        {
            juce::String error;
            instance = plugin.createInstance (setting().rate, setting().block, error);
            ASSERT_NE (instance, nullptr) << error;
            instance->setRateAndBufferSizeDetails (setting().rate, setting().block);
            instance->prepareToPlay (setting().rate, setting().block);
            parameters = instance->getParameters();
            ASSERT_GT (parameters.size(), 1);
        }

        void TearDown() override
        {
            if (instance != nullptr)
                instance->releaseResources();
        }

        static const Setting& setting() { return GetParam().setting; }
        static bool isLv2() { return ! GetParam().isVst3; }

        void setRandomValues (juce::Random& random)
        {
            for (const auto index : randomOrder (parameters.size(), random))
                parameters[index]->setValue (random.nextFloat());
        }

        Values read() const
        {
            Values values;

            for (const auto* parameter : parameters)
                values.push_back (parameter->getValue());

            return values;
        }

        // An LV2 plug-in hears of host changes, and its host of the plug-in's
        // values, only through the ports of a processed block (the framework's
        // own plug-in shows this in HostViewAfterStateLoad below).
        void exchangeValuesIfLv2()
        {
            if (isLv2())
                runSilence (setting().block);
        }

        const HostedPlugin plugin { GetParam().isVst3, GetParam().isVst3 ? TAMSEL_VST3_BUNDLE : TAMSEL_LV2_BUNDLE, TAMSEL_LV2_URI };
        juce::Array<juce::AudioProcessorParameter*> parameters;
    };

    TEST_P (HostStateRestoration, EveryParameterReadsBackWhatTheSavedStateHeld)
    {
        juce::Random random (0x5ea1 + setting().block);

        for (int round = 0; round < 4; ++round)
        {
            setRandomValues (random);
            exchangeValuesIfLv2();
            const auto saved = save();

            // The values as the plug-in took them: a stepped parameter holds
            // its nearest step rather than the value the host set, and the
            // host learns that from the load.
            load (saved);
            exchangeValuesIfLv2();
            const auto expected = read();
            ASSERT_EQ (save(), saved) << "round " << round;

            setRandomValues (random);
            exchangeValuesIfLv2();
            load (saved);
            exchangeValuesIfLv2();
            const auto restored = read();

            for (int i = 0; i < parameters.size(); ++i)
                EXPECT_EQ (restored[(size_t) i], expected[(size_t) i])
                    << parameters[i]->getName (64) << ", round " << round;

            EXPECT_EQ (save(), saved) << "round " << round;
        }
    }

    // Through VST3 the plug-in writes the texts its host shows. The values a
    // load restores read as the values the host set, each taken to the
    // parameter's steps: the same text. (An LV2 host writes its own texts from
    // a port's range.)
    class Vst3StateRestoration : public HostStateRestoration
    {
    };

    TEST_P (Vst3StateRestoration, ASavedValueReadsAsTheValueTheHostSet)
    {
        juce::Random random (0x7e57 + setting().block);
        setRandomValues (random);
        std::vector<juce::String> texts;

        for (const auto* parameter : parameters)
            texts.push_back (parameter->getCurrentValueAsText());

        const auto saved = save();
        setRandomValues (random);
        load (saved);

        for (int i = 0; i < parameters.size(); ++i)
            EXPECT_EQ (parameters[i]->getCurrentValueAsText(), texts[(size_t) i]) << parameters[i]->getName (64);
    }

    const Setting settings[] { { 44100.0, 32 }, { 96000.0, 512 }, { 192000.0, 4096 } };

    std::vector<Case> casesOf (bool withLv2)
    {
        std::vector<Case> cases;

        for (const auto& setting : settings)
        {
            cases.push_back ({ "VST3", true, setting });

            if (withLv2)
                cases.push_back ({ "LV2", false, setting });
        }

        return cases;
    }

    std::string caseName (const ::testing::TestParamInfo<Case>& info)
    {
        return std::string (info.param.name) + "_" + std::to_string ((int) info.param.setting.rate)
             + "Hz_" + std::to_string (info.param.setting.block);
    }

    INSTANTIATE_TEST_SUITE_P (FormatsRatesAndBlocks, HostStateRestoration, ::testing::ValuesIn (casesOf (true)), caseName);
    INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, Vst3StateRestoration, ::testing::ValuesIn (casesOf (false)), caseName);

    //==========================================================================
    // The framework's own one-parameter plug-in (tests/host/probe) tells its
    // listeners of a loaded value at once. Through the framework's VST3
    // hosting the host sees it at once; through its LV2 hosting the host's
    // parameter objects show values only as the plug-in's output port reports
    // them after a processed block, and the host hands its own pending changes
    // to the plug-in in that same block, after the load.
    class HostViewAfterStateLoad : public ::testing::Test, protected HostedInstance
    {
    protected:
        static constexpr double rate = 48000.0;
        static constexpr int block = 64;

        // The probe prepared in the format, and its one parameter, as the host sees it.
        juce::AudioProcessorParameter* start (bool isVst3)
        {
            const HostedPlugin probe (isVst3, isVst3 ? PROBE_VST3_BUNDLE : PROBE_LV2_BUNDLE, PROBE_LV2_URI);
            juce::String error;
            instance = probe.createInstance (rate, block, error);
            EXPECT_NE (instance, nullptr) << error;

            if (instance == nullptr)
                return nullptr;

            instance->setRateAndBufferSizeDetails (rate, block);
            instance->prepareToPlay (rate, block);

            for (auto* parameter : instance->getParameters())
                if (parameter->getName (16) == "Level")
                    return parameter;

            return nullptr;
        }

        void run() { runSilence (block); }
    };

    TEST_F (HostViewAfterStateLoad, Vst3HostSeesTheLoadedValueAtOnce)
    {
        auto* level = start (true);
        ASSERT_NE (level, nullptr);

        level->setValue (0.25f);
        const auto saved = save();
        level->setValue (0.75f);
        load (saved);

        EXPECT_FLOAT_EQ (level->getValue(), 0.25f);
        EXPECT_EQ (save(), saved);
    }

    TEST_F (HostViewAfterStateLoad, Lv2HostSeesTheLoadedValueOnlyAfterABlock)
    {
        auto* level = start (false);
        ASSERT_NE (level, nullptr);

        level->setValue (0.25f);
        run();
        const auto saved = save();
        level->setValue (0.75f);
        run();
        load (saved);

        // The plug-in holds the loaded value, its host does not show it yet.
        EXPECT_EQ (save(), saved);
        EXPECT_FLOAT_EQ (level->getValue(), 0.75f);

        run();
        EXPECT_FLOAT_EQ (level->getValue(), 0.25f);
    }

    TEST_F (HostViewAfterStateLoad, Lv2HostHandsOverChangesMadeBeforeALoadAfterIt)
    {
        auto* level = start (false);
        ASSERT_NE (level, nullptr);

        level->setValue (0.25f);
        run();
        const auto saved = save();

        // A value set without a block in between is not in a save...
        level->setValue (0.75f);
        EXPECT_EQ (save(), saved);

        // ...and reaches the plug-in after a load that came later.
        load (saved);
        run();
        EXPECT_FLOAT_EQ (level->getValue(), 0.75f);
        EXPECT_NE (save(), saved);
    }
}

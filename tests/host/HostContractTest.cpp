#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "../support/GuiTestSupport.h"
#include "../support/ScratchFolder.h"
#include "HostedPlugin.h"

// These tests see the plug-in only as a host does: through the built VST3
// and LV2 bundles and the framework's plug-in hosting classes.
namespace
{
    constexpr double hostRate = 48000.0;
    constexpr int hostBlock = 256;

    const juce::StringArray expectedNames {
        "InfoDump", "Bypass", "Polarity Flip", "Attack", "Release", "Comp Out", "Ratio", "SC/HP",
        "Comp Actv", "Threshold", "OS SW", "Analog", "Summing", "TLA", "TLA Mode", "Link Faders",
        "L Fader", "R Fader", "EQ L Band", "EQ H Band", "EQ ACTV", "EQ Mult.", "HPF", "LPF",
        "EQ L Freq", "EQ LM Freq", "EQ MH Freq", "EQ H Freq", "EQ L Gain", "EQ LM Gain",
        "EQ MH Gain", "EQ H Gain", "EQ Trim Out", "Input", "BIAS", "Punch", "Widener", "Smooth"
    };

    struct Format
    {
        const char* name;
        bool isVst3;
    };

    class HostContract : public ::testing::TestWithParam<Format>
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE (plugin.getDescription(), nullptr) << "the " << GetParam().name << " bundle was not found";
        }

        std::unique_ptr<juce::AudioPluginInstance> createInstance()
        {
            juce::String error;
            auto instance = plugin.createInstance (hostRate, hostBlock, error);
            EXPECT_NE (instance, nullptr) << error;
            return instance;
        }

        static void prepare (juce::AudioPluginInstance& instance)
        {
            instance.setRateAndBufferSizeDetails (hostRate, hostBlock);
            instance.prepareToPlay (hostRate, hostBlock);
        }

        const HostedPlugin plugin { GetParam().isVst3, GetParam().isVst3 ? TAMSEL_VST3_BUNDLE : TAMSEL_LV2_BUNDLE, TAMSEL_LV2_URI };
    };

    TEST_P (HostContract, DescribesAStereoEffectWithoutMidi)
    {
        const auto& description = *plugin.getDescription();
        EXPECT_EQ (description.name, "Tamsel");
        EXPECT_FALSE (description.isInstrument);

        // Hosts file the plug-in by its classes; LV2 hosts see one of them
        // (the version an LV2 host reads is checked in the description).
        if (GetParam().isVst3)
        {
            EXPECT_EQ (description.category, "Fx|EQ|Dynamics");
            EXPECT_EQ (description.version, "1.6.0") << "the product's version, as the About box shows it";
        }
        else
        {
            EXPECT_TRUE (description.category == "Equaliser Plugin" || description.category == "Compressor Plugin")
                << description.category;
        }
        EXPECT_EQ (description.numInputChannels, 2);
        EXPECT_EQ (description.numOutputChannels, 2);

        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);
        EXPECT_EQ (instance->getName(), "Tamsel");
        EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
        EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
        EXPECT_FALSE (instance->acceptsMidi());
        EXPECT_FALSE (instance->producesMidi());
        EXPECT_DOUBLE_EQ (instance->getTailLengthSeconds(), 0.0);
    }

    TEST_P (HostContract, PublishesTheParametersInOrder)
    {
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);

        juce::StringArray names;
        for (auto* parameter : instance->getParameters())
            names.add (parameter->getName (64));

        if (GetParam().isVst3)
        {
            EXPECT_EQ (names.joinIntoString ("|"), expectedNames.joinIntoString ("|"));
        }
        else
        {
            // LV2 lists parameters by their URIs rather than by index, and the
            // host puts its own bypass (the plug-in's "enabled" port) first.
            EXPECT_EQ (names[0], "Bypass");
            names.remove (0);
            names.sort (false);
            juce::StringArray expected (expectedNames);
            expected.sort (false);
            EXPECT_EQ (names.joinIntoString ("|"), expected.joinIntoString ("|"));
        }

        auto* bypass = instance->getBypassParameter();
        ASSERT_NE (bypass, nullptr);
        EXPECT_EQ (bypass->getName (64), "Bypass");
    }

    TEST_P (HostContract, BypassedOutputIsTheInputDelayedByTheReportedLatency)
    {
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);
        prepare (*instance);

        auto* bypass = instance->getBypassParameter();
        ASSERT_NE (bypass, nullptr);
        bypass->setValueNotifyingHost (1.0f);

        const auto latency = instance->getLatencySamples();
        ASSERT_GE (latency, 0);
        ASSERT_LT (latency, hostBlock * 4);

        juce::AudioBuffer<float> buffer (2, hostBlock);
        juce::MidiBuffer midi;
        std::vector<float> output;
        juce::Random random (7);
        std::vector<float> input;

        for (int block = 0; block < 6; ++block)
        {
            for (int i = 0; i < hostBlock; ++i)
            {
                const auto v = random.nextFloat() - 0.5f;
                input.push_back (v);
                buffer.setSample (0, i, v);
                buffer.setSample (1, i, -v);
            }

            instance->processBlock (buffer, midi);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + hostBlock);
        }

        for (size_t i = (size_t) latency; i < output.size(); ++i)
            ASSERT_EQ (output[i], input[i - (size_t) latency]) << "sample " << i;
    }

    TEST_P (HostContract, StateRestoresIntoASecondInstance)
    {
        auto first = createInstance();
        auto second = createInstance();
        ASSERT_NE (first, nullptr);
        ASSERT_NE (second, nullptr);
        prepare (*first);
        prepare (*second);

        juce::MemoryBlock defaults;
        second->getStateInformation (defaults);

        // Some formats hand parameter changes over with the next block, so
        // the instances process one before their state is read.
        juce::AudioBuffer<float> buffer (2, hostBlock);
        juce::MidiBuffer midi;
        const auto runOneBlock = [&] (juce::AudioPluginInstance& instance)
        {
            buffer.clear();
            instance.processBlock (buffer, midi);
        };

        juce::Random random (11);
        for (auto* parameter : first->getParameters())
            parameter->setValueNotifyingHost (random.nextFloat());
        runOneBlock (*first);

        juce::MemoryBlock saved;
        first->getStateInformation (saved);
        ASSERT_GT (saved.getSize(), 9u);
        EXPECT_NE (saved, defaults);

        second->setStateInformation (saved.getData(), (int) saved.getSize());
        runOneBlock (*second);

        juce::MemoryBlock restored;
        second->getStateInformation (restored);
        EXPECT_EQ (restored, saved);

        if (! GetParam().isVst3)
            return;

        for (int i = 0; i < first->getParameters().size(); ++i)
        {
            EXPECT_EQ (second->getParameters()[i]->getCurrentValueAsText(),
                       first->getParameters()[i]->getCurrentValueAsText())
                << first->getParameters()[i]->getName (64);
        }
    }

    // The plug-in's own statement in an LV2 description: from its URI to the
    // full stop that ends it (outside brackets and quotes).
    juce::String pluginStatement (const juce::String& ttl)
    {
        const auto subject = juce::String ("<") + TAMSEL_LV2_URI + ">\n";

        for (auto at = ttl.indexOf (subject); at >= 0; at = ttl.indexOf (at + 1, subject))
        {
            int depth = 0;
            bool quoted = false;

            for (auto i = at + subject.length(); i < ttl.length(); ++i)
            {
                const auto c = ttl[i];
                quoted = c == '"' ? ! quoted : quoted;
                depth += quoted ? 0 : (c == '[') - (c == ']');

                if (! quoted && depth == 0 && c == '.' && ttl[i + 1] == '\n')
                {
                    const auto statement = ttl.substring (at, i);
                    if (statement.contains ("doap:name"))
                        return statement;
                    break;
                }
            }
        }

        return {};
    }

    // What an LV2 host reads: the product's version (LV2 gives a minor and a
    // micro number, the major one being the URI's) and the plug-in's classes,
    // by which hosts file it.
    TEST (Lv2Bundle, TellsTheHostTheProductVersionAndClasses)
    {
        const auto statement = pluginStatement (juce::File (TAMSEL_LV2_BUNDLE).getChildFile ("dsp.ttl").loadFileAsString());
        ASSERT_TRUE (statement.isNotEmpty()) << "no description of " << TAMSEL_LV2_URI;

        // The plug-in's own properties are the lines indented once.
        juce::StringArray lines;
        lines.addLines (statement);
        EXPECT_TRUE (lines.contains ("\tlv2:minorVersion 6 ;")) << statement;
        EXPECT_TRUE (lines.contains ("\tlv2:microVersion 0 ;")) << statement;
        EXPECT_TRUE (statement.contains ("doap:revision \"1.6.0\" ;")) << statement;

        juce::StringArray classes;
        for (const auto& line : lines)
            if (line.startsWith ("\ta "))
                classes.addTokens (line.fromFirstOccurrenceOf ("a ", false, false).upToLastOccurrenceOf (";", false, false), ",", "");
        classes.trim();
        EXPECT_EQ (classes.joinIntoString ("|"), "lv2:Plugin|lv2:EQPlugin|lv2:CompressorPlugin");
    }

    // Automation on an audio thread keeps the plug-in's hand-over busy (the
    // equaliser and oversampling switches among the parameters) up to the
    // moment each instance is destroyed. The LV2 wrapper runs the plug-in's
    // timers on a message thread of its own, so the instance goes on another
    // thread while they run, as it does in LV2 hosts.
    TEST_P (HostContract, DestroyedWhileItsTimersAndHandOverRun)
    {
        juce::Random random (5);

        for (int round = 0; round < 100; ++round)
        {
            auto instance = createInstance();
            ASSERT_NE (instance, nullptr);
            prepare (*instance);

            std::atomic<bool> stop { false };
            std::thread audio ([&]
            {
                juce::Random values (round);
                juce::AudioBuffer<float> buffer (2, hostBlock);
                juce::MidiBuffer midi;
                const auto& parameters = instance->getParameters();

                for (int n = 0; ! stop; ++n)
                {
                    for (auto* parameter : parameters)
                        if (values.nextInt (4) == 0)
                            parameter->setValueNotifyingHost (values.nextFloat());

                    buffer.clear();
                    instance->processBlock (buffer, midi);
                }
            });

            GuiTest::pumpMessagesFor (10 + random.nextInt (60));
            stop = true;
            audio.join();

            // A last block hands the switches over, and the destruction lands
            // anywhere in the hand-over timer's period.
            for (auto* parameter : instance->getParameters())
                if (parameter->getName (64) == "EQ ACTV" || parameter->getName (64) == "OS SW")
                    parameter->setValueNotifyingHost (parameter->getValue() < 0.5f ? 1.0f : 0.0f);

            juce::AudioBuffer<float> buffer (2, hostBlock);
            juce::MidiBuffer midi;
            buffer.clear();
            instance->processBlock (buffer, midi);
            juce::Thread::sleep (random.nextInt (25));
            instance.reset();
        }

        GuiTest::pumpMessagesFor (50);
    }

    // LV2 tools read the maker's mailbox from the bundle's description; an
    // empty or bare address resolves against the description file itself.
    TEST (Lv2Bundle, NamesTheMakersMailbox)
    {
        juce::StringArray mailboxes;

        for (const auto& ttl : juce::File (TAMSEL_LV2_BUNDLE).findChildFiles (juce::File::findFiles, false, "*.ttl"))
        {
            auto text = ttl.loadFileAsString();

            for (auto at = text.indexOf ("foaf:mbox"); at >= 0; at = text.indexOf (at + 1, "foaf:mbox"))
                mailboxes.add (text.substring (at).fromFirstOccurrenceOf ("<", false, false)
                                                 .upToFirstOccurrenceOf (">", false, false));
        }

        ASSERT_FALSE (mailboxes.isEmpty());

        for (const auto& mailbox : mailboxes)
        {
            EXPECT_TRUE (mailbox.startsWith ("mailto:")) << mailbox;
            EXPECT_TRUE (mailbox.fromFirstOccurrenceOf ("mailto:", false, false).matchesWildcard ("?*@?*.?*", true)) << mailbox;
        }
    }

    std::string formatName (const ::testing::TestParamInfo<Format>& format)
    {
        return format.param.name;
    }

    INSTANTIATE_TEST_SUITE_P (Formats, HostContract,
                              ::testing::Values (Format { "VST3", true }, Format { "LV2", false }),
                              formatName);
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Hosts search the user's home for plug-ins and the plug-in writes its
    // presets below the shared folder: both point into a scratch folder, so
    // an installed copy of the plug-in never stands in for the built one.
    const auto scratch = makeScratchFolder ("tamsel-host-tests");
    scratch.getChildFile ("home").createDirectory();
    scratch.getChildFile ("shared").createDirectory();
    ::setenv ("HOME", scratch.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
    ::setenv ("TAMSEL_SHARED_DOCUMENTS", scratch.getChildFile ("shared").getFullPathName().toRawUTF8(), 1);
    ::setenv ("LV2_PATH", juce::File (TAMSEL_LV2_BUNDLE).getParentDirectory().getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI framework;
        result = RUN_ALL_TESTS();
    }

    scratch.deleteRecursively();
    return result;
}

#include <gtest/gtest.h>

#include "../../bench/host/StripSettings.h"
#include "processor/PluginProcessor.h"
#include "voicing/VoicingSets.h"

#include <map>

// The host benchmark knows the plug-in only through its formats, so it
// restates the controls it sets and the voicing switches. These tests hold that
// restatement to the real processor and to the switches tamsel_bench picks,
// so the two benchmarks keep measuring the same settings.
namespace
{
    const juce::RangedAudioParameter* findByName (const PluginProcessor& processor, const juce::String& name)
    {
        for (auto* parameter : processor.getParameters())
            if (parameter->getName (64) == name)
                return dynamic_cast<const juce::RangedAudioParameter*> (parameter);

        return nullptr;
    }

    TEST (HostBenchSettings, VoicingSwitchesAreTheFirstCombinationThatSelectsEachSet)
    {
        for (size_t index = 0; index < StripSettings::voicingSets.size(); ++index)
        {
            const auto& row = StripSettings::voicingSets[index];
            const auto set = static_cast<Voicing::VoicingSet> (index);
            EXPECT_STREQ (row.name, Voicing::getVoicingSetData (set).name);

            int first = -1;

            for (int bits = 0; bits < 16 && first < 0; ++bits)
                if (Voicing::chooseVoicingSet ((float) (bits & 1), (float) ((bits >> 1) & 1), (float) ((bits >> 2) & 1),
                                               (float) ((bits >> 3) & 1)) == set)
                    first = bits;

            ASSERT_GE (first, 0) << row.name;
            EXPECT_EQ (row.analog, (float) (first & 1)) << row.name;
            EXPECT_EQ (row.summing, (float) ((first >> 1) & 1)) << row.name;
            EXPECT_EQ (row.lineAmp, (float) ((first >> 2) & 1)) << row.name;
            EXPECT_EQ (row.lineAmpMode, (float) ((first >> 3) & 1)) << row.name;
        }
    }

    // A VST3 host sends the processor's own normalised value; an LV2 host the
    // plain value over the published range: both must land on the setting.
    TEST (HostBenchSettings, EverySettingNamesAControlAndReachesItsValueThroughBothMappings)
    {
        PluginProcessor processor;

        for (const auto& setting : StripSettings::everySection (StripSettings::voicingSets.back()))
        {
            const auto* parameter = findByName (processor, setting.name);
            ASSERT_NE (parameter, nullptr) << setting.name;

            const auto& range = parameter->getNormalisableRange();
            EXPECT_EQ (setting.normalised (false), range.convertTo0to1 (setting.value)) << setting.name;

            const auto lv2Port = range.start + setting.normalised (true) * (range.end - range.start);
            EXPECT_EQ (range.snapToLegalValue (lv2Port), setting.value) << setting.name;
        }
    }

    // The per-section cases split the every-section case between them: each
    // setting it makes beyond the voicing switches and the widener (on as the
    // strip opens) belongs to exactly one section, with the same value.
    TEST (HostBenchSettings, SectionsSplitTheEverySectionSettingsBetweenThem)
    {
        const auto all = StripSettings::everySection (StripSettings::voicingSets.front());
        const juce::StringArray notASection { "Widener", "Analog", "Summing", "TLA", "TLA Mode" };
        std::map<juce::String, int> owners;

        for (const auto& section : StripSettings::sections())
        {
            EXPECT_FALSE (section.settings.empty()) << section.name;

            for (const auto& setting : section.settings)
                ++owners[setting.name];
        }

        for (const auto& setting : all)
            EXPECT_EQ (owners[setting.name], notASection.contains (setting.name) ? 0 : 1) << setting.name;

        EXPECT_EQ (owners.size(), all.size());
    }
}

/*
 * Checks StateBlock's two conversions on a fresh pair of parameters of each kind in kinds. A
 * normalised value is set on one parameter, turned into a stored value by storedValueOf, and
 * turned back by normalisedValueFor for the other parameter, which must then hold the same value
 * bit for bit. A second test checks that stored values far beyond a range map to its ends, 0 and
 * 1.
 */
#include <gtest/gtest.h>

#include "processor/StateBlock.h"

#include <functional>
#include <memory>
#include <vector>

// The value a state stores for a parameter, loaded into a parameter of the
// same kind, gives exactly what the first one held, for every kind of the
// framework's parameters: a state mirrors how each class keeps its value.
namespace
{
    using Make = std::function<std::unique_ptr<juce::RangedAudioParameter>()>;

    // A label for failure messages and a factory, so each test makes independent parameters of one
    // kind.
    struct Kind
    {
        const char* name;
        Make make;
    };

    // The default is the range start, so a new parameter begins at normalised 0.
    std::unique_ptr<juce::RangedAudioParameter> floatParameter (juce::NormalisableRange<float> range)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID ("p", 1), "p", range, range.start);
    }

    // Kinds cover boolean, stepped, skewed, symmetric-skewed, continuous, choice and integer
    // parameters.
    const Kind kinds[] {
        { "boolean", [] { return std::make_unique<juce::AudioParameterBool> (juce::ParameterID ("p", 1), "p", false); } },
        { "on/off float", [] { return floatParameter ({ 0.0f, 1.0f, 1.0f }); } },
        { "five positions", [] { return floatParameter ({ 0.0f, 4.0f, 1.0f }); } },
        { "skewed 0.01 steps", [] { return floatParameter ({ -50.0f, 0.0f, 0.01f, 1.1f }); } },
        { "symmetric skew", [] { return floatParameter ({ -12.0f, 12.0f, 0.01f, 0.7f, true }); } },
        { "continuous", [] { return floatParameter ({ -1.0f, 1.0f }); } },
        { "choice", [] { return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID ("p", 1), "p",
                                                                              juce::StringArray { "a", "b", "c" }, 0); } },
        { "integer", [] { return std::make_unique<juce::AudioParameterInt> (juce::ParameterID ("p", 1), "p", 0, 10, 0); } },
    };

    TEST (StateValue, EveryKindOfParameterGetsBackExactlyWhatItHeld)
    {
        juce::Random random (1105);
        // Ends and near-end values come first, then 500 random values from a fixed seed.
        std::vector<float> normalised { 0.0f, 1.0f, 0.5f, 0.53f, 0.661f, 1.0e-7f, 0.9999999f };

        for (int i = 0; i < 500; ++i)
            normalised.push_back (random.nextFloat());

        for (const auto& kind : kinds)
        {
            const auto saving = kind.make();
            const auto loading = kind.make();
            // setValue and getValue are called through base-class references.
            juce::AudioProcessorParameter& saved = *saving;
            juce::AudioProcessorParameter& loaded = *loading;

            for (const auto value : normalised)
            {
                saved.setValue (value);
                // The value the first parameter kept after its own snapping, which is what the
                // second must match.
                const auto held = saved.getValue();
                const auto stored = StateBlock::storedValueOf (*saving);

                loaded.setValue (StateBlock::normalisedValueFor (*loading, stored));
                ASSERT_EQ (loaded.getValue(), held) << kind.name << " set to " << value << ", stored as " << stored;
            }
        }
    }

    TEST (StateValue, StoredValuesOutsideTheRangeAreClampedToIt)
    {
        for (const auto& kind : kinds)
        {
            const auto parameter = kind.make();
            // -1e9 and 1e9 map to exactly 0 and 1 for every kind.
            EXPECT_EQ (StateBlock::normalisedValueFor (*parameter, -1.0e9), 0.0f) << kind.name;
            EXPECT_EQ (StateBlock::normalisedValueFor (*parameter, 1.0e9), 1.0f) << kind.name;
        }
    }
}

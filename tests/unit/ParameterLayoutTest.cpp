/*
 * Checks the parameter layout that PluginProcessor publishes to the host against a table of ids,
 * names, ranges and defaults in host order. It also checks how each value reaches the processor's
 * mirror fields, how real values become display text and how typed text becomes values. Every test
 * builds a fresh PluginProcessor through the Parameters fixture, whose helpers find a parameter by
 * id in the processor's apvts and convert between real values and the 0 to 1 range that the text
 * functions use. The text tests are parameterised over case tables, so a new case needs only a new
 * row.
 */
#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"

namespace
{
    // One row of the expected layout: the range fields are compared with the parameter's
    // NormalisableRange, and defaultValue is given in real units rather than normalised.
    struct Expected
    {
        const char* id;
        const char* name;
        // Rows with interval 1 are stepped, so start and end fix the number of positions; for
        // example, 0 to 6 gives seven positions and 0 to 1 gives two.
        float start, end, interval, skew;
        // Compared with range.symmetricSkew; only the two fader rows set it, both with skew 0.7.
        bool symmetric;
        // Checked both as the declared default and as the value a newly built processor holds.
        float defaultValue;
    };

    // The published layout, in host order.
    const Expected layoutTable[] = {
        { "ov_tamsel_infodump_btn", "InfoDump", 0, 1, 1, 1, false, 0 },
        { "ov_tamsel_bypass_btn", "Bypass", 0, 1, 1, 1, false, 0 },
        { "ov_tamsel_phaseflip_btn", "Polarity Flip", 0, 1, 1, 1, false, 0 },
        { "ov_tamsel_comp_attack_sldr", "Attack", -10, 10, 0.01f, 1, false, 0 },
        { "ov_tamsel_comp_release_sldr", "Release", -10, 10, 0.01f, 1, false, 0 },
        { "ov_tamsel_comp_output_sldr", "Comp Out", -12, 12, 0.01f, 1, false, 0 },
        { "ov_tamsel_comp_ratio_btn", "Ratio", 0, 1, 1, 1, false, 0 },
        { "ov_tamsel_comp_schp_btn", "SC/HP", 0, 1, 1, 1, false, 0 },
        { "ov_tamsel_comp_bypass_btn", "Comp Actv", 0, 1, 1, 1, false, 0 },
        { "ov_tamsel_comp_threshold_sldr", "Threshold", -50, 0, 0.01f, 1.1f, false, 0 },
        { "ov_tamsel_os_btn", "OS SW", 0, 1, 1, 1, false, 1 },
        { "ov_tamsel_emu_ombracresk_sldr", "Analog", 0, 1, 1, 1, false, 0 },
        { "ov_tamsel_emu_x2x8_sldr", "Summing", 0, 1, 1, 1, false, 0 },
        { "ov_tamsel_emu_lineamp_sldr", "TLA", 0, 1, 1, 1, false, 1 },
        { "ov_tamsel_emu_lineampmode_sldr", "TLA Mode", 0, 1, 1, 1, false, 0 },
        { "ov_tamsel_linkout_btn", "Link Faders", 0, 1, 1, 1, false, 1 },
        { "ov_tamsel_mainoutl_sldr", "L Fader", -12, 12, 0.01f, 0.7f, true, 0 },
        { "ov_tamsel_mainoutr_sldr", "R Fader", -12, 12, 0.01f, 0.7f, true, 0 },
        { "ov_tamsel_eq_peaklowshelf_sldr", "EQ L Band", 0, 1, 1, 1, false, 1 },
        { "ov_tamsel_eq_peakhighshelf_sldr", "EQ H Band", 0, 1, 1, 1, false, 1 },
        { "ov_tamsel_eq_actv_btn", "EQ ACTV", 0, 1, 1, 1, false, 0 },
        { "ov_tamsel_eq_gainx_sldr", "EQ Mult.", 0, 2, 1, 1, false, 2 },
        { "ov_tamsel_eq_hpf_sldr", "HPF", 0, 4, 1, 1, false, 0 },
        { "ov_tamsel_eq_lpf_sldr", "LPF", 0, 4, 1, 1, false, 4 },
        { "ov_tamsel_eq_lfreq_sldr", "EQ L Freq", 0, 6, 1, 1, false, 0 },
        { "ov_tamsel_eq_lmfreq_sldr", "EQ LM Freq", 0, 6, 1, 1, false, 0 },
        { "ov_tamsel_eq_mhfreq_sldr", "EQ MH Freq", 0, 6, 1, 1, false, 0 },
        { "ov_tamsel_eq_hfreq_sldr", "EQ H Freq", 0, 6, 1, 1, false, 0 },
        { "ov_tamsel_eq_lgain_sldr", "EQ L Gain", -5, 5, 1, 1, false, 0 },
        { "ov_tamsel_eq_lmgain_sldr", "EQ LM Gain", -5, 5, 1, 1, false, 0 },
        { "ov_tamsel_eq_mhgain_sldr", "EQ MH Gain", -5, 5, 1, 1, false, 0 },
        { "ov_tamsel_eq_hgain_sldr", "EQ H Gain", -5, 5, 1, 1, false, 0 },
        { "ov_tamsel_eq_outgain_sldr", "EQ Trim Out", -12, 12, 0.01f, 1, false, 0 },
        { "ov_tamsel_input_sldr", "Input", -12, 12, 0.01f, 1, false, 0 },
        { "ov_tamsel_bias_sldr", "BIAS", -36, 36, 0.01f, 1, false, 0 },
        { "ov_tamsel_punch_sldr", "Punch", 0, 2, 1, 1, false, 0 },
        { "ov_tamsel_widener_sldr", "Widener", 0, 1, 1, 1, false, 1 },
        { "ov_wenlow_boostengine_sldr", "Smooth", 0, 1, 1, 1, false, 0 },
    };

    // Shared fixture; gtest builds a new instance for each test, so a change such as
    // eqGainMultiplier in one test does not carry into another.
    class Parameters : public ::testing::Test
    {
    protected:
        // Looks the parameter up by its id string; a missing id is reported with that id in the
        // failure message.
        juce::RangedAudioParameter& parameter (const juce::String& id)
        {
            auto* p = processor.apvts.getParameter (id);
            EXPECT_NE (p, nullptr) << id;
            return *p;
        }

        // Converts the real value to normalised form first because getText takes a 0 to 1 value;
        // 64 is the maximum text length passed to getText.
        juce::String textAt (const juce::String& id, float realValue)
        {
            auto& p = parameter (id);
            return p.getText (p.convertTo0to1 (realValue), 64);
        }

        // Inverse of textAt: getValueForText returns a normalised value, which is mapped back to
        // the real range so cases can be written in real units.
        float valueOfText (const juce::String& id, const juce::String& text)
        {
            auto& p = parameter (id);
            return p.convertFrom0to1 (p.getValueForText (text));
        }

        PluginProcessor processor;
    };

    TEST_F (Parameters, LayoutMatchesTheTableInHostOrder)
    {
        const auto& published = processor.getParameters();
        // Both the host-facing list and processor.parameterIds must have exactly one entry per
        // table row before the loop indexes all three together.
        ASSERT_EQ (published.size(), (int) std::size (layoutTable));
        ASSERT_EQ (processor.parameterIds.size(), (int) std::size (layoutTable));

        for (int i = 0; i < published.size(); ++i)
        {
            const auto& e = layoutTable[i];
            // Tags every failure in this iteration with the row's name, so a mismatch points to
            // its table row.
            SCOPED_TRACE (e.name);
            // A parameter that is not a RangedAudioParameter stops the test here, because the
            // range checks below need that type.
            auto* p = dynamic_cast<juce::RangedAudioParameter*> (published[i]);
            ASSERT_NE (p, nullptr);

            EXPECT_EQ (p->getParameterID(), e.id);
            EXPECT_EQ (processor.parameterIds[i], e.id);
            EXPECT_EQ (p->getName (64), e.name);
            EXPECT_EQ (p->getVersionHint(), 1);
            EXPECT_TRUE (p->isAutomatable());
            // Every label must be empty, so any unit such as the dB seen in the text cases has to
            // come from the value text itself.
            EXPECT_EQ (p->getLabel(), "");

            const auto& range = p->getNormalisableRange();
            EXPECT_FLOAT_EQ (range.start, e.start);
            EXPECT_FLOAT_EQ (range.end, e.end);
            EXPECT_FLOAT_EQ (range.interval, e.interval);
            EXPECT_FLOAT_EQ (range.skew, e.skew);
            EXPECT_EQ (range.symmetricSkew, e.symmetric);
            // Checks both the declared default and the current value, so a newly constructed
            // processor must already sit at every default.
            EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), e.defaultValue);
            EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getValue()), e.defaultValue);
        }
    }

    TEST_F (Parameters, BypassIsTheHostBypassAndABoolean)
    {
        auto* bypass = processor.getBypassParameter();
        ASSERT_NE (bypass, nullptr);
        // Index 1 is the Bypass row of the layout table, so the host bypass must stay second in
        // host order.
        EXPECT_EQ (bypass, processor.getParameters()[1]);
        EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (bypass), nullptr);
    }

    TEST_F (Parameters, EveryChangeReachesItsMirror)
    {
        // The references tie each id to the processor's own atomic mirror field, so the check
        // reads exactly the field the processor updates.
        struct Case { const juce::String& id; juce::Atomic<float>& mirror; float value; };
        const Case cases[] = {
            { PluginProcessor::pBypassBtn, processor.bypassBtnValue, 1.0f },
            { PluginProcessor::pInputSlider, processor.inputSliderValue, -3.5f },
            { PluginProcessor::pEqLGainSlider, processor.eqLGainSliderValue, -4.0f },
            { PluginProcessor::pThresholdSlider, processor.thresholdSliderValue, -20.0f },
            { PluginProcessor::pBoostEngineBtn, processor.boostEngineBtnValue, 1.0f },
        };

        for (const auto& c : cases)
        {
            auto& p = parameter (c.id);
            p.setValueNotifyingHost (p.convertTo0to1 (c.value));
            // The mirror is read straight after setting, so the update must reach it
            // synchronously; the 1e-3 tolerance absorbs error from the normalise round trip.
            EXPECT_NEAR (c.mirror.get(), c.value, 1.0e-3f) << c.id;
        }
    }

    // One display case: a real value on a parameter and the exact text expected for it.
    struct TextCase
    {
        const char* id;
        float value;
        const char* text;
    };

    // Reuses the Parameters fixture and its helpers and adds a case table reached through
    // GetParam; TypedTexts below follows the same pattern.
    class ParameterText : public Parameters, public ::testing::WithParamInterface<TextCase> {};

    TEST_P (ParameterText, ValueShowsItsText)
    {
        EXPECT_EQ (textAt (GetParam().id, GetParam().value), GetParam().text);
    }

    // These cases assume eqGainMultiplier is left as constructed, under which EQ gain steps -5 to
    // 5 read -12, -9, -6, -4, -2, 0, 2, 4, 6, 9, 12; a value of -0.001 on Comp Out must read "0.00
    // dB", with no minus sign.
    INSTANTIATE_TEST_SUITE_P (Layout, ParameterText, ::testing::Values (
        TextCase { "ov_tamsel_infodump_btn", 1, " " },
        TextCase { "ov_tamsel_phaseflip_btn", 0, "OFF" },
        TextCase { "ov_tamsel_phaseflip_btn", 1, "ON" },
        TextCase { "ov_tamsel_comp_attack_sldr", -3.5f, "-3.50" },
        TextCase { "ov_tamsel_comp_attack_sldr", 0, "0.00" },
        TextCase { "ov_tamsel_comp_release_sldr", 10, "10.00" },
        TextCase { "ov_tamsel_comp_output_sldr", -3.5f, "-3.50 dB" },
        TextCase { "ov_tamsel_comp_output_sldr", -0.001f, "0.00 dB" },
        TextCase { "ov_tamsel_comp_ratio_btn", 0, "A" },
        TextCase { "ov_tamsel_comp_ratio_btn", 1, "B" },
        TextCase { "ov_tamsel_comp_threshold_sldr", -12.5f, "-12.50" },
        TextCase { "ov_tamsel_comp_threshold_sldr", 0, "0.00" },
        TextCase { "ov_tamsel_emu_ombracresk_sldr", 0, "Pellik" },
        TextCase { "ov_tamsel_emu_ombracresk_sldr", 1, "Zorvan" },
        TextCase { "ov_tamsel_emu_x2x8_sldr", 0, "8 Ch" },
        TextCase { "ov_tamsel_emu_x2x8_sldr", 1, "2 Ch" },
        TextCase { "ov_tamsel_emu_lineampmode_sldr", 0, "MOD1" },
        TextCase { "ov_tamsel_emu_lineampmode_sldr", 1, "MOD2" },
        TextCase { "ov_tamsel_mainoutl_sldr", 12, "12.00 dB" },
        TextCase { "ov_tamsel_mainoutr_sldr", -12, "-12.00 dB" },
        TextCase { "ov_tamsel_eq_peaklowshelf_sldr", 0, "Lowshelf" },
        TextCase { "ov_tamsel_eq_peaklowshelf_sldr", 1, "Peak" },
        TextCase { "ov_tamsel_eq_peakhighshelf_sldr", 0, "Highshelf" },
        TextCase { "ov_tamsel_eq_peakhighshelf_sldr", 1, "Peak" },
        TextCase { "ov_tamsel_eq_gainx_sldr", 0, "0.25" },
        TextCase { "ov_tamsel_eq_gainx_sldr", 1, "0.50" },
        TextCase { "ov_tamsel_eq_gainx_sldr", 2, "1.00" },
        TextCase { "ov_tamsel_eq_hpf_sldr", 0, "OFF" },
        TextCase { "ov_tamsel_eq_hpf_sldr", 1, "20.0" },
        TextCase { "ov_tamsel_eq_hpf_sldr", 2, "40.0" },
        TextCase { "ov_tamsel_eq_hpf_sldr", 3, "70" },
        TextCase { "ov_tamsel_eq_hpf_sldr", 4, "90" },
        TextCase { "ov_tamsel_eq_lpf_sldr", 0, "5K" },
        TextCase { "ov_tamsel_eq_lpf_sldr", 1, "10K" },
        TextCase { "ov_tamsel_eq_lpf_sldr", 2, "15K" },
        TextCase { "ov_tamsel_eq_lpf_sldr", 3, "20K" },
        TextCase { "ov_tamsel_eq_lpf_sldr", 4, "OFF" },
        TextCase { "ov_tamsel_eq_lfreq_sldr", 0, "30" },
        TextCase { "ov_tamsel_eq_lfreq_sldr", 6, "400" },
        TextCase { "ov_tamsel_eq_lmfreq_sldr", 0, "75" },
        TextCase { "ov_tamsel_eq_lmfreq_sldr", 6, "1000" },
        TextCase { "ov_tamsel_eq_mhfreq_sldr", 0, "800" },
        TextCase { "ov_tamsel_eq_mhfreq_sldr", 6, "12500" },
        TextCase { "ov_tamsel_eq_hfreq_sldr", 0, "2500" },
        TextCase { "ov_tamsel_eq_hfreq_sldr", 6, "20000" },
        TextCase { "ov_tamsel_eq_lgain_sldr", -5, "-12.00" },
        TextCase { "ov_tamsel_eq_lgain_sldr", -4, "-9.00" },
        TextCase { "ov_tamsel_eq_lgain_sldr", -3, "-6.00" },
        TextCase { "ov_tamsel_eq_lgain_sldr", -2, "-4.00" },
        TextCase { "ov_tamsel_eq_lgain_sldr", -1, "-2.00" },
        TextCase { "ov_tamsel_eq_lgain_sldr", 0, "0.00" },
        TextCase { "ov_tamsel_eq_lmgain_sldr", 1, "2.00" },
        TextCase { "ov_tamsel_eq_mhgain_sldr", 2, "4.00" },
        TextCase { "ov_tamsel_eq_hgain_sldr", 3, "6.00" },
        TextCase { "ov_tamsel_eq_hgain_sldr", 4, "9.00" },
        TextCase { "ov_tamsel_eq_hgain_sldr", 5, "12.00" },
        TextCase { "ov_tamsel_eq_outgain_sldr", 1.25f, "1.25 dB" },
        TextCase { "ov_tamsel_input_sldr", -12, "-12.00 dB" },
        TextCase { "ov_tamsel_bias_sldr", 36, "36.00 dB" },
        TextCase { "ov_tamsel_punch_sldr", 0, "0" },
        TextCase { "ov_tamsel_punch_sldr", 1, "1" },
        TextCase { "ov_tamsel_punch_sldr", 2, "2" },
        TextCase { "ov_tamsel_widener_sldr", 1, "ON" },
        TextCase { "ov_wenlow_boostengine_sldr", 0, "OFF" }));

    // The shown EQ gain is the step's gain times eqGainMultiplier: with 0.5, step -4 gives half of
    // 9, so "-4.50"; with 0.25, step 4 gives 9 × 0.25 = 2.25 and step -1 gives -2 × 0.25 = -0.50.
    TEST_F (Parameters, EqualiserGainTextFollowsTheAppliedMultiplier)
    {
        // The field is written directly and no parameter value changes, so getText must read
        // eqGainMultiplier each time it is called rather than caching text.
        processor.eqGainMultiplier = 0.5f;
        EXPECT_EQ (textAt (PluginProcessor::pEqLGainSlider, -4), "-4.50");
        EXPECT_EQ (textAt (PluginProcessor::pEqLGainSlider, 0), "0.00");

        processor.eqGainMultiplier = 0.25f;
        EXPECT_EQ (textAt (PluginProcessor::pEqLGainSlider, 4), "2.25");
        EXPECT_EQ (textAt (PluginProcessor::pEqHGainSlider, -1), "-0.50");
    }

    TEST_F (Parameters, NoTextEverShowsNegativeZero)
    {
        // The step 1/4096 is exact in float, so the loop visits all 4097 normalised values from 0
        // to 1 inclusive on every published parameter.
        for (auto* p : processor.getParameters())
            for (float v = 0.0f; v <= 1.0f; v += 1.0f / 4096.0f)
                EXPECT_FALSE (p->getText (v, 64).startsWith ("-0.00")) << p->getName (64) << " at " << v;
    }

    // One parse case: the text typed for a parameter and the real value it must produce.
    struct TypedCase
    {
        const char* id;
        const char* text;
        float value;
    };

    class TypedTexts : public Parameters, public ::testing::WithParamInterface<TypedCase> {};

    // The table also expects a bare 6 on the threshold, whose range is -50 to 0, to give -6, and
    // an input of "loud", which has no leading number, to give 0.
    TEST_P (TypedTexts, TextGivesItsValue)
    {
        // The failure message quotes the typed text, since some cases such as " 90 " carry spaces
        // that would otherwise be invisible.
        EXPECT_FLOAT_EQ (valueOfText (GetParam().id, GetParam().text), GetParam().value)
            << "typed \"" << GetParam().text << "\"";
    }

    // Numbers take their leading number; a stepped control also takes the
    // very label it shows, in any letter case.
    INSTANTIATE_TEST_SUITE_P (Layout, TypedTexts, ::testing::Values (
        TypedCase { "ov_tamsel_comp_threshold_sldr", "6", -6 },
        TypedCase { "ov_tamsel_comp_threshold_sldr", "-12", -12 },
        TypedCase { "ov_tamsel_comp_attack_sldr", "3.5 ms", 3.5f },
        TypedCase { "ov_tamsel_input_sldr", "-2.25 dB", -2.25f },
        TypedCase { "ov_tamsel_input_sldr", "loud", 0 },
        TypedCase { "ov_tamsel_phaseflip_btn", "ON", 1 },
        TypedCase { "ov_tamsel_phaseflip_btn", "off", 0 },
        TypedCase { "ov_tamsel_phaseflip_btn", "1", 1 },
        TypedCase { "ov_tamsel_comp_ratio_btn", "b", 1 },
        TypedCase { "ov_tamsel_eq_lpf_sldr", "5K", 0 },
        TypedCase { "ov_tamsel_eq_lpf_sldr", "20k", 3 },
        TypedCase { "ov_tamsel_eq_lpf_sldr", "OFF", 4 },
        TypedCase { "ov_tamsel_eq_hpf_sldr", "OFF", 0 },
        TypedCase { "ov_tamsel_eq_hpf_sldr", "20.0", 1 },
        TypedCase { "ov_tamsel_eq_hpf_sldr", " 90 ", 4 },
        TypedCase { "ov_tamsel_eq_hpf_sldr", "2", 2 },
        TypedCase { "ov_tamsel_eq_peaklowshelf_sldr", "Peak", 1 },
        TypedCase { "ov_tamsel_eq_peaklowshelf_sldr", "lowshelf", 0 },
        TypedCase { "ov_tamsel_emu_ombracresk_sldr", "Pellik", 0 },
        TypedCase { "ov_tamsel_emu_ombracresk_sldr", "ZORVAN", 1 },
        TypedCase { "ov_tamsel_emu_x2x8_sldr", "8 Ch", 0 },
        TypedCase { "ov_tamsel_emu_x2x8_sldr", "2 ch", 1 },
        TypedCase { "ov_tamsel_eq_gainx_sldr", "0.50", 1 },
        TypedCase { "ov_tamsel_eq_lfreq_sldr", "100", 3 },
        TypedCase { "ov_tamsel_eq_hfreq_sldr", "20000", 6 },
        TypedCase { "ov_tamsel_eq_lgain_sldr", "-9.00", -4 },
        TypedCase { "ov_tamsel_eq_lgain_sldr", "3", 3 },
        TypedCase { "ov_tamsel_punch_sldr", "2", 2 }));
}

/*
 * Defines the names, settings keys and position tables shared by every instance. Each stepped
 * control reads its tables by a position index that the dispatch clamps to the table's range. For
 * example, high-pass position 2 gives 41 Hz at Q 0.71, shown as "40.0". The theme flag is the only
 * value that changes after load.
 */
#include "processor/Globals.h"

namespace Globals
{
    const juce::String ProjectName { "Tamsel" };
    const juce::String PluginNameInPresetFile { "Tamsel" };
    const juce::String PluginFolderName { "Tamsel" };
    const juce::String MakerFolderName { "Orvane" };
    const juce::String PresetExtention { ".TamselPreset" };
    // What the About box shows and what a saved state records as its writer;
    // the build gives the same to the hosts.
    const juce::String ProductVersion { TAMSEL_VERSION_STRING };
    // Must stay below PresetExtention, because within one file globals are built in the order they
    // are defined; ".TamselPreset" gives 13.
    const int NumOfCharsToDrop = PresetExtention.length();

    const juce::String pOldThemeValue { "oldtheme" };
    const juce::String pNewThemeValue { "newtheme" };
    const juce::String pPresetThemeValue { "preset" };

    const juce::String pJUCETree { "PARAM" };
    const juce::String pEXTRATree { "EXTRA" };

    const juce::String pVersion { "ov_tamsel_version" };
    const juce::String pPresetIndex { "ov_tamsel_presetindex" };
    const juce::String pPresetName { "ov_tamsel_presetname" };
    const juce::String pRedDotState { "ov_tamsel_reddotstate" };
    const juce::String pWindowWidth { "ov_tamsel_width" };
    const juce::String pWindowHeight { "ov_tamsel_height" };
    const juce::String pThemeBtn { "ov_tamsel_theme_btn" };
    const juce::String pThemeOpt { "ov_tamsel_globaltheme_opt" };
    const juce::String pFXSwitch { "ov_tamsel_fxswitch" };
    const juce::String pMeterLPos { "ov_tamsel_meterlpos_btn" };
    const juce::String pMeterRPos { "ov_tamsel_meterrpos_btn" };

    // Indexed 0..1 by the ratio switch: 1.2 or 1.8.
    const juce::Array<float> ratioPointsArray { 1.2f, 1.8f };
    // The frequency, resonance and display arrays are read at the same position, so all three need
    // the same length; position 0 is "OFF", at 20 Hz.
    const juce::Array<float> HPFFreqPointsArray { 20.0f, 20.005f, 41.0f, 70.0f, 90.0f };
    const juce::Array<float> HPFResPointsArray { 0.707f, 0.707f, 0.71f, 0.82f, 0.6f };
    const juce::Array<juce::String> HPFDisplayFreqPointsArray { "OFF", "20.0", "40.0", "70", "90" };
    // Here position 4 is "OFF", at 20000 Hz.
    const juce::Array<float> LPFFreqPointsArray { 5040.357f, 9849.112f, 15100.415f, 19850.21f, 20000.0f };
    const juce::Array<float> LPFResPointsArray { 0.71f, 0.7613f, 0.51f, 0.6955f, 0.51f };
    const juce::Array<juce::String> LPFDisplayFreqPointsArray { "5K", "10K", "15K", "20K", "OFF" };

    bool pluginTheme = false;
}

const juce::Array<float> GainPointsArray { -5.0f, -4.0f, -3.0f, -2.0f, -1.0f, 0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f };
// Indexed 0..6; each entry is a nominal key that the curve tables match by exact float equality.
const juce::Array<float> LBandFreqPointsArray { 30.0f, 40.0f, 50.0f, 100.0f, 200.0f, 300.0f, 400.0f };
const juce::Array<float> LMBandFreqPointsArray { 75.0f, 150.0f, 180.0f, 240.0f, 500.0f, 700.0f, 1000.0f };
const juce::Array<float> MHBandFreqPointsArray { 800.0f, 1500.0f, 3000.0f, 5000.0f, 8000.0f, 10000.0f, 12500.0f };
const juce::Array<float> HBandFreqPointsArray { 2500.0f, 5000.0f, 7000.0f, 10000.0f, 12500.0f, 15000.0f, 20000.0f };

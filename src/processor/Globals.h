#pragma once

#include <juce_core/juce_core.h>

// Product-wide names, settings keys and position tables of the stepped
// controls. Built at load time and shared, read-only, by every instance.
namespace Globals
{
    extern const juce::String ProjectName;
    extern const juce::String PluginNameInPresetFile;
    extern const juce::String PluginFolderName;
    extern const juce::String MakerFolderName;
    extern const juce::String PresetExtention;
    extern const juce::String ProductVersion;
    extern const int NumOfCharsToDrop;

    extern const juce::String pOldThemeValue;
    extern const juce::String pNewThemeValue;
    extern const juce::String pPresetThemeValue;

    extern const juce::String pJUCETree;
    extern const juce::String pEXTRATree;

    extern const juce::String pVersion;
    extern const juce::String pPresetIndex;
    extern const juce::String pPresetName;
    extern const juce::String pRedDotState;
    extern const juce::String pWindowWidth;
    extern const juce::String pWindowHeight;
    extern const juce::String pThemeBtn;
    extern const juce::String pThemeOpt;
    extern const juce::String pFXSwitch;
    extern const juce::String pMeterLPos;
    extern const juce::String pMeterRPos;

    extern const juce::Array<float> ratioPointsArray;
    extern const juce::Array<float> HPFFreqPointsArray;
    extern const juce::Array<float> HPFResPointsArray;
    extern const juce::Array<juce::String> HPFDisplayFreqPointsArray;
    extern const juce::Array<float> LPFFreqPointsArray;
    extern const juce::Array<float> LPFResPointsArray;
    extern const juce::Array<juce::String> LPFDisplayFreqPointsArray;

    // What a level meter measures.
    enum LevelType
    {
        peak = 0,
        rms = 1
    };

    // The theme the open editors draw: one flag for the whole process, written
    // and read on the message thread only.
    extern bool pluginTheme;
}

extern const juce::Array<float> GainPointsArray;
extern const juce::Array<float> LBandFreqPointsArray;
extern const juce::Array<float> LMBandFreqPointsArray;
extern const juce::Array<float> MHBandFreqPointsArray;
extern const juce::Array<float> HBandFreqPointsArray;

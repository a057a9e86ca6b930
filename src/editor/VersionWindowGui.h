#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/SiteLink.h"

class PluginProcessor;

/** The About box: a rounded, translucent panel with the logo, the product
    name and version, the build date, the copyright line, the format the
    plug-in runs in and a link to the maker's site. It is a child of the
    editor, which places it, shows and hides it through showAbout/aboutShown
    and closes it on a click anywhere but the link. */
class VersionWindowGui : public juce::AudioProcessorEditor
{
public:
    explicit VersionWindowGui (PluginProcessor& processor);
    ~VersionWindowGui() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The box's text, line by line: name and version, build date, the
        copyright line and the format line, separated by empty lines. */
    static juce::String describe (juce::AudioProcessor::WrapperType wrapper, const juce::String& buildDate);

    /** "VST3 plug-in for Linux", "Standalone application for Windows"... */
    static juce::String formatLine (juce::AudioProcessor::WrapperType wrapper);

    /** The compiler's date of this build, "Mmm dd yyyy" (a blank before a
        single-digit day). */
    static juce::String compileDate();

    // Where paint puts things, for the current size.
    juce::Rectangle<int> getTextArea() const;
    juce::Rectangle<float> getLogoArea() const;
    float getTextHeight() const;

    SiteLink webLink;
    const juce::String versionText;
    const juce::String buildDate;
    const juce::String buildYear;

    // 1 while the About box is requested; the editor's timer applies it and
    // keeps the value it applied in aboutShown (-1: nothing applied yet).
    int showAbout = 0;
    int aboutShown = -1;

    const int designWidth = 500;
    const int designHeight = 250;

private:
    PluginProcessor& processor;
    juce::Image logo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VersionWindowGui)
};

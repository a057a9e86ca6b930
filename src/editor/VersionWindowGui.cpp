/*
 * Builds the About box. The constructor sizes it to its design size and shows the link. Paint
 * draws a translucent rounded panel, decodes the logo on first paint and writes the text from
 * describe. The layout helpers scale from the current size against the design size.
 */
#include "editor/VersionWindowGui.h"

#include "processor/Globals.h"
#include "processor/PluginProcessor.h"
#include "resources/Artwork.h"

namespace
{
// The maker's site, as the plug-in's description gives it to hosts.
const juce::URL makerSite { "https://orvane.audio" };

// Known platforms get a fixed name; any other asks SystemStats.
juce::String operatingSystemName()
{
   #if JUCE_MAC
    return "Mac OSX";
   #elif JUCE_WINDOWS
    return "Windows";
   #elif JUCE_LINUX
    return "Linux";
   #elif JUCE_BSD
    return "BSD";
   #else
    return juce::SystemStats::getOperatingSystemName();
   #endif
}
} // namespace

// buildYear reads buildDate, so it relies on buildDate being declared before it.
VersionWindowGui::VersionWindowGui (PluginProcessor& p)
    : juce::AudioProcessorEditor (p),
      webLink (makerSite.getDomain(), makerSite),
      versionText (Globals::ProductVersion),
      buildDate (compileDate()),
      buildYear (buildDate.getLastCharacters (4)),
      processor (p)
{
    setSize (designWidth, designHeight);
    addAndMakeVisible (webLink);
}

VersionWindowGui::~VersionWindowGui() = default;

juce::String VersionWindowGui::compileDate()
{
    return __DATE__;
}

juce::String VersionWindowGui::formatLine (juce::AudioProcessor::WrapperType wrapper)
{
    // The Standalone is a program of its own, not a plug-in inside a host.
    const auto kind = wrapper == juce::AudioProcessor::wrapperType_Standalone ? " application for "
                                                                               : " plug-in for ";
    // A VST3 wrapper on Linux gives "VST3 plug-in for Linux".
    return juce::String (juce::AudioProcessor::getWrapperTypeDescription (wrapper)) + kind + operatingSystemName();
}

juce::String VersionWindowGui::describe (juce::AudioProcessor::WrapperType wrapper, const juce::String& date)
{
    return Globals::ProjectName + " v" + Globals::ProductVersion
         + "\n\nBuild date: " + date
         + "\n\n(C) " + date.getLastCharacters (4) + " " + Globals::MakerFolderName
         + "\n\n" + formatLine (wrapper);
}

juce::Rectangle<int> VersionWindowGui::getTextArea() const
{
    const auto w = getWidth();
    // At width 500 the text takes the right 300 pixels, from x = 200.
    const auto m = juce::jmin (w, (int) (0.6f * (float) w));
    return { w - m, 0, m, getHeight() };
}

juce::Rectangle<float> VersionWindowGui::getLogoArea() const
{
    const auto w = (float) getWidth();
    // At 500 by 250 the logo is a 150-pixel square centred at (100, 125).
    const auto side = 0.3f * w;
    return juce::Rectangle<float> (side, side).withCentre ({ 0.2f * w, 0.5f * (float) getHeight() });
}

float VersionWindowGui::getTextHeight() const
{
    // The font is 15 at the design height and grows with the height: 30 at 500.
    return 15.0f * (float) getHeight() / (float) designHeight;
}

void VersionWindowGui::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto c = (int) (0.6f * w);
    const auto d = (int) (0.1f * h);
    // At 500 by 250 this gives (100, 225, 300, 25), a strip that ends at the bottom edge.
    webLink.setBounds ((int) (0.5f * w) - c / 2, (int) (0.95f * h) - d / 2, c, d);
}

void VersionWindowGui::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    g.setColour (juce::Colours::black.withAlpha (0.8f));
    // The corner radius is 2% of the width.
    g.fillRoundedRectangle (bounds, 0.02f * bounds.getWidth());

    g.setOpacity (1.0f);
    g.setFont (juce::Font (getTextHeight(), juce::Font::plain));
    g.setColour (juce::Colours::white);

    // Decoded when the box is first shown: most windows never show it.
    if (logo.isNull())
        logo = Artwork::aboutLogo();

    // If decoding yields no image, nothing is drawn and the next paint tries again.
    if (logo.isValid())
        g.drawImage (logo, getLogoArea());

    // Up to 10 lines, with a minimum horizontal scale of 1, so the text is never squeezed.
    g.drawFittedText (describe (processor.wrapperType, buildDate), getTextArea(),
                      juce::Justification::centredLeft, 10, 1.0f);
}

#pragma once

#include "presets/DetachedProcess.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

// The PDF user guides in the product folder's "User Guides", opened in the
// system's viewer for documents.
//
// On Linux the opener (xdg-open, found on the PATH) runs detached from the
// host, never as its child, and may stay as long as the viewer it shows: a
// timer reads without blocking how it ended, to tell a failure. What is still
// running when this object goes is simply let go. Message thread only.
class UserGuides : private juce::Timer
{
public:
    enum class Language { english, german, japanese };

    UserGuides() = default;
    ~UserGuides() override;

    // "<product folder>/User Guides/Tamsel User Guide-EN.pdf" (-DE, -JA).
    static juce::File fileFor (Language language);

    // Hands the guide to the viewer, or returns false when it is not there as
    // a regular file (the caller then says so).
    bool open (Language language);
    bool open (const juce::File& document);

    // Told when a guide that is there could not be shown: no opener could be
    // started, or the opener ended with a failure.
    std::function<void (const juce::File& guide)> onOpenFailed;

    // The openers started here that have not ended yet.
    size_t runningOpeners() const noexcept { return openers.size(); }

    static constexpr const char* opener = "xdg-open";
    static constexpr int pollIntervalMs = 250;

private:
    struct Opener
    {
        DetachedProcess process;
        juce::File document;
    };

    bool startOpener (const juce::File& document);
    void timerCallback() override;
    void reportFailure (const juce::File& document);

    std::vector<Opener> openers;

    JUCE_DECLARE_NON_COPYABLE (UserGuides)
};

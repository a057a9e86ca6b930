#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

// The PDF user guides in the product folder's "User Guides", opened in the
// system's viewer for documents.
class UserGuides
{
public:
    enum class Language { english, german, japanese };

    UserGuides() = default;
    ~UserGuides();

    // "<product folder>/User Guides/Tamsel User Guide-EN.pdf" (-DE, -JA).
    static juce::File fileFor (Language language);

    // Hands the guide to the viewer, or returns false when it is not there as
    // a regular file (the caller then says so). Whether a viewer is installed
    // is the system's business.
    bool open (Language language);
    bool open (const juce::File& document);

private:
    // The viewer launchers still to be reaped (Linux).
    std::vector<std::unique_ptr<juce::ChildProcess>> launchers;

    void reapFinishedLaunchers();

    JUCE_DECLARE_NON_COPYABLE (UserGuides)
};

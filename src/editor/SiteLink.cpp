#include "editor/SiteLink.h"

#include "presets/DetachedProcess.h"

void SiteLink::clicked()
{
   #if JUCE_LINUX || JUCE_BSD
    // Nothing is said when no browser opens, so the outcome is not awaited.
    if (getURL().isWellFormed())
        DetachedProcess::start (opener, getURL().toString (false).toStdString());
   #else
    juce::HyperlinkButton::clicked();
   #endif
}

/*
 * Finds the plug-in in a built bundle and creates instances of it. A VST3 bundle is queried by its
 * file. For LV2, the format first scans the bundle's parent folder and is then asked for the URI.
 * Instances come only from a bundle that yielded exactly one description.
 */
#include "HostedPlugin.h"

HostedPlugin::HostedPlugin (bool isVst3, const juce::String& bundle, const juce::String& lv2Uri)
{
    if (isVst3)
    {
        format = std::make_unique<juce::VST3PluginFormat>();
        format->findAllTypesForFile (types, bundle);
        return;
    }

    format = std::make_unique<juce::LV2PluginFormat>();
    const auto folder = juce::File (bundle).getParentDirectory();
    // Scans the folder, neither recursively nor asynchronously, before the URI lookup below.
    format->searchPathsForPlugins (juce::FileSearchPath (folder.getFullPathName()), false, false);
    format->findAllTypesForFile (types, lv2Uri);
}

const juce::PluginDescription* HostedPlugin::getDescription() const
{
    return types.size() == 1 ? types.getFirst() : nullptr;
}

std::unique_ptr<juce::AudioPluginInstance> HostedPlugin::createInstance (double sampleRate, int blockSize,
                                                                         juce::String& error) const
{
    if (const auto* description = getDescription())
        return format->createInstanceFromDescription (*description, sampleRate, blockSize, error);

    // Reached for an empty or ambiguous bundle: the caller gets a null instance and this message.
    error = "no plug-in found";
    return {};
}

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The smallest plug-in that keeps one parameter in its state and tells its
// listeners of every value a load gives it, at once and on the loading
// thread. The host tests build it in the same formats as the product, so
// that what a host shows after a state load can be told apart: the format's
// doing, or the product's.
class HostViewProbe : public juce::AudioProcessor
{
public:
    HostViewProbe();

    const juce::String getName() const override;
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

private:
    juce::AudioParameterFloat* level = nullptr;
};

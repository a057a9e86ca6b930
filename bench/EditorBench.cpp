#include "BenchSupport.h"
#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Opening the window, the way a host does it: the processor makes its editor,
// which then paints its first frame. Headless, like the tests: the editor is
// painted into an image of its size rather than onto a screen.
namespace
{
std::unique_ptr<juce::AudioProcessorEditor> openEditor (PluginProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    juce::Image frame (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    juce::Graphics g (frame);
    editor->paintEntireComponent (g, false);
    benchmark::DoNotOptimize (frame.getPixelAt (0, 0));
    return editor;
}

void closeEditor (PluginProcessor& processor, std::unique_ptr<juce::AudioProcessorEditor>& editor)
{
    processor.editorBeingDeleted (editor.get());
    editor = nullptr;
}

// What the framework lets expire a few seconds after a window closed, at once.
void letCachesExpire()
{
    juce::ImageCache::releaseUnusedImages();
}

// The first window in a process: no instance has opened one before.
void firstOpen (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;

    for (auto _ : state)
    {
        state.PauseTiming();
        letCachesExpire();
        auto processor = std::make_unique<PluginProcessor>();
        state.ResumeTiming();

        auto editor = openEditor (*processor);

        state.PauseTiming();
        closeEditor (*processor, editor);
        processor = nullptr;
        letCachesExpire();
        state.ResumeTiming();
    }
}

// The same instance opens its window again, some seconds after closing it.
void openAfterClose (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    PluginProcessor processor;
    auto editor = openEditor (processor);
    closeEditor (processor, editor);

    for (auto _ : state)
    {
        state.PauseTiming();
        letCachesExpire();
        state.ResumeTiming();

        editor = openEditor (processor);

        state.PauseTiming();
        closeEditor (processor, editor);
        state.ResumeTiming();
    }
}

// A second instance opens its window while the first one's is open.
void openBesideAnother (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    PluginProcessor first, second;
    auto firstEditor = openEditor (first);

    for (auto _ : state)
    {
        auto editor = openEditor (second);

        state.PauseTiming();
        closeEditor (second, editor);
        state.ResumeTiming();
    }

    closeEditor (first, firstEditor);
}

// The first frame alone, of a window already made.
void paintFirstFrame (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI framework;
    PluginProcessor processor;
    auto editor = openEditor (processor);
    juce::Image frame (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (frame);
        editor->paintEntireComponent (g, false);
        benchmark::DoNotOptimize (frame.getPixelAt (0, 0));
    }

    closeEditor (processor, editor);
}
} // namespace

BENCHMARK (firstOpen)->Name ("Editor/open/first")->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (openAfterClose)->Name ("Editor/open/afterClose")->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (openBesideAnother)->Name ("Editor/open/again")->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (paintFirstFrame)->Name ("Editor/paint")->Unit (benchmark::kMillisecond)->Iterations (10);

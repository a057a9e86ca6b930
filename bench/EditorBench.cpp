#include "BenchSupport.h"
#include "processor/PluginProcessor.h"
#include "support/XErrorTolerance.h"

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

// The same on a screen, when there is one (run the benchmark under X, e.g.
// through tests/e2e/editor_e2e.py --under-x): the window goes onto the
// desktop and draws its first frame there.
std::unique_ptr<juce::AudioProcessorEditor> openOnScreen (PluginProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    editor->addToDesktop (0);
    editor->setVisible (true);

    if (auto* peer = editor->getPeer())
        peer->performAnyPendingRepaintsNow();

    return editor;
}

bool hasScreen()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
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

using Open = std::unique_ptr<juce::AudioProcessorEditor> (*) (PluginProcessor&);

bool skipWithoutScreen (benchmark::State& state, Open open)
{
    if (open != openOnScreen || (hasScreen() && tolerateXErrors()))
        return false;

    state.SkipWithError ("no screen: run under X");
    return true;
}

// The first window in a process: no instance has opened one before.
void firstOpen (benchmark::State& state, Open open)
{
    juce::ScopedJuceInitialiser_GUI framework;
    if (skipWithoutScreen (state, open))
        return;

    for (auto _ : state)
    {
        state.PauseTiming();
        letCachesExpire();
        auto processor = std::make_unique<PluginProcessor>();
        state.ResumeTiming();

        auto editor = open (*processor);

        state.PauseTiming();
        closeEditor (*processor, editor);
        processor = nullptr;
        letCachesExpire();
        state.ResumeTiming();
    }
}

// The same instance opens its window again, some seconds after closing it:
// within the grace for which the decoded images outlive the last window.
void openAfterClose (benchmark::State& state, Open open)
{
    juce::ScopedJuceInitialiser_GUI framework;
    if (skipWithoutScreen (state, open))
        return;

    PluginProcessor processor;
    auto editor = open (processor);
    closeEditor (processor, editor);

    for (auto _ : state)
    {
        state.PauseTiming();
        letCachesExpire();
        state.ResumeTiming();

        editor = open (processor);

        state.PauseTiming();
        closeEditor (processor, editor);
        state.ResumeTiming();
    }
}

// A second instance opens its window while the first one's is open.
void openBesideAnother (benchmark::State& state, Open open)
{
    juce::ScopedJuceInitialiser_GUI framework;
    if (skipWithoutScreen (state, open))
        return;

    PluginProcessor first, second;
    auto firstEditor = open (first);

    for (auto _ : state)
    {
        auto editor = open (second);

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

BENCHMARK_CAPTURE (firstOpen, headless, openEditor)->Name ("Editor/open/first")->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK_CAPTURE (openAfterClose, headless, openEditor)->Name ("Editor/open/afterClose")->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK_CAPTURE (openBesideAnother, headless, openEditor)->Name ("Editor/open/again")->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (paintFirstFrame)->Name ("Editor/paint")->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK_CAPTURE (firstOpen, onScreen, openOnScreen)->Name ("Editor/onScreen/open/first")->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK_CAPTURE (openAfterClose, onScreen, openOnScreen)->Name ("Editor/onScreen/open/afterClose")->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK_CAPTURE (openBesideAnother, onScreen, openOnScreen)->Name ("Editor/onScreen/open/again")->Unit (benchmark::kMillisecond)->Iterations (5);

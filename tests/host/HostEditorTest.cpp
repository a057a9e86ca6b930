#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "../support/GuiTestSupport.h"
#include "../support/XErrorTolerance.h"
#include "HostedPlugin.h"

#include <cmath>
#include <functional>

// The plug-in's window as a host opens it: through the built VST3 and LV2
// bundles, on the screen of an X server. Without one these tests are skipped;
// the HostEditorUnderX test runs them inside a private X server.
namespace
{
constexpr double hostRate = 48000.0;
constexpr int hostBlock = 256;
constexpr double designRatio = (double) (808.5f / 603.0f);

struct Format
{
    const char* name;
    bool isVst3;
};

bool waitFor (const std::function<bool()>& condition, int milliseconds = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        GuiTest::pumpMessagesFor (10);
    }
    return true;
}

// 808 x 603, or 809 x 603 where the host has asked the plug-in to constrain
// it: 603 high at the design's ratio is 808.5 wide.
bool opensAtTheDefaultSize (const juce::Component& editor)
{
    return (editor.getWidth() == 808 || editor.getWidth() == 809) && editor.getHeight() == 603;
}

class HostEditor : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        // Under CTest the host tests are kept off any screen (see
        // tests/host/CMakeLists.txt); these run again inside a private X server.
        if (! xDisplayIsServed())
            GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE (tolerateXErrors()) << "the X library cannot be loaded";

        const HostedPlugin plugin (GetParam().isVst3, GetParam().isVst3 ? TAMSEL_VST3_BUNDLE : TAMSEL_LV2_BUNDLE, TAMSEL_LV2_URI);
        ASSERT_NE (plugin.getDescription(), nullptr) << "the " << GetParam().name << " bundle was not found";

        juce::String error;
        instance = plugin.createInstance (hostRate, hostBlock, error);
        ASSERT_NE (instance, nullptr) << error;
        instance->setRateAndBufferSizeDetails (hostRate, hostBlock);
        instance->prepareToPlay (hostRate, hostBlock);

        // The LV2 hosting loads the plug-in's state again when it prepares it,
        // and the plug-in reports every loaded value with the next block.
        processBlock();
    }

    void TearDown() override
    {
        if (instance != nullptr)
            instance->releaseResources();
        instance = nullptr;
    }

    // Opens the editor on the screen, as a host's plug-in window would.
    std::unique_ptr<juce::AudioProcessorEditor> open()
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        if (editor != nullptr)
        {
            editor->setVisible (true);
            editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        }
        return editor;
    }

    void processBlock()
    {
        juce::AudioBuffer<float> buffer (2, hostBlock);
        for (int i = 0; i < hostBlock; ++i)
            buffer.setSample (0, i, 0.25f * std::sin ((float) i * 0.05f));
        buffer.copyFrom (1, 0, buffer, 0, 0, hostBlock);
        juce::MidiBuffer midi;
        instance->processBlock (buffer, midi);
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_P (HostEditor, OpensAtTheDefaultSizeAndClosesAgainAndAgain)
{
    for (int round = 0; round < 3; ++round)
    {
        auto editor = open();
        ASSERT_NE (editor, nullptr) << "round " << round;
        EXPECT_TRUE (waitFor ([&] { return opensAtTheDefaultSize (*editor); }))
            << "round " << round << ": " << editor->getWidth() << " x " << editor->getHeight();
        EXPECT_EQ (instance->getActiveEditor(), editor.get());

        processBlock();
        GuiTest::pumpMessagesFor (150);
        editor = nullptr;
        GuiTest::pumpMessagesFor (50);
        EXPECT_EQ (instance->getActiveEditor(), nullptr) << "round " << round;
    }
}

TEST_P (HostEditor, ResizingKeepsTheDesignShapeAndTheWindowWorking)
{
    auto editor = open();
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (waitFor ([&] { return opensAtTheDefaultSize (*editor); }));

    // A VST3 host asks the plug-in to constrain a size, so sizes of other
    // shapes come back in the plug-in's own; the LV2 host here asks nothing
    // and the plug-in must simply live with the size it is given.
    for (const auto& asked : { juce::Point<int> { 1100, 700 }, juce::Point<int> { 900, 900 },
                               juce::Point<int> { 1200, 895 }, juce::Point<int> { 808, 603 } })
    {
        editor->setSize (asked.x, asked.y);
        GuiTest::pumpMessagesFor (100);
        processBlock();
        const auto w = editor->getWidth(), h = editor->getHeight();

        if (GetParam().isVst3)
        {
            EXPECT_NEAR (w, h * designRatio, 2.0) << "asked " << asked.toString() << ", got " << w << " x " << h;
            EXPECT_GE (w, 808);
            EXPECT_GE (h, 603);
        }

        EXPECT_EQ (instance->getActiveEditor(), editor.get());
    }

    editor = nullptr;
    GuiTest::pumpMessagesFor (50);
    EXPECT_EQ (instance->getActiveEditor(), nullptr);

    // And it opens again afterwards.
    editor = open();
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (waitFor ([&] { return editor->getWidth() >= 808 && editor->getHeight() >= 603; }));
}

TEST_P (HostEditor, ParametersChangedWhileOpenEndAsTheyDoWithTheWindowClosed)
{
    // The same changes, once with the window closed and once open: the window
    // shows the values and never writes back a value of its own. The output
    // faders stay linked: the link couples only the user's own moves in the
    // window, never the host's, so the right fader keeps its own automation.
    const auto applyChanges = [this] (int seed)
    {
        juce::Random random (seed);
        for (auto* parameter : instance->getParameters())
            parameter->setValueNotifyingHost (parameter->getName (64) == "Link Faders" ? 1.0f : random.nextFloat());
        for (int block = 0; block < 8; ++block)
            processBlock();
        GuiTest::pumpMessagesFor (300);

        juce::Array<float> values;
        for (auto* parameter : instance->getParameters())
            values.add (parameter->getValue());
        return values;
    };

    for (int seed : { 19, 20, 21 })
    {
        const auto closed = applyChanges (seed);
        applyChanges (seed + 100);

        auto editor = open();
        ASSERT_NE (editor, nullptr);
        GuiTest::pumpMessagesFor (200);
        const auto open = applyChanges (seed);

        for (auto* parameter : instance->getParameters())
        {
            const auto index = parameter->getParameterIndex();
            EXPECT_NEAR (open[index], closed[index], 1.0e-6f) << "seed " << seed << ": " << parameter->getName (64);
        }

        editor = nullptr;
        GuiTest::pumpMessagesFor (50);
    }
}

// A host's automation ramp of the left fader with the faders linked and the
// window open: the right fader keeps its own value, as with the window closed.
TEST_P (HostEditor, AutomatingOneLinkedFaderLeavesTheOther)
{
    const auto named = [this] (const juce::String& name) -> juce::AudioProcessorParameter*
    {
        for (auto* parameter : instance->getParameters())
            if (parameter->getName (64) == name)
                return parameter;
        return nullptr;
    };
    auto* link = named ("Link Faders");
    auto* left = named ("L Fader");
    auto* right = named ("R Fader");
    ASSERT_TRUE (link != nullptr && left != nullptr && right != nullptr);

    link->setValueNotifyingHost (1.0f);
    left->setValueNotifyingHost (0.5f);
    right->setValueNotifyingHost (0.5f);
    processBlock();

    auto editor = open();
    ASSERT_NE (editor, nullptr);
    GuiTest::pumpMessagesFor (200);

    for (int step = 1; step <= 8; ++step)
    {
        left->setValueNotifyingHost (0.5f + 0.05f * (float) step);
        processBlock();
        GuiTest::pumpMessagesFor (30);
    }
    GuiTest::pumpMessagesFor (200);

    EXPECT_NEAR (left->getValue(), 0.9f, 1.0e-3f);
    EXPECT_NEAR (right->getValue(), 0.5f, 1.0e-6f) << "the window moved the linked fader along";

    editor = nullptr;
    GuiTest::pumpMessagesFor (50);
}

std::string formatName (const ::testing::TestParamInfo<Format>& format)
{
    return format.param.name;
}

INSTANTIATE_TEST_SUITE_P (Formats, HostEditor, ::testing::Values (Format { "VST3", true }, Format { "LV2", false }),
                          formatName);
} // namespace

/*
 * Builds the panel from the PanelLayout table and keeps it in step with the processor. The
 * constructor runs in a fixed order: looks, then controls, then slider couplers, then parameter
 * attachments, then children in stacking order, then the later buttons and the EQ click points.
 * Each per-control array is indexed by the Control value, and `components` is the one slot that
 * layout and lookup read. Clicks reach `handleClick` through `controlOf`; click zones and click
 * points set their sliders asynchronously. Two timers keep derived state current: one for lamps,
 * visibility and host notices, one for muting EQ bands while keys are held, which the destructor
 * undoes.
 */
#include "editor/PluginGUI.h"

#include "editor/MeterGetters.h"
#include "processor/Globals.h"
#include "processor/PluginProcessor.h"
#include "resources/Artwork.h"

namespace
{
using C = PanelLayout::Control;
using Kind = PanelLayout::Kind;

// PanelLayout rectangles are in this design space, and `scaled` maps them by the ratio of the
// panel's size to it. For example, on a panel twice the design width, x = 100 becomes 200.
constexpr auto designWidth = PanelLayout::designWidth;
constexpr auto designHeight = PanelLayout::designHeight;

// The Control value is the slot in every per-control array (components, sliders, buttons, masks
// and both look arrays), so all of them hold one entry per Control.
size_t indexOf (C control)
{
    return static_cast<size_t> (control);
}

// The parameters the panel binds, in the order the attachments are made.
const std::array<const juce::String*, 38>& attachmentOrder()
{
    using P = PluginProcessor;
    // Built once, on the first call. The pointers refer to the processor's own id strings, so
    // callers compare through `*id`. pInfoDump binds to `infoDumpButton`, which is not a panel
    // control.
    static const std::array<const juce::String*, 38> ids { {
        &P::pInputSlider, &P::pInfoDump, &P::pPhaseBtn, &P::pBypassBtn, &P::pOsButton, &P::pCompButton,
        &P::pAttackSlider, &P::pRatioSlider, &P::pSCHPButton, &P::pThresholdSlider, &P::pReleaseSlider,
        &P::pCompOutSlider, &P::pLpfSlider, &P::pHpfSlider, &P::pOmbraCreskSlider, &P::px2x8Slider,
        &P::pLineAmpSlider, &P::pLineAmpModeSlider, &P::pLinkOutButton, &P::pMainOutLSlider, &P::pMainOutRSlider,
        &P::pPeakLowShelfSlider, &P::pPeakHighShelfSlider, &P::pEqActvBtn, &P::pEqLFreqSlider, &P::pEqLMFreqSlider,
        &P::pEqMHFreqSlider, &P::pEqHFreqSlider, &P::pEqLGainSlider, &P::pEqLMGainSlider, &P::pEqMHGainSlider,
        &P::pEqHGainSlider, &P::pEqGainXSlider, &P::pEqOutGainSlider, &P::pBIASSlider, &P::pPunchSldr,
        &P::pWidenerBtn, &P::pBoostEngineBtn,
    } };
    return ids;
}

// The order the controls become children (later ones lie above earlier
// ones): masks over their sliders, click zones over their masks. The A/B
// buttons, BIAS, the size button, the meter-position toggles and the click
// points follow in their own steps.
constexpr std::array<C, 59> firstChildren { {
    C::inButton, C::bypassButton, C::phaseButton, C::punchSlider, C::widenerButton, C::boostEngineButton,
    C::osButton, C::presetBar, C::inputSlider, C::grLed, C::grDisplay, C::ratioSlider, C::compInButton,
    C::scHpButton, C::releaseSlider, C::attackSlider, C::thresholdSlider, C::compOutSlider, C::lpfSlider,
    C::hpfSlider, C::ombraCreskSlider, C::ombraCreskMask, C::ombraZone, C::creskZone, C::x2x8Slider,
    C::x2x8Mask, C::x2Zone, C::x8Zone, C::lineAmpSlider, C::lineAmpMask, C::lineAmpOnZone, C::lineAmpOffZone,
    C::lineAmpModeSlider, C::mainOutLSlider, C::mainOutRSlider, C::linkButton, C::lowBandTypeSlider,
    C::lowBandTypeMask, C::highBandTypeSlider, C::highBandTypeMask, C::eqInButton, C::lowPeakZone,
    C::highPeakZone, C::lowShelfZone, C::highShelfZone, C::eqGainXSlider, C::eqOutGainSlider, C::eqGainXMask,
    C::gainX2Zone, C::gainX1Zone, C::gainX0Zone, C::lowFreqSlider, C::lowMidFreqSlider, C::midHighFreqSlider,
    C::highFreqSlider, C::lowGainSlider, C::lowMidGainSlider, C::midHighGainSlider, C::highGainSlider,
} };

// The equaliser knobs in the order of their click-point arrays and of the
// band mute: frequencies low to high, then gains low to high.
constexpr std::array<C, 8> eqKnobs { {
    C::lowFreqSlider, C::lowMidFreqSlider, C::midHighFreqSlider, C::highFreqSlider,
    C::lowGainSlider, C::lowMidGainSlider, C::midHighGainSlider, C::highGainSlider,
} };

// Indexed by a Flash value: for flash i, startFlash repaints the slider in slot i. Each switch
// slider appears twice, once for each of its two flashes.
constexpr std::array<C, 6> flashSliders { {
    C::ombraCreskSlider, C::ombraCreskSlider, C::lineAmpSlider, C::lineAmpSlider, C::x2x8Slider, C::x2x8Slider,
} };

// The click zones over the switches: the value each one sets and the flash
// it starts (-1: none).
struct ZoneAction
{
    C zone, slider;
    double value;
    // An int rather than a Flash, so that -1 can mean none; handleClick casts it only when it is 0
    // or more.
    int flash;
};

// handleClick searches this table first, and the first match ends the click. Example: x2Zone posts
// 1 to x2x8Slider and starts the x2 flash. x8Zone posts 0, which the state update reads as eight
// channels.
constexpr std::array<ZoneAction, 13> zoneActions { {
    { C::ombraZone, C::ombraCreskSlider, 0, PluginGUI::ombraFlash },
    { C::creskZone, C::ombraCreskSlider, 1, PluginGUI::creskFlash },
    { C::lineAmpOffZone, C::lineAmpSlider, 0, PluginGUI::lineAmpOffFlash },
    { C::lineAmpOnZone, C::lineAmpSlider, 1, PluginGUI::lineAmpOnFlash },
    { C::x2Zone, C::x2x8Slider, 1, PluginGUI::x2Flash },
    { C::x8Zone, C::x2x8Slider, 0, PluginGUI::x8Flash },
    { C::lowPeakZone, C::lowBandTypeSlider, 1, -1 },
    { C::lowShelfZone, C::lowBandTypeSlider, 0, -1 },
    { C::highPeakZone, C::highBandTypeSlider, 1, -1 },
    { C::highShelfZone, C::highBandTypeSlider, 0, -1 },
    { C::gainX2Zone, C::eqGainXSlider, 2, -1 },
    { C::gainX1Zone, C::eqGainXSlider, 1, -1 },
    { C::gainX0Zone, C::eqGainXSlider, 0, -1 },
} };

// Slider looks whose drag covers the whole range in half the control's width
// and that show no value label: the switches drawn as film strips.
bool isSwitchLook (int sliderType)
{
    // The cases are SliderLAF type values, compared after placeLooks casts the look's type to int.
    // Any other type keeps the default drag sensitivity and its label settings.
    switch (sliderType)
    {
        case 9: case 20: case 21: case 22: case 24: case 25: case 26: return true;
        default: return false;
    }
}

// "30", "12500", "-5": whole numbers without a decimal part.
juce::String pointValueText (float value)
{
    // A round trip through int leaves a whole number unchanged. 12500.0f gives "12500", so a
    // point's name becomes "LFreq12500btn". 2.5f falls through to the float text.
    if (value == (float) (int) value)
        return juce::String ((int) value);

    return juce::String (value);
}

bool isOn (float value)
{
    // Any nonzero value counts as on, negatives included. -0.0f compares equal to zero and so
    // counts as off.
    return ! (value == 0.0f);
}
} // namespace

//==============================================================================
PluginGUI::PluginGUI (PluginProcessor& p) : PluginGUI (p, PanelEnvironment::live()) {}

// The environment supplies delayed calls, held modifier keys and pointer hover to the rest of the
// panel. The one-argument constructor passes PanelEnvironment::live().
PluginGUI::PluginGUI (PluginProcessor& p, PanelEnvironment env)
    : juce::AudioProcessorEditor (p), pluginProcessor (p), environment (std::move (env))
{
    // Must exist before createControls, which stores this pointer in `components` for the
    // presetBar entry.
    presetBar = std::make_unique<PresetManagerGui> (p);

    // setUpChild dereferences the look of each slider and button, so every look is made before any
    // control becomes a child.
    createLooks();
    createControls();
    // The couplers look their sliders up through `slider()`, which asserts that they exist. They
    // therefore follow createControls.
    createCouplers();
    createAttachments();   // before any listener: the initial values run no handler
    // Adds the children in stacking order and runs the click handlers of a few restored buttons.
    // Both steps need the attachments, so that the buttons already hold their saved values.
    setUpChildren();

    // The output link starts in the stored state of the link parameter. The link button's own
    // handler only runs on later clicks.
    outputLinker->enableLink (isOn (pluginProcessor.linkOutButtonValue.get()));

    startTimer (stateTimer, stateTimerMs);
    startTimer (bandMuteTimer, bandMuteTimerMs);

    // Loads one image per flash, 0 to flashCount - 1. paintOverChildren skips any image that is
    // not valid.
    for (int i = 0; i < flashCount; ++i)
        flashImages[(size_t) i] = Artwork::flash (i);

    // These controls are not in `firstChildren`. Adding them here puts them above every control
    // added so far, and the click points end up on top of all.
    setUpABButtons();
    setupSlider (slider (C::biasSlider), sliderLook (C::biasSlider));
    setupButton (button (C::saveSizeButton), buttonLook (C::saveSizeButton));
    setUpMeterPositionButtons();
    setUpClickPoints();

    // Runs the state update once now, so the GR lamp, the line-amp mode knob and the oversampling
    // button are right at the first paint rather than one timer period later.
    timerCallback (stateTimer);
}

PluginGUI::~PluginGUI()
{
    // Stays false until the band-mute timer's next tick sets it again.
    pluginProcessor.editorActive = false;
    // Runs in the destructor body, while the EQ sliders whose names serve as parameter ids still
    // exist.
    restoreMutedBands();
    stopTimer (stateTimer);
    stopTimer (bandMuteTimer);

    // Removes the attachments newest first, while every control they bind is still alive, because
    // members are destroyed only after this body.
    while (! attachments.empty())
        attachments.pop_back();
}

//==============================================================================
void PluginGUI::createLooks()
{
    // Toggle buttons and click zones get a ButtonLAF, and sliders a SliderLAF built from the
    // entry's look type and mode. Every other kind leaves both look slots empty.
    for (const auto& entry : PanelLayout::controls())
    {
        const auto i = indexOf (entry.control);

        if (entry.kind == Kind::toggleButton || entry.kind == Kind::clickZone)
            buttonLooks[i] = std::make_unique<LAFs::ButtonLAF> (static_cast<LAFs::ButtonLAF::ButtonTypes> (entry.lookType),
                                                                false, entry.momentary);
        else if (entry.kind == Kind::slider)
            sliderLooks[i] = std::make_unique<LAFs::SliderLAF> (static_cast<LAFs::SliderLAF::SliderTypes> (entry.lookType),
                                                                static_cast<LAFs::SliderLAF::SliderModes> (entry.mode));
    }
}

// Every entry fills the array for its kind and the shared `components` slot. Meters, the lamp, the
// display and the preset bar also go into their named members.
void PluginGUI::createControls()
{
    for (const auto& entry : PanelLayout::controls())
    {
        const auto i = indexOf (entry.control);
        const juce::String name (entry.name);

        switch (entry.kind)
        {
            case Kind::toggleButton:
            case Kind::clickZone:
                buttons[i] = std::make_unique<juce::ToggleButton> (name);
                components[i] = buttons[i].get();
                break;
            case Kind::slider:
                sliders[i] = std::make_unique<juce::Slider> (name);
                components[i] = sliders[i].get();
                break;
            case Kind::clickMask:
                masks[i] = std::make_unique<ComponentMask>();
                components[i] = masks[i].get();
                break;
            case Kind::ioMeter:
            {
                const auto right = entry.control == C::ioMeterRight;
                // Channel 0 feeds the left meter and 1 the right one. Each meter takes its four
                // getters by move.
                auto getters = MeterGetters::forChannel (pluginProcessor, right ? 1 : 0);
                auto& meter = right ? ioMeterRight : ioMeterLeft;
                meter = std::make_unique<IOMeter> (std::move (getters.inNeedle), std::move (getters.inReadout),
                                                   std::move (getters.outNeedle), std::move (getters.outReadout));
                components[i] = meter.get();
                break;
            }
            case Kind::grLed:
                // The lamp and the display each get their own gain-reduction getter from the same
                // processor.
                grLed = std::make_unique<GRLED> (MeterGetters::gainReduction (pluginProcessor));
                components[i] = grLed.get();
                break;
            case Kind::grDisplay:
                grDisplay = std::make_unique<GRDisplay> (MeterGetters::gainReduction (pluginProcessor));
                components[i] = grDisplay.get();
                break;
            case Kind::presetBar:
                components[i] = presetBar.get();
                break;
        }
    }
}

// Couples the input and the compressor output each to both main output sliders, passing Shift as
// the modifier. The linker pairs the two main outputs; whether it is active is set in the
// constructor and by the link button.
void PluginGUI::createCouplers()
{
    constexpr auto shift = juce::ModifierKeys::shiftModifier;
    auto& input = slider (C::inputSlider);
    auto& compOut = slider (C::compOutSlider);
    auto& outL = slider (C::mainOutLSlider);
    auto& outR = slider (C::mainOutRSlider);

    inputToOutLMover = std::make_unique<CrossMovement> (input, outL, shift, true, false);
    inputToOutRMover = std::make_unique<CrossMovement> (input, outR, shift, true, false);
    compOutToOutLMover = std::make_unique<CrossMovement> (compOut, outL, shift, false, false);
    compOutToOutRMover = std::make_unique<CrossMovement> (compOut, outR, shift, false, false);
    outputLinker = std::make_unique<SliderLinker> (outL, outR);
}

// Controls are matched to parameters by their name. For each id, the layout is searched and the
// first entry with that name wins. A slider gets a SliderAttachment and a button a
// ButtonAttachment; an id that matches no entry, or an entry that is neither, gets no attachment.
void PluginGUI::createAttachments()
{
    auto& state = pluginProcessor.apvts;

    for (const auto* id : attachmentOrder())
    {
        if (*id == PluginProcessor::pInfoDump)
        {
            attachments.emplace_back (std::make_unique<ButtonAttachment> (state, *id, infoDumpButton));
            continue;
        }

        for (const auto& entry : PanelLayout::controls())
        {
            if (*id != entry.name)
                continue;

            const auto i = indexOf (entry.control);

            if (sliders[i] != nullptr)
                attachments.emplace_back (std::make_unique<SliderAttachment> (state, *id, *sliders[i]));
            else if (buttons[i] != nullptr)
                attachments.emplace_back (std::make_unique<ButtonAttachment> (state, *id, *buttons[i]));

            break;
        }
    }
}

//==============================================================================
void PluginGUI::setUpChildren()
{
    for (const auto control : firstChildren)
    {
        // The order in `firstChildren` is the stacking order, since each child goes above the ones
        // added before it.
        setUpChild (control);

        // The lamps, meters and readout start in the state of the restored
        // parameters.
        if (control == C::bypassButton || control == C::scHpButton)
            buttonClicked (&button (control));
        else if (control == C::compOutSlider)
            buttonClicked (&button (C::compInButton));
    }

    // The theme button and both meters go above all of `firstChildren`.
    setUpChild (C::themeButton);
    setUpChild (C::ioMeterLeft);
    setUpChild (C::ioMeterRight);
}

// The control's slot decides its setup: sliders and buttons get their look and listener, and any
// other component is only added and shown.
void PluginGUI::setUpChild (Control control)
{
    const auto i = indexOf (control);

    if (sliders[i] != nullptr)
    {
        if (control == C::lineAmpModeSlider)
            sliderLooks[i]->clickPositions = 2;

        setupSlider (*sliders[i], *sliderLooks[i]);
    }
    else if (buttons[i] != nullptr)
    {
        setupButton (*buttons[i], *buttonLooks[i]);
    }
    else
    {
        addAndMakeVisible (components[i]);
    }
}

// The look is set before the slider is added, and the panel listens so that sliderValueChanged
// sees the switch sliders.
void PluginGUI::setupSlider (juce::Slider& s, LAFs::SliderLAF& look)
{
    s.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    s.setLookAndFeel (&look);
    s.addListener (this);
    addAndMakeVisible (s);
}

void PluginGUI::setupButton (juce::ToggleButton& b, juce::LookAndFeel& look)
{
    b.setLookAndFeel (&look);
    addAndMakeVisible (b);
    b.addListener (this);
}

void PluginGUI::setUpABButtons()
{
    setupButton (button (C::abButton), buttonLook (C::abButton));
    setupButton (button (C::abCopyButton), buttonLook (C::abCopyButton));

    // A nonzero abState means side B is shown. The toggle is set without notification, so switchAB
    // does not run while the panel opens.
    button (C::abButton).setToggleState (pluginProcessor.abState != 0, juce::dontSendNotification);
    buttonLook (C::abCopyButton).changeImageOfLAF (pluginProcessor.abState);
}

void PluginGUI::setUpMeterPositionButtons()
{
    for (const auto right : { false, true })
    {
        const auto control = right ? C::meterRPosButton : C::meterLPosButton;
        const auto& key = right ? Globals::pMeterRPos : Globals::pMeterLPos;
        auto& b = button (control);

        setupButton (b, buttonLook (control));
        // Reads the saved position from the EXTRA tree and writes the same value to the
        // processor's meter field. No notification is sent, so setMeterPosition does not run while
        // the panel opens.
        b.setToggleState ((bool) pluginProcessor.getEXTRAState (key, Globals::pEXTRATree), juce::dontSendNotification);
        (right ? pluginProcessor.meterRPosValue : pluginProcessor.meterLPosValue) = b.getToggleState() ? 1.0f : 0.0f;
    }
}

void PluginGUI::setUpClickPoints()
{
    // Must follow the order of `eqKnobs`, because `clickPointArrays[k]` is paired with
    // `eqKnobs[k]` in resized and clickPointStep. All four gain knobs share GainPointsArray.
    const std::array<std::pair<const char*, const juce::Array<float>*>, clickPointKnobCount> tables { {
        { "LFreq", &LBandFreqPointsArray }, { "LMFreq", &LMBandFreqPointsArray },
        { "MHFreq", &MHBandFreqPointsArray }, { "HFreq", &HBandFreqPointsArray },
        { "LGain", &GainPointsArray }, { "LMGain", &GainPointsArray },
        { "MHGain", &GainPointsArray }, { "HGain", &GainPointsArray },
    } };

    for (size_t k = 0; k < clickPointKnobCount; ++k)
        setupButtonArray (clickPointArrays[k], tables[k].first, *tables[k].second);
}

void PluginGUI::setupButtonArray (juce::OwnedArray<juce::ToggleButton>& points, juce::String prefix,
                                  juce::Array<float> values)
{
    // One half-transparent point per value, named prefix + value + "btn". The panel listens, and
    // since the points are not in `components`, their clicks reach only clickPointStep.
    for (const auto value : values)
    {
        auto* point = points.add (std::make_unique<juce::ToggleButton>());
        point->setName (prefix + pointValueText (value) + "btn");
        point->setAlpha (0.5f);
        point->addListener (this);
        point->setLookAndFeel (&clickPointLaf);
        addAndMakeVisible (point);
    }
}

//==============================================================================
juce::Rectangle<int> PluginGUI::scaled (const PanelLayout::Rect& r) const
{
    // Truncates each value to int. For example, x = 10.75 on a panel twice the design width gives
    // 21. scaledExactly keeps the fractions for the flash images.
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    return { (int) (r.x * w / designWidth), (int) (r.y * h / designHeight), (int) (r.w * w / designWidth),
             (int) (r.h * h / designHeight) };
}

juce::Rectangle<float> PluginGUI::scaledExactly (const PanelLayout::Rect& r) const
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    return { r.x * w / designWidth, r.y * h / designHeight, r.w * w / designWidth, r.h * h / designHeight };
}

void PluginGUI::resized()
{
    for (const auto& entry : PanelLayout::controls())
    {
        const auto i = indexOf (entry.control);

        if (components[i] == nullptr)
            continue;

        // The look is placed after the bounds, since it takes its sizes from them.
        const auto bounds = scaled (entry.bounds);
        components[i]->setBounds (bounds);
        placeLooks (entry.control, bounds);

        if (masks[i] != nullptr)
        {
            const auto hole = PanelLayout::maskHole (entry.control);
            const auto w = (float) bounds.getWidth();
            const auto h = (float) bounds.getHeight();
            // The mask hole is stored as fractions of the mask's own bounds. For example, hole.x =
            // 0.25 on an 80 px wide mask starts at 20 px.
            masks[i]->setHole ({ hole.x * w, hole.y * h, hole.w * w, hole.h * h });
        }
    }

    // The first four knobs in `eqKnobs` are frequencies and the last four gains. The points are
    // placed after the loop above, because their positions come from the knobs' new bounds.
    for (size_t k = 0; k < 4; ++k)
        setFreqButtonsPos (*components[indexOf (eqKnobs[k])], clickPointArrays[k]);

    for (size_t k = 4; k < clickPointKnobCount; ++k)
        setGainButtonsPos (*components[indexOf (eqKnobs[k])], clickPointArrays[k]);
}

// The image fills the control and is centred; the look re-reads its control
// at its next draw.
void PluginGUI::placeLooks (Control control, juce::Rectangle<int> bounds)
{
    const auto i = indexOf (control);
    const juce::Point<float> size ((float) bounds.getWidth(), (float) bounds.getHeight());

    // createLooks gives a control at most one kind of look, so only one of these two branches
    // applies.
    if (auto* look = buttonLooks[i].get())
    {
        look->componentSize = size;
        look->imageSize = size;
        look->imageCentre = size / 2.0f;
        look->needsAttach = true;
    }

    if (auto* look = sliderLooks[i].get())
    {
        look->componentSize = size;
        look->imageSize = size;
        look->imageCentre = size / 2.0f;
        look->needsAttach = true;

        const auto type = (int) look->getSliderType();

        if (isSwitchLook (type))
        {
            // A drag of half the control's width sweeps the whole range. For example, a 60 px
            // switch takes 30 px. The jmax keeps the sensitivity at 1 or more when the width is
            // zero.
            sliders[i]->setMouseDragSensitivity (juce::jmax (1, (int) (0.5f * size.x)));
            look->showValueLabel = false;
        }
        else if (type == LAFs::SliderLAF::eqFrequency)
        {
            look->showValueLabel = false;
        }
        else if (type == LAFs::SliderLAF::eqGain)
        {
            look->labelOnInteraction = 1;
        }
    }
}

void PluginGUI::setFreqButtonsPos (juce::Component& knob, juce::OwnedArray<juce::ToggleButton>& points)
{
    placeClickPoints (knob, points, false);
}

void PluginGUI::setGainButtonsPos (juce::Component& knob, juce::OwnedArray<juce::ToggleButton>& points)
{
    placeClickPoints (knob, points, true);
}

// Offsets are fractions of the knob's bounds, and sizes are design units scaled by the panel. For
// example, a knob at x = 200 that is 80 px wide, with offset.x = 0.5, puts the point at 240.
// Points beyond the layout's count keep their old bounds.
void PluginGUI::placeClickPoints (juce::Component& knob, juce::OwnedArray<juce::ToggleButton>& points, bool gain)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto k = knob.getBounds().toFloat();
    const auto count = juce::jmin (points.size(), gain ? PanelLayout::gainPointCount : PanelLayout::freqPointCount);

    for (int i = 0; i < count; ++i)
    {
        const auto offset = gain ? PanelLayout::gainPointOffset (i) : PanelLayout::freqPointOffset (i);
        const auto size = PanelLayout::clickPointSize (gain, i);
        points[i]->setBounds ((int) (k.getX() + offset.x * k.getWidth()), (int) (k.getY() + offset.y * k.getHeight()),
                              (int) (size.w * w / designWidth), (int) (size.h * h / designHeight));
    }
}

//==============================================================================
std::optional<PanelLayout::Control> PluginGUI::controlOf (const juce::Component* c) const
{
    // A linear scan over `components`. A null pointer never matches. Click points and
    // `infoDumpButton` are not in `components`, so they give nullopt.
    for (size_t i = 0; i < controlCount; ++i)
        if (components[i] == c && c != nullptr)
            return static_cast<Control> (i);

    return std::nullopt;
}

void PluginGUI::buttonClicked (juce::Button* clicked)
{
    if (const auto control = controlOf (clicked))
        handleClick (*control, clicked->getToggleState());

    // Runs for every click. A panel control matches no click point, so at most one of the two
    // steps acts.
    clickPointStep (clicked);
}

void PluginGUI::handleClick (Control control, bool toggle)
{
    // Click zones are handled only by the table: setting the slider and any flash ends the
    // handling.
    for (const auto& zone : zoneActions)
    {
        if (zone.zone != control)
            continue;

        // Asynchronous, so the attachment and sliderValueChanged see the new value later on the
        // message thread rather than inside this click.
        setSliderLater (zone.slider, zone.value);

        if (zone.flash >= 0)
            startFlash (static_cast<Flash> (zone.flash));

        return;
    }

    auto& p = pluginProcessor;

    if (control == C::linkButton)
    {
        outputLinker->enableLink (toggle);
    }
    else if (control == C::compInButton)
    {
        grDisplay->setAlpha (toggle ? 1.0f : 0.5f);
        grDisplay->repaint();
    }
    else if (control == C::themeButton)
    {
        // Image 1 is the new theme and 0 the old one. resized runs so that every look re-reads its
        // control with the new background in place.
        backgroundImage = Artwork::background (toggle ? 1 : 0);
        Globals::pluginTheme = toggle;
        p.setEXTRAState (toggle ? Globals::pNewThemeValue : Globals::pOldThemeValue, Globals::pThemeBtn,
                         Globals::pEXTRATree);
        resized();
        p.presetModified = true;
        p.nonParamStateChanged = true;
        repaint();
    }
    else if (control == C::abButton)
    {
        switchAB (toggle);
    }
    else if (control == C::abCopyButton)
    {
        copyAB();
    }
    else if (control == C::meterLPosButton || control == C::meterRPosButton)
    {
        setMeterPosition (control == C::meterRPosButton, toggle);
    }
    else if (control == C::saveSizeButton)
    {
        saveCurrentPluginWindowSize();
        p.nonParamStateChanged = true;
        p.presetModified = true;
    }
    else if (control == C::inButton)
    {
        // inButton and bypassButton mirror each other with notification. The pair stops after one
        // round, because setToggleState sends nothing when the state does not change.
        button (C::bypassButton).setToggleState (! toggle, juce::sendNotification);
    }
    else if (control == C::bypassButton)
    {
        bypassChanged (toggle);
    }
    else if (control == C::scHpButton && toggle)
    {
        // The label shows only when the filter is switched on.
        showScHpLabel();
    }
}

void PluginGUI::setSliderLater (Control control, double value)
{
    slider (control).setValue (value, juce::sendNotificationAsync);
}

// A frequency point sets its knob to the point's index, for example 2 for the third point. A gain
// point sets the gain value at its index in GainPointsArray. The scan does not stop at the first
// match.
void PluginGUI::clickPointStep (juce::Button* clicked)
{
    for (size_t k = 0; k < clickPointKnobCount; ++k)
    {
        const auto& points = clickPointArrays[k];

        for (int i = 0; i < points.size(); ++i)
            if (static_cast<juce::Button*> (points[i]) == clicked)
                setSliderLater (eqKnobs[k], k >= 4 ? (double) GainPointsArray[i] : (double) i);
    }
}

// The snapshot of the side being left takes the current state; the other
// side's snapshot becomes the state.
void PluginGUI::switchAB (bool toB)
{
    auto& p = pluginProcessor;
    buttonLook (C::abCopyButton).changeImageOfLAF (toB ? 1 : 0);
    p.abState = toB ? 1 : 0;

    auto& leaving = toB ? p.stateA : p.stateB;
    const auto& entering = toB ? p.stateB : p.stateA;

    // Saving the side being left comes before loading the other side; in the reverse order, the
    // current state would be lost.
    p.getStateInformation (leaving);
    p.setStateInformation (entering.getData(), (int) entering.getSize());
    button (C::abCopyButton).repaint();
}

// The side shown is copied into the other side's snapshot.
void PluginGUI::copyAB()
{
    auto& p = pluginProcessor;
    // With B shown (toggle on), the current state is written into stateA, and with A shown into
    // stateB.
    p.getStateInformation (button (C::abButton).getToggleState() ? p.stateA : p.stateB);
}

void PluginGUI::setMeterPosition (bool right, bool on)
{
    auto& p = pluginProcessor;
    p.setEXTRAState (on, right ? Globals::pMeterRPos : Globals::pMeterLPos, Globals::pEXTRATree);
    (right ? p.meterRPosValue : p.meterLPosValue) = on ? 1.0f : 0.0f;
    p.nonParamStateChanged = true;

    // A click's own keys: the framework updated them with the click.
    if (juce::ModifierKeys::currentModifiers.isShiftDown())
        button (right ? C::meterLPosButton : C::meterRPosButton).setToggleState (on, juce::sendNotification);
}

// Turns the meters and the lamps off while bypassed, and keeps inButton as the inverse of bypass.
void PluginGUI::bypassChanged (bool bypassed)
{
    ioMeterLeft->bypassed = bypassed ? 1 : 0;
    ioMeterRight->bypassed = bypassed ? 1 : 0;

    for (const auto control : { C::hpfSlider, C::lpfSlider, C::ratioSlider })
        sliderLook (control).setLightsOff (bypassed);

    for (const auto control : { C::compInButton, C::scHpButton, C::linkButton, C::eqInButton })
        buttonLook (control).setLightsOff (bypassed ? 1 : 0);

    button (C::inButton).setToggleState (! bypassed, juce::sendNotification);
}

juce::Rectangle<int> PluginGUI::scHpLabelArea() const
{
    const auto b = button (C::scHpButton).getBounds();
    // A strip below the button, 30% of its height. For example, a 40 px button gives a 12 px
    // strip.
    return { b.getX(), b.getBottom(), b.getWidth(), (int) (0.3f * (float) b.getHeight()) };
}

void PluginGUI::showScHpLabel()
{
    scHpLabelOpacity = 1.0f;
    // The SafePointer lets the delayed call do nothing once the panel is gone.
    juce::Component::SafePointer<PluginGUI> panel (this);

    environment.callAfterDelay (scHpLabelMs, [panel]
    {
        if (auto* p = panel.getComponent())
        {
            p->scHpLabelOpacity = 0.0f;
            p->repaint (p->scHpLabelArea());
        }
    });

    repaint (scHpLabelArea());
}

// Shown, hidden, shown and hidden again in 100 ms steps; a flash started
// while another runs adds its own steps.
void PluginGUI::startFlash (Flash flash)
{
    // No flash starts while bypass is on; a flash already running still ends.
    if (button (C::bypassButton).getToggleState())
        return;

    const auto index = (size_t) flash;
    juce::Component::SafePointer<PluginGUI> panel (this);

    const auto setOpacity = [panel, index] (float opacity)
    {
        if (auto* p = panel.getComponent())
        {
            p->flashOpacity[index] = opacity;
            p->slider (flashSliders[index]).repaint();
        }
    };

    setOpacity (1.0f);

    // With 100 ms steps, the opacity goes to 1 now, then 0, 1 and 0 at 100, 200 and 300 ms. Each
    // call holds its own copy of the SafePointer.
    for (const auto step : { 1, 2, 3 })
        environment.callAfterDelay (step * flashStepMs, [setOpacity, step] { setOpacity (step == 2 ? 1.0f : 0.0f); });
}

void PluginGUI::saveCurrentPluginWindowSize()
{
    auto& p = pluginProcessor;
    // Width and height go to the EXTRA tree. The click handler also marks the preset as modified.
    p.setEXTRAState (getWidth(), Globals::pWindowWidth, Globals::pEXTRATree);
    p.setEXTRAState (getHeight(), Globals::pWindowHeight, Globals::pEXTRATree);
    p.nonParamStateChanged = true;
}

//==============================================================================
void PluginGUI::sliderValueChanged (juce::Slider* changed)
{
    // Only the three switch sliders continue. Every other slider returns here without running the
    // state update.
    const auto control = controlOf (changed);

    if (! control)
        return;

    const auto on = isOn ((float) changed->getValue());

    if (*control == C::ombraCreskSlider)
        on ? flashCresk() : flashOmbra();
    else if (*control == C::lineAmpSlider)
        on ? flashLineAmpOn() : flashLineAmpOff();
    else if (*control == C::x2x8Slider)
        on ? flashx2() : flashx8();
    else
        return;

    // Updates the line-amp mode knob at once rather than on the next tick.
    timerCallback (stateTimer);
}

void PluginGUI::timerCallback (int timerId)
{
    if (timerId == stateTimer)
        updateStateControls();
    else if (timerId == bandMuteTimer)
        updateBandMutes();
}

void PluginGUI::updateStateControls()
{
    auto& p = pluginProcessor;
    // The lamp is off whenever the compressor-in button is off.
    grLed->off = button (C::compInButton).getToggleState() ? 0 : 1;

    // exchange reads and clears the flag in one step, so a change that arrives during this tick is
    // seen on the next one. The click goes to `infoDumpButton`, which is attached to pInfoDump.
    if (p.nonParamStateChanged.exchange (false))
    {
        infoDumpButton.triggerClick();
        // Hosts that save on this notice keep the theme, the meter positions
        // and the window size even when no parameter moved.
        p.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));
    }

    auto& mode = slider (C::lineAmpModeSlider);
    auto& modeLook = sliderLook (C::lineAmpModeSlider);
    const auto eightChannels = slider (C::x2x8Slider).getValue() == 0.0;
    const auto lineAmpOn = isOn ((float) slider (C::lineAmpSlider).getValue());

    // The mode knob applies only when x2x8 is 0 and the line amp is on.
    if (eightChannels && lineAmpOn)
    {
        // Below 0.7 means hidden, so the knob is shown once rather than repainted on every tick.
        if (mode.getAlpha() < 0.7f)
        {
            mode.setAlpha (1.0f);
            modeLook.clickStepping = true;
            mode.repaint();
        }
    }
    else if (mode.isVisible())
    {
        // Hidden by alpha 0 with click stepping off. The slider stays a visible child.
        mode.setAlpha (0.0f);
        modeLook.clickStepping = false;
        mode.repaint();
    }

    auto& os = button (C::osButton);

    // The oversampling button shows only at 88.2 kHz or more with the EQ on. Otherwise it is
    // hidden and disabled.
    if (p.processSpec.sampleRate() >= 88200.0 && button (C::eqInButton).getToggleState())
    {
        if (! os.isVisible())
        {
            os.setVisible (true);
            os.setEnabled (true);
            os.repaint();
        }
    }
    else if (os.isVisible())
    {
        os.setVisible (false);
        os.setEnabled (false);
        os.repaint();
    }
}

void PluginGUI::updateBandMutes()
{
    // Muting needs exactly both listen keys and unmuting needs neither, so at most one of the two
    // passes acts on a band in each tick.
    for (size_t band = 0; band < 4; ++band)
        disableParam (slider (eqKnobs[band]), slider (eqKnobs[band + 4]));

    for (size_t band = 0; band < 4; ++band)
        enableParam (slider (eqKnobs[band]), slider (eqKnobs[band + 4]));

    // Set on every tick, so the flag is true again shortly after the panel opens.
    if (! pluginProcessor.editorActive)
        pluginProcessor.editorActive = true;
}

// The listen keys: Option and Command on a Mac, Alt and Ctrl elsewhere (the
// framework's command key is Ctrl there).
void PluginGUI::disableParam (juce::Component& freqKnob, juce::Component& gainKnob)
{
    // Ctrl is in the mask, so it must not be held as well: Alt with Command passes, and Alt with
    // Command and Ctrl does not. Shift is outside the mask and ignored.
    constexpr int looked = juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier
                         | juce::ModifierKeys::commandModifier;
    constexpr int listen = juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier;

    if ((environment.heldModifiers().getRawFlags() & looked) != listen)
        return;

    if (! environment.isPointerOver (freqKnob) && ! environment.isPointerOver (gainKnob))
        return;

    auto& p = pluginProcessor;

    // The knob names serve as parameter ids. A band whose two parameters are both off is left as
    // it is.
    if (! p.getParam (freqKnob.getName()) && ! p.getParam (gainKnob.getName()))
        return;

    setBandPlaying (freqKnob, gainKnob, false);
}

void PluginGUI::enableParam (juce::Component& freqKnob, juce::Component& gainKnob)
{
    constexpr int listen = juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier;

    // Any listen key still held keeps the band muted. A band with both parameters on needs
    // nothing.
    if ((environment.heldModifiers().getRawFlags() & listen) != 0)
        return;

    auto& p = pluginProcessor;

    if (p.getParam (freqKnob.getName()) && p.getParam (gainKnob.getName()))
        return;

    setBandPlaying (freqKnob, gainKnob, true);
}

void PluginGUI::setBandPlaying (juce::Component& freqKnob, juce::Component& gainKnob, bool playing)
{
    for (auto* knob : { &freqKnob, &gainKnob })
    {
        // Both parameters and both knobs change together, so a band is never half muted by this
        // call.
        pluginProcessor.setParam (knob->getName(), playing ? 1 : 0);
        knob->setEnabled (playing);
        knob->repaint();
    }
}

// A band left muted would stay silent with no panel to bring it back.
void PluginGUI::restoreMutedBands()
{
    // Turns on both parameters of any band that has either one off.
    auto& p = pluginProcessor;

    for (size_t band = 0; band < 4; ++band)
    {
        const auto freqId = slider (eqKnobs[band]).getName();
        const auto gainId = slider (eqKnobs[band + 4]).getName();

        if (p.getParam (freqId) && p.getParam (gainId))
            continue;

        p.setParam (freqId, 1);
        p.setParam (gainId, 1);
    }
}

//==============================================================================
void PluginGUI::paintOverChildren (juce::Graphics& g)
{
    const auto w = getWidth();
    // Reloaded from the current theme on every paint, so the overlay follows a theme change
    // without any other step.
    overlayImage = Artwork::overlay (Globals::pluginTheme ? 1 : 0);

    // The window gives the panel its background before the first paint; the
    // overlay has the same proportions should it not have.
    const auto& proportions = backgroundImage.isValid() ? backgroundImage : overlayImage;

    if (overlayImage.isValid() && proportions.getWidth() > 0)
    {
        // Integer height from the image's proportions. For example, width 900 with an 1800 x 1000
        // image gives 900 * 1000 / 1800 = 500. The width check above keeps the divisor above zero.
        const auto h = w * proportions.getHeight() / proportions.getWidth();
        g.setOpacity (1.0f);
        g.drawImage (overlayImage, juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h));
    }

    for (int i = 0; i < flashCount; ++i)
    {
        const auto opacity = flashOpacity[(size_t) i];

        // Flashes at zero opacity and invalid images are skipped.
        if (opacity <= 0.0f || ! flashImages[(size_t) i].isValid())
            continue;

        g.setOpacity (opacity);
        g.drawImage (flashImages[(size_t) i], scaledExactly (PanelLayout::flashTarget (i)));
    }

    if (scHpLabelOpacity != 0.0f)
    {
        const auto area = scHpLabelArea();
        g.setOpacity (1.0f);
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.fillRect (area);
        g.setColour (juce::Colours::white);
        g.setFont (0.3f * (float) button (C::scHpButton).getHeight());
        g.drawText ("80 Hz", area, juce::Justification::centred, true);
    }
}

//==============================================================================
template <typename T>
static T& existing (T* p)
{
    // Checked only in debug builds; a release build dereferences the pointer as it is.
    jassert (p != nullptr);
    return *p;
}

juce::Component& PluginGUI::component (Control c) const  { return existing (components[indexOf (c)]); }
juce::ToggleButton& PluginGUI::button (Control c) const   { return existing (buttons[indexOf (c)].get()); }
juce::Slider& PluginGUI::slider (Control c) const         { return existing (sliders[indexOf (c)].get()); }
LAFs::ButtonLAF& PluginGUI::buttonLook (Control c) const  { return existing (buttonLooks[indexOf (c)].get()); }
LAFs::SliderLAF& PluginGUI::sliderLook (Control c) const  { return existing (sliderLooks[indexOf (c)].get()); }

IOMeter& PluginGUI::levelMeter (bool right) const
{
    // Dereferences without a check; both meters exist once createControls has run.
    return right ? *ioMeterRight : *ioMeterLeft;
}

GRLED& PluginGUI::gainReductionLamp() const
{
    return *grLed;
}

GRDisplay& PluginGUI::gainReductionDisplay() const
{
    return *grDisplay;
}

// Finds the knob's position in `eqKnobs`. A knob not in that list asserts and, in release builds,
// gets the first array.
const juce::OwnedArray<juce::ToggleButton>& PluginGUI::clickPoints (Control knob) const
{
    for (size_t k = 0; k < clickPointKnobCount; ++k)
        if (eqKnobs[k] == knob)
            return clickPointArrays[k];

    jassertfalse;
    return clickPointArrays[0];
}

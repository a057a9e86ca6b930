/*
 * Draws the knobs, switches, LED fader and lamp selectors from artwork strips, and fades each
 * slider's value label in and out. The constructor cuts the strips into frames, and the first
 * drawRotarySlider attaches the look to its slider as a value, mouse and key listener. Each paint
 * then picks a frame from the value or the proportion, or draws the fader's LEDs and cap or the
 * lamp cells. Mouse presses step stepped controls and pick lamps on selectors. Hover, value
 * changes and presses drive three timers that fade the label in, hold it and fade it out.
 */
#include "laf/SliderLAF.h"

#include "laf/FilmStrip.h"
#include "resources/Artwork.h"

#include <cmath>

namespace LAFs
{
namespace
{
// The label fades in by 0.2 alpha every 25 ms (about five ticks), is held for a second, and fades
// out by 0.1 every 50 ms (about ten ticks).
constexpr int fadeInPeriodMs = 25;
constexpr int fadeOutPeriodMs = 50;
constexpr int holdPeriodMs = 1000;
constexpr float fadeInStep = 0.2f;
constexpr float fadeOutStep = 0.1f;

// The fader's geometry, as fractions of the cap: the LED column's width and
// the reference line that an LED's centre must reach to light.
constexpr float ledWidthOfCap = 0.3085f;
// The cap's reference line lies 0.287 of the cap's height below its top, and the cap's centre sits
// at 1.2 times imageCentre.x.
constexpr float capReferenceLine = 0.287f;
constexpr float capCentreXScale = 1.2f;

// Row heights of the two 2 x 2 selectors, as fractions of the control height.
constexpr float tallRow = 0.54338f;
// The low-pass selector has its tall row on top and the high-pass selector has it at the bottom
// (see lampCells).
constexpr float shortRow = 0.4565f;

// Frames per artwork strip. 1 is the fader cap alone, and 0 means the type draws from lamp strips
// or not at all, so no frames are cut.
int framesOfType (SliderLAF::SliderTypes type)
{
    switch (type)
    {
        case SliderLAF::compressorKnob:
        case SliderLAF::inputKnob:
        case SliderLAF::biasKnob:        return 141;
        case SliderLAF::eqTrim:          return 140;
        case SliderLAF::eqGain:          return 11;
        case SliderLAF::eqFrequency:     return 7;
        case SliderLAF::lineAmpMode:
        case SliderLAF::gainMultiplier:
        case SliderLAF::punch:           return 3;
        case SliderLAF::summingSwitch:
        case SliderLAF::voicingSwitch:
        case SliderLAF::lineAmpSwitch:
        case SliderLAF::lowBandType:
        case SliderLAF::highBandType:    return 2;
        case SliderLAF::ledFader:        return 1;
        case SliderLAF::frameworkLook:
        case SliderLAF::lowPassSelector:
        case SliderLAF::highPassSelector:
        case SliderLAF::ratioSelector:   return 0;
    }

    // Reached only for a value outside the enumeration.
    return 0;
}

bool isCellSelector (SliderLAF::SliderTypes type)
{
    return type == SliderLAF::lowPassSelector || type == SliderLAF::highPassSelector;
}

// Knobs whose artwork sits above the control's centre (room for the label).
float imageCentreYScale (SliderLAF::SliderTypes type)
{
    if (type == SliderLAF::compressorKnob)
        return 0.74f;

    if (type == SliderLAF::inputKnob || type == SliderLAF::biasKnob)
        return 0.6f;

    if (type == SliderLAF::eqGain || type == SliderLAF::eqTrim)
        return 0.65f;

    return 1.0f;
}

bool hasLargeKnobLabel (SliderLAF::SliderTypes type)
{
    return type == SliderLAF::inputKnob || type == SliderLAF::biasKnob || type == SliderLAF::eqGain;
}

// The label font height as a fraction of the control's width (see createSliderTextBox).
float labelFontScale (SliderLAF::SliderTypes type)
{
    if (type == SliderLAF::ledFader)
        return 0.17f;

    if (hasLargeKnobLabel (type))
        return 0.26f;

    if (type == SliderLAF::eqTrim)
        return 0.25f;

    return 0.16f;
}
} // namespace

SliderLAF::Art SliderLAF::Art::embedded (SliderTypes type)
{
    Art art;

    // The fader takes one strip for each entry of ledLevels.
    if (type == ledFader)
        for (int led = 0; led < (int) ledLevels.size(); ++led)
            art.ledStrips.add (Artwork::faderLedStrip (led));

    // The cell selectors take four lamp strips, the ratio selector one, the framework look none,
    // and every other type a frame strip.
    if (isCellSelector (type))
        for (int lamp = 0; lamp < 4; ++lamp)
            art.lampStrips.add (Artwork::lampStrip (type, lamp));
    else if (type == ratioSelector)
        art.lampStrips.add (Artwork::lampStrip (type, 0));
    else if (type != frameworkLook)
        art.strip = Artwork::sliderStrip (type);

    return art;
}

SliderLAF::SliderLAF (SliderTypes type, SliderModes mode)
    : SliderLAF (type, mode, Art::embedded (type))
{
}

SliderLAF::SliderLAF (SliderTypes type, SliderModes mode, const Art& art)
    : sliderMode (mode), sliderType (type), frameCount (framesOfType (type))
{
    frames = FilmStrip::cut (art.strip, frameCount);

    if (type == ledFader)
        for (size_t led = 0; led < ledImages.size(); ++led)
            ledImages[led] = FilmStrip::cut (art.ledStrips[(int) led], 2);

    // Each lamp strip is cut into unlit and lit frames; the ratio selector's upper and lower lamps
    // share one strip.
    if (isCellSelector (type))
        for (int lamp = 0; lamp < 4; ++lamp)
            lampImages[(size_t) lamp] = FilmStrip::cut (art.lampStrips[lamp], 2);
    else if (type == ratioSelector)
        lampImages[0] = lampImages[1] = FilmStrip::cut (art.lampStrips[0], 2);

    // Value label colours: white text on translucent black, black while editing, and no outline.
    // createSliderTextBox removes the slider's own colours so that these apply.
    juce::LookAndFeel::setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    juce::LookAndFeel::setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xffffffff));
    juce::LookAndFeel::setColour (juce::Label::backgroundColourId, juce::Colour (0x99000000));
    juce::LookAndFeel::setColour (juce::Label::backgroundWhenEditingColourId, juce::Colour (0xff000000));
    juce::LookAndFeel::setColour (juce::Label::outlineColourId, juce::Colour (0x00000000));
}

SliderLAF::~SliderLAF()
{
    stopTimer (fadeInTimer);
    stopTimer (fadeOutTimer);
    stopTimer (holdTimer);
    detach();
}

//==============================================================================
void SliderLAF::attachTo (juce::Slider& slider)
{
    if (attachedSlider != &slider)
        detach();

    attachedSlider = &slider;
    slider.addListener (this);
    slider.addMouseListener (this, false);
    slider.addKeyListener (this);

    if (sliderMode == selector || sliderMode == stepped)
    {
        // These controls change only by clicks: the first drag disables the
        // slider, so the framework's drag handling stays out of the way.
        slider.onDragStart = [safeSlider = juce::Component::SafePointer<juce::Slider> (&slider)]
        {
            if (auto* s = safeSlider.getComponent())
                s->setEnabled (false);
        };

        // Selectors and stepped controls hide a value label that was made for them.
        if (auto* label = valueLabel.getComponent(); label != nullptr && showValueLabel)
            label->setVisible (false);
    }
    else if (! showValueLabel)
    {
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    }
    else
    {
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, (int) componentSize.x,
                                (int) (componentSize.y * 0.01f));

        // The label starts invisible; the fade timers bring it in.
        if (auto* label = valueLabel.getComponent())
            label->setAlpha (0.0f);
    }

    needsAttach = false;
}

// A slider that outlives its look must not call back into it.
void SliderLAF::detach()
{
    if (auto* slider = attachedSlider.getComponent())
    {
        slider->removeListener (this);
        slider->removeMouseListener (this);
        slider->removeKeyListener (this);

        if (sliderMode == selector || sliderMode == stepped)
            slider->onDragStart = nullptr;
    }

    attachedSlider = nullptr;
}

void SliderLAF::repaintAttached()
{
    if (auto* slider = attachedSlider.getComponent())
        slider->repaint();
}

void SliderLAF::setLightsOff (bool off)
{
    lightsOff = off ? 1 : 0;
    repaintAttached();
}

bool SliderLAF::keyPressed (const juce::KeyPress&, juce::Component*)
{
    // Brings the framework's modifier state up to date; before any window
    // exists this reads the last known state instead of the platform's.
    juce::ModifierKeys::getCurrentModifiersRealtime();
    // Returns false so the key still reaches the slider.
    return false;
}

//==============================================================================
void SliderLAF::updateImageArea()
{
    // The area keeps frame 0's aspect ratio at width imageSize.x and is centred on imageCentre,
    // with y scaled per type. For example, width 100 on a 200 x 100 frame gives a height of 50,
    // and a compressor knob with centre y 60 is placed at 0.74 * 60 - 25 = 19.4. A null frame
    // gives height 0.
    const auto frame0 = FilmStrip::frame (frames, 0);
    const auto width = imageSize.x;
    const auto height = frame0.isValid() ? width * (float) frame0.getHeight() / (float) frame0.getWidth() : 0.0f;
    const auto scale = imageCentreYScale (sliderType);

    imageArea = { imageCentre.x - width / 2.0f, scale * imageCentre.y - height / 2.0f, width, height };
}

void SliderLAF::drawRotarySlider (juce::Graphics& g, int, int, int, int, float proportion, float, float,
                                  juce::Slider& slider)
{
    if (needsAttach)
        attachTo (slider);

    // Draws nothing for the framework look.
    if (sliderType == frameworkLook)
        return;

    updateImageArea();
    // Stepped and selector controls use the integer value; continuous knobs use the proportion.
    const auto value = (int) slider.getValue();

    // Continuous knobs round the proportion onto the strip: with 141 frames, a proportion of 0.5
    // shows frame lround (140 * 0.5) = 70.
    if (sliderType == ledFader)
        drawLedFader (g, proportion);
    else if (sliderMode == stepped)
        drawFrame (g, value);
    else if (sliderMode == selector && isCellSelector (sliderType))
        drawCellLamps (g, value);
    else if (sliderMode == selector && sliderType == ratioSelector)
        drawUpperLowerLamps (g, value);
    else
        drawFrame (g, (int) std::lround ((double) (frameCount - 1) * (double) proportion));
}

void SliderLAF::drawFrame (juce::Graphics& g, int index)
{
    FilmStrip::drawStretched (g, FilmStrip::frame (frames, index), imageArea);
}

void SliderLAF::drawLedFader (juce::Graphics& g, float proportion)
{
    const auto cap = FilmStrip::frame (frames, 0);

    if (! cap.isValid())
        return;

    // The cap travels from the bottom at proportion 0 to the top at 1. With height 200, a cap 40
    // high and proportion 0.25, its top is at (200 - 40) * 0.75 = 120.
    const auto height = componentSize.y;
    const auto capWidth = imageArea.getWidth();
    const auto capHeight = imageArea.getHeight();
    const juce::Rectangle<float> capArea { capCentreXScale * imageCentre.x - capWidth / 2.0f,
                                           (height - capHeight) * (1.0f - proportion), capWidth, capHeight };
    const auto referenceY = capHeight * capReferenceLine + capArea.getY();

    for (size_t led = 0; led < ledImages.size(); ++led)
    {
        const auto unlit = FilmStrip::frame (ledImages[led], 0);

        if (! unlit.isValid())
            continue;

        // Each LED is 0.3085 of the cap's width, keeps its artwork's aspect ratio, and is centred
        // vertically at its ledLevels fraction of the height.
        const auto ledWidth = capWidth * ledWidthOfCap;
        const auto ledHeight = ledWidth * (float) unlit.getHeight() / (float) unlit.getWidth();
        ledArea = { 0.0f, height * (float) ledLevels[led] - ledHeight / 2.0f, ledWidth, ledHeight };

        // An LED lights when the cap's reference line is at or above the LED's centre, that is,
        // once the cap has risen to that LED's level.
        const auto lit = referenceY <= ledHeight / 2.0f + ledArea.getY();
        FilmStrip::drawStretched (g, FilmStrip::frame (ledImages[led], lit ? 1 : 0), ledArea);
    }

    // The cap is drawn last, over the LEDs.
    FilmStrip::drawStretched (g, cap, capArea);
}

std::array<juce::Rectangle<float>, 4> SliderLAF::lampCells() const
{
    const auto w = componentSize.x;
    const auto h = componentSize.y;
    // Cells 0 and 1 form the top row and cells 2 and 3 the bottom. With height 100, the low-pass
    // rows are 54.3 and 45.7 high and the high-pass rows the reverse.
    const auto top = (sliderType == lowPassSelector ? tallRow : shortRow) * h;
    const auto bottom = (sliderType == lowPassSelector ? shortRow : tallRow) * h;

    return { juce::Rectangle<float> { 0.0f, 0.0f, w / 2.0f, top },
             juce::Rectangle<float> { w / 2.0f, 0.0f, w / 2.0f, top },
             juce::Rectangle<float> { 0.0f, top, w / 2.0f, bottom },
             juce::Rectangle<float> { w / 2.0f, top, w / 2.0f, bottom } };
}

// Low-pass: 0 bottom-right ... 3 top-left, 4 off. High-pass: 0 off, 1
// top-left ... 4 bottom-right.
SliderLAF::Cell SliderLAF::litCell (int value) const
{
    // For example, low-pass value 1 lights cell 2 and value 4 gives -1, no cell; high-pass value 0
    // gives -1, no cell, and value 4 gives cell 3.
    const auto cell = sliderType == lowPassSelector ? 3 - value : value - 1;
    return juce::isPositiveAndBelow (cell, 4) ? (Cell) cell : noCell;
}

int SliderLAF::cellValue (Cell cell) const
{
    // The inverse of litCell: the value that lights the given cell.
    return sliderType == lowPassSelector ? 3 - (int) cell : (int) cell + 1;
}

int SliderLAF::offValue() const
{
    return sliderType == lowPassSelector ? 4 : 0;
}

SliderLAF::Cell SliderLAF::cellAt (juce::Point<float> position) const
{
    const auto cells = lampCells();

    // The first cell containing the point wins; a point outside all four gives noCell.
    for (size_t cell = 0; cell < cells.size(); ++cell)
        if (cells[cell].contains (position))
            return (Cell) cell;

    return noCell;
}

void SliderLAF::drawCellLamps (juce::Graphics& g, int value)
{
    const auto cells = lampCells();
    // With the lights off, every lamp shows its unlit frame.
    const auto lit = lightsOff != 0 ? noCell : litCell (value);

    for (size_t cell = 0; cell < cells.size(); ++cell)
        FilmStrip::drawStretched (g, FilmStrip::frame (lampImages[cell], (int) cell == (int) lit ? 1 : 0), cells[cell]);
}

void SliderLAF::drawUpperLowerLamps (juce::Graphics& g, int value)
{
    // Values other than 0 and 1 draw nothing.
    if (value != 0 && value != 1)
        return;

    const auto w = componentSize.x;
    const auto h = componentSize.y;
    // Value 0 lights the upper half and value 1 the lower; with the lights off both stay unlit.
    const auto upperLit = value == 0 && lightsOff == 0;
    const auto lowerLit = value == 1 && lightsOff == 0;

    FilmStrip::drawStretched (g, FilmStrip::frame (lampImages[0], upperLit ? 1 : 0), { 0.0f, 0.0f, w, h / 2.0f });
    FilmStrip::drawStretched (g, FilmStrip::frame (lampImages[1], lowerLit ? 1 : 0), { 0.0f, h / 2.0f, w, h / 2.0f });
}

//==============================================================================
juce::Label* SliderLAF::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    // Kept through a safe pointer so the fade timers and attachTo can reach the label the slider
    // owns.
    valueLabel = label;

    label->setJustificationType (juce::Justification::centred);
    // For example, an input knob 80 wide gets a 0.26 * 80 = 20.8-pixel font.
    labelFont.setHeight (labelFontScale (sliderType) * componentSize.x);
    label->setFont (labelFont);

    // The base gives the label the slider's colours; the value label takes
    // this look's instead.
    for (auto id : { juce::Label::textColourId, juce::Label::backgroundColourId, juce::Label::outlineColourId })
        label->removeColour (id);

    return label;
}

juce::Slider::SliderLayout SliderLAF::getSliderLayout (juce::Slider&)
{
    const auto w = (int) componentSize.x;
    const auto h = (int) componentSize.y;
    const auto fw = (float) w;
    const auto fh = (float) h;

    juce::Slider::SliderLayout layout;
    // The whole control is the slider area, and the text box overlays its lower part.
    layout.sliderBounds = { 0, 0, w, h };

    if (sliderType == ledFader)
    {
        layout.textBoxBounds = { (int) (0.15f * fw), (int) (0.95f * fh), (int) (0.7f * fw), (int) (0.05f * fh) };
    }
    else if (hasLargeKnobLabel (sliderType))
    {
        // The box is 23.5 % of the height and centred at 89 % of it.
        const auto boxHeight = 0.235f * fh;
        layout.textBoxBounds = { 0, (int) (0.89f * fh - boxHeight / 2.0f), w, (int) boxHeight };
    }
    else if (sliderType == eqTrim)
    {
        layout.textBoxBounds = { 0, (int) (0.6f * fh), w, (int) (0.4f * fh) };
    }
    else
    {
        // For a 100 x 100 control of the remaining types, the box is 70 x 14 at (15, 85).
        const auto boxWidth = (int) (0.7f * fw);
        const auto boxHeight = (int) (0.14f * fh);
        layout.textBoxBounds = { w / 2 - boxWidth / 2, (int) (0.92f * fh - (float) (boxHeight / 2)), boxWidth,
                                 boxHeight };
    }

    return layout;
}

void SliderLAF::fillTextEditorBackground (juce::Graphics&, int, int, juce::TextEditor& editor)
{
    // Applied only when it differs: applying a font repaints the editor, and
    // doing so from its own paint would repaint it for ever.
    editor.setJustification (juce::Justification::centred);

    // For example, a 20.8-pixel label font gives the editor a 19.76-pixel font at 95 % width.
    juce::Font font (14.0f, juce::Font::plain);
    font.setHeight (labelFont.getHeight() * 0.95f);
    font.setHorizontalScale (0.95f);

    if (editor.getFont() != font)
        editor.applyFontToAllText (font);
}

//==============================================================================
void SliderLAF::mouseDown (const juce::MouseEvent& e)
{
    auto* slider = attachedSlider.getComponent();

    if (slider == nullptr || sliderType == frameworkLook)
        return;

    const auto left = e.mods.isLeftButtonDown();
    const auto right = e.mods.isRightButtonDown();

    // Velocity mode with sensitivity 0.01, threshold 0 and offset 0.1; the modifier that swaps
    // modes is ctrl for a left press and the right button for a right press.
    if (left || right)
        slider->setVelocityModeParameters (0.01, 0, 0.1, true,
                                           left ? juce::ModifierKeys::ctrlModifier
                                                : juce::ModifierKeys::rightButtonModifier);

    // A left press steps forward and a right press steps back.
    if (sliderMode == stepped && clickStepping && (left || right))
        stepValue (*slider, left);

    if (sliderMode == selector && clickStepping)
        selectLamp (*slider, e.getPosition().toFloat());

    // A press on an EQ gain knob shows its label at once.
    if (sliderType == eqGain)
        showLabelNow (*slider);
}

void SliderLAF::stepValue (juce::Slider& slider, bool forward)
{
    // Wraps round: with 3 positions, 2 steps forward to 0 and 0 steps back to 2.
    const auto last = clickPositions - 1;
    const auto current = (int) slider.getValue();
    auto next = forward ? current + 1 : current - 1;

    if (next > last)
        next = 0;
    else if (next < 0)
        next = last;

    slider.setValue (next, juce::sendNotification);
}

void SliderLAF::selectLamp (juce::Slider& slider, juce::Point<float> position)
{
    if (sliderType == ratioSelector)
    {
        const juce::Rectangle<float> upper { 0.0f, 0.0f, componentSize.x, componentSize.y / 2.0f };
        // The upper half sets 0 and anything else sets 1.
        slider.setValue (upper.contains (position) ? 0 : 1, juce::sendNotificationAsync);
        return;
    }

    if (! isCellSelector (sliderType))
        return;

    const auto pressed = cellAt (position);

    if (pressed == noCell)
        return;

    // A press on the lamp that shows the current choice turns the filter off;
    // any other press selects that lamp. The toggles follow the value, so a
    // choice made elsewhere (a preset, automation) is honoured.
    const auto lit = litCell ((int) slider.getValue());

    for (size_t cell = 0; cell < lampToggles.size(); ++cell)
        lampToggles[cell] = (int) cell == (int) lit ? 1 : 0;

    // For example, a high-pass selector at value 2 lights cell 1. Pressing cell 1 sets 0 (off),
    // while pressing cell 3 sets 4 and leaves only cell 3 marked.
    const auto turnsOff = lampToggles[(size_t) pressed] != 0;
    const auto newValue = turnsOff ? offValue() : cellValue (pressed);

    for (size_t cell = 0; cell < lampToggles.size(); ++cell)
        lampToggles[cell] = (int) cell == (int) pressed && ! turnsOff ? 1 : 0;

    slider.setValue (newValue, juce::sendNotificationAsync);
}

void SliderLAF::showLabelNow (juce::Slider& slider)
{
    // The text is refreshed even when no fade follows.
    slider.updateText();

    auto* label = valueLabel.getComponent();

    // Acts only when labelOnInteraction is non-zero; when it is zero, the label follows hover
    // instead (see hover and mouseExit).
    if (labelOnInteraction == 0 || ! showValueLabel || label == nullptr)
        return;

    // Full alpha at once, then a fade-in tick that finds the label full and starts the hold.
    label->setAlpha (1.0f);
    startFadeIn();
}

void SliderLAF::startFadeIn()
{
    // Stopping the fade-out lets a fade-in take over a label that is fading away, starting from
    // its current alpha.
    stopTimer (fadeOutTimer);
    startTimer (fadeInTimer, fadeInPeriodMs);
}

void SliderLAF::hover (bool isMove)
{
    if (labelOnInteraction != 0 || ! showValueLabel || valueLabel == nullptr)
        return;

    // Moves don't restart a fade that is already under way.
    if (isMove && isTimerRunning (fadeInTimer))
        return;

    startFadeIn();
}

void SliderLAF::mouseEnter (const juce::MouseEvent&) { hover (false); }
void SliderLAF::mouseMove (const juce::MouseEvent&) { hover (true); }

void SliderLAF::mouseExit (const juce::MouseEvent&)
{
    // Leaving starts the one-second hold, after which the label fades out unless it is still in
    // use.
    if (labelOnInteraction == 0 && showValueLabel && valueLabel != nullptr)
        startTimer (holdTimer, holdPeriodMs);
}

void SliderLAF::sliderValueChanged (juce::Slider*)
{
    if (labelOnInteraction != 0 && showValueLabel && valueLabel != nullptr)
        startFadeIn();
}

//==============================================================================
void SliderLAF::timerCallback (int timerId)
{
    auto* label = valueLabel.getComponent();

    if (label == nullptr || ! showValueLabel)
    {
        // Without a label, or with labels hidden, the timer stops for good.
        stopTimer (timerId);
        return;
    }

    // The label can be edited by double-click only while it is visible.
    label->setEditable (false, label->getAlpha() >= 0.01f, false);

    switch (timerId)
    {
        case fadeInTimer:  fadeIn (*label); break;
        case holdTimer:    hold (*label); break;
        case fadeOutTimer: fadeOut (*label); break;
        default:           break;
    }
}

void SliderLAF::fadeIn (juce::Label& label)
{
    label.setAlpha (label.getAlpha() + fadeInStep);

    if (label.getAlpha() < 1.0f)
        return;

    stopTimer (fadeInTimer);

    // For hover labels, the hold starts at mouseExit instead.
    if (labelOnInteraction != 0)
        startTimer (holdTimer, holdPeriodMs);
}

bool SliderLAF::labelInUse (juce::Label& label) const
{
    const auto* slider = attachedSlider.getComponent();
    const auto sliderInUse = slider != nullptr && slider->isMouseOverOrDragging();
    return sliderInUse || label.isMouseOverOrDragging() || label.isBeingEdited();
}

void SliderLAF::hold (juce::Label& label)
{
    // A hover label stays while the slider or the label is hovered, dragged or edited; the running
    // hold timer retries every second.
    if (labelOnInteraction == 0 && labelInUse (label))
        return;

    stopTimer (holdTimer);
    startTimer (fadeOutTimer, fadeOutPeriodMs);
}

void SliderLAF::fadeOut (juce::Label& label)
{
    label.setAlpha (label.getAlpha() - fadeOutStep);

    if (label.getAlpha() > 0.0f)
        return;

    stopTimer (fadeOutTimer);
    // Once the label has fully faded, an open editor closes and its text is discarded.
    label.hideEditor (true);
}
} // namespace LAFs

/*
 * Draws and lays out a vertical pitch fader with a printed scale, a readout above it and a caption
 * below. The inner Fader paints its slot and cap and handles the mouse, while the outer component
 * paints everything around it. Both get their heights from the slider's getPositionOfValue, which
 * keeps the cap's white line level with the scale marks. The fader's callbacks repaint the outer
 * component, since the readout lies outside the fader's own bounds. The scale is printed for -8 to
 * 8, so the fader's range has to match.
 */
#include "editor/PitchFader.h"

#include "editor/DrawingKit.h"

#include <cmath>

namespace
{
    const juce::Colour printColour (0xff1c1c1c);

    // The scale runs from -8 % to +8 %: each percent is a sixteenth of its height.
    constexpr float perPercentOfScale = 1.0f / 16.0f;

    // Drags and wheel moves this close to 0 land on 0 exactly, so the deck can be
    // brought back to true speed by hand.
    constexpr double deadZone = 0.25;
}

//==============================================================================
PitchFader::Fader::Fader()
    : juce::Slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox)
{
}

PitchFader::Fader::~Fader() = default;

void PitchFader::Fader::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);

    // The outer component shows its readout only while the mouse is over the fader or dragging it,
    // so it has to hear about entering and leaving. An unset callback is skipped.
    if (onMouseStateChange)
        onMouseStateChange();
}

void PitchFader::Fader::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);

    if (onMouseStateChange)
        onMouseStateChange();
}

double PitchFader::Fader::snapValue (double attemptedValue, DragMode)
{
    // The comparison is strict and works on both sides of 0: 0.24 and -0.24 become 0, while 0.25
    // stays as it is. The drag mode makes no difference.
    return std::abs (attemptedValue) < deadZone ? 0.0 : attemptedValue;
}

void PitchFader::Fader::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto cx = w * 0.5f;
    // In a vertical slider the maximum is at the top, so yTop is the smaller coordinate and the
    // slot length below comes out positive.
    const auto yTop = getPositionOfValue (getMaximum());
    const auto yBottom = getPositionOfValue (getMinimum());
    const auto yv = getPositionOfValue (getValue());

    // The slot reaches 5 px beyond both ends of the range; the light lip below it shows
    // as a line along its lower end.
    const auto n = yBottom - yTop + 10.0f;
    const auto t = yTop - 5.0f;
    const auto s = cx - 2.5f;

    g.setColour (juce::Colour (0x99ffffff));
    // The lip is the slot's own shape moved down one pixel. It must be drawn before the slot,
    // which then covers all but that last pixel.
    g.fillRoundedRectangle (s, t + 1.0f, 5.0f, n, 2.5f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff000000), s, 0.0f,
                                             juce::Colour (0xff2c2c2c), s + 5.0f, 0.0f, false));
    g.fillRoundedRectangle (s, t, 5.0f, n, 2.5f);

    const auto cw = w - 2.0f;
    // The cap is 22 pixels high and centred on the value's position, so its middle line marks the
    // value.
    const auto ct = yv - 11.0f;
    const auto cl = cx - cw * 0.5f;
    const juce::Rectangle<float> cap (cl, ct, cw, 22.0f);

    g.setColour (juce::Colour (0x4c3a2a10));
    g.fillRoundedRectangle (cap.translated (1.5f, 2.5f), 3.0f);
    g.setGradientFill (makeSteelGradient (cap));
    g.fillRoundedRectangle (cap, 3.0f);

    const auto fl = cl + 2.0f;
    const auto ft = ct + 2.0f;
    // The dark face leaves a 2-pixel steel border: a 24-pixel fader has a 22-pixel cap and an
    // 18-pixel face. The floor at 0 covers a fader too narrow for a face.
    const auto fwid = juce::jmax (cw - 4.0f, 0.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (isMouseOverOrDragging() ? 0xff505050 : 0xff3c3c3c), 0.0f, ft,
                                             juce::Colour (0xff0a0a0a), 0.0f, ft + 18.0f, false));
    g.fillRoundedRectangle (fl, ft, fwid, 18.0f, 2.0f);

    // Each grip groove is a dark line with a faint light one just beneath it. The offsets skip 0,
    // where the white value line goes.
    for (auto d : { -6.0f, -3.0f, 3.0f, 6.0f })
    {
        g.setColour (juce::Colour (0xb2000000));
        g.drawLine (fl + 2.0f, yv + d, fl + fwid - 2.0f, yv + d, 0.8f);
        g.setColour (juce::Colour (0x1fffffff));
        g.drawLine (fl + 2.0f, yv + d + 0.8f, fl + fwid - 2.0f, yv + d + 0.8f, 0.6f);
    }

    g.setColour (juce::Colour (0xf2ffffff));
    g.drawLine (fl + 1.0f, yv, fl + fwid - 1.0f, yv, 1.4f);
}

//==============================================================================
PitchFader::PitchFader()
{
    fader.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);

    // A click on the slot leaves the value alone; a drag moves it by the distance dragged.
    fader.setVelocityBasedMode (false);
    fader.setSliderSnapsToMousePosition (false);

    fader.setTooltip ("Pitch: +-8%. Double-click to reset to 0");
    fader.setTitle ("Pitch");

    // The readout depends on hover, dragging and the value, so each of these events repaints the
    // whole widget and not just the fader.
    auto repaintWidget = [this] { repaint(); };
    fader.onDragEnd = repaintWidget;
    fader.onDragStart = repaintWidget;
    fader.onValueChange = repaintWidget;
    fader.onMouseStateChange = repaintWidget;

    addAndMakeVisible (fader);
}

PitchFader::~PitchFader() = default;

void PitchFader::resized()
{
    const auto h = getHeight();
    // The top 16 pixels hold the readout and the bottom 18 the caption. The caption strip gets
    // only what the readout strip leaves, so the fader's height cannot go negative: a height of
    // 200 gives it 166 pixels, a height of 20 gives 16, 4 and 0.
    const auto top = juce::jmin (h, 16);
    const auto bottom = juce::jmin (h - top, 18);
    // Starting at x = 11 leaves room on the left for the longest tick marks, which need a 3-pixel
    // gap plus 7 pixels.
    fader.setBounds (11, top, 24, h - top - bottom);
}

void PitchFader::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();
    const auto fx = (float) fader.getX();
    const auto fy = (float) fader.getY();
    const auto fw = (float) fader.getWidth();

    // The slider reports positions in its own coordinates; adding its top edge converts them to
    // this component's.
    const auto yOf = [&] (double v) { return fader.getPositionOfValue (v) + fy; };
    const auto yMin = yOf (-8.0);
    const auto yMax = yOf (8.0);

    for (int v = -8; v <= 8; v += 2)
    {
        // Ticks are spaced evenly between the two ends, so v = -4 lies a quarter of the way up.
        // This agrees with the cap only while the slider's range is linear, without skew.
        const auto y = yMin + (float) (v + 8) * (yMax - yMin) * perPercentOfScale;
        const auto major = v == -8 || v == 0 || v == 8;
        const auto length = major ? 7.0f : 4.0f;

        g.setColour (printColour.withAlpha ((juce::uint8) (major ? 0xbf : 0x66)));
        g.drawLine (fx - 3.0f - length, y, fx - 3.0f, y, major ? 1.2f : 0.9f);
        g.drawLine (fx + fw + 3.0f, y, fx + fw + 3.0f + length, y, major ? 1.2f : 0.9f);
    }

    g.setFont (makeFont (9.0f, "Bold"));
    g.setColour (printColour.withAlpha ((juce::uint8) 178));

    const auto drawFigure = [&] (const juce::String& text, float y)
    {
        // The text box is 12 pixels high and centred on its tick. It begins 12 pixels right of the
        // fader, 2 beyond the end of a long tick, and its width drops to 0 when the widget is too
        // narrow.
        g.drawText (text, juce::Rectangle<float> (fx + fw + 12.0f, y - 6.0f, juce::jmax (W - (fx + fw) - 12.0f, 0.0f), 12.0f),
                    juce::Justification::centredLeft, false);
    };

    drawFigure ("+8", yOf (8.0));
    drawFigure ("0", yOf (0.0));
    // The literal is split because a hex escape swallows any hex digits that follow it, so an
    // adjoining 8 would be read as part of the last escape.
    drawFigure (juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92" "8")), yOf (-8.0));

    // A strip from 0 to twice the fader's centre is centred on the slot and not on the widget:
    // with the fader at 11 and 24 wide it spans 46 pixels around x = 23.
    const auto stripWidth = juce::jmax (2.0f * (fx + fw * 0.5f), 0.0f);

    if (fader.isMouseOverOrDragging())
    {
        g.setFont (makeFont (10.5f, "Bold"));
        g.setColour (printColour);
        g.drawText (fader.getTextFromValue (fader.getValue()), juce::Rectangle<float> (0.0f, 0.0f, stripWidth, 16.0f),
                    juce::Justification::centred, false);
    }

    // Matches the 18 pixels that resized() keeps free at the bottom, and shrinks with a widget
    // lower than that.
    const auto captionHeight = juce::jmin (H, 18.0f);
    g.setFont (makeFont (11.0f, "Bold").withExtraKerningFactor (0.1f));
    g.setColour (printColour);
    g.drawText ("PITCH", juce::Rectangle<float> (0.0f, H - captionHeight, stripWidth, captionHeight),
                juce::Justification::centred, false);
}

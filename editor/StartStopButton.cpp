/*
 * Draws a push button with a lamp and writes the opposite bypass state on mouse-down. The running
 * flag is not flipped there; it follows the parameter through bypassChanged, so the lamp shows
 * what the parameter holds even when the host changes it. The pressed flag only sinks the drawing
 * until mouse-up.
 */
#include "editor/StartStopButton.h"

#include "editor/DrawingKit.h"

StartStopButton::StartStopButton (juce::RangedAudioParameter& bypassParameter)
    : attachment (bypassParameter, [this] (float value) { bypassChanged (value); }, nullptr)
{
    setTitle ("Start / Stop");
    setTooltip ("Start / Stop: stopping brakes the record to a halt, then bypasses the effects");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    attachment.sendInitialUpdate();
}

void StartStopButton::bypassChanged (float value)
{
    running = value < 0.5f;
    repaint();
}

void StartStopButton::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void StartStopButton::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void StartStopButton::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
    // Running means bypass is off, so a press while running writes 1 and a press while stopped
    // writes 0.
    attachment.setValueAsCompleteGesture (running ? 1.0f : 0.0f);
}

void StartStopButton::mouseUp (const juce::MouseEvent&)
{
    pressed = false;
    repaint();
}

void StartStopButton::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    const juce::Rectangle<float> body (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 4.0f, 0.0f));
    drawButtonBody (g, body, pressed, isMouseOver());

    const auto p = pressed ? 0.8f : 0.0f;
    const auto fw = juce::jmax (body.getWidth() - 5.0f, 0.0f);
    const auto fh = juce::jmax (body.getHeight() - 5.0f, 0.0f);
    const auto s = juce::jmin (fw, fh);

    // In a 100 by 28 button the face is 93 by 19, so the lamp's area is a 7.6 px square at x 9.2;
    // pressing lowers it by 0.8 px.
    const juce::Rectangle<float> lamp (3.5f + 0.3f * fh, 3.5f + p + 0.3f * fh,
                                       juce::jmax (s - 0.6f * fh, 0.0f), 0.4f * fh);
    drawButtonLamp (g, lamp, juce::Colour (0xffff3a1a), running);

    g.setFont (makeFont (9.5f, "Bold").withExtraKerningFactor (0.1f));
    g.setColour (juce::Colour (0xe6ffffff));
    g.drawFittedText (juce::String (juce::CharPointer_UTF8 ("START \xc2\xb7 STOP")),
                      juce::roundToInt (s + 3.5f), juce::roundToInt (3.5f + p),
                      juce::jmax (juce::roundToInt (fw - s - 5.0f), 0), juce::roundToInt (fh),
                      juce::Justification::centred, 1, 0.8f);
}

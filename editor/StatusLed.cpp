/*
 * Paints a round lamp whose state comes from polling an atomic parameter value on a supplied
 * clock. The constructor reads the state once, so the first paint is already right, and then
 * starts the 50 ms timer; the destructor stops it before the object goes.
 */
#include "StatusLed.h"

#include "DrawingKit.h"

StatusLed::StatusLed (const std::atomic<float>* rawBypassValue, EditorClock& clockToRunOn)
    : rawBypass (rawBypassValue),
      clock (clockToRunOn),
      lit (rawBypassValue->load() < 0.5f)
{
    setInterceptsMouseClicks (false, false);
    clock.startTimer (*this, 50);
}

StatusLed::~StatusLed()
{
    clock.stopTimer (*this);
}

void StatusLed::timerCallback()
{
    const auto nowLit = rawBypass->load() < 0.5f;

    if (nowLit != lit)
    {
        lit = nowLit;
        repaint();
    }
}

void StatusLed::paint (juce::Graphics& g)
{
    const auto bw = juce::jmax ((float) getWidth() - 2.0f, 0.0f);
    const auto bh = juce::jmax ((float) getHeight() - 2.0f, 0.0f);
    const juce::Rectangle<float> bezel (1.0f, 1.0f, bw, bh);

    g.setGradientFill (makeSteelGradient (bezel));
    g.fillEllipse (bezel);

    const auto lx = 1.0f + 0.2f * bw;
    // Both insets come from the width, so a 13 by 13 component has an 11 px bezel and a 6.6 px
    // lamp starting at 3.2.
    const auto ly = 1.0f + 0.2f * bw;
    const auto lw = 0.6f * bw;
    const auto lh = juce::jmax (bh - 0.4f * bw, 0.0f);
    const juce::Rectangle<float> lamp (lx, ly, lw, lh);

    if (lit)
    {
        g.setColour (juce::Colour (0x59ff3010));
        g.fillEllipse (lamp.expanded (0.25f * lw));
    }

    g.setGradientFill (juce::ColourGradient (juce::Colour (lit ? 0xffffb0a0 : 0xff6a2018), lx + 0.5f * lw, ly + 0.3f * lh,
                                             juce::Colour (lit ? 0xffd01000 : 0xff200604), lx + lw, ly + lh, true));
    g.fillEllipse (lamp);

    g.setColour (juce::Colour (0x99000000));
    g.drawEllipse (lamp, 0.8f);
}

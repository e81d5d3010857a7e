/*
 * Draws three push segments and lets a press choose the record speed held in one parameter. A
 * press only writes the parameter; the selection itself moves when the attachment reports the
 * value back through rpmChanged, so changes from the host and from the mouse take the same path.
 * Hit testing and painting use the same segment rectangles, while hover and press states affect
 * only the drawing.
 */
#include "editor/SpeedSelector.h"

#include "editor/DrawingKit.h"

namespace
{
    constexpr int numSegments = 3;
    const char* const segmentLabels[numSegments] = { "33", "45", "78" };
}

SpeedSelector::SpeedSelector (juce::RangedAudioParameter& rpmParameter)
    : attachment (rpmParameter, [this] (float value) { rpmChanged (value); }, nullptr)
{
    setTitle ("Record Speed");
    setTooltip ("Record speed: 45 plays about 5 semitones higher than 33, 78 about 14");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    attachment.sendInitialUpdate();
}

juce::Rectangle<float> SpeedSelector::getSegmentBody (int index) const
{
    // Three slots and two 4 px spaces fill the width: at 100 px a slot is 30.7 wide, and the 28.7
    // px bodies start at 1, 35.7 and 70.3. The size stops at 0 when the component is too small.
    const auto sw = ((float) getWidth() - 8.0f) / 3.0f;
    return { 1.0f + (float) index * (sw + 4.0f), 1.0f,
             juce::jmax (sw - 2.0f, 0.0f), juce::jmax ((float) getHeight() - 4.0f, 0.0f) };
}

int SpeedSelector::getSegmentAt (float x, float y) const
{
    // The grown bodies leave a strip 2 px wide between neighbours that belongs to no segment.
    for (int i = 0; i < numSegments; ++i)
        if (getSegmentBody (i).expanded (2.0f).contains (x, y))
            return i;

    return -1;
}

void SpeedSelector::rpmChanged (float value)
{
    // The value is the choice index, not the speed: 2 selects 78. Values outside 0 to 2 go to the
    // nearest end.
    currentSegment = juce::jlimit (0, numSegments - 1, juce::roundToInt (value));
    repaint();
}

void SpeedSelector::mouseDown (const juce::MouseEvent& e)
{
    pressedSegment = getSegmentAt (e.position.x, e.position.y);

    // A press on the selected segment writes nothing, so the host sees no empty gesture.
    if (pressedSegment >= 0 && pressedSegment != currentSegment)
        attachment.setValueAsCompleteGesture ((float) pressedSegment);

    repaint();
}

void SpeedSelector::mouseUp (const juce::MouseEvent&)
{
    pressedSegment = -1;
    repaint();
}

void SpeedSelector::mouseMove (const juce::MouseEvent& e)
{
    const auto segment = getSegmentAt (e.position.x, e.position.y);

    if (segment != hoverSegment)
    {
        hoverSegment = segment;
        repaint();
    }
}

void SpeedSelector::mouseExit (const juce::MouseEvent&)
{
    if (hoverSegment != -1)
    {
        hoverSegment = -1;
        repaint();
    }
}

void SpeedSelector::paint (juce::Graphics& g)
{
    const auto amber = juce::Colour (0xffffa020);

    for (int i = 0; i < numSegments; ++i)
    {
        const auto body = getSegmentBody (i);
        const auto selected = i == currentSegment;

        drawButtonBody (g, body, selected || i == pressedSegment, i == hoverSegment);

        const auto labelWidth = juce::jmax (body.getWidth() - 5.0f, 0.0f);
        const auto labelHeight = juce::jmax (body.getHeight() - 5.0f, 0.0f);

        if (selected)
        {
            g.setColour (amber.withAlpha ((juce::uint8) 0x38));
            g.fillRoundedRectangle (body.getX() + 2.5f, 4.3f, labelWidth, labelHeight, 2.5f);
        }

        // A pressed segment that is not selected sinks with its face, but its label stays.
        g.setFont (makeFont (11.0f, "Bold").withExtraKerningFactor (0.04f));
        g.setColour (selected ? amber.brighter (0.3f) : juce::Colour (0xbfffffff));
        g.drawText (segmentLabels[i],
                    juce::Rectangle<float> (body.getX() + 2.5f, selected ? 4.3f : 3.5f, labelWidth, labelHeight),
                    juce::Justification::centred, false);
    }
}

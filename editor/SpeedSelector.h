#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** Three push segments, 33, 45 and 78, on the "ttRpm" choice. The selected segment is
    always drawn pressed in; a press on another segment selects it at once. Message thread only. */
class SpeedSelector final : public juce::Component,
                            public juce::SettableTooltipClient
{
public:
    explicit SpeedSelector (juce::RangedAudioParameter& rpmParameter);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** The segment (0 to 2) whose body, grown by 2 pixels, holds the point; -1 in the gaps. */
    int getSegmentAt (float x, float y) const;

private:
    juce::ParameterAttachment attachment;
    int currentSegment = 0;     // selected speed, follows the parameter
    int pressedSegment = -1;    // segment under the mouse when a button went down
    int hoverSegment = -1;      // segment under the pointer

    void rpmChanged (float value);
    juce::Rectangle<float> getSegmentBody (int index) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpeedSelector)
};

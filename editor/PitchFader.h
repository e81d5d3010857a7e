#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The deck's vertical pitch control: a slot with a steel cap, a printed -8..+8 scale and
    the caption; the value shows above the slot while the pointer is on the cap or a drag
    is under way. The editor binds `fader` to "ttPitch" with a slider attachment. */
class PitchFader final : public juce::Component
{
public:
    /** The slider itself. User gestures snap to 0 within a quarter percent of it; values
        from the host or the attachment are shown as they are. */
    class Fader final : public juce::Slider
    {
    public:
        Fader();
        ~Fader() override;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        double snapValue (double attemptedValue, DragMode dragMode) override;

        /** Called after every hover change; set by the owner. */
        std::function<void()> onMouseStateChange;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Fader)
    };

    PitchFader();
    ~PitchFader() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The only child; public so that the editor can attach it to the parameter. */
    Fader fader;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchFader)
};

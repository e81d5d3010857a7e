#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/EditorClock.h"

#include <atomic>

/** The animated record player. Its tonearm is the deck's on/off switch: a click on the
    arm toggles "bypass"; whoever changes the parameter, the arm swings onto or off the
    record and the platter spins up or runs down. The platter's turning rate follows the
    raw "ttRpm" choice index and the raw "ttPitch" offset in percent.

    Everything runs on the message thread. The 16 ms animation timer runs only while
    something moves: all the time while the deck runs, until the deck has come to rest
    after it stops.
*/
class Turntable final : public juce::Component,
                        public juce::Timer
{
public:
    /** The animation runs on the clock given, the system clock unless a test drives it. */
    Turntable (juce::RangedAudioParameter& bypassParameter,
               const std::atomic<float>* rawRpmValue,
               const std::atomic<float>* rawPitchValue,
               EditorClock& clockToRunOn = EditorClock::getSystemClock());
    ~Turntable() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

private:
    juce::ParameterAttachment bypassAttachment;
    const std::atomic<float>* rpmValue;
    const std::atomic<float>* pitchValue;
    EditorClock& clock;             // the animation's ticks and step lengths

    float speed = 1.0f;             // eased platter speed factor, 1 = 33 1/3 rpm
    bool deckOn = true;             // "bypass" below 0.5; changes only through bypassChanged
    bool laidOut = false;           // nothing is drawn or animated before the first layout
    bool hovered = false;           // pointer over the tonearm shape
    bool armWasMoving = false;      // lets the step after the arm settles repaint once more
    float armAngle = 0.0f;          // radians, clockwise on screen
    float armAngleOnRecord = 0.0f;  // puts the stylus on the record
    float armAngleAtRest = 0.0f;    // the arm rest's angle, set by the first layout
    float armLength = 150.0f;       // pivot to stylus along the arm, pixels
    float runLevel = 0.0f;          // drawn motor level, 0 stopped .. 1 running
    float spinAngle = 0.0f;         // label rotation in [0, 2 pi)
    double lastTickMs = 0.0;        // clock reading of the last animation step
    float platterRadius = 150.0f;
    juce::Point<float> platterCentre;

public:
    /** The tonearm's pivot in this component's coordinates, valid after the first layout;
        the editor places the status lamp beside it. Read only. */
    juce::Point<float> armPivot;

private:
    juce::Image recordImage;        // drawn once per size, never rotated
    juce::Image labelImage;         // the only picture that turns

    void bypassChanged (float value);
    void startAnimation();
    float getSpeedFactor() const;
    void paintPlatter (juce::Graphics&);
    void paintArmRest (juce::Graphics&);
    void paintTonearm (juce::Graphics&);
    static juce::ColourGradient makeArmGradient (const juce::AffineTransform& frame, float halfWidth,
                                                 juce::Colour edge, juce::Colour highlight);
    static juce::Image renderRecordImage (int size);
    static juce::Image renderLabelImage (int size);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Turntable)
};

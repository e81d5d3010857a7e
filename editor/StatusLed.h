#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/EditorClock.h"

#include <atomic>

/** The red lamp beside the tonearm's pivot, lit while the deck runs ("bypass" below 0.5).
    It polls the parameter's raw value every 50 ms and repaints only when that changes.
    It takes no clicks, so they reach the turntable beneath it. */
class StatusLed final : public juce::Component,
                        public juce::Timer
{
public:
    /** The poll runs on the clock given, the system clock unless a test drives it. */
    explicit StatusLed (const std::atomic<float>* rawBypassValue,
                        EditorClock& clockToRunOn = EditorClock::getSystemClock());
    ~StatusLed() override;

    void paint (juce::Graphics&) override;
    void timerCallback() override;

private:
    const std::atomic<float>* rawBypass;   // owned by the parameter tree
    EditorClock& clock;
    bool lit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusLed)
};

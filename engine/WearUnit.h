#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Placeholder: passes audio unchanged until the wear unit lands.
class WearUnit
{
public:
    void prepare (double) {}
    void process (juce::AudioBuffer<float>&) {}

    juce::SmoothedValue<float> wearAmount;
};

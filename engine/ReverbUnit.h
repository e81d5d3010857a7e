#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Placeholder: passes audio unchanged until the reverb lands.
class ReverbUnit
{
public:
    void prepare (double) {}
    void process (juce::AudioBuffer<float>&) {}

    juce::SmoothedValue<float> decaySmooth, mixSmooth, onSmooth, typeSmooth, toneSmooth, preDelaySmooth;
};

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Placeholder: passes audio unchanged until the tremolo lands.
class TremoloUnit
{
public:
    void prepare (double) {}
    void process (juce::AudioBuffer<float>&) {}

    float lfoPhase = 0.0f;
    juce::SmoothedValue<float> smoothRate, smoothDepth, smoothShape, smoothOn, smoothStereo, smoothHarmonic;
};

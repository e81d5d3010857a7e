#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Placeholder: passes audio unchanged until the tape echo lands.
class EchoUnit
{
public:
    void prepare (double) {}
    void setParameters (bool, float, float, float, int, bool, bool) {}
    void process (juce::AudioBuffer<float>&) {}
};

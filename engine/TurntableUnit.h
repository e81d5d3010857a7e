#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Placeholder: passes audio unchanged; the motor follows `engaged` at once.
class TurntableUnit
{
public:
    void prepare (double) {}
    void process (juce::AudioBuffer<float>&) { motorSpeed = engaged ? 1.0f : 0.0f; }

    float currentRatio = 1.0f;
    float targetRatio = 1.0f;
    float shifterMix = 0.0f;
    bool engaged = true;
    float motorSpeed = 1.0f;
    double brakeLag = 0.0;
    float restartFade = 0.0f;
};

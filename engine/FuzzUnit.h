#pragma once

#include <juce_dsp/juce_dsp.h>

// Placeholder: passes audio unchanged and reports no latency until the fuzz lands.
class FuzzUnit
{
public:
    void prepare (const juce::dsp::ProcessSpec&) {}
    int getLatencySamples() const { return 0; }
    void reset() {}

    void process (juce::dsp::AudioBlock<float>,
                  float, float, float, float, float, float, float, float, float, float) {}
};

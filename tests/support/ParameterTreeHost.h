/*
 * Wraps a value tree state, filled by createParameterLayout(), in a processor whose audio, program
 * and state overrides are stubs. Tests read and write parameters by ID in plain units, and both
 * directions share one lookup and convert with the parameter's own range.
 */
#pragma once

#include "engine/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

/*  The smallest processor that owns the real parameter tree: enough for code that
    works on the tree alone (presets, state) to be tested without the audio engine.
*/
class ParameterTreeHost : public juce::AudioProcessor
{
public:
    /* The null argument is the undo manager, so parameter changes are not recorded for undo. */
    ParameterTreeHost()
        : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                           .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          apvts (*this, nullptr, "TAVRINE", createParameterLayout())
    {
    }

    const juce::String getName() const override { return "ParameterTreeHost"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    /* Leaves the block untouched: a test of saved state has to work on apvts directly. */
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    /* The ID must exist in the layout, because a reference cannot stand for a missing parameter. */
    juce::RangedAudioParameter& parameter (const juce::String& id) const
    {
        auto* p = apvts.getParameter (id);
        jassert (p != nullptr);
        return *p;
    }

    /* getValue() is normalised: on a linear 0 to 10 range, 0.5 comes back as 5. */
    float plainValue (const juce::String& id) const
    {
        auto& p = parameter (id);
        return p.convertFrom0to1 (p.getValue());
    }

    /* Notifies listeners as a host change would; setValue() alone would not reach them. */
    void setPlainValue (const juce::String& id, float plain) const
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }

    juce::AudioProcessorValueTreeState apvts;
};

#pragma once

#include "engine/TavrineAudioProcessor.h"

#include <memory>

// Drives a whole processor the way a host does: parameters set in plain units through the
// host-facing path, then a signal pushed through in blocks of a chosen size.
namespace harness
{
    /** A play head whose position the test sets; no position at all until one is given. */
    struct TestPlayHead final : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return position; }

        void set (juce::Optional<double> bpm, juce::Optional<double> ppq, bool playing)
        {
            PositionInfo info;
            info.setBpm (bpm);
            info.setPpqPosition (ppq);
            info.setIsPlaying (playing);
            position = info;
        }

        juce::Optional<PositionInfo> position;
    };

    inline void setParameter (TavrineAudioProcessor& processor, const char* id, float plainValue)
    {
        auto* parameter = processor.apvts.getParameter (id);
        jassert (parameter != nullptr);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    /** Every effect module off, so only the tone tilt and the output stage shape the sound. */
    inline void switchModulesOff (TavrineAudioProcessor& processor)
    {
        for (const auto* id : { ParamIDs::fuzzOn, ParamIDs::tremOn, ParamIDs::echoOn, ParamIDs::verbOn })
            setParameter (processor, id, 0.0f);
        setParameter (processor, ParamIDs::wear, 0.0f);
    }

    /** Every module on, with settings that keep each of them busy. */
    inline void switchModulesOn (TavrineAudioProcessor& processor)
    {
        for (const auto* id : { ParamIDs::fuzzOn, ParamIDs::tremOn, ParamIDs::echoOn, ParamIDs::verbOn, ParamIDs::tremSync, ParamIDs::echoSync, ParamIDs::fuzzOctave,
                                ParamIDs::tremHarmonic, ParamIDs::verbPreDelay })
            setParameter (processor, id, 1.0f);
        setParameter (processor, ParamIDs::wear, 0.7f);
        setParameter (processor, ParamIDs::ttRpm, 1.0f);
        setParameter (processor, ParamIDs::ttPitch, 3.0f);
        setParameter (processor, ParamIDs::tone, 0.3f);
        setParameter (processor, ParamIDs::lowPass, 8000.0f);
        setParameter (processor, ParamIDs::highPass, 80.0f);
    }

    /** Processes the input in place in blocks of blockSize (the last may be shorter),
        optionally through the host's bypass routine. */
    inline void run (TavrineAudioProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSize,
                     bool hostBypassed = false)
    {
        juce::MidiBuffer midi;

        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const auto length = juce::jmin (blockSize, buffer.getNumSamples() - start);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);

            if (hostBypassed)
                processor.processBlockBypassed (block, midi);
            else
                processor.processBlock (block, midi);
        }
    }
}

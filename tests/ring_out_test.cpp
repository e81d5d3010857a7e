#include <gtest/gtest.h>
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

#include <functional>

// A switched-off echo or reverb rings out whatever its lines hold, however sparse, and
// never replays old audio: with no new input, switching it off and on again sounds the
// same as leaving it alone. Rendered through the whole processor (fuzz off) at 48 kHz in
// blocks of 512, with a 10 ms burst of 0.3 at 0.1 s and silence after it.
namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    int samplesAt (double seconds) { return (int) (seconds * rate); }

    juce::AudioBuffer<float> burstThenSilence (double seconds)
    {
        juce::AudioBuffer<float> buffer (2, samplesAt (seconds));
        buffer.clear();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = samplesAt (0.1); i < samplesAt (0.11); ++i)
                buffer.setSample (ch, i, 0.3f);
        return buffer;
    }

    /** A module's on switch and the times (seconds) at which it goes off and, if ever, on again. */
    struct Switching
    {
        const char* onId;
        double offAt, onAgainAt;    // onAgainAt < 0: stays off
    };

    /** The processor with only the echo or only the reverb on, its switch moved at the
        start of the blocks that hold the given times. */
    juce::AudioBuffer<float> render (const char* module, Switching switching, double seconds)
    {
        TavrineAudioProcessor processor;
        harness::switchModulesOff (processor);

        if (juce::String (module) == "echo")
        {
            harness::setParameter (processor, ParamIDs::echoTime, 200.0f);
            harness::setParameter (processor, ParamIDs::echoRepeats, 0.6f);
            harness::setParameter (processor, ParamIDs::echoMix, 0.5f);
        }
        else
        {
            harness::setParameter (processor, ParamIDs::verbMix, 0.5f);
        }

        harness::setParameter (processor, switching.onId, 1.0f);
        processor.prepareToPlay (rate, blockSize);

        auto buffer = burstThenSilence (seconds);
        juce::MidiBuffer midi;

        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            if (switching.offAt >= 0.0 && start + blockSize > samplesAt (switching.offAt))
            {
                harness::setParameter (processor, switching.onId, 0.0f);
                switching.offAt = -1.0;
            }

            if (switching.offAt < 0.0 && switching.onAgainAt >= 0.0 && start + blockSize > samplesAt (switching.onAgainAt))
            {
                harness::setParameter (processor, switching.onId, 1.0f);
                switching.onAgainAt = -1.0;
            }

            const auto length = juce::jmin (blockSize, buffer.getNumSamples() - start);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, length);
            processor.processBlock (block, midi);
        }

        return buffer;
    }

    double peakBetween (const juce::AudioBuffer<float>& buffer, double from, double to)
    {
        double result = 0.0;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            result = std::max (result, signals::peak (signals::channel (buffer, ch), samplesAt (from),
                                                      samplesAt (to) - samplesAt (from)));
        return result;
    }

    double largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        double result = 0.0;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                result = std::max (result, (double) std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
        return result;
    }
}

TEST (RingOut, SwitchingOffAndOnAgainSoundsLikeLeavingItAlone)
{
    // Each case is compared with a reference that never meets the idle rule's edge: the
    // echo left on (the input is silent at both switch moments), the reverb switched off at
    // the same moment and left off (it was switched off during the burst). Where the unit is
    // still ringing at the second switch the two must agree exactly; where it has long gone
    // quiet, only by what is inaudible (below -70 dBFS).
    struct Case
    {
        const char* name;
        const char* module;
        Switching switching, reference;
        double seconds, tolerance;
    };
    const Case cases[] = {
        { "echo off at 0.25 s, on at 2 s",  "echo",   { ParamIDs::echoOn, 0.25, 2.0 },  { ParamIDs::echoOn, -1.0, -1.0 }, 3.0,  0.0 },
        { "echo off at 0.25 s, on at 14 s", "echo",   { ParamIDs::echoOn, 0.25, 14.0 }, { ParamIDs::echoOn, -1.0, -1.0 }, 15.0, 3.2e-4 },
        { "reverb off at 0.1 s, on at 1 s", "reverb", { ParamIDs::verbOn, 0.1, 1.0 },   { ParamIDs::verbOn, 0.1, -1.0 },  2.0,  0.0 },
        { "reverb off at 0.1 s, on at 7 s", "reverb", { ParamIDs::verbOn, 0.1, 7.0 },   { ParamIDs::verbOn, 0.1, -1.0 },  8.0,  3.2e-4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto output = render (c.module, c.switching, c.seconds);
        const auto expected = render (c.module, c.reference, c.seconds);

        EXPECT_LE (largestDifference (output, expected), c.tolerance);
        // Nothing comes out after the second switch that the reference does not have.
        EXPECT_LE (peakBetween (output, c.switching.onAgainAt, c.seconds),
                   peakBetween (expected, c.switching.onAgainAt, c.seconds) + c.tolerance);
    }
}

TEST (RingOut, SparseRepeatsAndTheSpringsFirstReflectionStillSound)
{
    // The repeats due at 0.3 s and 0.5 s after an echo switched off at 0.25 s, and the
    // spring's tail of a reverb switched off as the burst starts: none may be cut short.
    const auto echo = render ("echo", { ParamIDs::echoOn, 0.25, -1.0 }, 1.0);
    EXPECT_GT (peakBetween (echo, 0.29, 0.33), 0.1);
    EXPECT_GT (peakBetween (echo, 0.49, 0.53), 0.05);

    const auto reverb = render ("reverb", { ParamIDs::verbOn, 0.1, -1.0 }, 1.0);
    EXPECT_GT (signals::toDecibels (peakBetween (reverb, 0.29, 0.31)), -50.0);
}

#include <gtest/gtest.h>
#include "engine/TavrineAudioProcessor.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

#include <functional>

// The deck as the host hears it: "bypass" brakes the record, the output crosses to the
// latency-aligned dry input only once the platter stands still, and releasing "bypass"
// brings the processed signal back.
namespace
{
    int samples (double seconds, double sampleRate)   { return (int) std::lround (seconds * sampleRate); }

    juce::AudioBuffer<float> noise (int numSamples, juce::int64 seed = 23)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> buffer (2, numSamples);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, random.nextFloat() - 0.5f);
        return buffer;
    }

    /** Pushes the input through in blocks, setting "bypass" before each block from the
        sample index at which it starts. */
    juce::AudioBuffer<float> play (TavrineAudioProcessor& processor, const juce::AudioBuffer<float>& input, int blockSize,
                                   const std::function<bool (int)>& bypassAt)
    {
        juce::AudioBuffer<float> output (input);
        juce::MidiBuffer midi;

        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            harness::setParameter (processor, ParamIDs::bypass, bypassAt (start) ? 1.0f : 0.0f);
            const auto length = std::min (blockSize, output.getNumSamples() - start);
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, length);
            processor.processBlock (block, midi);
        }

        return output;
    }

    /** The first sample from which every later sample of both channels is the input
        delayed by the latency. */
    int dryFrom (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int latency)
    {
        for (int i = output.getNumSamples(); --i >= 0;)
            for (int ch = 0; ch < 2; ++ch)
                if (output.getSample (ch, i) != (i < latency ? 0.0f : input.getSample (ch, i - latency)))
                    return i + 1;

        return 0;
    }

    double rmsOf (const juce::AudioBuffer<float>& buffer, int start, int count)
    {
        return signals::rms (buffer.getReadPointer (0) + start, count);
    }
}

TEST (TurntableProcessor, StoppedDeckCrossesToTheDryInputWithinThirtyMilliseconds)
{
    // stopAt < 0: "bypass" is already on at prepare, so the very first block is dry.
    struct Case { double rate; int blockSize; double stopAt; };
    const Case cases[] = { { 44100.0, 97, 0.2 }, { 48000.0, 512, 0.3 }, { 96000.0, 33, 0.25 }, { 48000.0, 512, -1.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, blocks of " << c.blockSize << ", stop at " << c.stopAt);
        TavrineAudioProcessor processor;
        harness::switchModulesOff (processor);
        harness::setParameter (processor, ParamIDs::bypass, c.stopAt < 0.0 ? 1.0f : 0.0f);
        processor.prepareToPlay (c.rate, c.blockSize);
        const auto latency = processor.getLatencySamples();

        const auto input = noise (samples (1.7, c.rate));
        const auto stopAt = c.stopAt < 0.0 ? 0 : samples (c.stopAt, c.rate);
        const auto output = play (processor, input, c.blockSize, [&] (int start) { return start >= stopAt; });
        const auto dry = dryFrom (input, output, latency);

        if (c.stopAt < 0.0)
        {
            EXPECT_EQ (dry, 0);
            continue;
        }

        // The motor needs 1.2 s (to within 0.11 % of float rounding) from the first braking
        // block; until then the output is the fading record with the dry path still closed.
        const auto blockStart = (stopAt + c.blockSize - 1) / c.blockSize * c.blockSize;
        const auto standstill = blockStart + samples (1.2 * 1.0015, c.rate);
        EXPECT_LT (rmsOf (output, blockStart + samples (1.16, c.rate), samples (0.02, c.rate)),
                   0.1 * rmsOf (input, 0, input.getNumSamples()));
        EXPECT_GT (dry, blockStart + samples (1.18, c.rate));
        EXPECT_LE (dry, standstill + samples (0.03, c.rate) + 1);
    }
}

TEST (TurntableProcessor, ReleasingBypassRestartsTheDeckAndBringsTheProcessedSignalBack)
{
    // The same input through a deck that never stopped: once the restarted deck has caught
    // up and the output filters have forgotten the dry spell, the two must agree.
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    const auto input = noise (samples (3.6, rate));
    const auto stopAt = samples (0.1, rate), restartAt = samples (2.0, rate);

    TavrineAudioProcessor deck, reference;
    for (auto* p : { &deck, &reference })
    {
        harness::switchModulesOff (*p);
        harness::setParameter (*p, ParamIDs::ttRpm, 1.0f);
        p->prepareToPlay (rate, blockSize);
    }

    auto output = play (deck, input, blockSize, [&] (int start) { return start >= stopAt && start < restartAt; });
    const auto expected = play (reference, input, blockSize, [] (int) { return false; });

    const auto restartBlock = (restartAt + blockSize - 1) / blockSize * blockSize;
    EXPECT_LT (dryFrom (input, juce::AudioBuffer<float> (output.getArrayOfWritePointers(), 2, 0, restartBlock),
                        deck.getLatencySamples()),
               restartBlock) << "dry before the restart";

    // 0.03 s after the release the dry path is shut and the record is only just speeding up.
    EXPECT_LT (rmsOf (output, restartBlock + samples (0.035, rate), samples (0.03, rate)),
               0.3 * rmsOf (input, 0, input.getNumSamples()));

    // Full speed after 0.6 s, caught up 0.08 s later; 45 RPM plays on as if nothing happened.
    const auto settled = restartBlock + samples (1.0, rate);
    float largestDifference = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = settled; i < input.getNumSamples(); ++i)
            largestDifference = std::max (largestDifference, std::abs (output.getSample (ch, i) - expected.getSample (ch, i)));

    EXPECT_LT (largestDifference, 1.0e-3f);
}

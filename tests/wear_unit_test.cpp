#include <gtest/gtest.h>
#include "engine/WearUnit.h"
#include "support/Signals.h"

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    std::unique_ptr<WearUnit> makeUnit (float wear, double sampleRate = rate)
    {
        auto unit = std::make_unique<WearUnit>();
        unit->wearAmount.setCurrentAndTargetValue (wear);
        unit->prepare (sampleRate);
        return unit;
    }

    void processInBlocks (WearUnit& unit, juce::AudioBuffer<float>& buffer)
    {
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const auto length = std::min (blockSize, buffer.getNumSamples() - start);
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            unit.process (view);
        }
    }

    bool samplesEqual (const juce::AudioBuffer<float>& a, int channelA, const juce::AudioBuffer<float>& b, int channelB)
    {
        return a.getNumSamples() == b.getNumSamples()
            && std::equal (a.getReadPointer (channelA), a.getReadPointer (channelA) + a.getNumSamples(),
                           b.getReadPointer (channelB));
    }

    /** Counts surface events louder than the threshold on either channel, each counted once
        (a click's tail within a few samples is not a new event). */
    int countEvents (const juce::AudioBuffer<float>& buffer, float threshold)
    {
        constexpr int tailSamples = 8;
        int count = 0, quietFor = tailSamples;
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            auto level = 0.0f;
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                level = std::max (level, std::abs (buffer.getSample (ch, i)));

            if (level > threshold && quietFor >= tailSamples)
                ++count;
            quietFor = level > threshold ? 0 : quietFor + 1;
        }
        return count;
    }
}

TEST (WearUnit, ZeroPassesExactlyAndKeepsTheLinesOnTheInput)
{
    auto unit = makeUnit (0.0f);

    // Idle on a constant: the audio must come out bit for bit.
    const auto numSamples = blockSize * 6;
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, numSamples);
    auto input = signals::makeNoise (2, numSamples);
    buffer.addFrom (0, 0, input, 0, 0, numSamples, 0.1f);
    buffer.addFrom (1, 0, input, 1, 0, numSamples, 0.1f);
    juce::AudioBuffer<float> expected (buffer);

    processInBlocks (*unit, buffer);
    EXPECT_TRUE (samplesEqual (buffer, 0, expected, 0));
    EXPECT_TRUE (samplesEqual (buffer, 1, expected, 1));

    // Raising the wear reads the delayed recent input at once: no gap of zeros from stale
    // lines and no fade-in from filters that were left at rest.
    unit->wearAmount.setTargetValue (1.0f);
    juce::AudioBuffer<float> next (2, blockSize);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (next.getWritePointer (ch), 0.5f, blockSize);
    unit->process (next);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            ASSERT_NEAR (next.getSample (ch, i), 0.5f, 0.1f) << "channel " << ch << " sample " << i;
}

TEST (WearUnit, EveryInstanceMakesTheSameNoise)
{
    const auto numSamples = blockSize * 40;
    const auto input = signals::makeNoise (2, numSamples);

    auto render = [&] (int numChannels, int idleBlocksFirst)
    {
        auto unit = makeUnit (0.0f);
        juce::AudioBuffer<float> silence (numChannels, blockSize);
        for (int b = 0; b < idleBlocksFirst; ++b)
        {
            silence.clear();
            unit->process (silence);
        }

        unit->wearAmount.setCurrentAndTargetValue (1.0f);
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.copyFrom (ch, 0, input, ch, 0, numSamples);
        processInBlocks (*unit, buffer);
        return buffer;
    };

    const auto reference = render (2, 0);
    ASSERT_FALSE (samplesEqual (reference, 0, input, 0));
    ASSERT_FALSE (samplesEqual (reference, 0, reference, 1));   // the noise differs per channel

    // The generator stands still while the unit idles, and a mono buffer draws the same
    // sequence as a stereo one, so its channel matches the stereo left channel. After idling
    // the write position differs, which changes only the rounding of the interpolation.
    struct Case { const char* name; int numChannels, idleBlocksFirst; float tolerance; };
    const Case cases[] = {
        { "second fresh instance", 2, 0, 0.0f },
        { "after idling", 2, 30, 1.0e-5f },
        { "mono", 1, 0, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto output = render (c.numChannels, c.idleBlocksFirst);
        for (int ch = 0; ch < c.numChannels; ++ch)
        {
            auto largestDifference = 0.0f;
            for (int i = 0; i < numSamples; ++i)
                largestDifference = std::max (largestDifference, std::abs (output.getSample (ch, i) - reference.getSample (ch, i)));
            EXPECT_LE (largestDifference, c.tolerance) << "channel " << ch;
        }
    }
}

TEST (WearUnit, FullWearRollsOffAt4400HzAndCutsBelow135Hz)
{
    // Two low-pass stages at 4.4 kHz give about -6 dB there; the one-pole low cut gives
    // about -3 dB at 135 Hz; in between the level is nearly unchanged.
    struct Case { double frequency, expectedDb; };
    const Case cases[] = {
        { 40.0, -10.7 },
        { 135.0, -3.1 },
        { 1000.0, -0.5 },
        { 4400.0, -6.0 },
    };

    const auto settle = (int) rate / 5, measure = (int) rate;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.frequency);
        auto unit = makeUnit (1.0f);
        juce::AudioBuffer<float> buffer (2, settle + measure);
        signals::fillSine (buffer, c.frequency, rate, 0.5f);
        processInBlocks (*unit, buffer);

        const auto level = signals::rms (signals::channel (buffer, 0), settle, measure);
        EXPECT_NEAR (signals::toDecibels (level / (0.5 / std::sqrt (2.0))), c.expectedDb, 1.0);
    }
}

TEST (WearUnit, FullWearPopsAndCracklesAtAboutTheirRates)
{
    // Silence in, so only the surface noise comes out. Crackles stay below 0.021 and the
    // hiss below 0.0013, so anything above 0.03 is a pop (most of the 6 per second), and
    // anything above 0.002 a pop or one of most of the 380 crackles per second.
    constexpr int seconds = 20;
    auto unit = makeUnit (1.0f);
    juce::AudioBuffer<float> buffer (2, (int) rate * seconds);
    buffer.clear();
    processInBlocks (*unit, buffer);

    const auto popsPerSecond = countEvents (buffer, 0.03f) / (double) seconds;
    const auto eventsPerSecond = countEvents (buffer, 0.002f) / (double) seconds;
    EXPECT_GT (popsPerSecond, 2.5);
    EXPECT_LT (popsPerSecond, 6.5);
    EXPECT_GT (eventsPerSecond, 270.0);
    EXPECT_LT (eventsPerSecond, 420.0);

    // The hiss alone stays tiny.
    EXPECT_LT (signals::peak (signals::channel (buffer, 0)), 0.15);
}

TEST (WearUnit, AnyAmountOrInputKeepsTheReadInsideTheLineAndRecovers)
{
    // Amounts far outside 0 .. 1 ask for delays longer than the line or below zero, and a
    // non-finite amount or sample would turn the delay or the filters into NaN. None may
    // read outside the line, and once sane values return the output must be finite again.
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    struct Case { const char* name; float wear; float badSample; };
    const Case cases[] = {
        { "NaN amount", nan, 0.0f },
        { "infinite amount", inf, 0.0f },
        { "minus infinite amount", -inf, 0.0f },
        { "huge amount", 1.0e38f, 0.0f },
        { "amount 50", 50.0f, 0.0f },
        { "amount -5", -5.0f, 0.0f },
        { "NaN sample", 0.5f, nan },
        { "infinite sample", 0.5f, inf },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto unit = makeUnit (0.5f);

        for (auto ramped : { false, true })
        {
            auto bad = signals::makeNoise (2, blockSize * 4);
            bad.setSample (0, 100, c.badSample == 0.0f ? bad.getSample (0, 100) : c.badSample);
            if (ramped)
                unit->wearAmount.setTargetValue (c.wear);
            else
                unit->wearAmount.setCurrentAndTargetValue (c.wear);
            processInBlocks (*unit, bad);

            unit->wearAmount.setCurrentAndTargetValue (0.5f);
            auto good = signals::makeNoise (2, blockSize * 4);
            processInBlocks (*unit, good);

            juce::AudioBuffer<float> tail (good.getArrayOfWritePointers(), 2, blockSize * 2, blockSize * 2);
            EXPECT_TRUE (signals::allFinite (tail)) << (ramped ? "ramped" : "snapped");
        }
    }
}

TEST (WearUnit, TinyAmountReadsTheNewestSampleAtTheLineWrap)
{
    // A delay of a few millionths of a sample read from the line's first slot lands,
    // in float, exactly on the line's end; it must read the newest sample, not past the line.
    auto unit = makeUnit (1.0e-7f);
    juce::AudioBuffer<float> buffer (2, (int) rate / 2);
    signals::fillSine (buffer, 1000.0, rate, 0.5f);
    const juce::AudioBuffer<float> input (buffer);
    processInBlocks (*unit, buffer);

    auto largestDifference = 0.0f;
    for (int i = blockSize; i < buffer.getNumSamples(); ++i)
        largestDifference = std::max (largestDifference, std::abs (buffer.getSample (0, i) - input.getSample (0, i)));
    EXPECT_LT (largestDifference, 0.05f);
}

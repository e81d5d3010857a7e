#include <gtest/gtest.h>
#include "engine/TremoloUnit.h"
#include "support/Signals.h"

namespace
{
    constexpr double rate = 48000.0;

    struct Settings
    {
        float rateHz = 4.0f, depth = 0.6f, shape = 0.0f, on = 1.0f, stereo = 0.0f, harmonic = 0.0f;
    };

    void snapTo (TremoloUnit& unit, const Settings& s)
    {
        unit.smoothRate.setCurrentAndTargetValue (s.rateHz);
        unit.smoothDepth.setCurrentAndTargetValue (s.depth);
        unit.smoothShape.setCurrentAndTargetValue (s.shape);
        unit.smoothOn.setCurrentAndTargetValue (s.on);
        unit.smoothStereo.setCurrentAndTargetValue (s.stereo);
        unit.smoothHarmonic.setCurrentAndTargetValue (s.harmonic);
    }

    std::unique_ptr<TremoloUnit> makeUnit (const Settings& s)
    {
        auto unit = std::make_unique<TremoloUnit>();
        unit->prepare (rate);
        snapTo (*unit, s);
        return unit;
    }

    void processInBlocks (TremoloUnit& unit, juce::AudioBuffer<float>& buffer, int blockSize = 512)
    {
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const auto length = std::min (blockSize, buffer.getNumSamples() - start);
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            unit.process (view);
        }
    }

    /** The gain the unit applies over time, channel by channel: a constant 1 put through it. */
    juce::AudioBuffer<float> gainCurve (TremoloUnit& unit, int numSamples, int numChannels = 2)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, numSamples);
        processInBlocks (unit, buffer);
        return buffer;
    }

    double fractionWhere (const std::vector<float>& data, const std::function<bool (float)>& predicate)
    {
        return (double) std::count_if (data.begin(), data.end(), predicate) / (double) data.size();
    }

    juce::AudioBuffer<float> makeNoise (int numChannels, int numSamples)
    {
        juce::Random random (7);
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
        return buffer;
    }
}

TEST (TremoloUnit, GainSwingsBetweenOneAndOneMinusDepthAtTheRate)
{
    // Within a tenth of the depth of the top and of the floor: a sine spends about a
    // seventh of its cycle at each, the soft square about two fifths.
    struct Case { const char* name; float shape; double minShareAtEachEnd, maxShareAtEachEnd; };
    const Case cases[] = {
        { "sine", 0.0f, 0.12, 0.17 },
        { "square", 1.0f, 0.38, 0.43 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Settings settings;
        settings.rateHz = 4.5f;
        settings.depth = 0.6f;
        settings.shape = c.shape;
        auto unit = makeUnit (settings);

        const auto gain = signals::channel (gainCurve (*unit, 2 * (int) rate), 0);

        EXPECT_NEAR (gain[0], 0.7f, 1.0e-6);        // phase 0: halfway
        EXPECT_NEAR (*std::max_element (gain.begin(), gain.end()), 1.0f, 1.0e-4);
        EXPECT_NEAR (*std::min_element (gain.begin(), gain.end()), 0.4f, 1.0e-4);

        std::vector<float> swing (gain.size());
        std::transform (gain.begin(), gain.end(), swing.begin(), [] (float g) { return g - 0.7f; });
        EXPECT_NEAR (signals::zeroCrossingFrequency (swing, rate), 4.5, 0.01);

        const auto nearTop = fractionWhere (gain, [] (float g) { return g > 0.97f; });
        const auto nearFloor = fractionWhere (gain, [] (float g) { return g < 0.43f; });
        EXPECT_GT (nearTop, c.minShareAtEachEnd);
        EXPECT_LT (nearTop, c.maxShareAtEachEnd);
        EXPECT_GT (nearFloor, c.minShareAtEachEnd);
        EXPECT_LT (nearFloor, c.maxShareAtEachEnd);
    }
}

TEST (TremoloUnit, StereoShiftsTheRightChannelAheadByUpToHalfACycle)
{
    // With a sine, a phase lead of stereo x half a cycle correlates the two gains by its cosine.
    struct Case { float stereo; double correlation; };
    const Case cases[] = { { 0.0f, 1.0 }, { 0.5f, 0.0 }, { 1.0f, -1.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stereo);
        Settings settings;
        settings.rateHz = 4.0f;
        settings.stereo = c.stereo;
        auto unit = makeUnit (settings);

        const auto gains = gainCurve (*unit, (int) rate);     // four whole cycles
        const auto left = signals::channel (gains, 0), right = signals::channel (gains, 1);
        EXPECT_NEAR (signals::correlation (left, right), c.correlation, 0.01);

        // At stereo 1 the gains mirror each other around 1 - depth / 2.
        if (c.stereo == 1.0f)
        {
            for (size_t i = 0; i < left.size(); i += 97)
                ASSERT_NEAR (left[i] + right[i], 2.0f - settings.depth, 1.0e-4);
        }
    }
}

TEST (TremoloUnit, HarmonicModeModulatesTheTwoBandsInOppositePhase)
{
    // A 20 Hz tone lies in the low band and an 8 kHz tone in the high band; their level
    // envelopes move together in the plain tremolo and against each other in harmonic mode.
    struct Case { const char* name; float harmonic; double minCorrelation, maxCorrelation; };
    const Case cases[] = {
        { "plain", 0.0f, 0.95, 1.0 },
        { "harmonic", 1.0f, -1.0, -0.9 },
    };

    constexpr int window = 2400;      // one cycle of 20 Hz
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Settings settings;
        settings.rateHz = 1.0f;
        settings.depth = 1.0f;
        settings.harmonic = c.harmonic;

        std::vector<float> envelope[2];
        const double tones[] = { 20.0, 8000.0 };

        for (int band = 0; band < 2; ++band)
        {
            auto unit = makeUnit (settings);
            juce::AudioBuffer<float> buffer (1, 2 * (int) rate);
            signals::fillSine (buffer, tones[band], rate);
            processInBlocks (*unit, buffer);
            envelope[band] = signals::windowedRms (signals::channel (buffer, 0), window);
        }

        const auto r = signals::correlation (envelope[0], envelope[1]);
        EXPECT_GE (r, c.minCorrelation);
        EXPECT_LE (r, c.maxCorrelation);

        // At full depth each band falls silent once per cycle.
        for (const auto& e : envelope)
            EXPECT_LT (*std::min_element (e.begin(), e.end()), 0.1 * *std::max_element (e.begin(), e.end()));
    }
}

TEST (TremoloUnit, OffIsAnExactPassThroughWhileTheOscillatorKeepsRunning)
{
    struct Case { const char* name; bool rampedOff; };
    const Case cases[] = { { "snapped off", false }, { "faded off", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Settings settings;
        settings.rateHz = 4.5f;
        settings.on = c.rampedOff ? 1.0f : 0.0f;
        auto unit = makeUnit (settings);
        auto reference = makeUnit ({ 4.5f, 0.6f, 0.0f, 1.0f, 0.0f, 0.0f });

        if (c.rampedOff)
        {
            // The 0.03 s fade (1440 samples) ends inside the third block of 512.
            unit->smoothOn.setTargetValue (0.0f);
            gainCurve (*unit, 3 * 512);
            gainCurve (*reference, 3 * 512);
        }

        const auto input = makeNoise (2, 20 * 512 + 100);
        auto output = input;
        processInBlocks (*unit, output);
        gainCurve (*reference, output.getNumSamples());

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < output.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (ch, i), input.getSample (ch, i)) << "channel " << ch << " sample " << i;

        // Switched back on, the oscillator is where one that never stopped would be (up to
        // the rounding of a float phase accumulated sample by sample in the reference).
        unit->smoothOn.setCurrentAndTargetValue (1.0f);
        const auto resumed = gainCurve (*unit, 4096), running = gainCurve (*reference, 4096);
        for (int i = 0; i < 4096; i += 31)
            ASSERT_NEAR (resumed.getSample (0, i), running.getSample (0, i), 1.0e-3) << "sample " << i;
    }
}

TEST (TremoloUnit, MonoBufferIsProcessedLikeTheLeftChannel)
{
    Settings settings;
    settings.stereo = 1.0f;
    auto monoUnit = makeUnit (settings);
    auto stereoUnit = makeUnit (settings);

    const auto mono = gainCurve (*monoUnit, 8192, 1);
    const auto stereo = gainCurve (*stereoUnit, 8192, 2);

    for (int i = 0; i < 8192; ++i)
        ASSERT_EQ (mono.getSample (0, i), stereo.getSample (0, i));
}

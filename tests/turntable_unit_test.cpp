#include <gtest/gtest.h>
#include "engine/TurntableUnit.h"
#include "support/RunningDeck.h"
#include "support/Signals.h"

#include <functional>

namespace
{
    constexpr double rate = 48000.0;

    // The motor's speed is a float stepped once per sample, so its rounding piles up: a ramp
    // of 1.2 s ends up to 0.11 % (127 samples at 96 kHz) away from its nominal length.
    constexpr double motorDrift = 0.0015;

    int samples (double seconds, double sampleRate = rate)   { return (int) std::lround (seconds * sampleRate); }

    std::vector<float> sine (double frequency, int length, double sampleRate = rate, float amplitude = 0.5f)
    {
        std::vector<float> result ((size_t) length);
        for (int i = 0; i < length; ++i)
            result[(size_t) i] = amplitude * (float) std::sin (signals::twoPi * frequency * i / sampleRate);
        return result;
    }

    std::vector<float> noise (int length, juce::int64 seed = 3)
    {
        juce::Random random (seed);
        std::vector<float> result ((size_t) length);
        for (auto& s : result)
            s = random.nextFloat() * 2.0f - 1.0f;
        return result;
    }

    std::unique_ptr<TurntableUnit> makeDeck (double sampleRate = rate, float ratio = 1.0f)
    {
        return makeRunningDeck (sampleRate, ratio);
    }

    /** Feeds the signal (the same on every channel) through the unit in blocks and returns
        every channel's output. `beforeSample` runs ahead of each block with the index of its
        first sample, so a test can flip the deck's inputs at a precise moment. */
    std::vector<std::vector<float>> run (TurntableUnit& unit, const std::vector<float>& input, int blockSize = 256,
                                         int numChannels = 2, const std::function<void (int)>& beforeSample = {})
    {
        std::vector<std::vector<float>> output ((size_t) numChannels, std::vector<float> (input.size()));
        juce::AudioBuffer<float> buffer (numChannels, blockSize);

        for (int start = 0; start < (int) input.size(); start += blockSize)
        {
            const auto length = std::min (blockSize, (int) input.size() - start);
            if (beforeSample)
                beforeSample (start);

            buffer.setSize (numChannels, length, false, false, true);
            for (int c = 0; c < numChannels; ++c)
                std::copy_n (input.begin() + start, length, buffer.getWritePointer (c));

            unit.process (buffer);

            for (int c = 0; c < numChannels; ++c)
                std::copy_n (buffer.getReadPointer (c), length, output[(size_t) c].begin() + start);
        }

        return output;
    }
}

TEST (TurntableUnit, RunningAtUnitRatioIsASampleExactPassThrough)
{
    // 1.0004 is what 33 1/3 with a pitch of 0.04 % asks for: too close to 1 to start the shifter.
    struct Case { double sampleRate; float ratio; int blockSize; };
    const Case cases[] = { { 44100.0, 1.0f, 1 }, { 48000.0, 1.0f, 517 }, { 96000.0, 1.0f, 64 }, { 48000.0, 1.0004f, 256 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, ratio " << c.ratio << ", blocks of " << c.blockSize);
        auto deck = makeDeck (c.sampleRate, c.ratio);
        const auto input = noise (samples (0.5, c.sampleRate));
        const auto output = run (*deck, input, c.blockSize);

        for (const auto& channel : output)
            EXPECT_EQ (channel, input);
    }
}

TEST (TurntableUnit, RecordSpeedAndPitchScaleTheFrequency)
{
    // From a deck running at 33 1/3, the new ratio is smoothed in and the shifter fades in;
    // after 1.5 s the 1 kHz tone must come out at the new speed.
    struct Case { const char* name; float ratio; double expectedHz; };
    const Case cases[] = {
        { "45 RPM", 1.35f, 1350.0 },
        { "78 RPM", 2.3400002f, 2340.0 },
        { "33 1/3 at +8 %", 1.08f, 1080.0 },
        { "33 1/3 at -8 %", 0.92f, 920.0 },
        { "78 RPM at +8 %", 1.08f * 2.3400002f, 2527.2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto deck = makeDeck();
        deck->targetRatio = c.ratio;

        const auto input = sine (1000.0, samples (2.0));
        const auto output = run (*deck, input)[0];

        // The float smoothing settles within 0.05 % of its target, well under a cent.
        const auto start = samples (1.5), count = samples (0.5);
        EXPECT_NEAR (signals::zeroCrossingFrequency (output, rate, start, count), c.expectedHz, c.expectedHz * 0.001);
        EXPECT_NEAR (signals::amplitudeAt (output, c.expectedHz, rate, start, samples (0.1)), 0.5, 0.01);
        EXPECT_LT (signals::amplitudeAt (output, 1000.0, rate, start, samples (0.1)), 0.01);
    }
}

TEST (TurntableUnit, StoppingSlowsTheSoundDownWithThePlatter)
{
    auto deck = makeDeck();
    const auto stopAt = samples (1.0);
    const auto output = run (*deck, sine (1000.0, samples (2.0)), 256, 2,
                             [&] (int start) { deck->engaged = start < stopAt; })[0];

    // The read head moves at the platter's speed, which falls linearly to 0 over 1.2 s.
    struct Case { double from, to; };
    for (const auto& c : { Case { 0.1, 0.2 }, Case { 0.3, 0.4 }, Case { 0.55, 0.65 } })
    {
        const auto expected = 1000.0 * (1.0 - 0.5 * (c.from + c.to) / 1.2);
        EXPECT_NEAR (signals::zeroCrossingFrequency (output, rate, stopAt + samples (c.from), samples (c.to - c.from)),
                     expected, expected * 0.01) << "from " << c.from << " s after the stop";
    }
}

TEST (TurntableUnit, StoppingFadesOutOverTheLastThirtyPercentAndEndsInSilence)
{
    for (const auto sampleRate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (testing::Message() << sampleRate << " Hz");
        auto deck = makeDeck (sampleRate);

        // DC reads back exactly from the brake ring at any lag, so the output is the level
        // curve itself. A second of running first fills the ring beyond the 0.6 s of lag.
        const auto runFor = samples (1.0, sampleRate);
        run (*deck, std::vector<float> ((size_t) runFor, 1.0f));

        deck->engaged = false;
        const auto length = samples (1.5, sampleRate);
        std::vector<float> output ((size_t) length), speed ((size_t) length);
        juce::AudioBuffer<float> buffer (2, 1);

        for (int i = 0; i < length; ++i)
        {
            buffer.setSample (0, 0, 1.0f);
            buffer.setSample (1, 0, 1.0f);
            deck->process (buffer);
            output[(size_t) i] = buffer.getSample (0, 0);
            speed[(size_t) i] = deck->motorSpeed;
            ASSERT_EQ (buffer.getSample (0, 0), buffer.getSample (1, 0));
        }

        const auto stopped = (int) (std::find (speed.begin(), speed.end(), 0.0f) - speed.begin()) + 1;
        const auto fadeStart = (int) (std::find_if (speed.begin(), speed.end(), [] (float s) { return s < 0.3f; }) - speed.begin());

        EXPECT_NEAR (stopped, 1.2 * sampleRate, 1.2 * sampleRate * motorDrift) << "samples to standstill";
        EXPECT_NEAR (fadeStart, 0.84 * sampleRate, 1.2 * sampleRate * motorDrift) << "first sample below 30 % of the speed";

        for (int i = 0; i < fadeStart; ++i)
            ASSERT_EQ (output[(size_t) i], 1.0f) << "sample " << i;

        // The level curve leaves 1 with zero slope, then falls steadily to 0.
        EXPECT_GT (output[(size_t) fadeStart], 0.9999f);
        EXPECT_LT (output[(size_t) (fadeStart + samples (0.01, sampleRate))], 0.999f);
        EXPECT_NEAR (output[(size_t) (fadeStart + (stopped - fadeStart) / 2)], 0.5f, 0.01f);
        for (int i = fadeStart + 1; i < stopped; ++i)
            ASSERT_LE (output[(size_t) i], output[(size_t) i - 1] + 1.0e-6f) << "sample " << i;

        for (int i = stopped - 1; i < length; ++i)
            ASSERT_EQ (output[(size_t) i], 0.0f) << "sample " << i << " of a stopped deck";
    }
}

TEST (TurntableUnit, RestartSpeedsUpFromTheLagThenCrossesBackToTheLiveSignal)
{
    // A slow ramp reads back exactly (the interpolation reproduces straight lines), so the
    // distance between input and output over the slope is the lag the listener hears.
    struct Case { const char* name; double stopSeconds, secondsToFullSpeed, lagAtFullSpeed; };
    const Case cases[] = {
        { "from standstill", 1.5, 0.6, 0.3 },          // the lag of the stop is cleared at standstill
        { "halfway through a stop", 0.6, 0.3, 0.225 }, // 0.15 s of the stop plus 0.075 s of the start
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto deck = makeDeck();
        constexpr float slope = 4.0e-6f;
        const auto length = samples (4.0);
        std::vector<float> input ((size_t) length);
        for (int i = 0; i < length; ++i)
            input[(size_t) i] = (float) i * slope;

        const auto stopAt = samples (1.0), startAt = stopAt + samples (c.stopSeconds);
        std::vector<float> output ((size_t) length);
        int fullSpeedAt = -1;
        juce::AudioBuffer<float> buffer (2, 1);

        for (int i = 0; i < length; ++i)
        {
            deck->engaged = i < stopAt || i >= startAt;
            buffer.setSample (0, 0, input[(size_t) i]);
            buffer.setSample (1, 0, input[(size_t) i]);
            deck->process (buffer);
            output[(size_t) i] = buffer.getSample (0, 0);
            if (fullSpeedAt < 0 && i >= startAt && deck->motorSpeed >= 1.0f)
                fullSpeedAt = i;
        }

        ASSERT_GT (fullSpeedAt, 0);
        EXPECT_NEAR (fullSpeedAt - startAt + 1, c.secondsToFullSpeed * rate, 0.6 * rate * motorDrift)
            << "samples to full speed";

        // The first sample at full speed is the lagged signal alone.
        const auto lag = [&] (int i) { return (input[(size_t) i] - output[(size_t) i]) / slope; };
        EXPECT_NEAR (lag (fullSpeedAt), c.lagAtFullSpeed * rate, c.lagAtFullSpeed * rate * 2.0 * motorDrift);

        // Then the lag melts away over 0.08 s, after which the deck plays the live signal.
        auto live = fullSpeedAt;
        while (live < length && output[(size_t) live] != input[(size_t) live])
            ++live;
        EXPECT_NEAR (live - fullSpeedAt, 0.08 * rate, 1.0) << "samples of crossfade";
        EXPECT_NEAR (lag (fullSpeedAt + samples (0.04)), 0.5 * c.lagAtFullSpeed * rate, 0.01 * c.lagAtFullSpeed * rate);

        for (int i = fullSpeedAt; i < live; ++i)
            ASSERT_LE (lag (i), lag (i - 1) + 0.05f) << "sample " << i;

        EXPECT_TRUE (std::equal (output.begin() + live, output.end(), input.begin() + live));
    }
}

TEST (TurntableUnit, BrakeReadIsLinearBelowALagOfTwoSamples)
{
    // Just after a stop begins the lag is a small fraction of a sample. A straight-line read
    // never leaves the range of its two neighbours; a cubic read of noise often does.
    auto deck = makeDeck();
    const auto input = noise (samples (1.2));
    const auto stopAt = samples (1.0);
    run (*deck, std::vector<float> (input.begin(), input.begin() + stopAt));
    deck->engaged = false;

    int linearChecked = 0, cubicOvershoots = 0;
    juce::AudioBuffer<float> buffer (1, 1);

    for (int i = stopAt; i < (int) input.size(); ++i)
    {
        buffer.setSample (0, 0, input[(size_t) i]);
        deck->process (buffer);
        const auto y = buffer.getSample (0, 0);
        const auto lag = deck->brakeLag;
        const auto before = (size_t) std::floor ((double) i - lag);
        const auto low = std::min (input[before], input[before + 1]);
        const auto high = std::max (input[before], input[before + 1]);

        if (lag < 2.0)
        {
            ASSERT_GE (y, low - 1.0e-6f) << "lag " << lag;
            ASSERT_LE (y, high + 1.0e-6f) << "lag " << lag;
            ++linearChecked;
        }
        else if (y < low - 1.0e-3f || y > high + 1.0e-3f)
        {
            ++cubicOvershoots;
        }
    }

    EXPECT_GT (linearChecked, 400);
    EXPECT_GT (cubicOvershoots, 100);
}

TEST (TurntableUnit, MonoBufferLeavesTheSecondChannelAlone)
{
    // A mono deck at 45 RPM, then a stereo block with silence on the right: anything the mono
    // run had written into the second channel's rings would be heard there now.
    auto mono = makeDeck (rate, 1.35f);
    auto stereo = makeDeck (rate, 1.35f);
    const auto input = sine (1000.0, samples (0.5));

    const auto monoOut = run (*mono, input, 256, 1);
    const auto stereoOut = run (*stereo, input, 256, 2);
    EXPECT_EQ (monoOut[0], stereoOut[0]);

    juce::AudioBuffer<float> buffer (2, samples (0.1));
    signals::fillSine (buffer, 1000.0, rate);
    buffer.clear (1, 0, buffer.getNumSamples());
    mono->process (buffer);

    EXPECT_GT (signals::rms (buffer.getReadPointer (0), buffer.getNumSamples()), 0.2);
    EXPECT_EQ (signals::peak (signals::channel (buffer, 1)), 0.0);
}

TEST (TurntableUnit, UnusableRatiosNeitherEscapeTheRingsNorStickInTheState)
{
    // The processor copies the ratio straight into the smoothing on its reset, so both the
    // target and the current ratio may be hit. Afterwards 45 RPM must play normally again.
    struct Case { float ratio; bool alsoCurrent; };
    const auto inf = std::numeric_limits<float>::infinity();
    const Case cases[] = { { std::numeric_limits<float>::quiet_NaN(), false }, { std::numeric_limits<float>::quiet_NaN(), true },
                           { inf, true }, { -inf, false }, { 1.0e30f, true }, { -1.0e30f, false }, { 1.0e6f, false },
                           { -5.0f, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "ratio " << c.ratio << (c.alsoCurrent ? " (also current)" : ""));
        auto deck = makeDeck (rate, 1.35f);
        run (*deck, sine (1000.0, samples (0.2)));

        deck->targetRatio = c.ratio;
        if (c.alsoCurrent)
            deck->currentRatio = c.ratio;

        const auto during = run (*deck, sine (1000.0, samples (0.3)))[0];
        EXPECT_TRUE (std::all_of (during.begin(), during.end(), [] (float s) { return std::isfinite (s) && std::abs (s) < 2.0f; }));
        EXPECT_GT (deck->readOffset, 0.0f);
        EXPECT_LE (deck->readOffset, deck->window);

        deck->targetRatio = 1.35f;
        const auto after = run (*deck, sine (1000.0, samples (3.0)))[0];
        EXPECT_TRUE (std::all_of (after.begin(), after.end(), [] (float s) { return std::isfinite (s); }));
        EXPECT_NEAR (signals::zeroCrossingFrequency (after, rate, samples (2.5), samples (0.5)), 1350.0, 2.7);
    }
}

TEST (TurntableUnit, AnySampleRateGivesWorkingRings)
{
    // The rings are sized from the rate; a nonsensical rate must not size them from garbage.
    // Whatever the rate, the brake ring holds 2.8 s and 45 RPM plays 1.35 times faster.
    const auto nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();

    for (const auto sampleRate : { 8000.0, 192000.0, 0.0, -44100.0, nan, inf })
    {
        SCOPED_TRACE (sampleRate);
        auto deck = makeDeck (sampleRate, 1.35f);
        EXPECT_GE (deck->brakeSize, 2.8 * deck->rate);

        const auto output = run (*deck, sine (1000.0, samples (0.7)))[0];
        EXPECT_TRUE (std::all_of (output.begin(), output.end(), [] (float s) { return std::isfinite (s); }));
        EXPECT_NEAR (signals::zeroCrossingFrequency (output, rate, samples (0.2), samples (0.5)), 1350.0, 13.5);
        EXPECT_LT (signals::amplitudeAt (output, 1000.0, rate, samples (0.2), samples (0.1)), 0.01);
    }
}

TEST (TurntableUnit, UnpreparedDeckLeavesTheAudioAlone)
{
    TurntableUnit deck;
    deck.targetRatio = 1.35f;
    const auto input = noise (1000);
    EXPECT_EQ (run (deck, input)[0], input);
}

TEST (TurntableUnit, StoppingWhileCatchingUpFinishesTheCrossfadeThenBrakesFromTheLiveSignal)
{
    // Restart from standstill, then stop again on the very sample the catch-up begins. The
    // crossfade runs to its end regardless, the lag is then dropped, and the new stop slows
    // down from the live signal: its lag grows from 0 at the end of the crossfade.
    auto deck = makeDeck();
    constexpr float slope = 4.0e-6f;
    const auto length = samples (3.5);
    const auto stopAt = samples (0.5), startAt = stopAt + samples (1.4);
    juce::AudioBuffer<float> buffer (1, 1);
    std::vector<float> input ((size_t) length), output ((size_t) length);
    int secondStop = -1, crossfadeEnd = -1;

    for (int i = 0; i < length; ++i)
    {
        input[(size_t) i] = (float) i * slope;
        deck->engaged = (i < stopAt || i >= startAt) && secondStop < 0;
        buffer.setSample (0, 0, input[(size_t) i]);
        deck->process (buffer);
        output[(size_t) i] = buffer.getSample (0, 0);

        if (secondStop < 0 && i >= startAt && deck->motorSpeed >= 1.0f)
            secondStop = i + 1;
        if (secondStop >= 0 && crossfadeEnd < 0 && deck->restartFade <= 0.0f)
            crossfadeEnd = i + 1;
    }

    ASSERT_GT (secondStop, 0);
    EXPECT_NEAR (crossfadeEnd - secondStop, 0.08 * rate, 2.0) << "the crossfade is not cut short";

    // Seconds since the second stop began, and the lag a stop from the live signal at the
    // end of the crossfade has gathered by then (the platter loses 1/1.2 of its speed per second).
    const auto lagAfter = [] (double t0, double t) { return (t * t - t0 * t0) / 2.4 * rate; };
    const auto lag = [&] (int i) { return (input[(size_t) i] - output[(size_t) i]) / slope; };
    const auto t0 = (double) (crossfadeEnd - secondStop) / rate;

    for (const auto t : { 0.15, 0.3 })
    {
        const auto expected = lagAfter (t0, t);
        EXPECT_NEAR (lag (secondStop + samples (t)), expected, expected * 0.01 + 1.0) << t << " s into the second stop";
    }
}

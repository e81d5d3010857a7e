#include <gtest/gtest.h>
#include "engine/EchoUnit.h"
#include "support/Signals.h"

#include <limits>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int impulseAt = 100;

    // The wow moves the delay by up to 0.9 ms; a wrong offset or time is off by far more.
    constexpr double arrivalToleranceMs = 1.2;

    enum StereoMode { classic = 0, wide = 1, pingPong = 2 };

    struct Settings
    {
        bool on = true;
        float timeMs = 300.0f;
        float repeats = 0.0f;
        float mix = 1.0f;
        int mode = classic;
        bool hold = false;
    };

    /** A prepared unit driven block by block the way the processor drives it: the settings
        are handed over before every block, with reset on the first one. */
    struct EchoRig
    {
        explicit EchoRig (Settings initial, double sampleRate = rate) : settings (initial)
        {
            unit.prepare (sampleRate);
        }

        /** Processes the buffer in place; from sample changeAt on (if given), the settings
            become `later`, taken up at the next block boundary. */
        void run (juce::AudioBuffer<float>& buffer, int changeAt = -1, Settings later = {})
        {
            for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
            {
                if (changeAt >= 0 && start >= changeAt)
                    settings = later;

                unit.setParameters (settings.on, settings.timeMs, settings.repeats, settings.mix,
                                    settings.mode, settings.hold, resetPending);
                resetPending = false;

                const auto length = std::min (blockSize, buffer.getNumSamples() - start);
                juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
                unit.process (view);
            }
        }

        EchoUnit unit;
        Settings settings;
        bool resetPending = true;
    };

    double toMs (double samples) { return 1000.0 * samples / rate; }
    int toSamples (double ms) { return (int) (ms * 0.001 * rate); }

    /** What the unit added to one channel: its output minus its input. */
    std::vector<float> echoOf (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& input, int ch)
    {
        auto result = signals::channel (output, ch);
        for (int i = 0; i < (int) result.size(); ++i)
            result[(size_t) i] -= input.getSample (ch, i);
        return result;
    }

    /** Index of the largest magnitude in start .. end. */
    int peakIndex (const std::vector<float>& data, int start, int end)
    {
        end = std::min (end, (int) data.size());
        int best = start;
        for (int i = start; i < end; ++i)
            if (std::abs (data[(size_t) i]) > std::abs (data[(size_t) best]))
                best = i;
        return best;
    }

    /** Echo of a single impulse at impulseAt: the output of a fresh unit, per channel. */
    struct ImpulseResponse
    {
        std::vector<std::vector<float>> echo;
    };

    ImpulseResponse echoOfImpulse (Settings settings, int numChannels, double lengthMs, bool leftOnly = false)
    {
        auto input = signals::makeImpulse (numChannels, toSamples (lengthMs), impulseAt);
        if (leftOnly && numChannels > 1)
            input.clear (1, 0, input.getNumSamples());

        auto output = input;
        EchoRig rig (settings);
        rig.run (output);

        ImpulseResponse response;
        for (int ch = 0; ch < numChannels; ++ch)
            response.echo.push_back (echoOf (output, input, ch));
        return response;
    }

    /** Peaks of the positive echo above the threshold, one per separate echo: the sample
        positions of the largest value in each run of samples above it. */
    std::vector<int> echoArrivals (const std::vector<float>& echo, float threshold)
    {
        std::vector<int> arrivals;
        int best = -1;
        for (int i = 0; i < (int) echo.size(); ++i)
        {
            if (echo[(size_t) i] > threshold)
            {
                if (best < 0 || echo[(size_t) i] > echo[(size_t) best])
                    best = i;
            }
            else if (best >= 0 && i - best > toSamples (1.0))
            {
                arrivals.push_back (best);
                best = -1;
            }
        }
        if (best >= 0)
            arrivals.push_back (best);
        return arrivals;
    }
}

TEST (EchoUnit, ImpulseComesBackAtTheSetTimeWithEachModesOffsets)
{
    // Each channel's first echo is the largest thing it adds before its second one.
    // Ping-Pong with input on the left only: the left echo comes at the set time, the right
    // one period later, carried over from the left line (two trips, each moved by the wow).
    struct Case
    {
        const char* name;
        int mode, channels;
        bool leftOnly;
        double leftMs, rightMs;     // expected first arrival per channel
        int rightTrips;
    };
    const Case cases[] = {
        { "Classic stereo",   classic,  2, false, 300.0, 302.1, 1 },
        { "Classic mono",     classic,  1, false, 300.0, 0.0,   1 },
        { "Wide stereo",      wide,     2, false, 293.0, 307.0, 1 },
        { "Wide mono",        wide,     1, false, 293.0, 0.0,   1 },
        { "Ping-Pong stereo", pingPong, 2, true,  300.0, 600.0, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Settings settings;
        settings.mode = c.mode;
        settings.repeats = 0.5f;

        const auto response = echoOfImpulse (settings, c.channels, 700.0, c.leftOnly);

        std::vector<int> arrivals;
        for (int ch = 0; ch < c.channels; ++ch)
        {
            const auto expectedMs = ch == 0 ? c.leftMs : c.rightMs;
            const auto& echo = response.echo[(size_t) ch];
            const auto arrival = peakIndex (echo, 0, impulseAt + toSamples (expectedMs + 100.0));

            EXPECT_NEAR (toMs (arrival - impulseAt), expectedMs, arrivalToleranceMs * (ch == 0 ? 1 : c.rightTrips))
                << "channel " << ch;
            EXPECT_LT (signals::peak (echo, 0, impulseAt + toSamples (expectedMs - 20.0)), 1.0e-4)
                << "channel " << ch << " echoes early";
            arrivals.push_back (arrival);
        }

        // Read at the same moment, both channels see the same wow and flutter, so their
        // spacing is the offset alone.
        if (c.channels == 2 && c.rightTrips == 1)
        {
            EXPECT_NEAR (toMs (arrivals[1] - arrivals[0]), c.rightMs - c.leftMs, 0.05);
        }
    }
}

TEST (EchoUnit, PingPongFirstRepeatCarriesTheMonoSumAndThenAlternatesSides)
{
    Settings settings;
    settings.repeats = 0.5f;
    settings.timeMs = 200.0f;

    const auto classic = echoOfImpulse (settings, 2, 1300.0, true);
    settings.mode = pingPong;
    const auto pingPongResponse = echoOfImpulse (settings, 2, 1300.0, true);

    const auto window = [] (int k) { return impulseAt + toSamples (200.0 * k - 10.0); };
    const auto levelNear = [&] (const std::vector<float>& echo, int k) { return signals::peak (echo, window (k), toSamples (20.0)); };

    // The left line takes the mono sum, half the left input.
    EXPECT_NEAR (levelNear (pingPongResponse.echo[0], 1) / levelNear (classic.echo[0], 1), 0.5, 0.02);

    for (int k = 1; k <= 6; ++k)
    {
        SCOPED_TRACE ("repeat " + std::to_string (k));
        const auto& sounding = pingPongResponse.echo[(size_t) (k % 2 == 1 ? 0 : 1)];
        const auto& silent = pingPongResponse.echo[(size_t) (k % 2 == 1 ? 1 : 0)];

        EXPECT_GT (levelNear (sounding, k), 1.0e-3);
        EXPECT_LT (levelNear (silent, k), 0.01 * levelNear (sounding, k));
    }
}

TEST (EchoUnit, TimeBeyondTheLineIsLimitedToTwoAndAHalfSeconds)
{
    // 6000 ms is "1/1" synced at 40 bpm, 12000 ms at 20 bpm.
    for (const auto timeMs : { 6000.0f, 12000.0f, 2.0e9f })
    {
        SCOPED_TRACE (timeMs);
        Settings settings;
        settings.timeMs = timeMs;
        const auto response = echoOfImpulse (settings, 2, 2700.0);

        EXPECT_NEAR (toMs (peakIndex (response.echo[0], 0, (int) response.echo[0].size()) - impulseAt), 2500.0,
                     arrivalToleranceMs);
        EXPECT_NEAR (toMs (peakIndex (response.echo[1], 0, (int) response.echo[1].size()) - impulseAt), 2502.1,
                     arrivalToleranceMs);
    }
}

TEST (EchoUnit, TimeChangeGlidesWhileTheFirstBlockJumps)
{
    // A click every 5 ms, each echoed once. The time starts at 200 ms (reached at once on
    // the first block) and is set to 400 ms after one second: the delay each echo shows
    // then only rises, and passes half way about 0.15 s later (a 0.22 s time constant); a
    // delay that jumped would be half way at once.
    const auto clickSpacing = toSamples (5.0);
    const auto changeAt = 94 * blockSize;       // a block boundary, just after one second
    juce::AudioBuffer<float> input (1, 3 * (int) rate);
    input.clear();
    std::vector<int> clicks;
    for (int i = impulseAt; i < input.getNumSamples(); i += clickSpacing)
    {
        input.setSample (0, i, 1.0f);
        clicks.push_back (i);
    }

    Settings settings;
    settings.timeMs = 200.0f;
    auto later = settings;
    later.timeMs = 400.0f;

    auto output = input;
    EchoRig rig (settings);
    rig.run (output, changeAt, later);

    const auto arrivals = echoArrivals (echoOf (output, input, 0), 0.04f);
    ASSERT_GT (arrivals.size(), 200u);

    double previousDelayMs = 0.0, previousSinceChangeMs = 0.0, halfWayAfterMs = -1.0;
    for (size_t k = 0; k < arrivals.size(); ++k)
    {
        const auto delayMs = toMs (arrivals[k] - clicks[k]);
        const auto sinceChangeMs = toMs (arrivals[k] - changeAt);

        if (sinceChangeMs < 0.0)
            EXPECT_NEAR (delayMs, 200.0, arrivalToleranceMs) << "echo " << k;
        else
            EXPECT_GT (delayMs, previousDelayMs - arrivalToleranceMs) << "echo " << k;

        if (halfWayAfterMs < 0.0 && delayMs >= 300.0)
            halfWayAfterMs = previousSinceChangeMs + (sinceChangeMs - previousSinceChangeMs)
                                                         * (300.0 - previousDelayMs) / (delayMs - previousDelayMs);

        previousDelayMs = delayMs;
        previousSinceChangeMs = sinceChangeMs;
    }

    EXPECT_NEAR (halfWayAfterMs, 152.5, 10.0);
    EXPECT_NEAR (previousDelayMs, 400.0, arrivalToleranceMs);
}

TEST (EchoUnit, HoldKeepsTheRepeatsAndLetsNoNewInputIn)
{
    // An impulse is echoed, then hold is switched on (or not) and a loud tone follows.
    // Held, the repeats keep circulating and the tone never enters the loop; not held,
    // the repeats at 0.5 die away and the tone gets echoed instead.
    struct Case { bool hold; };
    const Case cases[] = { { true }, { false } };

    constexpr float toneHz = 1234.0f;
    const auto length = 4 * (int) rate;
    const auto toneStart = toSamples (300.0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hold ? "held" : "not held");
        auto input = signals::makeImpulse (2, length, impulseAt);
        juce::AudioBuffer<float> tone (2, length - toneStart);
        signals::fillSine (tone, toneHz, rate, 0.5f);
        for (int ch = 0; ch < 2; ++ch)
            input.addFrom (ch, toneStart, tone, ch, 0, tone.getNumSamples());

        Settings settings;
        settings.timeMs = 100.0f;
        settings.repeats = 0.5f;
        auto later = settings;
        later.hold = c.hold;

        auto output = input;
        EchoRig rig (settings);
        rig.run (output, toSamples (150.0), later);

        const auto echo = echoOf (output, input, 0);
        const auto earlyLevel = signals::rms (echo, toSamples (250.0), (int) rate);
        const auto lateLevel = signals::rms (echo, length - (int) rate, (int) rate);
        const auto toneInEcho = signals::amplitudeAt (echo, toneHz, rate, length - (int) rate, (int) rate);

        if (c.hold)
        {
            EXPECT_GT (lateLevel, 0.3 * earlyLevel);
            EXPECT_LT (toneInEcho, 0.01);
        }
        else
        {
            EXPECT_GT (toneInEcho, 0.05);
        }
    }
}

TEST (EchoUnit, HeldFromTheStartEchoesNothing)
{
    auto input = signals::makeNoise (2, (int) rate);
    auto output = input;
    Settings settings;
    settings.hold = true;
    settings.repeats = 1.0f;
    EchoRig rig (settings);
    rig.run (output);

    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (signals::channel (output, ch), signals::channel (input, ch));
}

TEST (EchoUnit, SwitchedOffTheTailRingsOutThenBlocksPassExactly)
{
    // A noise burst fills the lines, then the echo is switched off as the input falls
    // silent. Until it goes idle it sounds exactly like an echo left on, it goes idle only
    // once what that one still adds is inaudible (-80 dBFS), and from then on it adds
    // nothing at all. Switched off from the start, nothing is ever added.
    struct Case { const char* name; bool onAtStart; };
    const Case cases[] = { { "switched off during repeats", true }, { "off from the start", false } };

    const auto switchOffAt = 38 * blockSize;    // a block boundary, about 400 ms in

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Settings settings;
        settings.on = c.onAtStart;
        settings.repeats = 0.6f;
        settings.timeMs = 150.0f;
        auto later = settings;
        later.on = false;

        const auto length = 8 * (int) rate;
        juce::AudioBuffer<float> input (2, length);
        input.clear();
        const auto burst = signals::makeNoise (2, switchOffAt, 0.3f);
        for (int ch = 0; ch < 2; ++ch)
            input.copyFrom (ch, 0, burst, ch, 0, switchOffAt);

        auto output = input, leftOn = input;
        EchoRig rig (settings);
        rig.run (output, switchOffAt, later);
        EchoRig reference (settings);
        reference.run (leftOn);

        const auto numBlocks = length / blockSize;
        const auto blockEnergy = [&] (int block)
        {
            double sum = 0.0;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = block * blockSize; i < (block + 1) * blockSize; ++i)
                {
                    const auto added = (double) output.getSample (ch, i) - input.getSample (ch, i);
                    sum += added * added;
                }
            return sum / (2 * blockSize);
        };
        const auto peakLeftOnAddsFrom = [&] (int block)
        {
            double result = 0.0;
            for (int ch = 0; ch < 2; ++ch)
                result = std::max (result, signals::peak (echoOf (leftOn, input, ch), block * blockSize));
            return result;
        };

        if (! c.onAtStart)
        {
            for (int b = 0; b < numBlocks; ++b)
                ASSERT_EQ (blockEnergy (b), 0.0) << "block " << b;
            continue;
        }

        int firstSilent = -1;
        for (int b = switchOffAt / blockSize; b < numBlocks && firstSilent < 0; ++b)
            if (blockEnergy (b) == 0.0)
                firstSilent = b;

        ASSERT_GT (firstSilent, 0) << "the tail never stopped";
        // The repeats after the switch still sound at the mix level for a while, exactly as
        // those of the echo left on; once idle, nothing audible has been cut, and the unit
        // did not run on for more than a line length (2.55 s) after the tail fell quiet.
        EXPECT_GT (toMs ((firstSilent - switchOffAt / blockSize) * blockSize), 1000.0);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < firstSilent * blockSize; ++i)
                ASSERT_EQ (output.getSample (ch, i), leftOn.getSample (ch, i)) << "channel " << ch << ", sample " << i;

        EXPECT_LE (peakLeftOnAddsFrom (firstSilent), 1.0e-4);
        EXPECT_GT (peakLeftOnAddsFrom (firstSilent - (int) (2.6 * rate) / blockSize), 1.0e-4);

        for (int b = firstSilent; b < numBlocks; ++b)
            ASSERT_EQ (blockEnergy (b), 0.0) << "block " << b;

        // Idle, any input passes bit for bit.
        auto more = signals::makeNoise (2, (int) rate);
        auto moreOut = more;
        rig.run (moreOut);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (signals::channel (moreOut, ch), signals::channel (more, ch));
    }
}

TEST (EchoUnit, MixZeroLeavesTheInputWhileTheLinesKeepRunning)
{
    Settings settings;
    settings.mix = 0.0f;
    settings.repeats = 0.5f;
    settings.timeMs = 100.0f;
    auto later = settings;
    later.mix = 1.0f;

    // Mix 0 for the first 200 ms: the output is the input; raising the mix then brings
    // in the repeats of what was played meanwhile.
    auto input = signals::makeImpulse (1, toSamples (400.0), impulseAt);
    auto output = input;
    EchoRig rig (settings);
    rig.run (output, toSamples (200.0), later);

    const auto echo = echoOf (output, input, 0);
    EXPECT_EQ (signals::peak (echo, 0, toSamples (200.0)), 0.0);
    EXPECT_GT (signals::peak (echo, toSamples (280.0), toSamples (60.0)), 1.0e-3);
}

TEST (EchoUnit, TwoInstancesGiveIdenticalOutput)
{
    Settings settings;
    settings.mode = wide;
    settings.repeats = 0.8f;
    settings.timeMs = 120.0f;

    const auto input = signals::makeNoise (2, 2 * (int) rate, 0.3f);
    auto first = input, second = input;
    EchoRig a (settings), b (settings);
    a.run (first);
    b.run (second);

    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (signals::channel (first, ch), signals::channel (second, ch));
}

TEST (EchoUnit, AnyTimeOrSettingKeepsEveryReadInsideTheLine)
{
    // Times a host, a tempo or a broken preset may hand over. Whatever the value, the read
    // stays inside the lines: the output stays finite and the echo comes at the nearest
    // time the unit can do (one sample, or 2.5 s).
    constexpr auto inf = std::numeric_limits<float>::infinity();
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();

    struct Case { const char* name; float timeMs; double expectedMs; };
    const Case cases[] = {
        { "NaN", nan, 0.0 },
        { "+inf", inf, 2500.0 },
        { "-inf", -inf, 0.0 },
        { "negative", -300.0f, 0.0 },
        { "zero", 0.0f, 0.0 },
        { "huge", 1.0e30f, 2500.0 },
        { "largest float", std::numeric_limits<float>::max(), 2500.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (const auto mode : { classic, wide, pingPong })
        {
            SCOPED_TRACE (mode);
            Settings settings;
            settings.timeMs = c.timeMs;
            settings.mode = mode;

            const auto response = echoOfImpulse (settings, 1, 2700.0);
            const auto& echo = response.echo[0];
            ASSERT_TRUE (std::all_of (echo.begin(), echo.end(), [] (float x) { return std::isfinite (x); }));
            EXPECT_NEAR (toMs (peakIndex (echo, 0, (int) echo.size()) - impulseAt), c.expectedMs + (mode == wide ? -7.0 : 0.0),
                         arrivalToleranceMs + (c.expectedMs == 0.0 ? 7.0 : 0.0));

            // The same value arriving while the echo runs at full feedback, through a glide.
            Settings running;
            running.repeats = 1.0f;
            running.mode = mode;
            auto later = running;
            later.timeMs = c.timeMs;
            auto noise = signals::makeNoise (2, (int) rate);
            EchoRig rig (running);
            rig.run (noise, toSamples (300.0), later);
            EXPECT_TRUE (signals::allFinite (noise));
        }
    }

    // Non-finite repeats and mix count as 0; a call before prepare or with no channels
    // leaves the buffer alone.
    {
        Settings settings;
        settings.repeats = nan;
        settings.mix = inf;
        auto noise = signals::makeNoise (2, (int) rate);
        const auto input = noise;
        EchoRig rig (settings);
        rig.run (noise);
        EXPECT_TRUE (signals::allFinite (noise));
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (signals::channel (noise, ch), signals::channel (input, ch));
    }
    {
        EchoUnit unprepared;
        unprepared.setParameters (true, 300.0f, 0.5f, 1.0f, classic, false, true);
        auto noise = signals::makeNoise (2, blockSize);
        const auto input = noise;
        unprepared.process (noise);
        EXPECT_EQ (signals::channel (noise, 0), signals::channel (input, 0));

        juce::AudioBuffer<float> empty (0, blockSize);
        unprepared.prepare (rate);
        unprepared.process (empty);
    }
}

TEST (EchoUnit, NonFiniteInputDoesNotPoisonLaterRepeats)
{
    Settings settings;
    settings.repeats = 0.9f;
    settings.timeMs = 50.0f;

    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        auto input = signals::makeNoise (2, (int) rate, 0.3f);
        input.setSample (0, 1000, bad);
        auto output = input;
        EchoRig rig (settings);
        rig.run (output);

        // The bad sample passes as it is; the block it came in may be lost, later ones not.
        juce::AudioBuffer<float> later (output.getArrayOfWritePointers(), 2, 2 * blockSize, output.getNumSamples() - 2 * blockSize);
        EXPECT_TRUE (signals::allFinite (later));
        EXPECT_GT (signals::rms (echoOf (output, input, 0), (int) rate / 2), 1.0e-3) << "the echo stopped";
    }
}

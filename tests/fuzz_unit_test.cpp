/*
 * Drives a FuzzUnit directly, without the processor around it, and checks both its output and its
 * per-channel state. The helpers turn a pair of Controls into the begin and end values that
 * process takes with each call, so a test can hold the controls still, ramp them over a buffer, or
 * cut the same ramp into calls of other sizes. A unit must be prepared before it has a latency or
 * changes the audio. It carries circuit and oversampler state from call to call, so the tests
 * build a new one for each case or run.
 */
#include <gtest/gtest.h>
#include "engine/FuzzUnit.h"
#include "support/Signals.h"

namespace
{
    struct Controls
    {
        // At type 0 the germanium circuit runs alone, at 1 the silicon one, and at 0.5 both. Tone
        // is not held to 0..1 here: one test passes 3 to push the filter to its ceiling.
        float drive, type, blend, tone, octave;
    };

    // The blend of 0 is what switches the unit off. Given as both the begin and the end of a call,
    // it puts the unit in its skipped state.
    constexpr Controls switchedOff { 0.5f, 0.0f, 0.0f, 0.5f, 0.0f };

    Controls lerp (const Controls& a, const Controls& b, double t)
    {
        // With equal ends y - x is 0 and the result is exactly x for any t, so a constant blend of
        // 0 stays exactly 0 and constant controls never drift.
        const auto mix = [t] (float x, float y) { return (float) (x + (y - x) * t); };
        return { mix (a.drive, b.drive), mix (a.type, b.type), mix (a.blend, b.blend),
                 mix (a.tone, b.tone), mix (a.octave, b.octave) };
    }

    void processCall (FuzzUnit& unit, juce::AudioBuffer<float>& buffer, int start, int length,
                      const Controls& begin, const Controls& end)
    {
        // The block refers to the buffer's own samples, so the output overwrites the input; tests
        // that need the input afterwards keep a copy.
        juce::dsp::AudioBlock<float> block (buffer);
        unit.process (block.getSubBlock ((size_t) start, (size_t) length),
                      begin.drive, end.drive, begin.type, end.type, begin.blend, end.blend,
                      begin.tone, end.tone, begin.octave, end.octave);
    }

    /** Processes the buffer in calls of the given sizes (cycled); each call gets the stretch
        of one linear ramp from `from` to `to` across the whole buffer that falls into it. */
    void processInCalls (FuzzUnit& unit, juce::AudioBuffer<float>& buffer, const std::vector<int>& callSizes,
                         const Controls& from, const Controls& to)
    {
        const auto total = buffer.getNumSamples();
        size_t next = 0;

        // callSizes must not be empty, because its size is the divisor below, and its sizes must
        // be positive or start would not advance.
        for (int start = 0; start < total;)
        {
            // The last call is trimmed to what is left. With sizes 1, 37, 100, 250, 163 and 1000
            // samples, the first round ends at 551, the next four calls reach 939, and the final
            // 163 becomes 61.
            const auto length = std::min (callSizes[next++ % callSizes.size()], total - start);
            // Both ends come from the position in the whole buffer, so a call begins at the value
            // where the previous one ended. A call of 37 samples starting at sample 1 of 1000
            // ramps from t = 0.001 to 0.038.
            processCall (unit, buffer, start, length,
                         lerp (from, to, (double) start / total), lerp (from, to, (double) (start + length) / total));
            start += length;
        }
    }

    void processConstant (FuzzUnit& unit, juce::AudioBuffer<float>& buffer, const Controls& controls, int blockSize = 512)
    {
        processInCalls (unit, buffer, { blockSize }, controls, controls);
    }

    std::unique_ptr<FuzzUnit> makePrepared (double sampleRate, int blockSize = 512, int numChannels = 2)
    {
        auto unit = std::make_unique<FuzzUnit>();
        // blockSize is the size announced to the unit, not a limit on later calls; some tests pass
        // longer ones on purpose.
        unit->prepare ({ sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels });
        return unit;
    }

    juce::AudioBuffer<float> makeSine (double frequency, double sampleRate, int numSamples,
                                       float amplitude = 0.5f, int numChannels = 2)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        signals::fillSine (buffer, frequency, sampleRate, amplitude);
        return buffer;
    }
}

TEST (FuzzUnit, SwitchedOffPassesTheInputDelayedByAWholeSampleLatency)
{
    int latencyAt44k = -1;

    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        FuzzUnit unprepared;
        EXPECT_EQ (unprepared.getLatencySamples(), 0);

        auto unit = makePrepared (rate);
        const auto latency = unit->getLatencySamples();
        ASSERT_GT (latency, 0);

        if (latencyAt44k < 0)
            latencyAt44k = latency;

        // The half-band designs are normalised to the rate, so the latency does not depend on it.
        EXPECT_EQ (latency, latencyAt44k);

        const auto input = makeSine (1000.0, rate, 8192);
        auto output = input;
        processConstant (*unit, output, switchedOff);

        for (int ch = 0; ch < 2; ++ch)
        {
            // The first 256 samples after the delay are left out so the oversampler's filters can
            // settle from silence. The limit of 0.002 is 0.4 % of the sine's amplitude of 0.5.
            double worst = 0.0;
            for (int i = latency + 256; i < output.getNumSamples(); ++i)
                worst = std::max (worst, (double) std::abs (output.getSample (ch, i) - input.getSample (ch, i - latency)));
            EXPECT_LT (worst, 2.0e-3) << "channel " << ch;
        }

        // A new unit keeps the tail of the sine out of the impulse measurement.
        unit = makePrepared (rate);
        auto impulse = signals::makeImpulse (2, 2048, 300);
        processConstant (*unit, impulse, switchedOff);
        const auto out = signals::channel (impulse, 0);
        // The oversampler's filters spread the impulse over several samples, so just the position
        // of the largest magnitude is checked, whatever its sign.
        const auto peakAt = std::distance (out.begin(), std::max_element (out.begin(), out.end(),
                                           [] (float a, float b) { return std::abs (a) < std::abs (b); }));
        EXPECT_EQ (peakAt, 300 + latency);
    }
}

TEST (FuzzUnit, EachCircuitLeavesTheOthersStateUntouched)
{
    struct Case { const char* name; float type; bool germaniumRuns, siliconRuns; };
    const Case cases[] = {
        { "germanium", 0.0f, true, false },
        { "silicon", 1.0f, false, true },
        { "crossfade", 0.5f, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto unit = makePrepared (44100.0);
        auto buffer = makeSine (200.0, 44100.0, 4410);
        processConstant (*unit, buffer, { 0.5f, c.type, 1.0f, 0.5f, 0.0f });

        for (size_t ch = 0; ch < 2; ++ch)
        {
            const auto& state = unit->getChannel (ch);
            // Each circuit needs two checks. If the germanium circuit should not run, this line
            // would still pass with one envelope touched; the next one demands that all three stay
            // exactly 0. The coupling fields are tested the same way for silicon.
            EXPECT_EQ (state.env1 > 0.0f && state.env2 > 0.0f && state.env3 > 0.0f, c.germaniumRuns);
            EXPECT_EQ (state.env1 == 0.0f && state.env2 == 0.0f && state.env3 == 0.0f, ! c.germaniumRuns);
            EXPECT_EQ (state.couplingIn != 0.0f && state.couplingOut != 0.0f, c.siliconRuns);
            EXPECT_EQ (state.couplingIn == 0.0f && state.couplingOut == 0.0f, ! c.siliconRuns);
        }
    }
}

TEST (FuzzUnit, SilentInputGivesOnlyTheGermaniumHiss)
{
    struct Case { const char* name; float type; double minRms, maxRms; };
    // The germanium range is about -114 to -74 dB, and its lower bound makes a missing hiss fail.
    // The silicon limit is -140 dB.
    const Case cases[] = {
        { "germanium hisses faintly", 0.0f, 2.0e-6, 2.0e-4 },
        { "silicon is silent once its bias has settled", 1.0f, 0.0, 1.0e-7 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto unit = makePrepared (44100.0);
        juce::AudioBuffer<float> buffer (2, 44100);
        buffer.clear();
        processConstant (*unit, buffer, { 0.5f, c.type, 1.0f, 0.5f, 0.0f });

        // The first 22050 samples, half a second, are skipped to give the silicon bias time to
        // settle.
        const auto level = signals::rms (signals::channel (buffer, 0), 22050);
        EXPECT_GE (level, c.minRms);
        EXPECT_LE (level, c.maxRms);
    }
}

TEST (FuzzUnit, OctaveFollowerRunsWhileTheOctaveIsOffAndTheOctaveAddsTheDoubledFrequency)
{
    constexpr double rate = 44100.0, frequency = 300.0;
    double octaveShare[2] {};

    for (const int octave : { 0, 1 })
    {
        auto unit = makePrepared (rate);
        auto buffer = makeSine (frequency, rate, 22050, 0.2f);
        // Tone 1 puts the low-pass cutoff near 20 kHz, so the doubled frequency at 600 Hz is not
        // filtered away.
        processConstant (*unit, buffer, { 0.0f, 0.0f, 1.0f, 1.0f, (float) octave });

        for (size_t ch = 0; ch < 2; ++ch)
            EXPECT_GT (unit->getChannel (ch).octaveEnv, 0.05f) << "octave " << octave;

        const auto out = signals::channel (buffer, 0);
        // Dividing by the fundamental cancels differences in overall level between the two runs.
        // The 8820 samples are 0.2 s, which holds exactly 60 periods of 300 Hz and 120 of 600 Hz,
        // so neither tone leaks into the other's reading.
        octaveShare[octave] = signals::amplitudeAt (out, 2.0 * frequency, rate, 11025, 8820)
                              / signals::amplitudeAt (out, frequency, rate, 11025, 8820);
    }

    EXPECT_GT (octaveShare[1], 4.0 * octaveShare[0]);
}

TEST (FuzzUnit, ToneSweepsTheLowPassCutoffAndIsLimitedBelowTheOversampledNyquist)
{
    // The tone filter is the last stage before the blend, so two runs that differ only in
    // the tone give the tone filters' gain ratio at each frequency. A tone of 3 opens the
    // filter up to its ceiling of 0.45 times the oversampled rate.
    struct Case { const char* name; double rate; float tone, referenceTone; double frequency, expectedDb; };
    // A gain of -3.01 dB is half power, which marks the cutoff. At tone 1 the cutoff would be 1500
    // x 13.444667, about 20167 Hz. At 8 kHz the oversampled rate is 32 kHz and the ceiling 0.45 x
    // 32000 = 14400 Hz, so tones 1 and 3 both end up there and their ratio is 0 dB.
    const Case cases[] = {
        { "tone 0 is -3 dB at 1500 Hz", 96000.0, 0.0f, 1.0f, 1500.0, -3.01 },
        { "tone 1 is -3 dB at 1500 x 13.444667 Hz", 96000.0, 1.0f, 3.0f, 1500.0 * 13.444667, -3.01 },
        { "tone 1 is limited to the ceiling at 8 kHz", 8000.0, 1.0f, 3.0f, 3000.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        double amplitude[2] {};

        for (int run = 0; run < 2; ++run)
        {
            auto unit = makePrepared (c.rate);
            // This is one second at each rate, and the second half is measured: at 8 kHz, samples
            // 4000 to 7999.
            const auto numSamples = (int) c.rate;
            auto buffer = makeSine (c.frequency, c.rate, numSamples, 0.01f);
            processConstant (*unit, buffer, { 0.0f, 1.0f, 1.0f, run == 0 ? c.tone : c.referenceTone, 0.0f });

            const auto out = signals::channel (buffer, 0);
            ASSERT_TRUE (std::isfinite (signals::rms (out)));
            amplitude[run] = signals::amplitudeAt (out, c.frequency, c.rate, numSamples / 2, numSamples / 2);
        }

        EXPECT_NEAR (signals::toDecibels (amplitude[0] / amplitude[1]), c.expectedDb, 0.2);
    }
}

TEST (FuzzUnit, ResultDoesNotDependOnHowTheStreamIsCutIntoBlocks)
{
    // Single-sample calls need the ramps to run through a block's four oversampled samples
    // at 0, 1/4, 2/4 and 3/4; calls longer than the prepared size must be split for the
    // oversampler and still ramp on without a break.
    struct Case { const char* name; int preparedSize; std::vector<int> callSizes; bool toneRamps; };
    // Where toneRamps is false the tone stays at 0.2 from start to end while drive, blend and
    // octave still ramp. It is true for the rows that send the stream as a single call, as the
    // reference does.
    const Case cases[] = {
        { "one call, 15.6 times the prepared size", 64, { 1000 }, true },
        { "calls of one sample", 1000, { 1 }, false },
        { "odd calls, some longer than prepared", 100, { 1, 37, 100, 250, 163 }, false },
        { "prepared size not a multiple of four", 37, { 1000 }, true },
    };

    constexpr double rate = 44100.0;
    // Type is 1 at both ends, so the comparison runs on the silicon circuit, without the germanium
    // hiss.
    const Controls from { 0.2f, 1.0f, 0.3f, 0.2f, 0.0f };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const Controls to { 0.9f, 1.0f, 1.0f, c.toneRamps ? 0.8f : 0.2f, 1.0f };

        auto reference = makeSine (440.0, rate, 1000);
        // The temporary unit lives until the end of the statement, long enough for the call, and
        // each run starts with fresh state.
        processInCalls (*makePrepared (rate, 1000), reference, { 1000 }, from, to);

        auto cut = makeSine (440.0, rate, 1000);
        processInCalls (*makePrepared (rate, c.preparedSize), cut, c.callSizes, from, to);

        for (int ch = 0; ch < 2; ++ch)
        {
            double worst = 0.0;
            for (int i = 0; i < 1000; ++i)
                worst = std::max (worst, (double) std::abs (cut.getSample (ch, i) - reference.getSample (ch, i)));
            EXPECT_LT (worst, 1.0e-5) << "channel " << ch;
        }

        // Two silent outputs would also match, so the reference must carry real signal.
        EXPECT_GT (signals::rms (signals::channel (reference, 0), 500), 0.05);
    }
}

TEST (FuzzUnit, EnteringTheSkippedStateClearsTheCircuitOnlyAfterASnappedBlend)
{
    // After an ordinary off-ramp the last processed block ends at blend 0 and the circuit
    // keeps its state. When the blend is snapped to 0 (as after a re-prepare of the
    // processor) the circuit is cleared, but the skipped block must still carry the audio
    // in flight through the oversampler and then pass the input.
    struct Case { const char* name; float lastBlendStart; bool cleared; };
    const Case cases[] = {
        { "ramped off", 1.0f, false },
        { "snapped off", 0.0f, true },
    };

    constexpr double rate = 44100.0;
    constexpr int block = 512;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto unit = makePrepared (rate, block);
        const auto latency = unit->getLatencySamples();
        const Controls on { 0.6f, 0.0f, 1.0f, 0.5f, 0.0f };

        auto fuzzed = makeSine (220.0, rate, 8 * block);
        processConstant (*unit, fuzzed, on, block);

        // The ramped case adds a call that takes the blend from 1 to 0, so the unit has already
        // ended at 0 when the silent block starts. In the snapped case the last call ended at 1,
        // and the jump to 0 is what clears the circuit.
        if (c.lastBlendStart > 0.0f)
        {
            auto ramp = makeSine (220.0, rate, block);
            processCall (*unit, ramp, 0, block, on, switchedOff);
        }

        const auto env1Before = unit->getChannel (0).env1;
        // With an envelope of 0 here, a cleared circuit and a kept one would look the same below.
        ASSERT_GT (env1Before, 0.0f);

        // With silence going in, any sound in the first latency samples must come from earlier
        // calls.
        juce::AudioBuffer<float> silent (2, block);
        silent.clear();
        processConstant (*unit, silent, switchedOff, block);

        EXPECT_EQ (unit->getLastBlend(), 0.0f);
        EXPECT_EQ (unit->getChannel (0).env1, c.cleared ? 0.0f : env1Before);
        // This holds both ways: the follower is exactly 0 when cleared and nonzero when kept.
        // Reading channel 1 shows that clearing reaches beyond the first channel.
        EXPECT_EQ (unit->getChannel (1).octaveEnv == 0.0f, c.cleared);

        // What was still inside the oversampler comes out at the start of the skipped block.
        EXPECT_GT (signals::rms (signals::channel (silent, 0), 0, latency), 1.0e-3);

        // And the next skipped blocks pass the input, delayed by the latency.
        const auto input = makeSine (1000.0, rate, 4 * block);
        auto output = input;
        processConstant (*unit, output, switchedOff, block);

        double worst = 0.0;
        for (int i = latency + 256; i < output.getNumSamples(); ++i)
            worst = std::max (worst, (double) std::abs (output.getSample (1, i) - input.getSample (1, i - latency)));
        EXPECT_LT (worst, 2.0e-3);
    }
}

TEST (FuzzUnit, MonoBlockAndUnpreparedUnitAreHandled)
{
    // Before prepare there is no oversampler: the block passes untouched.
    FuzzUnit unprepared;
    auto untouched = makeSine (440.0, 44100.0, 256);
    const auto original = untouched;
    // Full blend and drive 0.5 would change the sine in a prepared unit, so exact equality shows
    // that nothing was processed.
    processConstant (unprepared, untouched, { 0.5f, 0.0f, 1.0f, 0.5f, 0.0f });
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (untouched.getSample (0, i), original.getSample (0, i));

    // A mono unit processes its one channel.
    auto mono = makePrepared (44100.0, 512, 1);
    auto buffer = makeSine (440.0, 44100.0, 4096, 0.5f, 1);
    processConstant (*mono, buffer, { 0.5f, 1.0f, 1.0f, 0.5f, 0.0f });
    // A NaN or infinity in the last 2048 samples would carry through the sum into the level, so
    // one finite check covers them all.
    const auto level = signals::rms (signals::channel (buffer, 0), 2048);
    EXPECT_GT (level, 0.01);
    EXPECT_TRUE (std::isfinite (level));
}

#include <gtest/gtest.h>
#include "engine/ReverbUnit.h"
#include "support/Signals.h"

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    // The type is a continuous position, not a switch: values between 0 and 1 blend the two
    // networks, so it is kept as a float.
    constexpr float spring = 0.0f, plate = 1.0f;

    // The tests fill this by position, so the order of the fields matters: { 1.0f, 0.0f } means
    // decay 1 and mix 0, and the fields left out keep their defaults. Reordering them would
    // silently change the test cases.
    struct Settings
    {
        float decay = 0.5f, mix = 1.0f, on = 1.0f, type = spring, tone = 0.5f, preDelay = 0.0f;
    };

    // Sets current and target value together, so no ramp is left running and the next sample
    // already uses the new settings. It works on a unit that has been playing too, without
    // touching its delay lines.
    void snapTo (ReverbUnit& unit, const Settings& s)
    {
        unit.decaySmooth.setCurrentAndTargetValue (s.decay);
        unit.mixSmooth.setCurrentAndTargetValue (s.mix);
        unit.onSmooth.setCurrentAndTargetValue (s.on);
        unit.typeSmooth.setCurrentAndTargetValue (s.type);
        unit.toneSmooth.setCurrentAndTargetValue (s.tone);
        unit.preDelaySmooth.setCurrentAndTargetValue (s.preDelay);
    }

    std::unique_ptr<ReverbUnit> makeUnit (const Settings& s, double sampleRate = rate)
    {
        // The smoothers get their values before prepare runs, so the tests depend on prepare
        // keeping them and on the first block starting without a glide.
        auto unit = std::make_unique<ReverbUnit>();
        snapTo (*unit, s);
        unit->prepare (sampleRate);
        return unit;
    }

    // Processes the buffer in place. A caller that needs the dry signal later must copy it first.
    void processInBlocks (ReverbUnit& unit, juce::AudioBuffer<float>& buffer)
    {
        // Decaying tails reach denormal values, which are slow to compute and are flushed to zero
        // here for the whole loop.
        const juce::ScopedNoDenormals noDenormals;
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            // The last block may be shorter: 22050 samples make 43 blocks of 512 and one of 34.
            const auto length = std::min (blockSize, buffer.getNumSamples() - start);
            // The view refers to the buffer's own samples, so the unit's output lands in the
            // caller's buffer.
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            unit.process (view);
        }
    }

    /** What the unit added to the input, channel by channel. */
    std::vector<float> wetOf (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& input, int ch)
    {
        std::vector<float> wet ((size_t) output.getNumSamples());
        for (int i = 0; i < output.getNumSamples(); ++i)
            wet[(size_t) i] = output.getSample (ch, i) - input.getSample (ch, i);
        return wet;
    }

    // Compares exactly, without a tolerance, since it has to tell an untouched block from one with
    // a very faint reverb. A NaN equals nothing, so a buffer containing one doesn't even match
    // itself.
    bool samplesEqual (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            if (! std::equal (a.getReadPointer (ch), a.getReadPointer (ch) + a.getNumSamples(), b.getReadPointer (ch)))
                return false;
        return true;
    }

    /** The response of the unit to a unit impulse at sample 0, left channel, without the impulse itself. */
    std::vector<float> impulseResponse (ReverbUnit& unit, int numSamples)
    {
        auto buffer = signals::makeImpulse (2, numSamples, 0, 0.5f);
        processInBlocks (unit, buffer);
        auto response = signals::channel (buffer, 0);
        // Sample 0 holds the dry impulse, which would otherwise count as the onset and dominate
        // the decay measurement. Any reverb in that sample is dropped with it.
        response[0] = 0.0f;
        return response;
    }
}

TEST (ReverbUnit, MixZeroLeavesTheInputExactWhileTheNetworksRun)
{
    for (auto type : { spring, plate })
    {
        SCOPED_TRACE (type == spring ? "spring" : "plate");
        // The longest decay with the mix at zero: the tail stays inaudible but is still strong
        // when the mix is raised.
        auto unit = makeUnit ({ 1.0f, 0.0f, 1.0f, type });
        auto buffer = signals::makeNoise (2, blockSize * 20);
        const juce::AudioBuffer<float> input (buffer);

        processInBlocks (*unit, buffer);
        EXPECT_TRUE (samplesEqual (buffer, input));

        // The networks were fed all along: raising the mix on silence reveals their tail.
        unit->mixSmooth.setCurrentAndTargetValue (1.0f);
        juce::AudioBuffer<float> silence (2, blockSize * 4);
        silence.clear();
        processInBlocks (*unit, silence);
        EXPECT_GT (signals::rms (signals::channel (silence, 0)), 1.0e-3);
    }
}

TEST (ReverbUnit, DecayTimeGrowsWithDecay)
{
    // Measured on the impulse response below 1 kHz, where the plate's damping barely acts:
    // the spring rings 0.7 s to 4 s (a little longer, as its dispersion adds delay to
    // each round trip), the plate 0.5 s to 6 s.
    struct Case { const char* name; float type, decay; double expectedSeconds; };
    // The expected times are linear in decay: at 0.5 the spring gives 0.7 + 0.5 * 3.3 = 2.35 s and
    // the plate 0.5 + 0.5 * 5.5 = 3.25 s.
    const Case cases[] = {
        { "spring, decay 0", spring, 0.0f, 0.7 },
        { "spring, decay 0.5", spring, 0.5f, 2.35 },
        { "spring, decay 1", spring, 1.0f, 4.0 },
        { "plate, decay 0", plate, 0.0f, 0.5 },
        { "plate, decay 0.5", plate, 0.5f, 3.25 },
        { "plate, decay 1", plate, 1.0f, 6.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto unit = makeUnit ({ c.decay, 1.0f, 1.0f, c.type });
        // Half a second more than the expected decay is rendered, so a tail that rings somewhat
        // too long still fits: 1.2 s, or 57600 samples, for the shortest spring.
        const auto response = impulseResponse (*unit, (int) (rate * (c.expectedSeconds + 0.5)));
        const auto measured = signals::decayTime60 (signals::lowPassed (response, 1000.0, rate), rate);
        // The tolerance is relative, 12 percent: 0.48 s for the 4 s spring but only 0.06 s for the
        // 0.5 s plate.
        EXPECT_NEAR (measured, c.expectedSeconds, 0.12 * c.expectedSeconds);
    }
}

TEST (ReverbUnit, PreDelayShiftsTheReverbByEightyMilliseconds)
{
    struct Case { float type; double sampleRate; int expectedShift; };
    // The shift is 0.08 s times the sample rate, for example 0.08 * 44100 = 3528 samples, so a
    // delay sized for one fixed rate would fail here.
    const Case cases[] = {
        { spring, 48000.0, 3840 },
        { plate, 48000.0, 3840 },
        { spring, 44100.0, 3528 },
        { plate, 96000.0, 7680 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type == spring ? "spring at " : "plate at ") + juce::String (c.sampleRate));
        const auto length = (int) c.sampleRate / 2;
        auto direct = makeUnit ({ 0.5f, 1.0f, 1.0f, c.type, 0.5f, 0.0f }, c.sampleRate);
        auto delayed = makeUnit ({ 0.5f, 1.0f, 1.0f, c.type, 0.5f, 1.0f }, c.sampleRate);
        const auto directResponse = impulseResponse (*direct, length);
        const auto delayedResponse = impulseResponse (*delayed, length);

        const auto firstDirect = signals::firstIndexAbove (directResponse, 1.0e-6f);
        const auto firstDelayed = signals::firstIndexAbove (delayedResponse, 1.0e-6f);
        // Index 0 was zeroed by impulseResponse, so a real onset lies above it. Without one, the
        // difference below would mean nothing, hence the assertion that ends the test.
        ASSERT_GT (firstDirect, 0);
        EXPECT_EQ (firstDelayed - firstDirect, c.expectedShift);

        // Not just the onset: the whole response is the same, shifted.
        auto largestDifference = 0.0f;
        for (int i = 0; i + c.expectedShift < length; ++i)
            largestDifference = std::max (largestDifference, std::abs (delayedResponse[(size_t) (i + c.expectedShift)]
                                                                       - directResponse[(size_t) i]));
        EXPECT_LT (largestDifference, 1.0e-6f);
    }
}

TEST (ReverbUnit, TypeBetweenSpringAndPlateBlendsBothNetworks)
{
    // With the type held between the two, both networks run on the same input and the
    // reverb is their blend: (1 - T) of the spring's and T of the plate's.
    const auto numSamples = blockSize * 12;
    // The three renderings below must share this input, as the blend is checked sample by sample.
    const auto input = signals::makeNoise (2, numSamples);

    auto render = [&] (float type)
    {
        auto unit = makeUnit ({ 0.5f, 1.0f, 1.0f, type });
        juce::AudioBuffer<float> buffer (input);
        processInBlocks (*unit, buffer);
        return buffer;
    };

    const auto springOnly = render (spring);
    const auto plateOnly = render (plate);

    for (auto type : { 0.25f, 0.5f, 0.75f })
    {
        SCOPED_TRACE (type);
        const auto blended = render (type);
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto s = wetOf (springOnly, input, ch), p = wetOf (plateOnly, input, ch), b = wetOf (blended, input, ch);
            double error = 0.0;
            // At type 0.25 the expected sample is 0.75 of the spring's plus 0.25 of the plate's.
            for (int i = 0; i < numSamples; ++i)
                error = std::max (error, std::abs (b[(size_t) i] - ((1.0 - type) * s[(size_t) i] + type * p[(size_t) i])));

            // Two silent networks would satisfy the blend trivially, so both must be clearly
            // audible.
            EXPECT_GT (signals::rms (s), 1.0e-2);
            EXPECT_GT (signals::rms (p), 1.0e-2);
            EXPECT_LT (error, 1.0e-5) << "channel " << ch;
        }
    }
}

TEST (ReverbUnit, TypeChangeGlidesOverFiftyMilliseconds)
{
    // A spring reverb switched to plate: over the 0.05 s ramp the spring fades out while
    // the plate, starting from silence, fades in; afterwards only the plate sounds.
    const auto numSamples = blockSize * 40;
    // A whole number of blocks, so the gliding unit, processed in two parts, sees the same block
    // boundaries as the two reference units.
    const auto switchAt = blockSize * 20;
    // 0.05 s at 48 kHz is 2400 samples.
    const auto rampSamples = (int) (0.05 * rate);
    const auto input = signals::makeNoise (2, numSamples);

    juce::AudioBuffer<float> springOnly (input), plateFromSwitch (input), gliding (input);
    for (int ch = 0; ch < 2; ++ch)
        plateFromSwitch.clear (ch, 0, switchAt);
    // Copied after the clearing and before processing: wetOf must subtract what the plate unit was
    // really fed, not the full input.
    const juce::AudioBuffer<float> plateInput (plateFromSwitch);

    auto springUnit = makeUnit ({ 0.5f, 1.0f, 1.0f, spring });
    auto plateUnit = makeUnit ({ 0.5f, 1.0f, 1.0f, plate });
    auto glidingUnit = makeUnit ({ 0.5f, 1.0f, 1.0f, spring });
    processInBlocks (*springUnit, springOnly);
    processInBlocks (*plateUnit, plateFromSwitch);

    // Both views share the memory of gliding, so the two calls leave one continuous rendering
    // there, with the type change between them.
    juce::AudioBuffer<float> before (gliding.getArrayOfWritePointers(), 2, 0, switchAt);
    juce::AudioBuffer<float> after (gliding.getArrayOfWritePointers(), 2, switchAt, numSamples - switchAt);
    processInBlocks (*glidingUnit, before);
    // Only the target moves, which starts the ramp; setting the current value too would jump
    // straight to the plate.
    glidingUnit->typeSmooth.setTargetValue (plate);
    processInBlocks (*glidingUnit, after);

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto s = wetOf (springOnly, input, ch), p = wetOf (plateFromSwitch, plateInput, ch), g = wetOf (gliding, input, ch);
        auto largestDifference = 0.0;
        for (int i = switchAt; i < numSamples; ++i)
        {
            // The ramp has already taken one step at the first sample after the switch, hence the
            // + 1: t starts at 1/2400, reaches 1 at sample 2399 and is held there.
            const auto t = std::min (1.0, (double) (i - switchAt + 1) / rampSamples);
            largestDifference = std::max (largestDifference, std::abs (g[(size_t) i] - ((1.0 - t) * s[(size_t) i] + t * p[(size_t) i])));
        }
        EXPECT_LT (largestDifference, 1.0e-4) << "channel " << ch;

        // Mid-ramp the spring still sounds at about half its level.
        const auto mid = switchAt + rampSamples / 2;
        // The 200 samples around the middle have t between about 0.46 and 0.54. The tolerance also
        // leaves room for the plate, which has just begun to build up.
        EXPECT_NEAR (signals::rms (g, mid - 100, 200) / signals::rms (s, mid - 100, 200), 0.5, 0.1);
    }
}

TEST (ReverbUnit, SwitchedOffItRingsOutThenPassesExactly)
{
    // The input keeps coming; the reverb's own signal must fade naturally, exactly like that
    // of a reverb whose input fell silent when the fade had ended, and processing stop only
    // once what that one still adds is inaudible (-80 dBFS), not long after.
    for (auto type : { spring, plate })
    {
        SCOPED_TRACE (type == spring ? "spring" : "plate");
        auto unit = makeUnit ({ 0.0f, 1.0f, 1.0f, type });
        auto reference = makeUnit ({ 0.0f, 1.0f, 1.0f, type });
        for (auto* u : { unit.get(), reference.get() })
        {
            auto warmUp = signals::makeNoise (2, blockSize * 40, 0.5f, 3);
            processInBlocks (*u, warmUp);
            u->onSmooth.setTargetValue (0.0f);
        }

        const auto numBlocks = (int) (4.0 * rate) / blockSize;
        const auto fadeBlocks = 3;      // the 0.03 s fade of the input ends in the third block
        std::vector<double> blockEnergy, referencePeak;
        int firstUntouched = -1;

        for (int b = 0; b < numBlocks; ++b)
        {
            auto buffer = signals::makeNoise (2, blockSize, 0.5f, 100 + b);
            const juce::AudioBuffer<float> input (buffer);
            unit->process (buffer);

            // The reference hears the same until its fade has ended, then silence, and is
            // switched on again so that it never stops.
            auto referenceBuffer = input;
            if (b >= fadeBlocks)
            {
                referenceBuffer.clear();
                reference->onSmooth.setCurrentAndTargetValue (1.0f);
            }
            const juce::AudioBuffer<float> referenceInput (referenceBuffer);
            reference->process (referenceBuffer);

            // The reverbs are the same; only the rounding of input plus reverb differs.
            double peak = 0.0, difference = 0.0;
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto wet = wetOf (referenceBuffer, referenceInput, ch), ownWet = wetOf (buffer, input, ch);
                peak = std::max (peak, signals::peak (wet));

                for (size_t i = 0; i < wet.size(); ++i)
                    difference = std::max (difference, (double) std::abs (wet[i] - ownWet[i]));
            }
            referencePeak.push_back (peak);

            if (samplesEqual (buffer, input))
            {
                if (firstUntouched < 0)
                    firstUntouched = b;
            }
            else
            {
                EXPECT_LT (firstUntouched, 0) << "processing resumed in block " << b;
                EXPECT_LT (difference, 1.0e-6) << "block " << b;
            }

            double energy = 0.0;
            for (int ch = 0; ch < 2; ++ch)
                for (auto w : wetOf (buffer, input, ch))
                    energy += (double) w * w;
            blockEnergy.push_back (energy / blockSize);
        }

        ASSERT_GT (firstUntouched, 10);   // the tail rang for a while ...
        EXPECT_GT (blockEnergy[2], 1.0e-5);

        // ... and stopped once quiet: nothing audible cut, and not long after.
        EXPECT_LE (*std::max_element (referencePeak.begin() + firstUntouched, referencePeak.end()), 1.0e-4);
        EXPECT_GT (referencePeak[(size_t) firstUntouched - 20], 1.0e-4);
    }
}

TEST (ReverbUnit, NetworkLeftIdleRestartsFromSilence)
{
    // After a trip to the other type, the network comes back exactly as a fresh one would:
    // no old tail, no stale filter memory.
    struct Case { const char* name; float first, other; };
    const Case cases[] = {
        { "spring, plate, spring", spring, plate },
        { "plate, spring, plate", plate, spring },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // At full decay, anything left over from the first network would still be loud when it
        // returns.
        auto unit = makeUnit ({ 1.0f, 1.0f, 1.0f, c.first });
        auto loud = signals::makeNoise (2, blockSize * 20, 0.5f, 11);
        processInBlocks (*unit, loud);

        // Snapped, not ramped, so that the first network is idle from the next block on instead of
        // fading through a blend.
        unit->typeSmooth.setCurrentAndTargetValue (c.other);
        auto more = signals::makeNoise (2, blockSize * 4, 0.5f, 12);
        processInBlocks (*unit, more);

        unit->typeSmooth.setCurrentAndTargetValue (c.first);
        juce::AudioBuffer<float> silence (2, blockSize * 4);
        silence.clear();
        processInBlocks (*unit, silence);
        // Exactly zero, not just quiet: on silent input, even a trace of either network's old tail
        // would show.
        EXPECT_EQ (signals::peak (signals::channel (silence, 0)), 0.0);

        auto fresh = makeUnit ({ 1.0f, 1.0f, 1.0f, c.first });
        auto expected = signals::makeNoise (2, blockSize * 8, 0.5f, 13);
        // The copy has to be made before expected is processed in place, or the second unit would
        // be fed reverberated noise.
        auto actual = expected;
        processInBlocks (*fresh, expected);
        processInBlocks (*unit, actual);
        EXPECT_TRUE (samplesEqual (actual, expected));
    }
}

TEST (ReverbUnit, MonoGetsTheMeanOfBothPathsFromTheMeanOfBothInputs)
{
    // Stereo input whose channels differ but average to the mono input.
    const auto numSamples = blockSize * 10;
    const auto common = signals::makeNoise (1, numSamples, 0.4f, 21);
    const auto difference = signals::makeNoise (1, numSamples, 0.1f, 22);

    for (auto type : { spring, plate })
    {
        SCOPED_TRACE (type == spring ? "spring" : "plate");
        juce::AudioBuffer<float> stereo (2, numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            // Adding and subtracting the same difference keeps the mean at the mono input: 0.3 and
            // 0.05 give 0.35 and 0.25, whose mean is 0.3.
            stereo.setSample (0, i, common.getSample (0, i) + difference.getSample (0, i));
            stereo.setSample (1, i, common.getSample (0, i) - difference.getSample (0, i));
        }
        const juce::AudioBuffer<float> stereoInput (stereo);
        juce::AudioBuffer<float> mono (common);

        auto stereoUnit = makeUnit ({ 0.5f, 1.0f, 1.0f, type });
        auto monoUnit = makeUnit ({ 0.5f, 1.0f, 1.0f, type });
        processInBlocks (*stereoUnit, stereo);
        processInBlocks (*monoUnit, mono);

        const auto left = wetOf (stereo, stereoInput, 0), right = wetOf (stereo, stereoInput, 1);
        const auto monoWet = wetOf (mono, common, 0);
        double error = 0.0;
        for (int i = 0; i < numSamples; ++i)
            error = std::max (error, (double) std::abs (monoWet[(size_t) i] - 0.5f * (left[(size_t) i] + right[(size_t) i])));

        EXPECT_GT (signals::rms (monoWet), 1.0e-2);
        // Not compared exactly, because the stereo sums and the averaging round differently from
        // the mono path.
        EXPECT_LT (error, 1.0e-5);
    }
}

TEST (ReverbUnit, NonFiniteInputsNeitherCrashNorLeaveNaNBehind)
{
    // A NaN or infinity in any input would otherwise circulate in the feedback networks
    // for good (and a switched-off reverb would stop with it still inside).
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    // A badSample of 0 means that only the settings are bad. A NaN compares unequal to 0, so the
    // NaN sample case is still recognised as one with a bad sample.
    struct Case { const char* name; Settings bad; float badSample; };
    const Case cases[] = {
        { "NaN decay", { nan }, 0.0f },
        { "infinite decay", { inf }, 0.0f },
        { "NaN mix", { 0.5f, nan }, 0.0f },
        { "infinite mix", { 0.5f, inf }, 0.0f },
        { "NaN on", { 0.5f, 1.0f, nan }, 0.0f },
        { "huge on", { 0.5f, 1.0f, 1.0e30f }, 0.0f },
        { "NaN type", { 0.5f, 1.0f, 1.0f, nan }, 0.0f },
        { "NaN tone", { 0.5f, 1.0f, 1.0f, plate, nan }, 0.0f },
        { "minus infinite tone", { 0.5f, 1.0f, 1.0f, spring, -inf }, 0.0f },
        { "NaN pre-delay", { 0.5f, 1.0f, 1.0f, spring, 0.5f, nan }, 0.0f },
        { "NaN sample, spring", {}, nan },
        { "infinite sample, plate", { 0.5f, 1.0f, 1.0f, plate }, inf },
    };

    const Settings sane { 0.5f, 1.0f, 1.0f, spring };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto unit = makeUnit (sane);

        // The bad values arrive after prepare, so process itself has to cope with them.
        snapTo (*unit, c.bad);
        auto bad = signals::makeNoise (2, blockSize * 4);
        // Sample 700 falls in the second block, so the network already holds good signal when the
        // bad sample arrives.
        if (c.badSample != 0.0f)
            bad.setSample (0, 700, c.badSample);
        processInBlocks (*unit, bad);

        // A bad setting is replaced at once, so even those blocks stay finite.
        if (c.badSample == 0.0f)
        {
            // Checked only for bad settings: a bad sample is part of the dry input, so the output
            // may rightly contain it.
            EXPECT_TRUE (signals::allFinite (bad));
        }

        // Off while poisoned, then on again: the reverb must still work and stay finite.
        unit->onSmooth.setCurrentAndTargetValue (0.0f);
        juce::AudioBuffer<float> silence (2, blockSize * 4);
        silence.clear();
        processInBlocks (*unit, silence);

        // Restores all six values, including the on switch turned off above.
        snapTo (*unit, sane);
        auto good = signals::makeNoise (2, blockSize * 8);
        const juce::AudioBuffer<float> input (good);
        processInBlocks (*unit, good);

        // Only the last four of the eight blocks are judged, which gives the unit four blocks to
        // recover.
        juce::AudioBuffer<float> tail (good.getArrayOfWritePointers(), 2, blockSize * 4, blockSize * 4);
        EXPECT_TRUE (signals::allFinite (tail));
        EXPECT_GT (signals::rms (wetOf (good, input, 0), blockSize * 4, blockSize * 4), 1.0e-3);
    }
}

TEST (ReverbUnit, AnySampleRateGivesWorkingLines)
{
    // Sizes come from the rate; a nonsensical rate must not size a line from garbage.
    for (auto sampleRate : { 8000.0, 44100.0, 192000.0, 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN() })
    {
        SCOPED_TRACE (sampleRate);
        for (auto type : { spring, plate })
        {
            auto unit = makeUnit ({ 0.5f, 1.0f, 1.0f, type }, sampleRate);
            // The length is fixed in samples, not seconds: 24576 samples last about 3 s at 8 kHz
            // but only 0.128 s at 192 kHz, and the reverb must be audible within that.
            auto buffer = signals::makeNoise (2, blockSize * 48);
            const juce::AudioBuffer<float> input (buffer);
            processInBlocks (*unit, buffer);
            EXPECT_TRUE (signals::allFinite (buffer));
            EXPECT_GT (signals::rms (wetOf (buffer, input, 0)), 1.0e-3);
        }
    }
}

TEST (ReverbUnit, HowTheHostCutsTheBlocksDoesNotChangeASample)
{
    // The networks run a chunk at a time, each tank a chunk ahead of its own line; with the
    // settings standing still the cut of the blocks must not show. The type glides through
    // both networks as it goes, and at 4 kHz the tanks are shorter than a usual chunk.
    for (const auto sampleRate : { 48000.0, 4000.0 })
        for (const auto from : { spring, plate })
        {
            SCOPED_TRACE (juce::String (sampleRate) + (from == spring ? " Hz, spring to plate" : " Hz, plate to spring"));

            const auto render = [&] (int block)
            {
                auto unit = makeUnit ({ 0.6f, 1.0f, 1.0f, from, 0.5f, 1.0f }, sampleRate);
                unit->typeSmooth.setTargetValue (1.0f - from);
                auto buffer = signals::makeNoise (2, (int) (0.3 * sampleRate), 0.5f, 31);
                const juce::ScopedNoDenormals noDenormals;

                for (int start = 0; start < buffer.getNumSamples(); start += block)
                {
                    juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start,
                                                   std::min (block, buffer.getNumSamples() - start));
                    unit->process (view);
                }

                return buffer;
            };

            const auto expected = render (1);
            for (const auto block : { 37, 512, 4096 })
                EXPECT_TRUE (samplesEqual (render (block), expected)) << "blocks of " << block;
        }
}

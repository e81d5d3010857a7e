#include <gtest/gtest.h>
#include "engine/ToneTiltUnit.h"
#include "support/Signals.h"

namespace
{
    /** Gain in dB that the unit gives a sine of the given frequency, in the steady state. */
    double tiltGainDb (double rate, float tone, double frequency)
    {
        ToneTiltUnit unit;
        unit.prepare ({ rate, 4096, 2 });

        juce::AudioBuffer<float> buffer ((int) 2, (int) rate);
        signals::fillSine (buffer, frequency, rate, 0.25f);
        // Taken before the loop, because processing overwrites the buffer.
        const auto input = signals::channel (buffer, 0);

        for (int start = 0; start < buffer.getNumSamples(); start += 4096)
        {
            // Keeps the last block inside the buffer: at 48000 Hz eleven full blocks cover 45056
            // samples and the twelfth has 2944.
            const auto length = juce::jmin (4096, buffer.getNumSamples() - start);
            juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), 2, (size_t) start, (size_t) length);
            unit.process (juce::dsp::ProcessContextReplacing<float> (block), tone);
        }

        // Reading channel 1 here and channel 0 for the input also covers the second channel's
        // filtering; the ratio relies on both starting with the same sine.
        const auto output = signals::channel (buffer, 1);
        // Half a second holds whole cycles of the tested tones, for example 15 at 30 Hz.
        const auto half = (int) rate / 2;
        return signals::toDecibels (signals::amplitudeAt (output, frequency, rate, half, half)
                                    / signals::amplitudeAt (input, frequency, rate, half, half));
    }
}

// Far below 400 Hz only the low shelf acts, far above 2500 Hz only the high shelf: the tilt
// reaches its full 6 dB there, in opposite directions, and the middle moves much less.
TEST (ToneTilt, ShelvesTiltTheSpectrumAroundTheMiddle)
{
    // The expected gains scale with the tone: 0.5 gives half of the 6 dB, so -3 and 3.
    struct Case { double rate; float tone; double lowDb, highDb; };

    for (const auto& c : { Case { 48000.0, 1.0f, -6.0, 6.0 }, Case { 48000.0, -1.0f, 6.0, -6.0 },
                           Case { 44100.0, 0.5f, -3.0, 3.0 }, Case { 96000.0, -1.0f, 6.0, -6.0 },
                           Case { 48000.0, 0.0f, 0.0, 0.0 } })
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, tone " + juce::String (c.tone));
        EXPECT_NEAR (tiltGainDb (c.rate, c.tone, 30.0), c.lowDb, 0.15);
        EXPECT_NEAR (tiltGainDb (c.rate, c.tone, 16000.0), c.highDb, 0.3);
        // The small addend keeps the limit above zero for tone 0, where a strict comparison with 0
        // could not pass; at full tilt the limit is 3.001 dB.
        EXPECT_LT (std::abs (tiltGainDb (c.rate, c.tone, 1000.0)), std::abs (c.lowDb) * 0.5 + 1.0e-3);
    }
}

TEST (ToneTilt, FlatToneLeavesTheSignalUntouched)
{
    ToneTiltUnit unit;
    unit.prepare ({ 48000.0, 512, 2 });
    EXPECT_EQ (unit.lastTone, 0.0f);

    juce::Random random (3);
    juce::AudioBuffer<float> buffer (2, 512);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

    // A deep copy, needed because the block below refers to the buffer's own samples and is
    // processed in place.
    const juce::AudioBuffer<float> input (buffer);
    juce::dsp::AudioBlock<float> block (buffer);
    unit.process (juce::dsp::ProcessContextReplacing<float> (block), 0.0f);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_NEAR (buffer.getSample (ch, i), input.getSample (ch, i), 1.0e-6f);
}

// The unit is prepared for two channels but handed one, and must leave the other channel's samples
// exactly as they were.
TEST (ToneTilt, MonoBlockFiltersChannelZeroOnly)
{
    ToneTiltUnit unit;
    unit.prepare ({ 48000.0, 48000, 2 });

    juce::AudioBuffer<float> buffer (2, 48000);
    signals::fillSine (buffer, 30.0, 48000.0, 0.25f);
    // Serves twice: as the expected content of channel 1 and as the unfiltered reference for
    // channel 0's gain.
    const auto untouched = signals::channel (buffer, 1);

    juce::dsp::AudioBlock<float> block (buffer);
    // A view into the same memory, so the result lands in channel 0 of the buffer.
    auto mono = block.getSingleChannelBlock (0);
    unit.process (juce::dsp::ProcessContextReplacing<float> (mono), 1.0f);

    EXPECT_EQ (signals::channel (buffer, 1), untouched);
    const auto filtered = signals::channel (buffer, 0);
    EXPECT_NEAR (signals::toDecibels (signals::amplitudeAt (filtered, 30.0, 48000.0, 24000, 24000)
                                      / signals::amplitudeAt (untouched, 30.0, 48000.0, 24000, 24000)), -6.0, 0.15);
}

// At a low rate (a host's checker tries 1234.5678 Hz) a shelf at its nominal frequency would
// lie above Nyquist, fold back and tilt the wrong band. Both shelves stay below 0.45 x the
// rate, so the lows still get the full 6 dB and the top of the band moves the other way.
TEST (ToneTilt, LowRatesKeepBothShelvesBelowNyquist)
{
    for (const auto rate : { 1234.5678, 2000.0, 4000.0 })
    {
        SCOPED_TRACE (juce::String (rate) + " Hz");
        const auto top = 0.42 * rate;

        for (const auto tone : { 1.0f, -1.0f })
        {
            EXPECT_NEAR (tiltGainDb (rate, tone, 30.0), -6.0 * tone, 0.3);
            EXPECT_GT (tiltGainDb (rate, tone, top) * tone, 0.3);
        }
    }
}

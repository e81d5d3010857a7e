#include "TremoloUnit.h"

namespace
{
    // Scales tanh (5 sin) so the square reaches exactly 1 at the sine's peaks.
    const float squareNormaliser = 1.0f / std::tanh (5.0f);
}

void TremoloUnit::prepare (double sampleRate) noexcept
{
    rate = (float) sampleRate;

    // reset (rate, seconds) uses floor (seconds x rate) steps and snaps each value to its
    // present target, so the first block after prepare starts without a ramp.
    smoothRate.reset (sampleRate, 0.05);
    smoothDepth.reset (sampleRate, 0.03);
    smoothShape.reset (sampleRate, 0.03);
    smoothOn.reset (sampleRate, 0.03);
    smoothStereo.reset (sampleRate, 0.05);
    smoothHarmonic.reset (sampleRate, 0.05);

    crossoverCoef = std::exp (-4084.0706f / rate);   // 2 pi x 650 Hz
    crossState.fill (0.0f);
    lfoPhase = 0.0f;
}

float TremoloUnit::lfoAt (float p, float s) noexcept
{
    const auto v = std::sin (p * 6.2831855f);

    // With the shape at the sine, the square's share is multiplied by 0 and the result is
    // exactly v x 0.5, so its tanh need not be taken.
    if (s == 0.0f)
        return v * 0.5f;

    const auto q = std::tanh (5.0f * v) * squareNormaliser;
    return ((q - v) * s + v) * 0.5f;
}

float TremoloUnit::processSample (float x, float lfo, float& firstPole, float& secondPole,
                                  float g, float hm) const noexcept
{
    const auto a = crossoverCoef;
    firstPole = (firstPole - x) * a + x;
    secondPole = (secondPole - firstPole) * a + firstPole;
    const auto low = secondPole;
    const auto high = x - low;

    const auto gainA = 1.0f - (0.5f - lfo) * g;
    const auto gainB = 1.0f - (lfo + 0.5f) * g;

    // Plain tremolo (hm 0) applies gainA to both bands; harmonic (hm 1) gives the high band
    // gainB, which moves against gainA.
    return ((gainB - gainA) * hm + gainA) * high + low * gainA;
}

void TremoloUnit::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numSamples = buffer.getNumSamples();

    if (! smoothOn.isSmoothing() && smoothOn.getTargetValue() == 0.0f)
    {
        smoothDepth.skip (numSamples);
        smoothShape.skip (numSamples);
        smoothStereo.skip (numSamples);
        smoothHarmonic.skip (numSamples);
        const auto r = smoothRate.skip (numSamples);

        // Keeps the oscillator running so it does not restart when switched on.
        lfoPhase = std::fmod ((float) numSamples * r / rate + lfoPhase, 1.0f);
        return;
    }

    const auto numChannels = buffer.getNumChannels();
    auto* left = numChannels > 0 ? buffer.getWritePointer (0) : nullptr;
    auto* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

    // The phase and the crossover poles live in locals for the block: the samples written
    // cannot overwrite them, so they stay in registers.
    auto phase = lfoPhase;
    auto cross = crossState;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto s = smoothShape.getNextValue();
        const auto d = smoothDepth.getNextValue();
        const auto on = smoothOn.getNextValue();
        const auto st = smoothStereo.getNextValue();
        const auto hm = smoothHarmonic.getNextValue();
        const auto g = on * d;

        const auto lfoLeft = lfoAt (phase, s);

        if (left != nullptr)
            left[i] = processSample (left[i], lfoLeft, cross[0], cross[1], g, hm);

        // The right phase is not wrapped: the sine does not need it. Without a stereo offset
        // it is the left phase exactly, and so is its oscillator value.
        if (right != nullptr)
        {
            const auto lfoRight = st == 0.0f ? lfoLeft : lfoAt (st * 0.5f + phase, s);
            right[i] = processSample (right[i], lfoRight, cross[2], cross[3], g, hm);
        }

        const auto r = smoothRate.getNextValue();
        phase = phase + r / rate;

        if (phase >= 1.0f)
            phase -= 1.0f;
    }

    lfoPhase = phase;
    crossState = cross;
}

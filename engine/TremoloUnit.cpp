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

float TremoloUnit::processSample (float x, float p, float& firstPole, float& secondPole,
                                  float s, float g, float hm) const noexcept
{
    const auto v = std::sin (p * 6.2831855f);
    const auto q = std::tanh (5.0f * v) * squareNormaliser;
    const auto lfo = ((q - v) * s + v) * 0.5f;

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

    for (int i = 0; i < numSamples; ++i)
    {
        const auto s = smoothShape.getNextValue();
        const auto d = smoothDepth.getNextValue();
        const auto on = smoothOn.getNextValue();
        const auto st = smoothStereo.getNextValue();
        const auto hm = smoothHarmonic.getNextValue();
        const auto g = on * d;

        if (left != nullptr)
            left[i] = processSample (left[i], lfoPhase, crossState[0], crossState[1], s, g, hm);

        // The right phase is not wrapped: the sine does not need it.
        if (right != nullptr)
            right[i] = processSample (right[i], st * 0.5f + lfoPhase, crossState[2], crossState[3], s, g, hm);

        const auto r = smoothRate.getNextValue();
        lfoPhase = lfoPhase + r / rate;

        if (lfoPhase >= 1.0f)
            lfoPhase -= 1.0f;
    }
}

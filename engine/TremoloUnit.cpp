#include "TremoloUnit.h"
#include "DspHelpers.h"

namespace
{
    using DspHelpers::twoPi;

    /** Harmonic mode splits the signal here and modulates the two bands in opposite phase. */
    constexpr float harmonicCrossoverHz = 650.0f;

    // Scales tanh (5 sin) so the square reaches exactly 1 at the sine's peaks.
    const float squareNormaliser = 1.0f / DspHelpers::engineTanh (5.0f);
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

    crossoverCoef = DspHelpers::onePoleCoefficient (harmonicCrossoverHz, rate);
    crossState.fill (0.0f);
    lfoPhase = 0.0f;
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

    // The oscillator does not depend on the audio, so each chunk works it out first, both
    // channels' values, then runs the samples through the crossover and the gains.
    for (int start = 0; start < numSamples; start += maxChunkLength)
    {
        const auto count = juce::jmin (maxChunkLength, numSamples - start);
        const auto sines = runOscillator (count);

        shapeOscillator (chunk.sineLeft, chunk.lfoLeft, count, sines.allSine);

        // Without a stereo offset the right phase is the left phase exactly, and so is its value.
        if (sines.rightIsLeft)
            chunk.lfoRight = chunk.lfoLeft;
        else
            shapeOscillator (chunk.sineRight, chunk.lfoRight, count, sines.allSine);

        applyGains (left != nullptr ? left + start : nullptr, right != nullptr ? right + start : nullptr, count);
    }
}

TremoloUnit::ChunkSines TremoloUnit::runOscillator (int count) noexcept
{
    ChunkSines sines;
    auto phase = lfoPhase;

    for (size_t n = 0; n < (size_t) count; ++n)
    {
        const auto s = smoothShape.getNextValue();
        const auto d = smoothDepth.getNextValue();
        const auto on = smoothOn.getNextValue();
        const auto st = smoothStereo.getNextValue();
        chunk.harmonic[n] = smoothHarmonic.getNextValue();
        chunk.shape[n] = s;
        chunk.depth[n] = on * d;

        chunk.sineLeft[n] = std::sin (phase * twoPi);

        // The right phase is not wrapped: the sine does not need it.
        chunk.sineRight[n] = st == 0.0f ? chunk.sineLeft[n] : std::sin ((st * 0.5f + phase) * twoPi);

        sines.allSine = sines.allSine && s == 0.0f;
        sines.rightIsLeft = sines.rightIsLeft && st == 0.0f;

        const auto r = smoothRate.getNextValue();
        phase = phase + r / rate;

        if (phase >= 1.0f)
            phase -= 1.0f;
    }

    lfoPhase = phase;
    return sines;
}

void TremoloUnit::shapeOscillator (const Samples& sine, Samples& lfo, int count, bool allSine) noexcept
{
    // With the shape at the sine the square's share is multiplied by 0, and the value is
    // exactly v x 0.5: no tanh needs to be taken.
    if (allSine)
    {
        for (size_t n = 0; n < (size_t) count; ++n)
            lfo[n] = sine[n] * 0.5f;

        return;
    }

    // The tanh of the whole chunk in one run, then the blend from the sine to the square.
    for (size_t n = 0; n < (size_t) count; ++n)
        lfo[n] = 5.0f * sine[n];

    DspHelpers::engineTanhInPlace (lfo.data(), (size_t) count);

    for (size_t n = 0; n < (size_t) count; ++n)
    {
        const auto v = sine[n];
        const auto q = lfo[n] * squareNormaliser;
        lfo[n] = ((q - v) * chunk.shape[n] + v) * 0.5f;
    }
}

void TremoloUnit::applyGains (float* left, float* right, int count) noexcept
{
    // The crossover poles live in locals: the samples written cannot overwrite them.
    auto cross = crossState;

    for (size_t n = 0; n < (size_t) count; ++n)
    {
        const auto g = chunk.depth[n], hm = chunk.harmonic[n];

        if (left != nullptr)
            left[n] = processSample (left[n], chunk.lfoLeft[n], cross[0], cross[1], g, hm);

        if (right != nullptr)
            right[n] = processSample (right[n], chunk.lfoRight[n], cross[2], cross[3], g, hm);
    }

    crossState = cross;
}

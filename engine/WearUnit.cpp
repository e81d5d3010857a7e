#include "WearUnit.h"
#include "InlineRandom.h"

#include <cmath>

namespace
{
    constexpr float twoPi = 6.2831855f;

    /** A finite value, or the fallback when it is NaN or infinite. */
    float finiteOr (float value, float fallback) noexcept
    {
        return std::isfinite (value) ? value : fallback;
    }
}

void WearUnit::prepare (double newSampleRate)
{
    sampleRate = (float) newSampleRate;

    // A rate that is not a positive number would make every size and coefficient below
    // meaningless; fall back to the default rate rather than size lines from garbage.
    if (! (sampleRate > 0.0f) || ! std::isfinite (sampleRate))
        sampleRate = 48000.0f;

    lineLength = 8 + (int) (0.01f * sampleRate);

    for (auto& line : lines)
        line.assign ((size_t) lineLength, 0.0f);

    writePos = 0;

    flutterCoeff = std::exp (-37.699112f / sampleRate);
    flutterNormaliser = std::sqrt ((1.0f + flutterCoeff) / (1.0f - flutterCoeff)) / 1.7f;
    clickCoeff = std::exp (-9424.778f / sampleRate);
    hissCoeff = std::exp (-37699.113f / sampleRate);

    wearAmount.reset ((double) sampleRate, 0.05);
    wearAmount.setCurrentAndTargetValue (finiteOr (wearAmount.getTargetValue(), 0.0f));

    filters = {};
    flutterState = 0.0f;
    clickState = {};
    lastImpulse = {};
    hissState = {};
}

void WearUnit::process (juce::AudioBuffer<float>& buffer) noexcept
{
    if (lines[0].empty())
        return;

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = juce::jmin (buffer.getNumChannels(), maxChannels);

    // A non-finite amount would turn the modulation delay into NaN; treat it as no wear.
    if (! std::isfinite (wearAmount.getTargetValue()) || ! std::isfinite (wearAmount.getCurrentValue()))
        wearAmount.setCurrentAndTargetValue (0.0f);

    if (! wearAmount.isSmoothing() && ! (wearAmount.getTargetValue() > 0.0f))
    {
        followInput (buffer, numChannels);
        recoverFromNonFiniteState();
        return;
    }

    const auto w = wearAmount.skip (numSamples);

    const auto rollOffCoeff = std::exp (-twoPi * juce::jmin (0.45f * sampleRate, 20000.0f * std::pow (0.22f, w)) / sampleRate);
    const auto lowCutCoeff = std::exp (-twoPi * 15.0f * std::pow (9.0f, w) / sampleRate);
    const auto wowIncrement = 0.55f / sampleRate;
    const auto hissGain = w * 0.0012f;
    const auto popProbability = w * w * 6.0f / sampleRate;
    const auto wowDepth = w * 0.0024f * sampleRate;
    const auto flutterDepth = w * 0.00018f * sampleRate;
    const auto crackleProbability = w * 380.0f / sampleRate;
    const auto crackleSize = 0.02f * (0.4f + 0.6f * w);

    // The interpolated read needs the sample after the read point too, so the delay stays
    // a few samples short of the line; the amount may hold anything, so the limit is
    // applied before the delay becomes an index.
    const auto maxDelay = (float) (lineLength - 3);
    const auto lineLengthF = (float) lineLength;

    // Everything that changes per sample lives in locals for the block: the samples written
    // cannot overwrite them, so they stay in registers.
    InlineRandom draws (random);
    auto wow = wowPhase;
    auto flutterLowPass = flutterState;
    auto clicks = clickState;
    auto impulses = lastImpulse;
    auto hiss = hissState;
    auto leftFilter = filters[0], rightFilter = filters[1];
    auto pos = writePos;

    float* const outputs[maxChannels] = { numChannels > 0 ? buffer.getWritePointer (0) : nullptr,
                                          numChannels > 1 ? buffer.getWritePointer (1) : nullptr };

    for (int s = 0; s < numSamples; ++s)
    {
        wow += wowIncrement;
        if (wow >= 1.0f)
            wow -= 1.0f;

        const auto u = 2.0f * draws.nextFloat() - 1.0f;
        flutterLowPass = u + flutterCoeff * (flutterLowPass - u);
        const auto flutter = juce::jlimit (-1.0f, 1.0f, flutterLowPass * flutterNormaliser);

        auto delay = (0.5f * std::sin (twoPi * wow) + 0.5f) * wowDepth
                   + (0.5f * flutter + 0.5f) * flutterDepth;
        delay = delay > 0.0f ? juce::jmin (delay, maxDelay) : 0.0f;   // also takes NaN to 0

        std::array<float, maxChannels> impulse {};
        const auto event = draws.nextFloat();

        if (event < popProbability)
        {
            const auto size = 0.1f * (2.0f * draws.nextFloat() - 1.0f);
            const auto place = draws.nextFloat();
            impulse[0] = size * (1.2f - place);
            impulse[1] = size * (0.2f + place);
        }
        else if (event < popProbability + crackleProbability)
        {
            const auto size = crackleSize * (2.0f * draws.nextFloat() - 1.0f);
            const auto side = draws.nextInt();
            impulse[(side & (1 << 30)) != 0 ? 0 : 1] = size;
        }

        for (size_t j = 0; j < (size_t) maxChannels; ++j)
        {
            clicks[j] = impulse[j] - impulses[j] + clickCoeff * clicks[j];
            impulses[j] = impulse[j];
        }

        for (auto& h : hiss)
        {
            const auto white = 2.0f * draws.nextFloat() - 1.0f;
            h = white + hissCoeff * (h - white);
        }

        auto readPos = (float) pos - delay;
        if (readPos < 0.0f)
            readPos += lineLengthF;

        // Adding the length to a tiny negative position can round up to the length itself.
        const auto index = juce::jlimit (0, lineLength - 1, (int) readPos);
        const auto fraction = readPos - (float) index;
        const auto nextIndex = index + 1 < lineLength ? index + 1 : 0;

        const auto runChannel = [&] (size_t ch, FilterState& f)
        {
            auto* samples = outputs[ch];
            auto& line = lines[ch];

            line[(size_t) pos] = samples[s];

            const auto current = line[(size_t) index];
            const auto y = current + (line[(size_t) nextIndex] - current) * fraction;

            f.rollOffA = y + rollOffCoeff * (f.rollOffA - y);
            f.rollOffB = f.rollOffA + rollOffCoeff * (f.rollOffB - f.rollOffA);
            f.lowCut = f.rollOffB + lowCutCoeff * (f.lowCut - f.rollOffB);

            samples[s] = (f.rollOffB - f.lowCut) + hissGain * hiss[ch] + clicks[ch];
        };

        if (numChannels > 0)
            runChannel (0, leftFilter);

        if (numChannels > 1)
            runChannel (1, rightFilter);

        if (++pos >= lineLength)
            pos = 0;
    }

    wowPhase = wow;
    flutterState = flutterLowPass;
    clickState = clicks;
    lastImpulse = impulses;
    hissState = hiss;
    filters[0] = leftFilter;
    filters[1] = rightFilter;
    writePos = pos;

    recoverFromNonFiniteState();
}

void WearUnit::followInput (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const auto numSamples = buffer.getNumSamples();

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto* samples = buffer.getReadPointer (ch);
        auto& line = lines[(size_t) ch];
        auto pos = writePos;

        for (int s = 0; s < numSamples; ++s)
        {
            line[(size_t) pos] = samples[s];
            if (++pos >= lineLength)
                pos = 0;
        }

        if (numSamples > 0)
        {
            auto& f = filters[(size_t) ch];
            f.rollOffA = f.rollOffB = samples[numSamples - 1];
            f.lowCut = 0.0f;
        }
    }

    writePos = (int) (((juce::int64) writePos + numSamples) % lineLength);
}

void WearUnit::recoverFromNonFiniteState() noexcept
{
    auto finite = true;

    for (const auto& f : filters)
        finite = finite && std::isfinite (f.rollOffA) && std::isfinite (f.rollOffB) && std::isfinite (f.lowCut);

    if (finite)
        return;

    filters = {};

    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);
}

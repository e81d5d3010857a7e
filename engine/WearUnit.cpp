#include "WearUnit.h"
#include "DspHelpers.h"
#include "InlineRandom.h"

#include <cmath>

namespace
{
    using DspHelpers::finiteOr;
    using DspHelpers::onePoleCoefficient;
    using DspHelpers::twoPi;

    /** The corner of the low-pass that turns white noise into the flutter. */
    constexpr float flutterNoiseHz = 6.0f;

    /** The corner of the one-pole high-pass that shapes each impulse into a click. */
    constexpr float clickFilterHz = 1500.0f;

    /** The corner of the one-pole low-pass that colours the white hiss. */
    constexpr float hissLowPassHz = 6000.0f;
}

void WearUnit::prepare (double newSampleRate)
{
    // A rate that is not a positive number would make every size and coefficient below
    // meaningless; fall back to the default rate rather than size lines from garbage.
    sampleRate = (float) DspHelpers::usableSampleRate (newSampleRate);

    lineLength = 8 + (int) (0.01f * sampleRate);

    for (auto& line : lines)
        line.assign ((size_t) lineLength, 0.0f);

    writePos = 0;

    flutterCoeff = onePoleCoefficient (flutterNoiseHz, sampleRate);
    flutterNormaliser = std::sqrt ((1.0f + flutterCoeff) / (1.0f - flutterCoeff)) / 1.7f;
    clickCoeff = onePoleCoefficient (clickFilterHz, sampleRate);
    hissCoeff = onePoleCoefficient (hissLowPassHz, sampleRate);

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

    BlockSettings settings;
    settings.rollOffCoeff = onePoleCoefficient (juce::jmin (0.45f * sampleRate, 20000.0f * std::pow (0.22f, w)), sampleRate);

    // (2 pi 15) pow (9, w), in this order: onePoleCoefficient would round 15 pow (9, w) first.
    settings.lowCutCoeff = std::exp (-twoPi * 15.0f * std::pow (9.0f, w) / sampleRate);
    settings.wowIncrement = 0.55f / sampleRate;
    settings.hissGain = w * 0.0012f;
    settings.popProbability = w * w * 6.0f / sampleRate;
    settings.wowDepth = w * 0.0024f * sampleRate;
    settings.flutterDepth = w * 0.00018f * sampleRate;
    settings.crackleProbability = w * 380.0f / sampleRate;
    settings.crackleSize = 0.02f * (0.4f + 0.6f * w);

    float* const outputs[maxChannels] = { numChannels > 0 ? buffer.getWritePointer (0) : nullptr,
                                          numChannels > 1 ? buffer.getWritePointer (1) : nullptr };

    // The modulation and the surface noise do not depend on the audio, so each chunk works
    // them out first; then the samples run through the lines and filters.
    for (int start = 0; start < numSamples; start += maxChunkLength)
    {
        const auto count = juce::jmin (maxChunkLength, numSamples - start);
        computeModulationAndNoise (count, settings);
        runLines (outputs, start, count, numChannels, settings);
    }

    recoverFromNonFiniteState();
}

void WearUnit::computeModulationAndNoise (int count, const BlockSettings& settings) noexcept
{
    // The interpolated read needs the sample after the read point too, so the delay stays
    // a few samples short of the line; the amount may hold anything, so the limit is
    // applied before the delay becomes an index.
    const auto maxDelay = (float) (lineLength - 3);

    // What changes per sample lives in locals: the values stored cannot overwrite them, so
    // they stay in registers.
    InlineRandom draws (random);
    auto wow = wowPhase;
    auto flutterLowPass = flutterState;
    auto clicks = clickState;
    auto impulses = lastImpulse;
    auto hiss = hissState;

    for (size_t n = 0; n < (size_t) count; ++n)
    {
        wow += settings.wowIncrement;
        if (wow >= 1.0f)
            wow -= 1.0f;

        const auto u = 2.0f * draws.nextFloat() - 1.0f;
        DspHelpers::onePole (flutterLowPass, u, flutterCoeff);
        const auto flutter = juce::jlimit (-1.0f, 1.0f, flutterLowPass * flutterNormaliser);

        auto delay = (0.5f * std::sin (twoPi * wow) + 0.5f) * settings.wowDepth
                   + (0.5f * flutter + 0.5f) * settings.flutterDepth;
        chunk.delay[n] = delay > 0.0f ? juce::jmin (delay, maxDelay) : 0.0f;   // also takes NaN to 0

        std::array<float, maxChannels> impulse {};
        const auto event = draws.nextFloat();

        if (event < settings.popProbability)
        {
            const auto size = 0.1f * (2.0f * draws.nextFloat() - 1.0f);
            const auto place = draws.nextFloat();
            impulse[0] = size * (1.2f - place);
            impulse[1] = size * (0.2f + place);
        }
        else if (event < settings.popProbability + settings.crackleProbability)
        {
            const auto size = settings.crackleSize * (2.0f * draws.nextFloat() - 1.0f);
            const auto side = draws.nextInt();
            impulse[(side & (1 << 30)) != 0 ? 0 : 1] = size;
        }

        for (size_t j = 0; j < (size_t) maxChannels; ++j)
        {
            clicks[j] = impulse[j] - impulses[j] + clickCoeff * clicks[j];
            impulses[j] = impulse[j];
            chunk.click[j][n] = clicks[j];
        }

        for (size_t j = 0; j < (size_t) maxChannels; ++j)
        {
            const auto white = 2.0f * draws.nextFloat() - 1.0f;
            DspHelpers::onePole (hiss[j], white, hissCoeff);
            chunk.hiss[j][n] = hiss[j];
        }
    }

    wowPhase = wow;
    flutterState = flutterLowPass;
    clickState = clicks;
    lastImpulse = impulses;
    hissState = hiss;
}

void WearUnit::runLines (float* const* outputs, int start, int count, int numChannels,
                         const BlockSettings& settings) noexcept
{
    const auto lineLengthF = (float) lineLength;
    auto leftFilter = filters[0], rightFilter = filters[1];
    auto pos = writePos;

    for (int n = 0; n < count; ++n)
    {
        const auto s = start + n;
        auto readPos = (float) pos - chunk.delay[(size_t) n];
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

            DspHelpers::onePole (f.rollOffA, y, settings.rollOffCoeff);
            DspHelpers::onePole (f.rollOffB, f.rollOffA, settings.rollOffCoeff);
            DspHelpers::onePole (f.lowCut, f.rollOffB, settings.lowCutCoeff);

            samples[s] = (f.rollOffB - f.lowCut) + settings.hissGain * chunk.hiss[ch][(size_t) n] + chunk.click[ch][(size_t) n];
        };

        if (numChannels > 0)
            runChannel (0, leftFilter);

        if (numChannels > 1)
            runChannel (1, rightFilter);

        if (++pos >= lineLength)
            pos = 0;
    }

    filters[0] = leftFilter;
    filters[1] = rightFilter;
    writePos = pos;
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
            // These are the values the filters would settle to on a constant input at the last
            // sample, so the first worn sample continues from it without a jump.
            f.rollOffA = f.rollOffB = samples[numSamples - 1];
            f.lowCut = 0.0f;
        }
    }

    // Advanced once, after both channels started from the same position. The sum is 64-bit so a
    // huge block cannot overflow it; 400 + 512 in a line of 488 gives 424.
    writePos = (int) (((juce::int64) writePos + numSamples) % lineLength);
}

void WearUnit::recoverFromNonFiniteState() noexcept
{
    auto finite = true;

    for (const auto& f : filters)
        finite = finite && std::isfinite (f.rollOffA) && std::isfinite (f.rollOffB) && std::isfinite (f.lowCut);

    // The filters are recursive, so a NaN or infinity that enters them stays and is still there at
    // the block's end. The lines are cleared as well, or the same bad sample could be read again.
    if (finite)
        return;

    filters = {};

    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);
}

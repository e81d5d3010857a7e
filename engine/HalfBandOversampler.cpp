#include "HalfBandOversampler.h"
#include "DspHelpers.h"

#include <cstring>

namespace
{
    using DspHelpers::Float4;

    /** The mirrored-pair sum of a half-band filter at output i of a block: the history holds
        halfOrder past inputs followed by the block, so the newest input of output i is at
        halfOrder + i. Summed from the outermost pair inwards, starting from 0, as the
        framework does. */
    inline float sideSum (const float* history, size_t i, size_t halfOrder, const std::vector<float>& taps) noexcept
    {
        auto sum = 0.0f;

        for (size_t j = 0; j < taps.size(); ++j)
            sum += (history[i + j] + history[halfOrder + i - j]) * taps[j];

        return sum;
    }

    /** The same for outputs i .. i + 4 V - 1, four per vector. Several vectors at once keep
        several independent chains of additions in flight. */
    template <size_t V>
    inline void sideSums (const float* history, size_t i, size_t halfOrder, const std::vector<float>& taps,
                          Float4 (&sums)[V]) noexcept
    {
        for (auto& sum : sums)
            sum = Float4::broadcast (0.0f);

        for (size_t j = 0; j < taps.size(); ++j)
        {
            const auto tap = Float4::broadcast (taps[j]);

            for (size_t v = 0; v < V; ++v)
                sums[v] = sums[v] + (Float4::load (history + i + 4 * v + j)
                                     + Float4::load (history + halfOrder + i + 4 * v - j)) * tap;
        }
    }

    constexpr size_t vectorsPerPass = 4;

    /** Keeps the last `kept` values of a history of kept + n values at its front. */
    inline void keepLast (std::vector<float>& history, size_t kept, size_t n) noexcept
    {
        std::memmove (history.data(), history.data() + n, kept * sizeof (float));
    }
}

//==============================================================================
void HalfBandOversampler::HalfBand::setTaps (const float* taps, size_t numTaps)
{
    jassert (numTaps % 2 == 1);
    halfOrder = numTaps / 2;

    // The up filter's odd output reads the input (halfOrder - 1) / 2 samples back, which is
    // a whole sample only when halfOrder is odd, as it is for every design used here.
    jassert (halfOrder % 2 == 1);

    sideTaps.clear();

    for (size_t k = 0; k < halfOrder; k += 2)
        sideTaps.push_back (taps[k]);

    centreTap = taps[halfOrder];
}

void HalfBandOversampler::Stage::prepare (size_t numChannels, size_t maxInputSamples,
                                          float transitionUp, float stopbandUp,
                                          float transitionDown, float stopbandDown)
{
    using Design = juce::dsp::FilterDesign<float>;
    const auto upTaps = Design::designFIRLowpassHalfBandEquirippleMethod (transitionUp, stopbandUp);
    const auto downTaps = Design::designFIRLowpassHalfBandEquirippleMethod (transitionDown, stopbandDown);

    upFilter.setTaps (upTaps->getRawCoefficients(), upTaps->getFilterOrder() + 1);
    downFilter.setTaps (downTaps->getRawCoefficients(), downTaps->getFilterOrder() + 1);

    // The down filter's centre tap sees the odd inputs through a ring of halfOrder / 2 + 1.
    oddDelay = downFilter.halfOrder / 2 + 1;
    latency = static_cast<float> (upTaps->getFilterOrder() + downTaps->getFilterOrder()) * 0.5f;

    const auto resize = [numChannels] (std::vector<std::vector<float>>& perChannel, size_t length)
    {
        perChannel.assign (numChannels, std::vector<float> (length, 0.0f));
    };

    resize (upHistory, upFilter.halfOrder + maxInputSamples);
    resize (evenHistory, downFilter.halfOrder + maxInputSamples);
    resize (oddHistory, oddDelay + maxInputSamples);
    resize (output, 2 * maxInputSamples);
}

void HalfBandOversampler::Stage::reset() noexcept
{
    for (auto* perChannel : { &upHistory, &evenHistory, &oddHistory, &output })
        for (auto& channel : *perChannel)
            std::fill (channel.begin(), channel.end(), 0.0f);
}

void HalfBandOversampler::Stage::up (const float* input, size_t n, size_t channel) noexcept
{
    const auto halfOrder = upFilter.halfOrder;
    const auto& taps = upFilter.sideTaps;
    const auto centre = upFilter.centreTap;
    const auto centreOffset = halfOrder - (halfOrder - 1) / 2;  // centre input, counted from the oldest
    auto& history = upHistory[channel];
    auto* h = history.data();
    auto* out = output[channel].data();

    for (size_t i = 0; i < n; ++i)
        h[halfOrder + i] = 2 * input[i];

    const auto centreTap = Float4::broadcast (centre);
    size_t i = 0;

    for (; i + 4 * vectorsPerPass <= n; i += 4 * vectorsPerPass)
    {
        Float4 sums[vectorsPerPass];
        sideSums (h, i, halfOrder, taps, sums);

        for (size_t v = 0; v < vectorsPerPass; ++v)
            Float4::storeInterleaved (out + 2 * (i + 4 * v), sums[v], Float4::load (h + centreOffset + i + 4 * v) * centreTap);
    }

    for (; i + 4 <= n; i += 4)
    {
        Float4 sums[1];
        sideSums (h, i, halfOrder, taps, sums);
        Float4::storeInterleaved (out + 2 * i, sums[0], Float4::load (h + centreOffset + i) * centreTap);
    }

    for (; i < n; ++i)
    {
        out[2 * i] = sideSum (h, i, halfOrder, taps);
        out[2 * i + 1] = h[centreOffset + i] * centre;
    }

    keepLast (history, halfOrder, n);
}

void HalfBandOversampler::Stage::down (const float* input, float* out, size_t n, size_t channel) noexcept
{
    const auto halfOrder = downFilter.halfOrder;
    const auto& taps = downFilter.sideTaps;
    const auto centre = downFilter.centreTap;
    auto& evens = evenHistory[channel];
    auto& odds = oddHistory[channel];
    auto* e = evens.data();
    auto* o = odds.data();

    size_t i = 0;

    for (; i + 4 <= n; i += 4)
    {
        Float4 even, odd;
        Float4::loadDeinterleaved (input + 2 * i, even, odd);
        even.store (e + halfOrder + i);
        odd.store (o + oddDelay + i);
    }

    for (; i < n; ++i)
    {
        e[halfOrder + i] = input[2 * i];
        o[oddDelay + i] = input[2 * i + 1];
    }

    // The odd input that meets the centre tap is oddDelay samples old: o[i].
    const auto centreTap = Float4::broadcast (centre);

    for (i = 0; i + 4 * vectorsPerPass <= n; i += 4 * vectorsPerPass)
    {
        Float4 sums[vectorsPerPass];
        sideSums (e, i, halfOrder, taps, sums);

        for (size_t v = 0; v < vectorsPerPass; ++v)
            (sums[v] + Float4::load (o + i + 4 * v) * centreTap).store (out + i + 4 * v);
    }

    for (; i + 4 <= n; i += 4)
    {
        Float4 sums[1];
        sideSums (e, i, halfOrder, taps, sums);
        (sums[0] + Float4::load (o + i) * centreTap).store (out + i);
    }

    for (; i < n; ++i)
        out[i] = sideSum (e, i, halfOrder, taps) + o[i] * centre;

    keepLast (evens, halfOrder, n);
    keepLast (odds, oddDelay, n);
}

//==============================================================================
void HalfBandOversampler::prepare (size_t numChannels, size_t maxBlockSize)
{
    preparedChannels = juce::jmax ((size_t) 1, numChannels);
    preparedBlockSize = juce::jmax ((size_t) 1, maxBlockSize);

    // The framework's settings for stage n of a maximum-quality half-band FIR oversampler.
    const auto stageSettings = [] (size_t n, float& twUp, float& dBUp, float& twDown, float& dBDown)
    {
        twUp = 0.10f * (n == 0 ? 0.5f : 1.0f);
        twDown = 0.12f * (n == 0 ? 0.5f : 1.0f);
        dBUp = -90.0f + 10.0f * (float) n;
        dBDown = -75.0f + 10.0f * (float) n;
    };

    float twUp, dBUp, twDown, dBDown;
    stageSettings (0, twUp, dBUp, twDown, dBDown);
    first.prepare (preparedChannels, preparedBlockSize, twUp, dBUp, twDown, dBDown);
    stageSettings (1, twUp, dBUp, twDown, dBDown);
    second.prepare (preparedChannels, 2 * preparedBlockSize, twUp, dBUp, twDown, dBDown);

    // The framework's latency: each stage's at its own rate, in host samples, plus the
    // fractional delay that makes the sum whole.
    const auto uncompensated = first.latency / 2.0f + second.latency / 4.0f;
    auto fractionalDelay = 1.0f - (uncompensated - std::floor (uncompensated));

    if (fractionalDelay == 1.0f)
        fractionalDelay = 0.0f;
    else if (fractionalDelay < 0.618f)
        fractionalDelay += 1.0f;

    latency = uncompensated + fractionalDelay;

    // The framework's Thiran delay line set to that delay (its longest delay is 8 samples).
    const auto delay = juce::jlimit (0.0f, 8.0f, fractionalDelay);
    auto delayInt = static_cast<int> (std::floor (delay));
    auto delayFrac = delay - (float) delayInt;

    if (delayFrac < 0.618f && delayInt >= 1)
    {
        delayFrac++;
        delayInt--;
    }

    // Only a delay within one sample arises at these settings; that is what is implemented.
    jassert (delayInt == 0);
    useFractionalDelay = fractionalDelay > 0.0f && delayFrac != 0.0f;
    thiranAlpha = (1 - delayFrac) / (1 + delayFrac);

    thiranPreviousInput.assign (preparedChannels, 0.0f);
    thiranPreviousOutput.assign (preparedChannels, 0.0f);
    oversampledChannels.assign (preparedChannels, nullptr);

    prepared = true;
    reset();
}

void HalfBandOversampler::reset() noexcept
{
    first.reset();
    second.reset();
    std::fill (thiranPreviousInput.begin(), thiranPreviousInput.end(), 0.0f);
    std::fill (thiranPreviousOutput.begin(), thiranPreviousOutput.end(), 0.0f);
}

juce::dsp::AudioBlock<float> HalfBandOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    if (! prepared)
        return {};

    const auto numChannels = juce::jmin (input.getNumChannels(), preparedChannels);
    const auto n = input.getNumSamples();
    jassert (n <= preparedBlockSize);

    for (size_t ch = 0; ch < numChannels; ++ch)
    {
        first.up (input.getChannelPointer (ch), n, ch);
        second.up (first.output[ch].data(), 2 * n, ch);
        oversampledChannels[ch] = second.output[ch].data();
    }

    return { oversampledChannels.data(), numChannels, factor * n };
}

void HalfBandOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    if (! prepared)
        return;

    const auto numChannels = juce::jmin (output.getNumChannels(), preparedChannels);
    const auto n = output.getNumSamples();

    for (size_t ch = 0; ch < numChannels; ++ch)
    {
        second.down (second.output[ch].data(), first.output[ch].data(), 2 * n, ch);
        first.down (first.output[ch].data(), output.getChannelPointer (ch), n, ch);
    }

    if (! useFractionalDelay)
        return;

    // Channels in pairs, so two of the allpass's recursions are in flight at once.
    for (size_t ch = 0; ch < numChannels; ch += 2)
    {
        if (ch + 1 < numChannels)
            applyFractionalDelay (output.getChannelPointer (ch), output.getChannelPointer (ch + 1), n, ch);
        else
            applyFractionalDelay (output.getChannelPointer (ch), nullptr, n, ch);
    }
}

void HalfBandOversampler::applyFractionalDelay (float* left, float* right, size_t n, size_t firstChannel) noexcept
{
    // The framework's Thiran allpass: y = x[-1] + alpha (x - y[-1]).
    const auto allpass = [alpha = thiranAlpha] (float x, float& previousInput, float& previousOutput)
    {
        previousOutput = previousInput + alpha * (x - previousOutput);
        previousInput = x;
        return previousOutput;
    };

    auto& inputL = thiranPreviousInput[firstChannel];
    auto& outputL = thiranPreviousOutput[firstChannel];
    auto inL = inputL, outL = outputL;

    if (right == nullptr)
    {
        for (size_t i = 0; i < n; ++i)
            left[i] = allpass (left[i], inL, outL);
    }
    else
    {
        auto& inputR = thiranPreviousInput[firstChannel + 1];
        auto& outputR = thiranPreviousOutput[firstChannel + 1];
        auto inR = inputR, outR = outputR;

        for (size_t i = 0; i < n; ++i)
        {
            left[i] = allpass (left[i], inL, outL);
            right[i] = allpass (right[i], inR, outR);
        }

        inputR = inR;
        outputR = outR;
    }

    inputL = inL;
    outputL = outL;
}

#include "EchoUnit.h"
#include "DspHelpers.h"
#include "InlineRandom.h"

#include <algorithm>
#include <cmath>

namespace
{
    using DspHelpers::onePoleCoefficient;
    using DspHelpers::twoPi;

    /** Corners of the feedback filter: a one-pole high-pass after two one-pole low-pass stages. */
    constexpr float feedbackHighPassHz = 160.0f;
    constexpr float feedbackLowPassHz = 2800.0f;

    /** The corner of the low-pass that turns white noise into the tape's flutter. */
    constexpr float flutterNoiseHz = 9.0f;

    /** The longest delay the lines are sized for, in seconds. */
    constexpr float maxDelaySeconds = 2.5f;

    /** The shortest delay in samples: the read needs one sample before the read point. */
    constexpr float minDelay = 2.0f;

    /** A sample in the lines at or below this magnitude (-80 dBFS) can no longer be heard,
        whatever the feedback does with it before it is overwritten. */
    constexpr float inaudibleLevel = 1.0e-4f;

    /** Limits a delay in samples to lo .. hi; NaN gives lo. Every delay passes through here
        before it becomes an index, so no parameter value can move a read outside the line. */
    float limitDelay (float value, float lo, float hi) noexcept
    {
        return value > lo ? (value < hi ? value : hi) : lo;
    }

    using DspHelpers::finiteOr;
    using DspHelpers::setSmoothed;
}

void EchoUnit::prepare (double newSampleRate)
{
    // A rate that is not a positive number would make the line size and every coefficient
    // meaningless; fall back to the default rate instead.
    sampleRate = (float) DspHelpers::usableSampleRate (newSampleRate);

    // 2.5 s of delay, 7 ms of stereo offset and about 1 ms of wow and flutter, plus the
    // samples the four-point read needs around the read point.
    lineLength = 8 + (int) (2.55f * sampleRate);

    for (auto& line : lines)
        line.assign ((size_t) lineLength, 0.0f);

    writePos = 0;
    quietWrites = lineLength;
    linesWritten = false;

    glideCoeff = std::exp (-1.0f / (0.22f * sampleRate));
    highPassCoeff = onePoleCoefficient (feedbackHighPassHz, sampleRate);
    lowPassCoeff = onePoleCoefficient (feedbackLowPassHz, sampleRate);
    wowIncrement = 0.7f / sampleRate;
    flutterCoeff = onePoleCoefficient (flutterNoiseHz, sampleRate);
    flutterNormaliser = std::sqrt ((1.0f + flutterCoeff) / (1.0f - flutterCoeff)) / 1.7f;

    // The framework's reset also snaps each value to its target.
    feedback.reset (newSampleRate, 0.05);
    mix.reset (newSampleRate, 0.03);
    on.reset (newSampleRate, 0.03);
    pingPong.reset (newSampleRate, 0.08);
    hold.reset (newSampleRate, 0.06);
    offsetA.reset (newSampleRate, 0.15);
    offsetB.reset (newSampleRate, 0.15);

    filters = {};
    flutterState = 0.0f;
}

void EchoUnit::setParameters (bool isOn, float timeMs, float repeats, float mixAmount, int stereoMode,
                              bool isHeld, bool reset) noexcept
{
    stereoMode = juce::jlimit (0, 2, stereoMode);

    setSmoothed (hold, isHeld ? 1.0f : 0.0f, reset);
    setSmoothed (offsetA, stereoMode == 1 ? -0.007f * sampleRate : 0.0f, reset);
    setSmoothed (offsetB, stereoMode == 1 ? 0.007f * sampleRate : (stereoMode == 0 ? 0.0021f * sampleRate : 0.0f), reset);
    setSmoothed (pingPong, stereoMode == 2 ? 1.0f : 0.0f, reset);

    // The time may be anything a host or a tempo gives (a synced note at a slow tempo asks
    // for far more than the lines hold): NaN and anything below one sample give one sample,
    // anything above the line's reach gives 2.5 s.
    const auto delay = timeMs * 0.001f * sampleRate;
    targetDelay = delay >= 1.0f ? juce::jmin (delay, maxDelaySeconds * sampleRate) : 1.0f;

    if (reset || ! (currentDelay > 0.0f))
        currentDelay = targetDelay;

    // A non-finite setting would poison the ramps and then the lines for good.
    setSmoothed (feedback, finiteOr (repeats, 0.0f) * 1.3f, reset);
    setSmoothed (mix, finiteOr (mixAmount, 0.0f), reset);
    setSmoothed (on, isOn ? 1.0f : 0.0f, reset);
}

float EchoUnit::readCubic (const std::vector<float>& line, float readPoint) const noexcept
{
    // Rounding can put a read point just below 0 onto lineLength itself; every tap is
    // taken modulo the line.
    auto i = (int) readPoint;
    const auto fr = readPoint - (float) i;
    if (i >= lineLength)
        i -= lineLength;

    const auto im1 = i == 0 ? lineLength - 1 : i - 1;
    const auto i1 = i + 1 < lineLength ? i + 1 : i + 1 - lineLength;
    const auto i2 = i + 2 < lineLength ? i + 2 : i + 2 - lineLength;

    const auto ym1 = line[(size_t) im1];
    const auto y0 = line[(size_t) i];
    const auto y1 = line[(size_t) i1];
    const auto y2 = line[(size_t) i2];

    return (((1.5f * (y0 - y1) + 0.5f * (y2 - ym1)) * fr
             + (ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2)) * fr
            + 0.5f * (y1 - ym1)) * fr
           + y0;
}

void EchoUnit::skipIdleBlock (int numSamples) noexcept
{
    for (auto* value : { &feedback, &mix, &on, &pingPong, &offsetA, &offsetB, &hold })
        value->skip (numSamples);

    currentDelay = targetDelay;

    if (linesWritten)
        clearLines();
}

void EchoUnit::clearLines() noexcept
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);

    filters = {};
    quietWrites = lineLength;
    linesWritten = false;
}

void EchoUnit::recoverFromNonFiniteState() noexcept
{
    clearLines();
    energy = 0.0f;
}

void EchoUnit::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = juce::jmin (buffer.getNumChannels(), maxChannels);
    const auto numSamples = buffer.getNumSamples();

    if (lines[0].empty() || numChannels < 1)
        return;

    if (! (on.getTargetValue() > 0.0f) && ! on.isSmoothing() && quietWrites >= lineLength)
    {
        skipIdleBlock (numSamples);
        return;
    }

    float* const channelData[maxChannels] = { buffer.getWritePointer (0),
                                              numChannels > 1 ? buffer.getWritePointer (1) : nullptr };
    BlockTotals totals;

    // The modulation and the settings do not depend on the audio, so each chunk works them
    // out first; then the samples run through the lines.
    for (int start = 0; start < numSamples; start += maxChunkLength)
    {
        const auto count = juce::jmin (maxChunkLength, numSamples - start);
        computeModulation (count, numChannels);
        runLines (channelData, start, count, numChannels, totals);
    }

    energy = totals.energySum / (float) juce::jmax (1, numChannels * numSamples);
    linesWritten = true;
    quietWrites = totals.lastAudibleWrite >= 0 ? numSamples - 1 - totals.lastAudibleWrite
                                               : juce::jmin (lineLength, quietWrites + numSamples);

    if (! std::isfinite (energy) || ! std::isfinite (totals.inputSum))
        recoverFromNonFiniteState();
}

void EchoUnit::computeModulation (int count, int numChannels) noexcept
{
    // The read needs one sample before and two after the read point, so every delay stays
    // between 2 and lineLength - 4 samples.
    const auto maxDelay = (float) (lineLength - 4);

    // What changes per sample lives in locals: the values stored cannot overwrite them, so
    // they stay in registers.
    InlineRandom draws (random);
    auto delayNow = currentDelay;
    auto wow = wowPhase;
    auto flutter = flutterState;

    for (size_t n = 0; n < (size_t) count; ++n)
    {
        delayNow = targetDelay + (delayNow - targetDelay) * glideCoeff;

        wow += wowIncrement;
        if (wow >= 1.0f)
            wow -= 1.0f;

        const auto v = 2.0f * draws.nextFloat() - 1.0f;
        DspHelpers::onePole (flutter, v, flutterCoeff);

        chunk.delay[n] = limitDelay (delayNow + sampleRate * (0.0009f * std::sin (twoPi * wow)
                                                              + 0.00012f * flutterNormaliser * flutter),
                                     minDelay, maxDelay);

        const auto h = hold.getNextValue();
        const auto f = feedback.getNextValue();
        chunk.mix[n] = mix.getNextValue();
        const auto e = on.getNextValue();
        chunk.offsets[0][n] = offsetA.getNextValue();
        chunk.offsets[1][n] = offsetB.getNextValue();
        const auto pingPongValue = pingPong.getNextValue();

        chunk.feedbackGain[n] = f + h * (1.1f - f);
        chunk.inputGain[n] = (1.0f - h) * e;
        chunk.pingPong[n] = numChannels > 1 ? pingPongValue : 0.0f;
    }

    currentDelay = delayNow;
    wowPhase = wow;
    flutterState = flutter;
}

void EchoUnit::runLines (float* const* channelData, int start, int count, int numChannels, BlockTotals& totals) noexcept
{
    // A span reads nothing that the span itself writes, so its reads, its saturation and
    // its writes can each run over the whole span in turn.
    for (int first = 0; first < count;)
    {
        const auto span = readSpan (channelData, start, first, count, numChannels);
        saturateSpan (first, span, numChannels);
        writeSpan (channelData, start, first, span, numChannels, totals);
        first += span;
    }
}

int EchoUnit::readSpan (float* const* channelData, int start, int first, int count, int numChannels) noexcept
{
    const auto maxDelay = (float) (lineLength - 4);
    const auto lineLengthF = (float) lineLength;
    auto filter = filters;
    auto k = 0;

    for (; first + k < count; ++k)
    {
        const auto n = (size_t) (first + k);
        float positions[maxChannels] = {};

        for (size_t ch = 0; ch < (size_t) numChannels; ++ch)
            positions[ch] = limitDelay (chunk.delay[n] + chunk.offsets[ch][n], minDelay, maxDelay);

        // Sample k of the span reads at most about position - 2 samples back from its own
        // write; it must stay clear of the k samples the span writes before it (with a
        // sample to spare for the rounding of the read point). The first always is.
        if (k > 0 && ! (juce::jmin (positions[0], numChannels > 1 ? positions[1] : positions[0]) >= (float) (k + 4)))
            break;

        const auto pos = writePos + k < lineLength ? writePos + k : writePos + k - lineLength;

        for (size_t ch = 0; ch < (size_t) numChannels; ++ch)
        {
            auto readPoint = (float) pos - positions[ch];
            while (readPoint < 0.0f)
                readPoint += lineLengthF;

            const auto y = readCubic (lines[ch], readPoint);
            auto& state = filter[ch];
            DspHelpers::onePole (state.lowPassA, y, lowPassCoeff);
            DspHelpers::onePole (state.lowPassB, state.lowPassA, lowPassCoeff);
            DspHelpers::onePole (state.highPass, state.lowPassB, highPassCoeff);

            chunk.wet[ch][n] = state.lowPassB - state.highPass;
            chunk.dry[ch][n] = channelData[ch][start + (int) n];
        }
    }

    filters = filter;
    return k;
}

void EchoUnit::saturateSpan (int first, int span, int numChannels) noexcept
{
    // A channel that is not there would saturate a silent 0 that nothing reads. The tanh
    // runs over the whole span at once.
    for (size_t ch = 0; ch < (size_t) numChannels; ++ch)
    {
        auto* saturated = chunk.saturated[ch].data() + first;
        const auto* wet = chunk.wet[ch].data() + first;

        for (size_t n = 0; n < (size_t) span; ++n)
            saturated[n] = 1.1f * wet[n] + 0.05f * wet[n] * wet[n];

        DspHelpers::engineTanhInPlace (saturated, (size_t) span);

        for (size_t n = 0; n < (size_t) span; ++n)
            saturated[n] = saturated[n] / 1.1f;
    }
}

void EchoUnit::writeSpan (float* const* channelData, int start, int first, int span, int numChannels,
                          BlockTotals& totals) noexcept
{
    auto pos = writePos;

    for (auto n = (size_t) first; n < (size_t) (first + span); ++n)
    {
        const auto i = start + (int) n;
        const auto feedbackGain = chunk.feedbackGain[n];
        const auto inputGain = chunk.inputGain[n];
        const auto p = chunk.pingPong[n];
        const auto s0 = chunk.saturated[0][n], d0 = chunk.dry[0][n];
        float written[maxChannels] = {};

        if (numChannels == 1)
        {
            written[0] = s0 * feedbackGain + d0 * inputGain;
        }
        else
        {
            // In ping-pong the left line takes the mono sum of the input and the right
            // line's repeats, the right line only the left line's repeats.
            const auto s1 = chunk.saturated[1][n], d1 = chunk.dry[1][n];
            written[0] = (s0 + p * (s1 - s0)) * feedbackGain + (d0 + p * ((d0 + d1) / 2.0f - d0)) * inputGain;
            written[1] = (s1 + p * (s0 - s1)) * feedbackGain + (1.0f - p) * inputGain * d1;
        }

        for (size_t ch = 0; ch < (size_t) numChannels; ++ch)
        {
            lines[ch][(size_t) pos] = written[ch];

            if (! (std::abs (written[ch]) <= inaudibleLevel))
                totals.lastAudibleWrite = i;
        }

        const auto m = chunk.mix[n];

        for (size_t ch = 0; ch < (size_t) numChannels; ++ch)
        {
            const auto wet = chunk.wet[ch][n], dry = chunk.dry[ch][n];
            channelData[ch][i] = dry + m * wet;
            totals.energySum += wet * wet;
            totals.inputSum += dry;
        }

        if (++pos >= lineLength)
            pos = 0;
    }

    writePos = pos;
}

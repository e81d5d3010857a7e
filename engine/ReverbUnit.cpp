#include "ReverbUnit.h"

#include <cmath>

namespace
{
    constexpr float twoPi = 6.2831855f;

    // Delays in seconds. Some are formed as milliseconds times 0.001 in float, which lands
    // one float step above the nearest float to the decimal; the line lengths depend on it.
    constexpr std::array<float, 3> springDelays { 0.033f, 0.0397f, 0.0463f };
    constexpr std::array<float, 4> allpassDelays { 0.0047f, 3.6f * 0.001f, 12.7f * 0.001f, 9.3f * 0.001f };
    constexpr std::array<float, 4> allpassGains { 0.72f, 0.72f, 0.62f, 0.62f };
    constexpr std::array<float, 4> plateLineDelays { 29.7f * 0.001f, 0.0371f, 0.0411f, 43.7f * 0.001f };
    constexpr float plateInputDelay = 0.012f;
    constexpr float preDelay = 0.08f;

    /** A sample held anywhere in the reverb at or below this magnitude (-80 dBFS) can no
        longer be heard, however the networks pass it on. */
    constexpr float inaudibleLevel = 1.0e-4f;

    /** True when a sample is above the level in magnitude or not a number; stops at the
        first, so a loud tail costs next to nothing to check. */
    bool anyAbove (const float* samples, size_t count, float level) noexcept
    {
        for (size_t i = 0; i < count; ++i)
            if (! (std::abs (samples[i]) <= level))
                return true;

        return false;
    }

    /** Whole samples in a delay: the integer part of the float product, at least one. */
    int samplesFor (float sampleRate, float seconds) noexcept
    {
        const auto product = sampleRate * seconds;
        return product >= 1.0f ? (int) product : 1;
    }

    /** Snaps a smoothed value to the fallback when its current value or target is NaN or infinite. */
    void replaceIfNotFinite (juce::SmoothedValue<float>& value, float fallback) noexcept
    {
        if (! std::isfinite (value.getCurrentValue()) || ! std::isfinite (value.getTargetValue()))
            value.setCurrentAndTargetValue (fallback);
    }
}

//==============================================================================
void DelayBuffer::setLength (int numSamples)
{
    length = juce::jmax (1, numSamples);
    data.assign ((size_t) length, 0.0f);
    writePos = 0;
}

void DelayBuffer::clear() noexcept
{
    std::fill (data.begin(), data.end(), 0.0f);
    writePos = 0;
}

bool DelayBuffer::holdsAbove (float level) const noexcept
{
    return anyAbove (data.data(), data.size(), level);
}

//==============================================================================
float ReverbUnit::SpringTank::processSample (float x) noexcept
{
    const auto y = line.read();
    const auto c = dispersion;
    auto a = y;

    for (size_t k = 0; k < (size_t) numAllpasses; ++k)
    {
        const auto out = apIn[k] - c * a + c * apOut[k];
        apIn[k] = a;
        apOut[k] = out;
        a = out;
    }

    line.push (x + feedback * std::tanh (a));
    return y;
}

void ReverbUnit::SpringTank::clear() noexcept
{
    line.clear();
    apIn.fill (0.0f);
    apOut.fill (0.0f);
}

bool ReverbUnit::SpringTank::holdsAbove (float level) const noexcept
{
    return line.holdsAbove (level) || anyAbove (apIn.data(), apIn.size(), level)
                                   || anyAbove (apOut.data(), apOut.size(), level);
}

//==============================================================================
void ReverbUnit::prepare (double newSampleRate)
{
    sampleRate = (float) newSampleRate;

    // A rate that is not a positive number would size every line from garbage.
    if (! (sampleRate > 0.0f) || ! std::isfinite (sampleRate))
        sampleRate = 48000.0f;

    const auto dispersion = juce::jlimit (0.3f, 0.85f, 0.62f + 0.12f * std::log2 (sampleRate / 48000.0f));

    for (size_t i = 0; i < springTanks.size(); ++i)
    {
        auto& tank = springTanks[i];
        tank.delaySeconds = springDelays[i];
        tank.line.setLength (samplesFor (sampleRate, tank.delaySeconds));
        tank.dispersion = dispersion;
    }

    for (size_t i = 0; i < allpasses.size(); ++i)
    {
        allpasses[i].line.setLength (samplesFor (sampleRate, allpassDelays[i]));
        allpasses[i].gain = allpassGains[i];
    }

    for (size_t k = 0; k < combLines.size(); ++k)
        combLines[k].setLength (samplesFor (sampleRate, plateLineDelays[k]));

    plateInputLine.setLength (samplesFor (sampleRate, plateInputDelay));
    preDelayLine.setLength (samplesFor (sampleRate, preDelay));

    // 180 Hz and 90 Hz low cuts on the spring and plate outputs.
    springLowCutCoeff = std::exp (-1130.9734f / sampleRate);
    plateLowCutCoeff = std::exp (-565.4867f / sampleRate);

    sanitiseInputs();
    setTone (toneSmooth.getTargetValue());

    const auto rate = (double) sampleRate;
    decaySmooth.reset (rate, 0.1);
    mixSmooth.reset (rate, 0.03);
    onSmooth.reset (rate, 0.03);
    typeSmooth.reset (rate, 0.05);
    toneSmooth.reset (rate, 0.05);
    preDelaySmooth.reset (rate, 0.05);

    reset();
    holdsSound = false;
    linesWritten = false;
    prepared = true;
}

void ReverbUnit::reset() noexcept
{
    for (auto& tank : springTanks)
        tank.clear();

    for (auto& allpass : allpasses)
        allpass.line.clear();

    for (auto& line : combLines)
        line.clear();

    plateInputLine.clear();
    preDelayLine.clear();

    combDamp.fill (0.0f);
    springToneA = springLowA = springToneB = springLowB = 0.0f;
    plateLowA = plateLowB = 0.0f;
    lastEnergy = 0.0f;
}

void ReverbUnit::setTone (float tone) noexcept
{
    const auto f = std::pow (2.0f, (tone - 0.5f) * 2.6f);
    springToneCoeff = std::exp (-twoPi * juce::jmin (0.45f * sampleRate, 4200.0f * f) / sampleRate);
    plateDampCoeff = std::exp (-twoPi * juce::jmin (0.45f * sampleRate, 7500.0f * f) / sampleRate);
}

void ReverbUnit::clearSpring() noexcept
{
    for (auto& tank : springTanks)
        tank.clear();

    springToneA = springLowA = springToneB = springLowB = 0.0f;
}

void ReverbUnit::clearPlate() noexcept
{
    for (auto& allpass : allpasses)
        allpass.line.clear();

    for (auto& line : combLines)
        line.clear();

    plateInputLine.clear();
    combDamp.fill (0.0f);
    plateLowA = plateLowB = 0.0f;
}

bool ReverbUnit::holdsAbove (float level) const noexcept
{
    if (preDelayLine.holdsAbove (level))
        return true;

    if (! springIdle)
    {
        const float filters[] = { springToneA, springLowA, springToneB, springLowB };

        if (anyAbove (filters, std::size (filters), level))
            return true;

        for (const auto& tank : springTanks)
            if (tank.holdsAbove (level))
                return true;
    }

    if (! plateIdle)
    {
        const float filters[] = { plateLowA, plateLowB };

        if (anyAbove (filters, std::size (filters), level) || anyAbove (combDamp.data(), combDamp.size(), level)
            || plateInputLine.holdsAbove (level))
            return true;

        for (const auto& allpass : allpasses)
            if (allpass.line.holdsAbove (level))
                return true;

        for (const auto& line : combLines)
            if (line.holdsAbove (level))
                return true;
    }

    return false;
}

void ReverbUnit::skipIdleBlock (int numSamples) noexcept
{
    for (auto* value : { &decaySmooth, &mixSmooth, &onSmooth, &typeSmooth, &toneSmooth, &preDelaySmooth })
        value->skip (numSamples);

    if (linesWritten)
    {
        reset();
        linesWritten = false;
    }
}

void ReverbUnit::sanitiseInputs() noexcept
{
    replaceIfNotFinite (decaySmooth, 0.0f);
    replaceIfNotFinite (mixSmooth, 0.0f);
    replaceIfNotFinite (onSmooth, 0.0f);
    replaceIfNotFinite (typeSmooth, 0.0f);
    replaceIfNotFinite (toneSmooth, 0.5f);
    replaceIfNotFinite (preDelaySmooth, 0.0f);
}

void ReverbUnit::process (juce::AudioBuffer<float>& buffer) noexcept
{
    if (! prepared)
        return;

    sanitiseInputs();

    const auto numSamples = buffer.getNumSamples();

    const auto switchedOff = [this] { return ! (onSmooth.getTargetValue() > 0.0f) && ! onSmooth.isSmoothing(); };

    // Switched off and rung out: only time moves on.
    if (switchedOff() && ! holdsSound)
    {
        skipIdleBlock (numSamples);
        return;
    }

    setTone (toneSmooth.skip (numSamples));
    const auto decay = decaySmooth.skip (numSamples);

    const auto springDecaySeconds = juce::jmax (0.05f, 0.7f + 3.3f * decay);
    for (auto& tank : springTanks)
        tank.feedback = std::pow (10.0f, -3.0f * tank.delaySeconds / springDecaySeconds);

    const auto plateDecaySeconds = juce::jmax (0.05f, 0.5f + 5.5f * decay);
    for (size_t k = 0; k < combGains.size(); ++k)
        combGains[k] = std::pow (10.0f, -3.0f * plateLineDelays[k] / plateDecaySeconds);

    const auto springInUse = typeSmooth.isSmoothing() || typeSmooth.getCurrentValue() < 1.0f;
    const auto plateInUse = typeSmooth.isSmoothing() || typeSmooth.getCurrentValue() > 0.0f;

    if (springInUse && springIdle)
        clearSpring();

    if (plateInUse && plateIdle)
        clearPlate();

    springIdle = ! springInUse;
    plateIdle = ! plateInUse;

    const auto numChannels = buffer.getNumChannels();
    auto* left = numChannels > 0 ? buffer.getWritePointer (0) : nullptr;
    auto* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;
    auto energy = 0.0f;

    for (int s = 0; s < numSamples; ++s)
    {
        const auto x = right != nullptr ? (left[s] + right[s]) * 0.5f
                                        : (left != nullptr ? left[s] : 0.0f);

        // The pre-delay line is always fed, so switching it crossfades two signals that
        // are both already there.
        const auto d = onSmooth.getNextValue() * x;
        const auto p = preDelayLine.process (d);
        const auto h = d + preDelaySmooth.getNextValue() * (p - d);

        const auto type = typeSmooth.getNextValue();
        const auto mix = mixSmooth.getNextValue();
        auto wetA = 0.0f, wetB = 0.0f;

        if (type < 1.0f)
        {
            const auto y1 = springTanks[0].processSample (h);
            const auto y2 = springTanks[1].processSample (h);
            const auto y3 = springTanks[2].processSample (h);
            const auto a = y1 - y2 + y3;
            const auto b = -y1 + y2 + y3;

            springToneA = a + springToneCoeff * (springToneA - a);
            springToneB = b + springToneCoeff * (springToneB - b);
            springLowA = springToneA + springLowCutCoeff * (springLowA - springToneA);
            springLowB = springToneB + springLowCutCoeff * (springLowB - springToneB);

            const auto weight = (1.0f - type) * 0.55f;
            wetA = (springToneA - springLowA) * weight;
            wetB = (springToneB - springLowB) * weight;
        }

        if (type > 0.0f)
        {
            auto j = plateInputLine.process (h);

            for (auto& allpass : allpasses)
            {
                const auto b = allpass.line.read();
                const auto v = j + allpass.gain * b;
                allpass.line.push (v);
                j = b - allpass.gain * v;
            }

            std::array<float, numPlateLines> o;
            for (size_t k = 0; k < (size_t) numPlateLines; ++k)
            {
                const auto c = combLines[k].read();
                combDamp[k] = c + plateDampCoeff * (combDamp[k] - c);
                o[k] = combDamp[k] * combGains[k];
            }

            // Half a 4 x 4 Hadamard matrix: lossless mixing, so the decay is set by the gains alone.
            combLines[0].push ((o[0] + o[1] + o[2] + o[3]) * 0.5f + j);
            combLines[1].push ((o[0] - o[1] + o[2] - o[3]) * 0.5f + j);
            combLines[2].push ((o[0] + o[1] - o[2] - o[3]) * 0.5f + j);
            combLines[3].push ((o[0] - o[1] - o[2] + o[3]) * 0.5f + j);

            const auto qA = o[0] - o[2] + 0.6f * o[1];
            const auto qB = o[1] - o[3] + 0.6f * o[2];
            plateLowA = qA + plateLowCutCoeff * (plateLowA - qA);
            plateLowB = qB + plateLowCutCoeff * (plateLowB - qB);
            wetA += (qA - plateLowA) * type * 0.42f;
            wetB += (qB - plateLowB) * type * 0.42f;
        }

        if (right != nullptr)
        {
            left[s] += mix * wetA;
            right[s] += mix * wetB;
        }
        else if (left != nullptr)
        {
            left[s] += mix * 0.5f * (wetA + wetB);
        }

        energy += wetA * wetA + wetB * wetB;
    }

    lastEnergy = energy / (float) juce::jmax (numSamples, 1);
    linesWritten = true;

    // A NaN or infinity that reached the input would circulate in the networks for good.
    if (! std::isfinite (lastEnergy))
        reset();

    // Only a switched-off reverb can go idle, so only then is its contents worth a look.
    holdsSound = ! switchedOff() || holdsAbove (inaudibleLevel);
}

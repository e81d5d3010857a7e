#include "ReverbUnit.h"
#include "DspHelpers.h"

#include <cmath>
#include <utility>

namespace
{
    using DspHelpers::onePoleCoefficient;
    using DspHelpers::twoPi;

    /** Corners of the one-pole low-cuts on the spring and on the plate outputs. */
    constexpr float springLowCutHz = 180.0f;
    constexpr float plateLowCutHz = 90.0f;

    /** Milliseconds as seconds, the product taken in float. */
    constexpr float milliseconds (float ms) noexcept { return ms * 0.001f; }

    // Delays in seconds, the line lengths depend on their exact floats. For 3.6, 12.7, 9.3,
    // 29.7 and 43.7 ms the float product lands one float step above the float nearest the
    // decimal seconds; for the others it is that nearest float.
    constexpr std::array<float, 3> springDelays { milliseconds (33.0f), milliseconds (39.7f), milliseconds (46.3f) };
    constexpr std::array<float, 4> allpassDelays { milliseconds (4.7f), milliseconds (3.6f), milliseconds (12.7f), milliseconds (9.3f) };
    constexpr std::array<float, 4> allpassGains { 0.72f, 0.72f, 0.62f, 0.62f };
    constexpr std::array<float, 4> plateLineDelays { milliseconds (29.7f), milliseconds (37.1f), milliseconds (41.1f), milliseconds (43.7f) };
    constexpr float plateInputDelay = milliseconds (12.0f);

    // The float nearest 0.08 s: the float product 80 x 0.001 lands one float step above it.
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

    /** The three spring tanks side by side, one per lane (the fourth lane idles), so that one
        operation advances the same allpass section of every tank. Each lane does exactly the
        float arithmetic of a single tank. */
    using TankLanes = DspHelpers::Float4;

    TankLanes tankLanesOf (float a, float b, float c) noexcept
    {
        return TankLanes::set (a, b, c, 0.0f);
    }

    using SpringTanks = std::array<ReverbUnit::SpringTank, 3>;

    /** A group of consecutive allpass sections of every tank whose recurrences run side by
        side, each a sample behind the one before: at step t section j takes sample t - j,
        which section j - 1 finished at step t - 1 and still holds as its last output. The
        sections of one step are independent, so their recurrences overlap instead of
        waiting on each other. Only the first section reads the samples and only the last
        writes them back, in place. Enough sections to keep the arithmetic busy, few enough
        for their memories to stay in registers. */
    class AllpassWavefront
    {
    public:
        static constexpr int numSections = 4;
        static_assert (ReverbUnit::SpringTank::numAllpasses % numSections == 0);

        AllpassWavefront (const SpringTanks& tanks, int first, TankLanes coefficient) noexcept
            : c (coefficient)
        {
            for (size_t j = 0; j < (size_t) numSections; ++j)
            {
                const auto k = (size_t) first + j;
                inPrev[j] = tankLanesOf (tanks[0].apIn[k], tanks[1].apIn[k], tanks[2].apIn[k]);
                outPrev[j] = tankLanesOf (tanks[0].apOut[k], tanks[1].apOut[k], tanks[2].apOut[k]);
            }
        }

        /** Runs the group over count samples of lanes (four floats each, tank i in lane i). */
        forcedinline void run (float* lanes, int count) noexcept
        {
            const auto sections = std::make_index_sequence<(size_t) numSections>();
            const auto steps = count + numSections - 1;
            auto t = 0;

            // Only in the first and last few steps do some sections have no sample to take.
            for (; t < juce::jmin (numSections - 1, steps); ++t)
                stepWithin (lanes, t, count, sections);

            for (; t < count; ++t)
                step (lanes, t, sections);

            for (; t < steps; ++t)
                stepWithin (lanes, t, count, sections);
        }

        void storeInto (SpringTanks& tanks, int first) const noexcept
        {
            for (size_t j = 0; j < (size_t) numSections; ++j)
            {
                const auto k = (size_t) first + j;
                alignas (16) float in[4], out[4];
                inPrev[j].store (in);
                outPrev[j].store (out);

                for (size_t i = 0; i < tanks.size(); ++i)
                {
                    tanks[i].apIn[k] = in[i];
                    tanks[i].apOut[k] = out[i];
                }
            }
        }

    private:
        /** One sample through section J: out = in_prev - c in + c out_prev. Run from the last
            section to the first, so that each takes its predecessor's output of the step before. */
        template <size_t J>
        forcedinline void section (float* lanes, int t) noexcept
        {
            TankLanes in;

            if constexpr (J == 0)
                in = TankLanes::load (lanes + 4 * t);
            else
                in = outPrev[J - 1];

            const auto out = (inPrev[J] - c * in) + c * outPrev[J];
            inPrev[J] = in;
            outPrev[J] = out;

            if constexpr (J == (size_t) numSections - 1)
                out.store (lanes + 4 * (t - (int) J));
        }

        template <size_t... J>
        forcedinline void step (float* lanes, int t, std::index_sequence<J...>) noexcept
        {
            (section<(size_t) numSections - 1 - J> (lanes, t), ...);
        }

        template <size_t... J>
        forcedinline void stepWithin (float* lanes, int t, int count, std::index_sequence<J...>) noexcept
        {
            constexpr auto last = (size_t) numSections - 1;
            ((t - (int) (last - J) >= 0 && t - (int) (last - J) < count ? section<last - J> (lanes, t) : void()), ...);
        }

        TankLanes c;
        std::array<TankLanes, (size_t) numSections> inPrev, outPrev;
    };

    /** Passes count samples of lanes through the 36 dispersion allpasses of every tank. */
    void runSpringAllpasses (SpringTanks& tanks, float* lanes, int count) noexcept
    {
        const auto c = tankLanesOf (tanks[0].dispersion, tanks[1].dispersion, tanks[2].dispersion);

        for (int first = 0; first < ReverbUnit::SpringTank::numAllpasses; first += AllpassWavefront::numSections)
        {
            AllpassWavefront group (tanks, first, c);
            group.run (lanes, count);
            group.storeInto (tanks, first);
        }
    }

    /** Whole samples in a delay: the integer part of the float product, at least one. */
    int samplesFor (float sampleRate, float seconds) noexcept
    {
        // Truncates instead of rounding: 0.0397 s at 48000 Hz is 1905.6, giving 1905 samples. The
        // comparison also sends a NaN product to 1.
        const auto product = sampleRate * seconds;
        return product >= 1.0f ? (int) product : 1;
    }

    /** Snaps a smoothed value to the fallback when its current value or target is NaN or infinite. */
    void replaceIfNotFinite (juce::SmoothedValue<float>& value, float fallback) noexcept
    {
        // The target is checked as well, since a ramp towards a non-finite target would soon carry
        // it into the current value.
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
    // Keeps the length and allocates nothing, unlike setLength.
    std::fill (data.begin(), data.end(), 0.0f);
    writePos = 0;
}

bool DelayBuffer::holdsAbove (float level) const noexcept
{
    return anyAbove (data.data(), data.size(), level);
}

//==============================================================================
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
    // A rate that is not a positive number would size every line from garbage.
    sampleRate = (float) DspHelpers::usableSampleRate (newSampleRate);

    const auto dispersion = juce::jlimit (0.3f, 0.85f, 0.62f + 0.12f * std::log2 (sampleRate / 48000.0f));

    for (size_t i = 0; i < springTanks.size(); ++i)
    {
        auto& tank = springTanks[i];
        tank.delaySeconds = springDelays[i];
        tank.line.setLength (samplesFor (sampleRate, tank.delaySeconds));
        tank.dispersion = dispersion;
    }

    chunkLength = maxChunkLength;
    for (const auto& tank : springTanks)
        chunkLength = juce::jmin (chunkLength, tank.line.getLength());

    for (size_t i = 0; i < allpasses.size(); ++i)
    {
        allpasses[i].line.setLength (samplesFor (sampleRate, allpassDelays[i]));
        allpasses[i].gain = allpassGains[i];
    }

    for (size_t k = 0; k < combLines.size(); ++k)
        combLines[k].setLength (samplesFor (sampleRate, plateLineDelays[k]));

    plateInputLine.setLength (samplesFor (sampleRate, plateInputDelay));
    preDelayLine.setLength (samplesFor (sampleRate, preDelay));

    springLowCutCoeff = onePoleCoefficient (springLowCutHz, sampleRate);
    plateLowCutCoeff = onePoleCoefficient (plateLowCutHz, sampleRate);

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

// Silences the audio state only; smoothed controls and coefficients keep their values.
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
    springToneCoeff = onePoleCoefficient (juce::jmin (0.45f * sampleRate, 4200.0f * f), sampleRate);
    plateDampCoeff = onePoleCoefficient (juce::jmin (0.45f * sampleRate, 7500.0f * f), sampleRate);
}

// Leaves the pre-delay line alone, because the plate is fed from it too.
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

    // Stage by stage over chunks no longer than the shortest tank, so that everything the
    // tanks put out during a chunk was written before it began.
    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const auto count = juce::jmin (chunkLength, numSamples - start);
        auto* chunkLeft = left != nullptr ? left + start : nullptr;
        auto* chunkRight = right != nullptr ? right + start : nullptr;

        feedNetworkInput (chunkLeft, chunkRight, count);
        runSpringWhereSelected (count);
        runPlateWhereSelected (count);
        energy = addReverb (chunkLeft, chunkRight, count, energy);
    }

    lastEnergy = energy / (float) juce::jmax (numSamples, 1);
    linesWritten = true;

    // A NaN or infinity that reached the input would circulate in the networks for good.
    if (! std::isfinite (lastEnergy))
        reset();

    // Only a switched-off reverb can go idle, so only then is its contents worth a look.
    holdsSound = ! switchedOff() || holdsAbove (inaudibleLevel);
}

void ReverbUnit::feedNetworkInput (const float* left, const float* right, int count) noexcept
{
    for (int s = 0; s < count; ++s)
    {
        const auto x = right != nullptr ? (left[s] + right[s]) * 0.5f
                                        : (left != nullptr ? left[s] : 0.0f);

        // The pre-delay line is always fed, so switching it crossfades two signals that
        // are both already there.
        const auto d = onSmooth.getNextValue() * x;
        const auto p = preDelayLine.process (d);
        chunk.input[(size_t) s] = d + preDelaySmooth.getNextValue() * (p - d);

        chunk.type[(size_t) s] = typeSmooth.getNextValue();
        chunk.mix[(size_t) s] = mixSmooth.getNextValue();
    }
}

void ReverbUnit::runSpringWhereSelected (int count) noexcept
{
    // The type moves one way within a block, so the spring runs over at most a few
    // stretches of the chunk; elsewhere its share of the reverb is 0.
    for (int first = 0; first < count;)
    {
        const auto selected = chunk.type[(size_t) first] < 1.0f;
        auto end = first + 1;

        while (end < count && (chunk.type[(size_t) end] < 1.0f) == selected)
            ++end;

        if (selected)
        {
            runSpring (first, end - first);
        }
        else
        {
            std::fill (chunk.wetA.begin() + first, chunk.wetA.begin() + end, 0.0f);
            std::fill (chunk.wetB.begin() + first, chunk.wetB.begin() + end, 0.0f);
        }

        first = end;
    }
}

void ReverbUnit::runSpring (int first, int count) noexcept
{
    auto* lanes = chunk.tankLanes.data();

    // What the tanks put out over the stretch: written a whole tank length ago.
    for (int s = 0; s < count; ++s)
    {
        for (size_t i = 0; i < (size_t) numSprings; ++i)
            lanes[4 * s + (int) i] = springTanks[i].line.readAhead (s);

        lanes[4 * s + 3] = 0.0f;
    }

    filterSpringOutput (first, count);
    runSpringAllpasses (springTanks, lanes, count);

    // The saturation of every tank's recirculation in one run over the lanes (the idle
    // lane's tanh of 0 is 0): the values are independent, so they can go through whole.
    DspHelpers::engineTanhInPlace (lanes, (size_t) (4 * count));

    for (size_t i = 0; i < (size_t) numSprings; ++i)
    {
        auto& tank = springTanks[i];

        for (int s = 0; s < count; ++s)
            tank.line.writeAhead (s, chunk.input[(size_t) (first + s)] + tank.feedback * lanes[4 * s + (int) i]);

        tank.line.advance (count);
    }
}

void ReverbUnit::filterSpringOutput (int first, int count) noexcept
{
    const auto* lanes = chunk.tankLanes.data();

    // The filter memories live in locals for the stretch, so the wet samples written cannot
    // force them through memory.
    auto toneA = springToneA, toneB = springToneB, lowA = springLowA, lowB = springLowB;

    for (int s = 0; s < count; ++s)
    {
        const auto y1 = lanes[4 * s], y2 = lanes[4 * s + 1], y3 = lanes[4 * s + 2];
        const auto a = y1 - y2 + y3;
        const auto b = -y1 + y2 + y3;

        DspHelpers::onePole (toneA, a, springToneCoeff);
        DspHelpers::onePole (toneB, b, springToneCoeff);
        DspHelpers::onePole (lowA, toneA, springLowCutCoeff);
        DspHelpers::onePole (lowB, toneB, springLowCutCoeff);

        const auto n = (size_t) (first + s);
        const auto weight = (1.0f - chunk.type[n]) * 0.55f;
        chunk.wetA[n] = (toneA - lowA) * weight;
        chunk.wetB[n] = (toneB - lowB) * weight;
    }

    springToneA = toneA;
    springToneB = toneB;
    springLowA = lowA;
    springLowB = lowB;
}

void ReverbUnit::runPlateWhereSelected (int count) noexcept
{
    for (int s = 0; s < count; ++s)
    {
        const auto type = chunk.type[(size_t) s];

        if (! (type > 0.0f))
            continue;

        auto j = plateInputLine.process (chunk.input[(size_t) s]);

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
            DspHelpers::onePole (combDamp[k], c, plateDampCoeff);
            o[k] = combDamp[k] * combGains[k];
        }

        // Half a 4 x 4 Hadamard matrix: lossless mixing, so the decay is set by the gains alone.
        combLines[0].push ((o[0] + o[1] + o[2] + o[3]) * 0.5f + j);
        combLines[1].push ((o[0] - o[1] + o[2] - o[3]) * 0.5f + j);
        combLines[2].push ((o[0] + o[1] - o[2] - o[3]) * 0.5f + j);
        combLines[3].push ((o[0] - o[1] - o[2] + o[3]) * 0.5f + j);

        const auto qA = o[0] - o[2] + 0.6f * o[1];
        const auto qB = o[1] - o[3] + 0.6f * o[2];
        DspHelpers::onePole (plateLowA, qA, plateLowCutCoeff);
        DspHelpers::onePole (plateLowB, qB, plateLowCutCoeff);
        chunk.wetA[(size_t) s] += (qA - plateLowA) * type * 0.42f;
        chunk.wetB[(size_t) s] += (qB - plateLowB) * type * 0.42f;
    }
}

float ReverbUnit::addReverb (float* left, float* right, int count, float energy) noexcept
{
    for (int s = 0; s < count; ++s)
    {
        const auto n = (size_t) s;
        const auto mix = chunk.mix[n], wetA = chunk.wetA[n], wetB = chunk.wetB[n];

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

    return energy;
}

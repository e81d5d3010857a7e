#include "TurntableUnit.h"
#include "DspHelpers.h"

#include <cmath>

namespace
{
    // The read heads move by (ratio - 1) samples per sample and wrap once per step. With the
    // step kept below the shortest window (64 samples) one wrap always brings `readOffset`
    // back into (0, window], so even a wild ratio cannot send a head off its ring.
    constexpr float maxHeadStep = 63.0f;

    // The brake ring holds at least 2.8 s of audio, the longest a stopping record lags
    // behind; the factor is one float step above the float nearest 2.8.
    constexpr float brakeRingSeconds = 2.8000002f;

    /** The ratio the heads may follow: a non-finite request keeps the present ratio, a
        finite one is limited so the heads' step stays below the shortest window. */
    float usableRatio (float requested, float fallback) noexcept
    {
        if (! std::isfinite (requested))
            return fallback;

        return juce::jlimit (1.0f - maxHeadStep, 1.0f + maxHeadStep, requested);
    }
}

void TurntableUnit::prepare (double sampleRate)
{
    // A rate that is not a positive number would size the rings from garbage (a NaN rate
    // asks for billions of samples); the deck then runs at the engine's fallback rate instead.
    rate = (float) DspHelpers::usableSampleRate (sampleRate);

    window = std::max (rate * 0.06f, 64.0f);
    pitchSize = juce::nextPowerOfTwo ((int) window + 16);
    brakeSize = juce::nextPowerOfTwo ((int) (rate * brakeRingSeconds));

    for (auto& ring : pitchBuffers)
        ring.assign ((size_t) pitchSize, 0.0f);

    for (auto& ring : brakeBuffers)
        ring.assign ((size_t) brakeSize, 0.0f);

    mixStep = 1.0f / (rate * 0.04f);
    restartStep = 1.0f / (rate * 0.08f);
    motorUpStep = 1.0f / (rate * 0.6f);
    motorDownStep = 1.0f / (rate * 1.2f);
    ratioCoef = 1.0f - std::exp (-1.0f / (rate * 0.12f));

    brakeWrite = 0;
    pitchWrite = 0;
    readOffset = window;
}

float TurntableUnit::cubicRead (const float* ring, int mask, float position) noexcept
{
    const auto whole = std::floor (position);
    const auto i = (int) whole;
    const auto t = position - whole;

    const auto y0 = ring[(i - 1) & mask];
    const auto y1 = ring[i & mask];
    const auto y2 = ring[(i + 1) & mask];
    const auto y3 = ring[(i + 2) & mask];

    return ((((y1 - y2) * 1.5f + (y3 - y0) * 0.5f) * t
             + (y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3)) * t
            + (y2 - y0) * 0.5f) * t
           + y1;
}

float TurntableUnit::linearRead (const float* ring, int mask, float position) noexcept
{
    const auto whole = std::floor (position);
    const auto i = (int) whole;
    const auto t = position - whole;

    const auto y1 = ring[i & mask];
    const auto y2 = ring[(i + 1) & mask];

    return y1 + (y2 - y1) * t;
}

void TurntableUnit::process (juce::AudioBuffer<float>& buffer) noexcept
{
    // Without rings there is nothing to read from; the audio passes as it came.
    if (pitchSize <= 0 || brakeSize <= 0)
        return;

    const auto numChannels = std::min (buffer.getNumChannels(), 2);
    const auto numSamples = buffer.getNumSamples();
    const auto pitchMask = pitchSize - 1;
    const auto brakeMask = brakeSize - 1;

    // The processor's reset copies the target straight into the current ratio, so both are
    // checked: a NaN or infinity would otherwise stay in the smoothing and the heads for good.
    currentRatio = usableRatio (currentRatio, 1.0f);
    const auto ratioTarget = usableRatio (targetRatio, currentRatio);

    const auto mixTarget = std::abs (ratioTarget - 1.0f) > 0.0005f ? 1.0f : 0.0f;

    std::array<float*, 2> channelData {};
    for (int c = 0; c < numChannels; ++c)
        channelData[(size_t) c] = buffer.getWritePointer (c);

    for (int i = 0; i < numSamples; ++i)
    {
        currentRatio = (ratioTarget - currentRatio) * ratioCoef + currentRatio;

        if (mixTarget > shifterMix)
            shifterMix = std::min (shifterMix + mixStep, mixTarget);
        if (shifterMix > mixTarget)
            shifterMix = std::max (shifterMix - mixStep, mixTarget);

        float offsetB = 0.0f, gainA = 0.0f, gainB = 0.0f;

        if (shifterMix > 0.0f)
        {
            readOffset = readOffset - (currentRatio - 1.0f);
            if (readOffset <= 0.0f)
                readOffset += window;
            if (readOffset > window)
                readOffset -= window;

            offsetB = readOffset + 0.5f * window;
            if (offsetB > window)
                offsetB -= window;

            const auto s = std::sin (readOffset * juce::MathConstants<float>::pi / window);
            gainA = s * s;
            gainB = 1.0f - gainA;
        }

        const auto motorTarget = engaged ? 1.0f : 0.0f;
        if (motorTarget > motorSpeed)
            motorSpeed = std::min (motorSpeed + motorUpStep, motorTarget);
        if (motorSpeed > motorTarget)
            motorSpeed = std::max (motorSpeed - motorDownStep, motorTarget);

        bool brakeReadActive = false;

        if (! engaged && motorSpeed <= 0.0f)
        {
            brakeLag = 0.0;
            restartFade = 0.0f;
            brakeReadActive = true;
        }
        else
        {
            brakeLag = std::min ((double) (brakeSize - 8), brakeLag + (1.0 - (double) motorSpeed));

            // Full speed again after a restart, but still behind the live signal: catch up.
            if (engaged && motorSpeed >= 1.0f && brakeLag > 0.0 && restartFade <= 0.0f)
                restartFade = 1.0f;

            brakeReadActive = brakeLag > 0.0 || motorSpeed < 1.0f;
        }

        float level = 1.0f;
        if (motorSpeed < 0.3f)
        {
            const auto s = juce::jlimit (0.0f, 1.0f, motorSpeed / 0.3f);
            level = s * s * (3.0f - 2.0f * s);
        }

        for (int c = 0; c < numChannels; ++c)
        {
            auto* data = channelData[(size_t) c];
            auto* pitchRing = pitchBuffers[(size_t) c].data();
            auto* brakeRing = brakeBuffers[(size_t) c].data();

            auto x = data[i];
            pitchRing[pitchWrite] = x;

            if (shifterMix > 0.0f)
            {
                const auto headA = cubicRead (pitchRing, pitchMask, (float) pitchWrite - readOffset - 2.0f);
                const auto headB = cubicRead (pitchRing, pitchMask, (float) pitchWrite - offsetB - 2.0f);
                x = (headB * gainB + headA * gainA - x) * shifterMix + x;
            }

            brakeRing[brakeWrite] = x;

            if (brakeReadActive)
            {
                const auto position = (float) ((double) brakeWrite - brakeLag);
                const auto e = brakeLag >= 2.0 ? cubicRead (brakeRing, brakeMask, position)
                                               : linearRead (brakeRing, brakeMask, position);

                if (restartFade > 0.0f)
                    x = x + (e - x) * restartFade;
                else
                    x = e * level;
            }

            data[i] = x;
        }

        if (restartFade > 0.0f)
        {
            restartFade -= restartStep;
            if (restartFade <= 0.0f)
            {
                restartFade = 0.0f;
                brakeLag = 0.0;
            }
        }

        pitchWrite = (pitchWrite + 1) & pitchMask;
        brakeWrite = (brakeWrite + 1) & brakeMask;
    }
}

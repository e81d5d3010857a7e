#include "ToneTiltUnit.h"

namespace
{
    constexpr float lowShelfCutoff = 400.0f;
    constexpr float highShelfCutoff = 2500.0f;
    constexpr float shelfQ = 0.707f;
    constexpr float maximumShelfGainDb = 6.0f;

    /** A shelf above this fraction of the rate would fold back below Nyquist and tilt the
        wrong band; the same ceiling as the output low-pass. */
    constexpr float highestShelfFraction = 0.45f;
}

void ToneTiltUnit::prepare (const juce::dsp::ProcessSpec& spec)
{
    // A rate that is not a positive number would make every coefficient meaningless.
    rate = spec.sampleRate > 0.0 && std::isfinite (spec.sampleRate) ? spec.sampleRate : 48000.0;
    lowShelf.prepare (spec);
    highShelf.prepare (spec);
    lastTone = std::numeric_limits<float>::quiet_NaN();
    setTone (0.0f);
    reset();
}

void ToneTiltUnit::setTone (float tone)
{
    if (tone == lastTone)
        return;

    lastTone = tone;
    const auto gainDb = maximumShelfGainDb * tone;

    using Design = juce::dsp::IIR::ArrayCoefficients<float>;

    const auto ceiling = highestShelfFraction * (float) rate;

    // Assigning into the shared coefficient objects reuses their storage, and every
    // channel's filter picks the new values up from its next sample.
    *lowShelf.state = Design::makeLowShelf (rate, juce::jmin (lowShelfCutoff, ceiling), shelfQ,
                                            juce::Decibels::decibelsToGain (-gainDb));
    *highShelf.state = Design::makeHighShelf (rate, juce::jmin (highShelfCutoff, ceiling), shelfQ,
                                              juce::Decibels::decibelsToGain (gainDb));
}

void ToneTiltUnit::reset()
{
    lowShelf.reset();
    highShelf.reset();
}

void ToneTiltUnit::process (const juce::dsp::ProcessContextReplacing<float>& context, float tone)
{
    setTone (tone);

    // A block with no channels or no samples has nothing to filter (and the framework's
    // block asserts on a channel pointer into it).
    if (context.getOutputBlock().getNumChannels() == 0 || context.getOutputBlock().getNumSamples() == 0)
        return;

    lowShelf.process (context);
    highShelf.process (context);
}

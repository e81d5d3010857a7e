/*
 * Tilts the spectrum with two opposed shelf filters in series, whose shared coefficients are
 * redesigned only when a block brings a new tone.
 */
#include "ToneTiltUnit.h"

namespace
{
    constexpr float lowShelfCutoff = 400.0f;
    constexpr float highShelfCutoff = 2500.0f;
    constexpr float shelfQ = 0.707f;
    constexpr float maximumShelfGainDb = 6.0f;
}

void ToneTiltUnit::prepare (const juce::dsp::ProcessSpec& spec)
{
    rate = spec.sampleRate;
    lowShelf.prepare (spec);
    highShelf.prepare (spec);
    // NaN compares unequal to everything, so the setTone call below cannot return early and the
    // shelves are redesigned for the new rate.
    lastTone = std::numeric_limits<float>::quiet_NaN();
    setTone (0.0f);
    reset();
}

void ToneTiltUnit::setTone (float tone)
{
    if (tone == lastTone)
        return;

    lastTone = tone;
    // Tone 0.5 gives 3 dB: lows drop to about 0.71 times, highs rise to about 1.41 times.
    const auto gainDb = maximumShelfGainDb * tone;

    using Design = juce::dsp::IIR::ArrayCoefficients<float>;

    // Assigning into the shared coefficient objects reuses their storage, and every
    // channel's filter picks the new values up from its next sample.
    *lowShelf.state = Design::makeLowShelf (rate, lowShelfCutoff, shelfQ, juce::Decibels::decibelsToGain (-gainDb));
    *highShelf.state = Design::makeHighShelf (rate, highShelfCutoff, shelfQ, juce::Decibels::decibelsToGain (gainDb));
}

void ToneTiltUnit::reset()
{
    lowShelf.reset();
    highShelf.reset();
}

void ToneTiltUnit::process (const juce::dsp::ProcessContextReplacing<float>& context, float tone)
{
    // Must precede both filters, so the whole block runs at one tone.
    setTone (tone);
    lowShelf.process (context);
    highShelf.process (context);
}

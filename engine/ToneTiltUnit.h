#pragma once

#include <juce_dsp/juce_dsp.h>
#include <limits>

/** The master tone control: a low shelf at 400 Hz and a high shelf at 2500 Hz with opposite
    gains of up to 6 dB, tilting the spectrum around its middle. Tone -1 is dark (lows up,
    highs down), 0 flat, 1 bright. At low sample rates each shelf stays below 0.45 x the
    rate, so the coefficients are valid at any rate.

    Audio thread only; prepare while no block runs. Changing the tone recomputes the
    coefficients in place and never allocates. */
class ToneTiltUnit
{
public:
    using Shelf = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;

    ToneTiltUnit() = default;

    /** Sizes one filter per output channel, sets the coefficients for a flat response
        and clears the filter states. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Sets the tilt, -1 to 1. Recomputes both shelves only when the value differs from the
        last one set, so calling it once per block costs nothing while the tone stands still. */
    void setTone (float tone);

    /** Clears both shelves' filter states. */
    void reset();

    /** Sets the tilt, then runs the low shelf and the high shelf over the block in place
        (an empty block only sets the tilt). */
    void process (const juce::dsp::ProcessContextReplacing<float>& context, float tone);

    double rate = 48000.0;      // sample rate in Hz, set by prepare (48000 for a rate that is not a positive number)
    Shelf lowShelf;             // one filter per channel sharing one set of coefficients
    Shelf highShelf;
    float lastTone = std::numeric_limits<float>::quiet_NaN();   // tone the coefficients belong to; NaN = none yet

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToneTiltUnit)
};

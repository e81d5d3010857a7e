/*
 * Builds the host's parameters, and turns their values into display text and typed text back into
 * values. createParameterLayout runs small factories that give each parameter its ID, range or
 * choices, default and, for the float ones, a pair of converters; it collects them in one vector
 * that becomes the layout. The converters run later, when text is shown or typed, and keep no
 * state between calls. A reading function undoes what its display partner writes, up to the
 * display's rounding, so the two have to change together. The noteDivisions table feeds both the
 * choice labels and the beat lookup, which ties a choice's index to its row.
 */
#include "Parameters.h"

#include <cmath>

namespace
{
    // The factories below all take their ID from here, so every parameter carries the same version
    // hint.
    juce::ParameterID makeID (const juce::String& id)
    {
        return juce::ParameterID { id, 0 };
    }

    /** Reads the number left after dropping every character outside allowedCharacters,
        wherever it stands ("1 500 Hz" reads as 1500). Nothing readable, or a result too large
        to be finite, counts as 0. */
    float digitsOf (const juce::String& text, const char* allowedCharacters)
    {
        // Letters are dropped too, so an exponent is not understood: "1e3" reads as 13. Where the
        // minus is an allowed character, one in the middle ends the number: "5-10" reads as 5.
        const auto value = (float) text.retainCharacters (allowedCharacters).getDoubleValue();
        return std::isfinite (value) ? value : 0.0f;
    }

    // The tone readers drop the minus sign from the number itself, so the side of flat is decided
    // here alone: "-30%" and "30 dark" are both dark, a bare "30" is not.
    bool isDarkText (const juce::String& text)
    {
        return text.containsIgnoreCase ("dark") || text.trimStart().startsWith ("-");
    }

    std::unique_ptr<juce::AudioParameterBool> makeSwitch (const juce::String& id, const juce::String& name,
                                                          bool defaultValue)
    {
        return std::make_unique<juce::AudioParameterBool> (makeID (id), name, defaultValue);
    }

    std::unique_ptr<juce::AudioParameterChoice> makeChoice (const juce::String& id, const juce::String& name,
                                                            const juce::StringArray& choices, int defaultIndex)
    {
        return std::make_unique<juce::AudioParameterChoice> (makeID (id), name, choices, defaultIndex);
    }

    std::unique_ptr<juce::AudioParameterFloat> makeFloat (const juce::String& id, const juce::String& name,
                                                          juce::NormalisableRange<float> range, float defaultValue,
                                                          const juce::AudioParameterFloatAttributes& attributes)
    {
        return std::make_unique<juce::AudioParameterFloat> (makeID (id), name, range, defaultValue, attributes);
    }
}

//==============================================================================
juce::StringArray makeNoteDivisionNames()
{
    juce::StringArray names;

    // A choice parameter stores only its index, so the names must stand in the same order as the
    // rows that noteDivisionToBeats looks up.
    for (const auto& division : noteDivisions)
        names.add (division.label);

    return names;
}

float noteDivisionToBeats (float index) noexcept
{
    // Index 5 gives the row "1/8", 0.5 beats; 20 is held to 12, the last row, 4 beats.
    const auto row = juce::jlimit (0, numNoteDivisions - 1, juce::roundToInt (index));
    return noteDivisions[row].beats;
}

juce::NormalisableRange<float> makeLogRange (float min, float max, float interval)
{
    juce::NormalisableRange<float> range (min, max, interval);
    // The skew is a power curve that is made to pass through this centre: 400 to 20000 has 2828 at
    // half travel, where a linear range would have 10200. min must be above 0 and below max, since
    // a centre on the lower end gives no usable skew.
    range.setSkewForCentre (std::sqrt (min * max));
    return range;
}

std::unique_ptr<juce::AudioParameterFloat> makePercentParameter (const juce::String& id, const juce::String& name,
                                                                 float defaultValue)
{
    // Interval 0 leaves the value continuous and skew 1 keeps the travel linear. The parameter
    // holds 0 to 1; only the text is scaled by 100.
    return makeFloat (id, name, { 0.0f, 1.0f, 0.0f, 1.0f }, defaultValue,
                      juce::AudioParameterFloatAttributes().withLabel ("%")
                                                           .withStringFromValueFunction (percentToText)
                                                           .withValueFromStringFunction (textToPercent));
}

std::unique_ptr<juce::AudioParameterFloat> makeToneParameter (const juce::String& id, const juce::String& name)
{
    // There is no label because the text is already complete, as in "Flat" or "Dark 30%".
    return makeFloat (id, name, { 0.0f, 1.0f, 0.0f, 1.0f }, 0.5f,
                      juce::AudioParameterFloatAttributes().withStringFromValueFunction (moduleToneToText)
                                                           .withValueFromStringFunction (textToModuleTone));
}

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using Attributes = juce::AudioParameterFloatAttributes;

    // "tremRate", "echoTime" and "volume" read typed text as a plain number; the reading
    // refuses "nan" and "inf" so that no host can type a non-finite value into the engine.
    const auto rateAttributes = Attributes().withLabel ("Hz")
                                            .withStringFromValueFunction (rateToText)
                                            .withValueFromStringFunction (textToFiniteNumber);
    const auto echoTimeAttributes = Attributes().withLabel ("ms")
                                                .withStringFromValueFunction (echoTimeToText)
                                                .withValueFromStringFunction (textToFiniteNumber);
    const auto volumeAttributes = Attributes().withLabel ("dB")
                                              .withStringFromValueFunction (volumeToText)
                                              .withValueFromStringFunction (textToFiniteNumber);
    const auto frequencyAttributes = Attributes().withLabel ("Hz")
                                                 .withStringFromValueFunction (frequencyToText)
                                                 .withValueFromStringFunction (textToFrequency);
    const auto masterToneAttributes = Attributes().withStringFromValueFunction (masterToneToText)
                                                  .withValueFromStringFunction (textToMasterTone);
    const auto pitchAttributes = Attributes().withLabel ("%")
                                             .withStringFromValueFunction (pitchToText)
                                             .withValueFromStringFunction (textToPitch);

    juce::NormalisableRange<float> echoTimeRange (40.0f, 1000.0f, 1.0f);
    // The middle of the travel is set by hand to 250 ms; makeLogRange would have put it at sqrt
    // (40 * 1000) = 200 ms.
    echoTimeRange.setSkewForCentre (250.0f);

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    // The order of these calls is the parameter order and has to match ParamIDs::all. A new
    // parameter belongs at the end, where it moves none of the others.
    parameters.push_back (makeSwitch (ParamIDs::fuzzOn, "Fuzz On", true));
    parameters.push_back (makePercentParameter (ParamIDs::fuzz, "Fuzz", 0.8f));
    parameters.push_back (makeChoice (ParamIDs::fuzzType, "Fuzz Type", { "Germanium", "Silicon" }, 0));
    parameters.push_back (makePercentParameter (ParamIDs::fuzzBlend, "Fuzz Blend", 1.0f));
    parameters.push_back (makeSwitch (ParamIDs::tremOn, "Tremolo On", false));
    parameters.push_back (makeFloat (ParamIDs::tremRate, "Tremolo Rate", makeLogRange (0.5f, 12.0f, 0.01f), 4.5f, rateAttributes));
    parameters.push_back (makePercentParameter (ParamIDs::tremDepth, "Tremolo Depth", 0.6f));
    parameters.push_back (makeChoice (ParamIDs::tremShape, "Tremolo Shape", { "Sine", "Square" }, 0));
    parameters.push_back (makeSwitch (ParamIDs::echoOn, "Echo On", false));
    parameters.push_back (makeFloat (ParamIDs::echoTime, "Echo Time", echoTimeRange, 320.0f, echoTimeAttributes));
    parameters.push_back (makePercentParameter (ParamIDs::echoRepeats, "Echo Repeats", 0.35f));
    parameters.push_back (makePercentParameter (ParamIDs::echoMix, "Echo Mix", 0.35f));
    parameters.push_back (makeSwitch (ParamIDs::verbOn, "Reverb On", false));
    parameters.push_back (makePercentParameter (ParamIDs::verbDecay, "Reverb Decay", 0.45f));
    parameters.push_back (makePercentParameter (ParamIDs::verbMix, "Reverb Mix", 0.22f));
    parameters.push_back (makeChoice (ParamIDs::verbType, "Reverb Type", { "Spring", "Plate" }, 0));
    // Still needed for old state: migrateLegacyFilter reads this mode to decide which filter to
    // open. Without it, old high-pass settings would be taken for low-pass ones.
    parameters.push_back (makeChoice (ParamIDs::filterMode, "Filter Mode (legacy)", { "Low Pass", "High Pass" }, 0));
    // Both filters default to the open end of their range, 20000 and 20. migrateLegacyFilter
    // writes the same two numbers, so they change together.
    parameters.push_back (makeFloat (ParamIDs::lowPass, "Low Pass", makeLogRange (400.0f, 20000.0f, 1.0f), 20000.0f, frequencyAttributes));
    parameters.push_back (makeFloat (ParamIDs::highPass, "High Pass", makeLogRange (20.0f, 1500.0f, 1.0f), 20.0f, frequencyAttributes));
    parameters.push_back (makeFloat (ParamIDs::tone, "Tone", { -1.0f, 1.0f, 0.0f, 1.0f }, 0.0f, masterToneAttributes));
    parameters.push_back (makePercentParameter (ParamIDs::wear, "Wear", 0.0f));
    // Linear in decibels: half travel is -6 dB, and the default of 0 dB lies at two thirds.
    parameters.push_back (makeFloat (ParamIDs::volume, "Volume", { -24.0f, 12.0f, 0.0f, 1.0f }, 0.0f, volumeAttributes));
    parameters.push_back (makeSwitch (ParamIDs::bypass, "Bypass", false));
    parameters.push_back (makeSwitch (ParamIDs::tremSync, "Tremolo Sync", false));
    // The default is a row number in noteDivisions: 5 is "1/8".
    parameters.push_back (makeChoice (ParamIDs::tremDiv, "Tremolo Note", makeNoteDivisionNames(), 5));
    parameters.push_back (makeSwitch (ParamIDs::echoSync, "Echo Sync", false));
    // Row 7 is "1/8D", 0.75 beats.
    parameters.push_back (makeChoice (ParamIDs::echoDiv, "Echo Note", makeNoteDivisionNames(), 7));
    parameters.push_back (makeChoice (ParamIDs::echoStereo, "Echo Stereo", { "Classic", "Wide", "Ping-Pong" }, 0));
    parameters.push_back (makeChoice (ParamIDs::ttRpm, "Record Speed", { "33 1/3 RPM", "45 RPM", "78 RPM" }, 0));
    // The value is itself in percent, so its converters do not scale by 100 as those of the 0 to 1
    // parameters do.
    parameters.push_back (makeFloat (ParamIDs::ttPitch, "Pitch", { -8.0f, 8.0f, 0.01f, 1.0f }, 0.0f, pitchAttributes));
    parameters.push_back (makeToneParameter (ParamIDs::fuzzTone, "Fuzz Tone"));
    parameters.push_back (makePercentParameter (ParamIDs::tremStereo, "Tremolo Stereo", 0.0f));
    parameters.push_back (makeToneParameter (ParamIDs::verbTone, "Reverb Tone"));
    parameters.push_back (makeSwitch (ParamIDs::fuzzOctave, "Fuzz Octave", false));
    parameters.push_back (makeSwitch (ParamIDs::tremHarmonic, "Tremolo Harmonic", false));
    parameters.push_back (makeSwitch (ParamIDs::echoHold, "Echo Hold", false));
    parameters.push_back (makeSwitch (ParamIDs::verbPreDelay, "Reverb Pre-Delay", false));

    // The layout moves the pointers out of the vector and owns the parameters from here on.
    return { parameters.begin(), parameters.end() };
}

//==============================================================================
juce::String percentToText (float value, int)
{
    // 0.354 shows as "35%", and that text typed back gives 0.35.
    return juce::String (juce::roundToInt (value * 100.0f)) + "%";
}

juce::String rateToText (float value, int)
{
    // One decimal is coarser than the parameter's 0.01 step: 4.56 shows as "4.6 Hz".
    return juce::String (value, 1) + " Hz";
}

juce::String echoTimeToText (float value, int)
{
    return juce::String (juce::roundToInt (value)) + " ms";
}

juce::String volumeToText (float value, int)
{
    return juce::String (value, 1) + " dB";
}

juce::String frequencyToText (float value, int)
{
    if (value < 1000.0f)
        return juce::String (juce::roundToInt (value)) + " Hz";

    // Two decimals below 10 kHz and one from there on: 1500 gives "1.50 kHz", 12500 gives "12.5
    // kHz". The "k" is what tells textToFrequency to multiply by 1000 again.
    return juce::String (value / 1000.0f, value < 10000.0f ? 2 : 1) + " kHz";
}

juce::String pitchToText (float value, int)
{
    // Anything this small would round to zero and still carry a sign, as "+0.0%" or "-0.0%".
    if (std::abs (value) < 0.05f)
        return "0.0%";

    return (value > 0.0f ? "+" : "") + juce::String (value, 1) + "%";
}

juce::String masterToneToText (float value, int)
{
    // The rounded figure decides what counts as flat, so "Dark 0%" cannot appear: 0.004 gives 0
    // and shows as "Flat", -0.3 shows as "Dark 30%".
    const auto percent = juce::roundToInt (std::abs (value) * 100.0f);

    if (percent == 0)
        return "Flat";

    return (value < 0.0f ? "Dark " : "Bright ") + juce::String (percent) + "%";
}

juce::String moduleToneToText (float value, int)
{
    // Flat is 0.5 here, so the distance to either end is at most 0.5 and 200 stretches it to 100%:
    // 0.35 is 0.15 away and shows as "Dark 30%".
    const auto percent = juce::roundToInt (std::abs (value - 0.5f) * 200.0f);

    if (percent == 0)
        return "Flat";

    return (value < 0.5f ? "Dark " : "Bright ") + juce::String (percent) + "%";
}

//==============================================================================
float textToPercent (const juce::String& text)
{
    // A bare number is taken as percent as well: "0.5" gives 0.005, not one half. "150" is held to
    // 1.
    return juce::jlimit (0.0f, 1.0f, digitsOf (text, "0123456789.-") / 100.0f);
}

float textToPitch (const juce::String& text)
{
    // The plus sign that pitchToText writes is dropped and the minus is kept, so "+3.2%" reads as
    // 3.2 and "-3.2%" as -3.2.
    return juce::jlimit (-8.0f, 8.0f, digitsOf (text, "0123456789.-"));
}

float textToFrequency (const juce::String& text)
{
    // No minus among the kept characters: "-200" reads as 200.
    const auto number = digitsOf (text, "0123456789.");
    const auto value = text.containsIgnoreCase ("k") ? number * 1000.0f : number;
    // digitsOf returns a finite number, but the factor of 1000 can still push a huge one past the
    // largest float.
    return std::isfinite (value) ? value : 0.0f;
}

float textToMasterTone (const juce::String& text)
{
    // Tested first, so the word wins over any number beside it: "flat 20" is 0.
    if (text.containsIgnoreCase ("flat"))
        return 0.0f;

    // "Dark 30%" gives -0.3. A number without a word or a minus goes to the bright side, so "30"
    // gives 0.3.
    const auto amount = std::abs (digitsOf (text, "0123456789.")) / 100.0f;
    return juce::jlimit (-1.0f, 1.0f, isDarkText (text) ? -amount : amount);
}

float textToModuleTone (const juce::String& text)
{
    if (text.containsIgnoreCase ("flat"))
        return 0.5f;

    // Divides by 200 to mirror moduleToneToText: "Dark 30%" is 0.15 below flat, which gives 0.35.
    // Text with no number has amount 0 and lands on 0.5, flat.
    const auto amount = std::abs (digitsOf (text, "0123456789.")) / 200.0f;
    return juce::jlimit (0.0f, 1.0f, isDarkText (text) ? 0.5f - amount : 0.5f + amount);
}

float textToFiniteNumber (const juce::String& text)
{
    // Reads only a number at the start of the text and stops at the first character that does not
    // fit: "4.5 Hz" gives 4.5, but "1 500" gives 1, unlike digitsOf.
    const auto value = text.getFloatValue();
    return std::isfinite (value) ? value : 0.0f;
}

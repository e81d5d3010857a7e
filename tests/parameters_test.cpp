/*
 * Checks the plugin's parameters and their text conversions against values written out by hand.
 * layoutTable lists the parameters in order, and the first test walks it next to a live
 * ParameterTreeHost, so a moved, renamed or re-ranged parameter fails. Most other tests call the
 * free functions directly: expectTexts and expectValues run tables of value-to-text and
 * text-to-value pairs. The rest cover the log range, non-finite text typed into a host's
 * parameters and the note lengths.
 */
#include <gtest/gtest.h>
#include "engine/Parameters.h"
#include "support/ParameterTreeHost.h"

#include <cmath>

namespace
{
    enum class Kind { switchKind, choiceKind, floatKind };

    struct LayoutRow
    {
        const char* id;
        const char* name;
        Kind kind;
        // Plain values. A switch runs from 0 to 1 and a choice from 0 to its last index, both in
        // steps of 1; an interval of 0 means no steps.
        float start, end, interval;
        float centre;               // value at normalised 0.5; 0 for a linear range
        float defaultValue;         // plain; a choice's index; 0/1 for a switch
        const char* label;
        const char* defaultText;    // what a host shows for the default
        // Read only for choiceKind rows and left empty in the others.
        std::vector<const char*> choices;
    };

    // The position is the parameter's value, so the order matters: index 5 is "1/8", the tremolo
    // default, and 7 is "1/8D", the echo default. Lengths grow along the list.
    const std::vector<const char*> noteNames { "1/32", "1/16T", "1/16", "1/8T", "1/16D", "1/8", "1/4T",
                                               "1/8D", "1/4", "1/2T", "1/4D", "1/2", "1/1" };

    const std::vector<LayoutRow>& layoutTable()
    {
        const auto S = Kind::switchKind;
        const auto C = Kind::choiceKind;
        const auto F = Kind::floatKind;

        // Row i describes parameter i. A new parameter needs a row at its own position and a new
        // count in the test below. The echo time has its centre at 250, not at the geometric mean
        // of 40 and 1000, which is 200; the tremolo rate and the two filters do use the geometric
        // mean.
        static const std::vector<LayoutRow> rows
        {
            { "fuzzOn",       "Fuzz On",              S, 0, 1, 1, 0, 1, "", "On", {} },
            { "fuzz",         "Fuzz",                 F, 0, 1, 0, 0, 0.8f, "%", "80%", {} },
            { "fuzzType",     "Fuzz Type",            C, 0, 1, 1, 0, 0, "", "Germanium", { "Germanium", "Silicon" } },
            { "fuzzBlend",    "Fuzz Blend",           F, 0, 1, 0, 0, 1.0f, "%", "100%", {} },
            { "tremOn",       "Tremolo On",           S, 0, 1, 1, 0, 0, "", "Off", {} },
            { "tremRate",     "Tremolo Rate",         F, 0.5f, 12, 0.01f, std::sqrt (6.0f), 4.5f, "Hz", "4.5 Hz", {} },
            { "tremDepth",    "Tremolo Depth",        F, 0, 1, 0, 0, 0.6f, "%", "60%", {} },
            { "tremShape",    "Tremolo Shape",        C, 0, 1, 1, 0, 0, "", "Sine", { "Sine", "Square" } },
            { "echoOn",       "Echo On",              S, 0, 1, 1, 0, 0, "", "Off", {} },
            { "echoTime",     "Echo Time",            F, 40, 1000, 1, 250, 320, "ms", "320 ms", {} },
            { "echoRepeats",  "Echo Repeats",         F, 0, 1, 0, 0, 0.35f, "%", "35%", {} },
            { "echoMix",      "Echo Mix",             F, 0, 1, 0, 0, 0.35f, "%", "35%", {} },
            { "verbOn",       "Reverb On",            S, 0, 1, 1, 0, 0, "", "Off", {} },
            { "verbDecay",    "Reverb Decay",         F, 0, 1, 0, 0, 0.45f, "%", "45%", {} },
            { "verbMix",      "Reverb Mix",           F, 0, 1, 0, 0, 0.22f, "%", "22%", {} },
            { "verbType",     "Reverb Type",          C, 0, 1, 1, 0, 0, "", "Spring", { "Spring", "Plate" } },
            { "filterMode",   "Filter Mode (legacy)", C, 0, 1, 1, 0, 0, "", "Low Pass", { "Low Pass", "High Pass" } },
            { "lowPass",      "Low Pass",             F, 400, 20000, 1, std::sqrt (8000000.0f), 20000, "Hz", "20.0 kHz", {} },
            { "highPass",     "High Pass",            F, 20, 1500, 1, std::sqrt (30000.0f), 20, "Hz", "20 Hz", {} },
            { "tone",         "Tone",                 F, -1, 1, 0, 0, 0, "", "Flat", {} },
            { "wear",         "Wear",                 F, 0, 1, 0, 0, 0, "%", "0%", {} },
            { "volume",       "Volume",               F, -24, 12, 0, 0, 0, "dB", "0.0 dB", {} },
            { "bypass",       "Bypass",               S, 0, 1, 1, 0, 0, "", "Off", {} },
            { "tremSync",     "Tremolo Sync",         S, 0, 1, 1, 0, 0, "", "Off", {} },
            { "tremDiv",      "Tremolo Note",         C, 0, 12, 1, 0, 5, "", "1/8", noteNames },
            { "echoSync",     "Echo Sync",            S, 0, 1, 1, 0, 0, "", "Off", {} },
            { "echoDiv",      "Echo Note",            C, 0, 12, 1, 0, 7, "", "1/8D", noteNames },
            { "echoStereo",   "Echo Stereo",          C, 0, 2, 1, 0, 0, "", "Classic", { "Classic", "Wide", "Ping-Pong" } },
            { "ttRpm",        "Record Speed",         C, 0, 2, 1, 0, 0, "", "33 1/3 RPM", { "33 1/3 RPM", "45 RPM", "78 RPM" } },
            { "ttPitch",      "Pitch",                F, -8, 8, 0.01f, 0, 0, "%", "0.0%", {} },
            { "fuzzTone",     "Fuzz Tone",            F, 0, 1, 0, 0, 0.5f, "", "Flat", {} },
            { "tremStereo",   "Tremolo Stereo",       F, 0, 1, 0, 0, 0, "%", "0%", {} },
            { "verbTone",     "Reverb Tone",          F, 0, 1, 0, 0, 0.5f, "", "Flat", {} },
            { "fuzzOctave",   "Fuzz Octave",          S, 0, 1, 1, 0, 0, "", "Off", {} },
            { "tremHarmonic", "Tremolo Harmonic",     S, 0, 1, 1, 0, 0, "", "Off", {} },
            { "echoHold",     "Echo Hold",            S, 0, 1, 1, 0, 0, "", "Off", {} },
            { "verbPreDelay", "Reverb Pre-Delay",     S, 0, 1, 1, 0, 0, "", "Off", {} },
        };

        return rows;
    }
}

TEST (ParameterLayout, ThirtySevenParametersInOrderWithTheirAttributes)
{
    ParameterTreeHost host;
    const auto& parameters = host.getParameters();
    const auto& table = layoutTable();
    // The sizes are asserted first because the loop uses one index for the table, the host's list
    // and ParamIDs::all.
    ASSERT_EQ (parameters.size(), 37);
    ASSERT_EQ (table.size(), 37u);
    ASSERT_EQ (ParamIDs::count, 37);

    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& row = table[i];
        SCOPED_TRACE (row.id);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) i]);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getParameterID(), juce::String (row.id));
        EXPECT_STREQ (ParamIDs::all[i], row.id);
        EXPECT_EQ (parameter->getVersionHint(), 0);
        EXPECT_EQ (parameter->getName (100), juce::String (row.name));
        EXPECT_EQ (parameter->getLabel(), juce::String (row.label));
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());

        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);
        EXPECT_FLOAT_EQ (range.interval, row.interval);

        switch (row.kind)
        {
            case Kind::switchKind:  EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter), nullptr); break;
            case Kind::floatKind:   EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameter), nullptr); break;
            case Kind::choiceKind:
            {
                auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter);
                ASSERT_NE (choice, nullptr);
                ASSERT_EQ ((size_t) choice->choices.size(), row.choices.size());
                for (size_t c = 0; c < row.choices.size(); ++c)
                    EXPECT_EQ (choice->choices[(int) c], juce::String (row.choices[c]));
                break;
            }
        }

        if (row.kind == Kind::floatKind)
        {
            // The range itself does not snap to its interval, so the middle of the rate range is
            // 2.449 and not 2.45. Linear rows hold 0 here and must show a skew of 1 instead.
            if (row.centre > 0.0f)
                EXPECT_NEAR (range.convertFrom0to1 (0.5f), row.centre, row.centre * 1.0e-5f);
            else
                EXPECT_FLOAT_EQ (range.skew, 1.0f);

            EXPECT_FALSE (range.symmetricSkew);
        }

        // The default is held normalised, so it goes back through the range. The tolerance grows
        // with the value: 0.2 for 20000, but 0.00001 for values up to 1.
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getDefaultValue()), row.defaultValue,
                     1.0e-5f * std::max (1.0f, std::abs (row.defaultValue)));
        EXPECT_EQ (parameter->getCurrentValueAsText(), juce::String (row.defaultText));
    }
}

TEST (ParameterLayout, LogRangePutsTheGeometricMeanAtTheMiddle)
{
    struct Case { float min, max, interval; };
    for (const auto& c : { Case { 0.5f, 12.0f, 0.01f }, Case { 400.0f, 20000.0f, 1.0f }, Case { 20.0f, 1500.0f, 1.0f } })
    {
        const auto range = makeLogRange (c.min, c.max, c.interval);
        const auto centre = std::sqrt ((double) c.min * c.max);
        EXPECT_NEAR (range.convertFrom0to1 (0.5f), centre, centre * 1.0e-5);
        EXPECT_FLOAT_EQ (range.start, c.min);
        EXPECT_FLOAT_EQ (range.end, c.max);
        EXPECT_FLOAT_EQ (range.interval, c.interval);
        // Equal knob travel gives equal frequency ratios on both halves.
        EXPECT_NEAR (range.convertFrom0to1 (1.0f) / centre, centre / range.convertFrom0to1 (0.0f), 1.0e-3);
    }
}

//==============================================================================
namespace
{
    struct TextCase { float value; const char* text; };

    // The second argument passed is 3, shorter than texts such as "100%" and "-24.0 dB", so the
    // functions must not cut their text to it.
    void expectTexts (juce::String (*function) (float, int), std::initializer_list<TextCase> cases)
    {
        for (const auto& c : cases)
            EXPECT_EQ (function (c.value, 3), juce::String (c.text)) << "value " << c.value;
    }

    struct ParseCase { const char* text; float value; };

    void expectValues (float (*function) (const juce::String&), std::initializer_list<ParseCase> cases)
    {
        for (const auto& c : cases)
            EXPECT_FLOAT_EQ (function (c.text), c.value) << "text '" << c.text << "'";
    }
}

TEST (ValueToText, Percent)
{
    // The halves show the rounding: 0.5 goes to 0 and 1.5 to 2, as rounding to the even neighbour
    // gives.
    expectTexts (percentToText, { { 0.8f, "80%" }, { 0.0f, "0%" }, { 1.0f, "100%" }, { 0.35f, "35%" },
                                  { 0.005f, "0%" }, { 0.015f, "2%" }, { 0.2249f, "22%" } });
}

TEST (ValueToText, Rate)
{
    expectTexts (rateToText, { { 4.5f, "4.5 Hz" }, { 0.5f, "0.5 Hz" }, { 12.0f, "12.0 Hz" }, { 2.449f, "2.4 Hz" } });
}

TEST (ValueToText, EchoTime)
{
    expectTexts (echoTimeToText, { { 320.0f, "320 ms" }, { 40.0f, "40 ms" }, { 1000.0f, "1000 ms" }, { 249.6f, "250 ms" } });
}

TEST (ValueToText, Volume)
{
    expectTexts (volumeToText, { { -24.0f, "-24.0 dB" }, { 0.0f, "0.0 dB" }, { 12.0f, "12.0 dB" }, { -3.26f, "-3.3 dB" } });
}

TEST (ValueToText, Frequency)
{
    // Below 1000 Hz whole hertz, then kilohertz with two decimals, and with one from 10000. The
    // format follows the value before rounding, so 9999 reads "10.00 kHz" and 10000 reads "10.0
    // kHz".
    expectTexts (frequencyToText, { { 20.0f, "20 Hz" }, { 999.0f, "999 Hz" }, { 1000.0f, "1.00 kHz" },
                                    { 2828.0f, "2.83 kHz" }, { 9999.0f, "10.00 kHz" }, { 10000.0f, "10.0 kHz" },
                                    { 20000.0f, "20.0 kHz" } });
}

TEST (ValueToText, Pitch)
{
    // The sign follows the rounded value: -0.04 rounds to zero and shows no minus, 0.049 shows no
    // plus, while 2.5 gets one.
    expectTexts (pitchToText, { { 0.0f, "0.0%" }, { -0.04f, "0.0%" }, { 0.049f, "0.0%" }, { 2.5f, "+2.5%" },
                                { -8.0f, "-8.0%" }, { 8.0f, "+8.0%" } });
}

TEST (ValueToText, MasterTone)
{
    // The distance from 0 is the percentage. 0.004 would be 0.4%, which rounds to zero and so
    // reads Flat.
    expectTexts (masterToneToText, { { 0.0f, "Flat" }, { 0.004f, "Flat" }, { -0.25f, "Dark 25%" },
                                     { 1.0f, "Bright 100%" }, { -1.0f, "Dark 100%" } });
}

TEST (ValueToText, ModuleTone)
{
    // Here the middle is 0.5 and the distance from it counts double: 0.6 is 0.1 above, so 20%.
    expectTexts (moduleToneToText, { { 0.5f, "Flat" }, { 0.0f, "Dark 100%" }, { 1.0f, "Bright 100%" },
                                     { 0.25f, "Dark 50%" }, { 0.6f, "Bright 20%" } });
}

TEST (TextToValue, Percent)
{
    // Results are held to 0 to 1, and text without a number gives 0. Fractions survive: "12.5 %"
    // is 0.125.
    expectValues (textToPercent, { { "35%", 0.35f }, { "150", 1.0f }, { "-20", 0.0f }, { "abc", 0.0f },
                                   { "12.5 %", 0.125f }, { "", 0.0f } });
}

TEST (TextToValue, Pitch)
{
    expectValues (textToPitch, { { "+3.2%", 3.2f }, { "-12", -8.0f }, { "no digits", 0.0f }, { "12", 8.0f },
                                 { "-2.5 %", -2.5f } });
}

TEST (TextToValue, Frequency)
{
    // A k in either case multiplies by 1000, a space inside the number is skipped and a minus sign
    // is dropped. The result is not held to a filter's range: "Hz" gives 0, below the start of
    // both.
    expectValues (textToFrequency, { { "2.5 kHz", 2500.0f }, { "2.5K", 2500.0f }, { "850 Hz", 850.0f },
                                     { "-300", 300.0f }, { "1 500 Hz", 1500.0f }, { "Hz", 0.0f } });
}

TEST (TextToValue, MasterTone)
{
    // "dark" in either case, before or after the number, makes it negative; without a word the
    // sign decides. The result is held to -1 to 1, so 250 gives 1.
    expectValues (textToMasterTone, { { "FLAT", 0.0f }, { "Dark 40%", -0.4f }, { "40 dark", -0.4f },
                                      { "-40", -0.4f }, { "  -40", -0.4f }, { "Bright 40%", 0.4f },
                                      { "40", 0.4f }, { "250", 1.0f }, { "dark 300", -1.0f }, { "abc", 0.0f } });
}

TEST (TextToValue, ModuleTone)
{
    // The same reading as the master tone, mapped by 0.5 + tone / 2: "Dark 40%" is -0.4 and gives
    // 0.3. Text without a number lands in the middle, at 0.5, not at 0.
    expectValues (textToModuleTone, { { "Dark 40%", 0.3f }, { "Bright 40%", 0.7f }, { "Flat", 0.5f },
                                      { "300", 1.0f }, { "-40", 0.3f }, { "dark 300", 0.0f }, { "abc", 0.5f } });
}

TEST (TextToValue, NonFiniteTextCountsAsNoNumber)
{
    expectValues (textToFiniteNumber, { { "nan", 0.0f }, { "inf", 0.0f }, { "-inf", 0.0f }, { "NaN", 0.0f },
                                        { "4.5", 4.5f }, { "-24", -24.0f }, { "320 ms", 320.0f } });

    // An overlong digit string is too large to be finite and counts as no number too.
    const auto huge = juce::String::repeatedString ("9", 400);
    // Four hundred nines exceed the largest double, about 1.8e308.
    EXPECT_FLOAT_EQ (textToFrequency (huge), 0.0f);
    // The factor of 1000 for the k must not bring back a number that was refused.
    EXPECT_FLOAT_EQ (textToFrequency (huge + "k"), 0.0f);
    EXPECT_FLOAT_EQ (textToPercent (huge), 0.0f);
}

TEST (TextToValue, HostTypedNonFiniteTextGivesAFiniteNormalisedValue)
{
    ParameterTreeHost host;

    for (const auto* id : { ParamIDs::tremRate, ParamIDs::echoTime, ParamIDs::volume, ParamIDs::lowPass, ParamIDs::highPass, ParamIDs::tone, ParamIDs::ttPitch, ParamIDs::fuzz })
    {
        auto* parameter = host.apvts.getParameter (id);
        ASSERT_NE (parameter, nullptr);
        // What a parameter makes of text without a number depends on its range, so the loop
        // compares with this result rather than with one constant.
        const auto noNumber = parameter->getValueForText ("abc");

        for (const auto* text : { "nan", "inf", "-inf", "NAN" })
        {
            const auto normalised = parameter->getValueForText (text);
            EXPECT_TRUE (std::isfinite (normalised)) << id << " '" << text << "'";
            EXPECT_FLOAT_EQ (normalised, noNumber) << id << " '" << text << "'";
        }
    }

    // Ordinary typed numbers still land where they should.
    EXPECT_FLOAT_EQ (host.apvts.getParameter (ParamIDs::volume)->getValueForText ("-24"), 0.0f);
    // The text goes to a normalised value and back; the tolerance is half a step, since this range
    // moves in steps of 1 ms.
    EXPECT_NEAR (host.apvts.getParameterRange (ParamIDs::echoTime).convertFrom0to1 (
                     host.apvts.getParameter (ParamIDs::echoTime)->getValueForText ("250")), 250.0f, 0.5f);
}

TEST (NoteDivisions, LookupRoundsAndClamps)
{
    struct Case { float index; float beats; };
    // The index is rounded and held to 0 to 12: 7.4 becomes 7 and gives 0.75 beats, 8.6 becomes 9
    // and gives 4/3, and -3 and 40 end at 0.125 and 4. A beat is a quarter note.
    for (const auto& c : { Case { -3.0f, 0.125f }, Case { 5.0f, 0.5f }, Case { 7.4f, 0.75f }, Case { 40.0f, 4.0f },
                           Case { 0.0f, 0.125f }, Case { 1.0f, 1.0f / 6.0f }, Case { 8.6f, 4.0f / 3.0f },
                           Case { 12.0f, 4.0f }, Case { 10.0f, 1.5f } })
        EXPECT_FLOAT_EQ (noteDivisionToBeats (c.index), c.beats) << "index " << c.index;

    // The names must stand in the order the lookup uses, or a choice would show one length and
    // give another.
    const auto names = makeNoteDivisionNames();
    ASSERT_EQ ((size_t) names.size(), noteNames.size());
    for (size_t i = 0; i < noteNames.size(); ++i)
        EXPECT_EQ (names[(int) i], juce::String (noteNames[i]));
}

/*
 * Holds the built-in sounds as a constant table of parameter IDs and plain values. One function
 * writes the rows out and the other builds them once and hands out a reference to the same table
 * on each call. Nothing here touches a parameter: the caller has to reset the unlisted ones and
 * set the listed ones. The IDs are matched only as text, so they must agree with those that
 * createParameterLayout registers, and the compiler cannot notice a misspelt one.
 */
#include "FactoryPresets.h"

// Rows rely on the parameter defaults. The empty first row is the default sound, and because
// "fuzzOn" defaults to on, a row without fuzz has to set it to 0 explicitly. A choice value is a
// position in its list, so "echoStereo" 2 means Ping-Pong and "verbType" 1 means Plate; reordering
// such a list changes these sounds. The names and IDs are string literals, so copying a row copies
// pointers that stay valid.
static std::vector<FactoryPreset> makeFactoryPresets()
{
    // Choice parameters hold their choice index, switches 0 or 1, everything else
    // its plain value in the parameter's own units.
    return {
        { "Varn Standard", {} },
        { "Think For Yourself", { { "fuzzOn", 1.0f }, { "fuzz", 0.85f }, { "fuzzBlend", 0.75f }, { "verbOn", 0.0f },
                                  { "filterMode", 0.0f }, { "lowPass", 4500.0f }, { "tone", -0.3f } } },
        { "Riff '65", { { "fuzzOn", 1.0f }, { "fuzz", 0.95f }, { "fuzzType", 0.0f }, { "tone", 0.25f },
                        { "verbOn", 1.0f }, { "verbDecay", 0.3f }, { "verbMix", 0.15f } } },
        { "Surf Spring", { { "fuzzOn", 0.0f }, { "verbOn", 1.0f }, { "verbType", 0.0f }, { "verbDecay", 0.7f },
                           { "verbMix", 0.55f }, { "tone", 0.35f } } },
        { "Slapback '62", { { "fuzzOn", 0.0f }, { "echoOn", 1.0f }, { "echoTime", 105.0f }, { "echoRepeats", 0.12f },
                            { "echoMix", 0.45f }, { "verbOn", 1.0f }, { "verbMix", 0.12f } } },
        { "Crimson Tremolo", { { "fuzzOn", 0.0f }, { "tremOn", 1.0f }, { "tremRate", 5.8f }, { "tremDepth", 0.85f },
                               { "tremShape", 1.0f }, { "verbOn", 1.0f }, { "verbDecay", 0.55f }, { "verbMix", 0.3f } } },
        { "Bayou Shimmer", { { "fuzzOn", 0.0f }, { "tremOn", 1.0f }, { "tremRate", 3.2f }, { "tremDepth", 0.55f },
                             { "tremShape", 0.0f }, { "verbOn", 1.0f }, { "verbMix", 0.35f } } },
        { "Studio Plate", { { "fuzzOn", 0.0f }, { "verbOn", 1.0f }, { "verbType", 1.0f }, { "verbDecay", 0.55f },
                            { "verbMix", 0.35f }, { "echoOn", 1.0f }, { "echoTime", 130.0f }, { "echoRepeats", 0.0f },
                            { "echoMix", 0.25f } } },
        { "Psych '67", { { "fuzzOn", 1.0f }, { "fuzz", 0.9f }, { "fuzzType", 1.0f }, { "fuzzBlend", 0.85f },
                         { "tremOn", 1.0f }, { "tremRate", 6.5f }, { "tremDepth", 0.4f }, { "echoOn", 1.0f },
                         { "echoTime", 380.0f }, { "echoRepeats", 0.55f }, { "echoMix", 0.4f }, { "verbOn", 1.0f },
                         { "verbType", 1.0f }, { "verbDecay", 0.75f }, { "verbMix", 0.35f }, { "wear", 0.2f } } },
        { "Runaway Tape", { { "fuzzOn", 0.0f }, { "echoOn", 1.0f }, { "echoTime", 520.0f }, { "echoRepeats", 0.8f },
                            { "echoMix", 0.5f }, { "verbOn", 1.0f }, { "verbMix", 0.2f }, { "wear", 0.3f } } },
        { "Worn 45", { { "fuzzOn", 0.0f }, { "verbOn", 1.0f }, { "verbMix", 0.18f }, { "wear", 0.7f },
                       { "filterMode", 1.0f }, { "highPass", 140.0f }, { "volume", 3.0f } } },
        { "AM Radio", { { "fuzzOn", 1.0f }, { "fuzz", 0.45f }, { "fuzzBlend", 0.6f }, { "verbOn", 0.0f },
                        { "filterMode", 1.0f }, { "highPass", 320.0f }, { "tone", 0.4f }, { "wear", 0.45f },
                        { "volume", 8.0f } } },
        { "Dotted Eighths", { { "fuzzOn", 0.0f }, { "echoOn", 1.0f }, { "echoSync", 1.0f }, { "echoDiv", 7.0f },
                              { "echoRepeats", 0.45f }, { "echoMix", 0.4f }, { "echoStereo", 1.0f }, { "verbOn", 1.0f },
                              { "verbType", 1.0f }, { "verbMix", 0.2f } } },
        { "Ping-Pong Paisley", { { "fuzzOn", 1.0f }, { "fuzz", 0.75f }, { "fuzzType", 1.0f }, { "fuzzBlend", 0.8f },
                                 { "tremOn", 1.0f }, { "tremSync", 1.0f }, { "tremDiv", 2.0f }, { "tremDepth", 0.5f },
                                 { "echoOn", 1.0f }, { "echoSync", 1.0f }, { "echoDiv", 8.0f }, { "echoRepeats", 0.5f },
                                 { "echoMix", 0.4f }, { "echoStereo", 2.0f }, { "verbOn", 1.0f }, { "verbDecay", 0.6f },
                                 { "verbMix", 0.25f }, { "wear", 0.15f } } },
    };
}

// Row order is part of the contract: inserting or moving a row shifts the index of those after it,
// so an index kept elsewhere would then select another sound.
const std::vector<FactoryPreset>& getFactoryPresetTable()
{
    // A function-local static: initialised once, even if two threads ask first.
    static const std::vector<FactoryPreset> table = makeFactoryPresets();
    // The first call allocates while it builds the rows; later calls only return the reference.
    // Pointers to rows stay valid until exit because the vector is const and never grows.
    return table;
}

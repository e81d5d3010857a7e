/*
 * Holds the built-in sounds as a constant table and hands out one shared instance of it. The first
 * request runs the builder, which turns the literal rows into vectors, and later requests return
 * the same object without building again. The code only stores the pairs: it neither looks up an
 * ID nor checks a value against a range, so a wrong ID or an out-of-range number passes through
 * here unnoticed.
 */
#include "FactoryPresets.h"
#include "ParameterIDs.h"

// Row order is part of the data, because the position is the index: Psych '67 is row 8, and a row
// inserted near the top would move it to 9 and put Studio Plate at 8, so stored program numbers
// would select other sounds. Adding at the end keeps the existing numbers. A row also depends on
// the defaults of what it omits: Surf Spring says nothing about echoOn, and the empty first row is
// nothing but defaults, so changing a default changes these sounds too. Names and IDs are kept as
// bare pointers, so their characters must outlive the table, as string literals do.
static std::vector<FactoryPreset> makeFactoryPresets()
{
    // Choice parameters hold their choice index, switches 0 or 1, everything else
    // its plain value in the parameter's own units.
    return {
        { "Varn Standard", {} },
        { "Think For Yourself", { { ParamIDs::fuzzOn, 1.0f }, { ParamIDs::fuzz, 0.85f }, { ParamIDs::fuzzBlend, 0.75f }, { ParamIDs::verbOn, 0.0f },
                                  { ParamIDs::filterMode, 0.0f }, { ParamIDs::lowPass, 4500.0f }, { ParamIDs::tone, -0.3f } } },
        { "Riff '65", { { ParamIDs::fuzzOn, 1.0f }, { ParamIDs::fuzz, 0.95f }, { ParamIDs::fuzzType, 0.0f }, { ParamIDs::tone, 0.25f },
                        { ParamIDs::verbOn, 1.0f }, { ParamIDs::verbDecay, 0.3f }, { ParamIDs::verbMix, 0.15f } } },
        { "Surf Spring", { { ParamIDs::fuzzOn, 0.0f }, { ParamIDs::verbOn, 1.0f }, { ParamIDs::verbType, 0.0f }, { ParamIDs::verbDecay, 0.7f },
                           { ParamIDs::verbMix, 0.55f }, { ParamIDs::tone, 0.35f } } },
        { "Slapback '62", { { ParamIDs::fuzzOn, 0.0f }, { ParamIDs::echoOn, 1.0f }, { ParamIDs::echoTime, 105.0f }, { ParamIDs::echoRepeats, 0.12f },
                            { ParamIDs::echoMix, 0.45f }, { ParamIDs::verbOn, 1.0f }, { ParamIDs::verbMix, 0.12f } } },
        { "Crimson Tremolo", { { ParamIDs::fuzzOn, 0.0f }, { ParamIDs::tremOn, 1.0f }, { ParamIDs::tremRate, 5.8f }, { ParamIDs::tremDepth, 0.85f },
                               { ParamIDs::tremShape, 1.0f }, { ParamIDs::verbOn, 1.0f }, { ParamIDs::verbDecay, 0.55f }, { ParamIDs::verbMix, 0.3f } } },
        { "Bayou Shimmer", { { ParamIDs::fuzzOn, 0.0f }, { ParamIDs::tremOn, 1.0f }, { ParamIDs::tremRate, 3.2f }, { ParamIDs::tremDepth, 0.55f },
                             { ParamIDs::tremShape, 0.0f }, { ParamIDs::verbOn, 1.0f }, { ParamIDs::verbMix, 0.35f } } },
        { "Studio Plate", { { ParamIDs::fuzzOn, 0.0f }, { ParamIDs::verbOn, 1.0f }, { ParamIDs::verbType, 1.0f }, { ParamIDs::verbDecay, 0.55f },
                            { ParamIDs::verbMix, 0.35f }, { ParamIDs::echoOn, 1.0f }, { ParamIDs::echoTime, 130.0f }, { ParamIDs::echoRepeats, 0.0f },
                            { ParamIDs::echoMix, 0.25f } } },
        { "Psych '67", { { ParamIDs::fuzzOn, 1.0f }, { ParamIDs::fuzz, 0.9f }, { ParamIDs::fuzzType, 1.0f }, { ParamIDs::fuzzBlend, 0.85f },
                         { ParamIDs::tremOn, 1.0f }, { ParamIDs::tremRate, 6.5f }, { ParamIDs::tremDepth, 0.4f }, { ParamIDs::echoOn, 1.0f },
                         { ParamIDs::echoTime, 380.0f }, { ParamIDs::echoRepeats, 0.55f }, { ParamIDs::echoMix, 0.4f }, { ParamIDs::verbOn, 1.0f },
                         { ParamIDs::verbType, 1.0f }, { ParamIDs::verbDecay, 0.75f }, { ParamIDs::verbMix, 0.35f }, { ParamIDs::wear, 0.2f } } },
        { "Runaway Tape", { { ParamIDs::fuzzOn, 0.0f }, { ParamIDs::echoOn, 1.0f }, { ParamIDs::echoTime, 520.0f }, { ParamIDs::echoRepeats, 0.8f },
                            { ParamIDs::echoMix, 0.5f }, { ParamIDs::verbOn, 1.0f }, { ParamIDs::verbMix, 0.2f }, { ParamIDs::wear, 0.3f } } },
        { "Worn 45", { { ParamIDs::fuzzOn, 0.0f }, { ParamIDs::verbOn, 1.0f }, { ParamIDs::verbMix, 0.18f }, { ParamIDs::wear, 0.7f },
                       { ParamIDs::filterMode, 1.0f }, { ParamIDs::highPass, 140.0f }, { ParamIDs::volume, 3.0f } } },
        { "AM Radio", { { ParamIDs::fuzzOn, 1.0f }, { ParamIDs::fuzz, 0.45f }, { ParamIDs::fuzzBlend, 0.6f }, { ParamIDs::verbOn, 0.0f },
                        { ParamIDs::filterMode, 1.0f }, { ParamIDs::highPass, 320.0f }, { ParamIDs::tone, 0.4f }, { ParamIDs::wear, 0.45f },
                        { ParamIDs::volume, 8.0f } } },
        { "Dotted Eighths", { { ParamIDs::fuzzOn, 0.0f }, { ParamIDs::echoOn, 1.0f }, { ParamIDs::echoSync, 1.0f }, { ParamIDs::echoDiv, 7.0f },
                              { ParamIDs::echoRepeats, 0.45f }, { ParamIDs::echoMix, 0.4f }, { ParamIDs::echoStereo, 1.0f }, { ParamIDs::verbOn, 1.0f },
                              { ParamIDs::verbType, 1.0f }, { ParamIDs::verbMix, 0.2f } } },
        { "Ping-Pong Paisley", { { ParamIDs::fuzzOn, 1.0f }, { ParamIDs::fuzz, 0.75f }, { ParamIDs::fuzzType, 1.0f }, { ParamIDs::fuzzBlend, 0.8f },
                                 { ParamIDs::tremOn, 1.0f }, { ParamIDs::tremSync, 1.0f }, { ParamIDs::tremDiv, 2.0f }, { ParamIDs::tremDepth, 0.5f },
                                 { ParamIDs::echoOn, 1.0f }, { ParamIDs::echoSync, 1.0f }, { ParamIDs::echoDiv, 8.0f }, { ParamIDs::echoRepeats, 0.5f },
                                 { ParamIDs::echoMix, 0.4f }, { ParamIDs::echoStereo, 2.0f }, { ParamIDs::verbOn, 1.0f }, { ParamIDs::verbDecay, 0.6f },
                                 { ParamIDs::verbMix, 0.25f }, { ParamIDs::wear, 0.15f } } },
    };
}

// The first call allocates the table and its rows, and a second thread arriving meanwhile waits
// until that is done. A caller that must not block or allocate, such as an audio callback,
// therefore needs the table to have been requested earlier from another thread.
const std::vector<FactoryPreset>& getFactoryPresetTable()
{
    // A function-local static: initialised once, even if two threads ask first.
    static const std::vector<FactoryPreset> table = makeFactoryPresets();
    // Returned by reference, so callers should bind it to a const reference: a plain auto would
    // copy the rows and their value vectors. References and pointers into the rows stay valid
    // until static destruction, since the table is never resized.
    return table;
}

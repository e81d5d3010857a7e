#pragma once

/** The 37 parameter IDs, in the parameter tree's order (also the host's parameter order and
    the order of the "PARAM" elements in user preset files). Code names a parameter only
    through these constants, so a misspelt ID fails to compile instead of reading nothing.
    The strings themselves are part of saved state and preset files: never change one. */
namespace ParamIDs
{
    inline constexpr const char* fuzzOn       = "fuzzOn";
    inline constexpr const char* fuzz         = "fuzz";
    inline constexpr const char* fuzzType     = "fuzzType";
    inline constexpr const char* fuzzBlend    = "fuzzBlend";
    inline constexpr const char* tremOn       = "tremOn";
    inline constexpr const char* tremRate     = "tremRate";
    inline constexpr const char* tremDepth    = "tremDepth";
    inline constexpr const char* tremShape    = "tremShape";
    inline constexpr const char* echoOn       = "echoOn";
    inline constexpr const char* echoTime     = "echoTime";
    inline constexpr const char* echoRepeats  = "echoRepeats";
    inline constexpr const char* echoMix      = "echoMix";
    inline constexpr const char* verbOn       = "verbOn";
    inline constexpr const char* verbDecay    = "verbDecay";
    inline constexpr const char* verbMix      = "verbMix";
    inline constexpr const char* verbType     = "verbType";
    inline constexpr const char* filterMode   = "filterMode";
    inline constexpr const char* lowPass      = "lowPass";
    inline constexpr const char* highPass     = "highPass";
    inline constexpr const char* tone         = "tone";
    inline constexpr const char* wear         = "wear";
    inline constexpr const char* volume       = "volume";
    inline constexpr const char* bypass       = "bypass";
    inline constexpr const char* tremSync     = "tremSync";
    inline constexpr const char* tremDiv      = "tremDiv";
    inline constexpr const char* echoSync     = "echoSync";
    inline constexpr const char* echoDiv      = "echoDiv";
    inline constexpr const char* echoStereo   = "echoStereo";
    inline constexpr const char* ttRpm        = "ttRpm";
    inline constexpr const char* ttPitch      = "ttPitch";
    inline constexpr const char* fuzzTone     = "fuzzTone";
    inline constexpr const char* tremStereo   = "tremStereo";
    inline constexpr const char* verbTone     = "verbTone";
    inline constexpr const char* fuzzOctave   = "fuzzOctave";
    inline constexpr const char* tremHarmonic = "tremHarmonic";
    inline constexpr const char* echoHold     = "echoHold";
    inline constexpr const char* verbPreDelay = "verbPreDelay";

    /** Every ID in the tree's order. */
    inline constexpr const char* all[] =
    {
        fuzzOn, fuzz, fuzzType, fuzzBlend, tremOn, tremRate, tremDepth, tremShape,
        echoOn, echoTime, echoRepeats, echoMix, verbOn, verbDecay, verbMix, verbType,
        filterMode, lowPass, highPass, tone, wear, volume, bypass, tremSync, tremDiv,
        echoSync, echoDiv, echoStereo, ttRpm, ttPitch, fuzzTone, tremStereo, verbTone,
        fuzzOctave, tremHarmonic, echoHold, verbPreDelay
    };

    inline constexpr int count = (int) (sizeof (all) / sizeof (all[0]));
    static_assert (count == 37);
}

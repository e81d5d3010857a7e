#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ParameterIDs.h"

#include <memory>

/** One tempo-sync note value: the label the host and the editor show, and its length in
    quarter notes. */
struct NoteDivision
{
    const char* label;
    float beats;
};

/** The tempo-sync note values that "tremDiv" and "echoDiv" list, shortest first. The
    order is part of saved state and presets, so rows are never reordered. */
inline constexpr NoteDivision noteDivisions[] =
{
    { "1/32",  0.125f },
    { "1/16T", 1.0f / 6.0f },
    { "1/16",  0.25f },
    { "1/8T",  1.0f / 3.0f },
    { "1/16D", 0.375f },
    { "1/8",   0.5f },
    { "1/4T",  2.0f / 3.0f },
    { "1/8D",  0.75f },
    { "1/4",   1.0f },
    { "1/2T",  4.0f / 3.0f },
    { "1/4D",  1.5f },
    { "1/2",   2.0f },
    { "1/1",   4.0f },
};

inline constexpr int numNoteDivisions = (int) (sizeof (noteDivisions) / sizeof (noteDivisions[0]));

/** Builds the 37 host parameters in their fixed order (the host's parameter order and the
    order of preset files). Called once, by the processor's constructor. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** The labels of noteDivisions in table order, for the two note choice parameters. */
juce::StringArray makeNoteDivisionNames();

/** Length in quarter notes of the note division at the given choice index; the index is
    rounded to the nearest integer and out-of-range indices give the nearer end of the table.
    Real-time safe. */
float noteDivisionToBeats (float index) noexcept;

/** A range from min to max whose normalised middle lies at the geometric mean sqrt (min * max),
    so a knob sweeps frequencies evenly by ear. */
juce::NormalisableRange<float> makeLogRange (float min, float max, float interval);

/** A 0..1 parameter shown in percent. */
std::unique_ptr<juce::AudioParameterFloat> makePercentParameter (const juce::String& id, const juce::String& name,
                                                                 float defaultValue);

/** A 0..1 module tone control, 0.5 being flat. */
std::unique_ptr<juce::AudioParameterFloat> makeToneParameter (const juce::String& id, const juce::String& name);

//==============================================================================
// Value-to-text functions: plain value in, display text out. The maximum length is ignored
// (hosts get the whole text). Pure; callable from any thread.
juce::String percentToText (float value, int maximumLength);
juce::String rateToText (float value, int maximumLength);
juce::String echoTimeToText (float value, int maximumLength);
juce::String volumeToText (float value, int maximumLength);
juce::String frequencyToText (float value, int maximumLength);
juce::String pitchToText (float value, int maximumLength);
juce::String masterToneToText (float value, int maximumLength);
juce::String moduleToneToText (float value, int maximumLength);

//==============================================================================
// Text-to-value functions: typed text in, plain value out. Text without a readable number
// counts as 0; the framework then snaps the result into the parameter's range.
float textToPercent (const juce::String& text);
float textToPitch (const juce::String& text);
float textToFrequency (const juce::String& text);
float textToMasterTone (const juce::String& text);
float textToModuleTone (const juce::String& text);

/** The framework's plain number reading, except that "nan" and "inf" count as no number
    (0): a non-finite value must never reach a parameter, because a filter or smoother fed
    with one stays broken until the next prepareToPlay. */
float textToFiniteNumber (const juce::String& text);

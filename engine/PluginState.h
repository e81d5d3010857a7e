#pragma once

#include "PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

/*  The processor's saved state: the parameter tree as XML inside the framework's binary
    XML block, with a mark for the independent filters and the preset manager's current
    preset. The processor's getStateInformation and setStateInformation hand over to
    these functions. Message thread (or the host's state thread); the tree's own lock
    guards the copy and the replacement, the audio thread keeps reading the parameters'
    atomic values meanwhile.
*/
namespace PluginState
{
    /** Magic number at the start of the framework's XML state block ("VC2!"). */
    constexpr juce::uint32 blockMagic = 0x21324356;

    /** Writes the whole state into destData (replacing its content). Changes nothing
        in the live processor. */
    void write (juce::AudioProcessorValueTreeState& apvts, const PresetManager& presets,
                juce::MemoryBlock& destData);

    /** The XML inside a state block, or nullptr for anything that is not one: a block of
        8 bytes or less, another magic, a length field of zero or with its top bit set,
        or text that does not parse. A length beyond the block uses the bytes present. */
    std::unique_ptr<juce::XmlElement> parseBlock (const void* data, int sizeInBytes);

    /** Restores parameters and preset from a state block; ignores (and changes nothing
        for) a block that parseBlock refuses or whose root is not the tree's type.
        Afterwards every parameter's normalised value is exactly that of its restored
        value, and the host has been told of each one that changed. State written before
        "dualFilter" existed is migrated. */
    void restore (juce::AudioProcessorValueTreeState& apvts, PresetManager& presets,
                  const void* data, int sizeInBytes);
}

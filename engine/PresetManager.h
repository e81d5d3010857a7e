#pragma once

#include "FactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <vector>

/** One entry of the preset list. */
struct PresetEntry
{
    juce::String name;       // the factory row's name, or the user file's name without extension
    bool isFactory = false;
    int factoryIndex = -1;   // row of the factory table; -1 for a user preset
    juce::String file;       // full path of the user preset file; empty for a factory preset
};

/** Legacy filter migration on an ID-to-plain-value map, changed in place. Before the
    low-pass and high-pass filters were independent, "filterMode" chose which one was
    active; an old high-pass setting gets an open low-pass and every other setting an
    open high-pass. */
void migrateLegacyFilter (std::map<juce::String, float>& values);

/*  The preset list (factory presets, then the user preset files), the current preset,
    and whether the parameters still match it.

    Used only on the message thread (the editor's preset plaque and the host's state and
    program calls); it takes no lock and the audio thread never touches it. Parameters
    change only through the host-notifying set, so the audio thread sees them through
    their atomic values. No operation throws: failures are results and leave the
    manager as it was. "bypass" (the deck's start/stop) is never saved, loaded or
    compared.
*/
class PresetManager
{
public:
    /** Builds the list and makes the first factory preset current without touching any
        parameter: a new processor's defaults are exactly what that preset holds. */
    explicit PresetManager (juce::AudioProcessorValueTreeState& parameterTree);

    static const std::vector<FactoryPreset>& getFactoryPresets();

    /** The folder holding the user preset files; computed, never created here. No folder
        (juce::File()) when the user has no home folder. */
    static juce::File getUserPresetFolder();

    /** Rebuilds the list from the factory table and the preset folder, and finds the
        current entry again by name and kind (none when it has gone). */
    void refreshList();

    /** True when the sticky mark is set or a preset parameter has moved away from the
        snapshot by more than 0.0001 (normalised). Cheap enough to poll: no disk access. */
    bool isModified() const;

    /** Applies entry index to the parameters. False for a bad index or a user file that
        cannot be read as a preset; then nothing changes. */
    bool loadPreset (int index);

    /** Writes the parameters as a user preset file named after the trimmed, legalised
        name and makes it current. False when the name has nothing legal left or the
        file cannot be written. */
    bool saveUserPreset (const juce::String& name);

    /** Throws the current user preset's file away (trash, else delete). Its name stays
        as the current name, shown as an unsaved, modified preset. */
    bool deleteUserPreset();

    /** Adds "presetName", "presetUser" and "presetModified" to a copy of the state. */
    void writeToState (juce::ValueTree& state) const;

    /** Restores the current entry, name and modified mark from a just-restored state. */
    void readFromState (const juce::ValueTree& state);

    std::vector<juce::RangedAudioParameter*> getPresetParameters() const;

    /** First list index with that kind and exactly that name, else -1. */
    int findIndex (const juce::String& name, bool factory) const;

    void takeSnapshot();

    /** The current entry's name, or currentName when no entry is current. */
    juce::String getCurrentDisplayName() const;

    juce::AudioProcessorValueTreeState& apvts;
    std::vector<PresetEntry> entries;
    std::vector<float> snapshot;       // normalised preset-parameter values of the current preset
    int currentIndex = -1;             // -1: no entry is current
    bool currentIsFactory = true;      // finds the current entry again after a rebuild
    bool modifiedFlag = false;         // sticky mark, whatever the parameters: set by a delete or a restored
                                       // state, cleared by a load or a save
    juce::String currentName { "Untitled" };

private:
    bool isValidIndex (int index) const noexcept;
    bool readUserPresetFile (const juce::String& path, std::map<juce::String, float>& values) const;
    std::unique_ptr<juce::XmlElement> createPresetDocument (const juce::String& legalName) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};

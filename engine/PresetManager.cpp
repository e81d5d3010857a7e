/*
 * Lists factory and user presets together, loads, saves and deletes them, and tracks which one is
 * current and whether the parameters have moved away from it. A load gathers plain values by ID in
 * a map, from the factory table or an XML file, and then sets the parameters through the host. The
 * current preset is an index into the list, with a name to show when the index is -1. Whether it
 * is modified comes from a sticky flag and a snapshot of normalised values, so each operation that
 * changes the current preset has to bring index, flag and snapshot into line.
 */
#include "PresetManager.h"
#include "ParameterIDs.h"

#include "SafeXml.h"
#include "../platform/PresetFiles.h"

#include <cmath>

namespace
{
    // The extension and tags are the file format: they are used for both writing and reading, so
    // changing one would hide or refuse the presets users already have.
    const juce::String presetExtension { ".weylan" };
    const juce::String presetRootTag { "WeylanPreset" };
    const juce::String paramTag { "PARAM" };
    // Left out of presets by getPresetParameters: loading one does not switch the bypass, and
    // switching it does not mark a preset as modified.
    const juce::String deckParameterId { ParamIDs::bypass };

    // A preset file comes from outside: a "value" of "nan" or "inf" (which the
    // framework's number reader accepts), or one too large for a float, must not
    // reach a parameter.
    bool isUsableValue (float value) noexcept
    {
        return std::isfinite (value);
    }
}

// Opens the filter that the old mode did not use and leaves the other alone: mode 1 with lowPass
// 800 and highPass 300 becomes 20000 and 300. A missing mode counts as low-pass.
void migrateLegacyFilter (std::map<juce::String, float>& values)
{
    const auto mode = values.find (ParamIDs::filterMode);

    // std::nearbyint rounds halves to even under the default rounding mode, so 0.5
    // still means the old low-pass mode and 1.5 no longer means high-pass.
    if (mode != values.end() && std::nearbyint (mode->second) == 1.0f)
        values[ParamIDs::lowPass] = 20000.0f;
    else
        values[ParamIDs::highPass] = 20.0f;
}

// No preset is loaded here. The first entry is simply taken as current, and the parameters as they
// stand become its baseline.
PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parameterTree)
    : apvts (parameterTree)
{
    refreshList();
    currentIndex = 0;
    takeSnapshot();
}

const std::vector<FactoryPreset>& PresetManager::getFactoryPresets()
{
    return getFactoryPresetTable();
}

juce::File PresetManager::getUserPresetFolder()
{
    const auto base = PresetFiles::getUserApplicationDataFolder();

    if (base == juce::File())
        return {};

    return base.getChildFile ("Audio/Presets/Weylan");
}

// Guards every use of currentIndex, which is -1 when the current preset is not in the list.
bool PresetManager::isValidIndex (int index) const noexcept
{
    return index >= 0 && index < (int) entries.size();
}

juce::String PresetManager::getCurrentDisplayName() const
{
    return isValidIndex (currentIndex) ? entries[(size_t) currentIndex].name : currentName;
}

void PresetManager::refreshList()
{
    // Has to be read before the list is cleared, since the name of a listed preset lives in its
    // entry.
    const auto rememberedName = getCurrentDisplayName();

    entries.clear();

    const auto& factory = getFactoryPresets();

    for (size_t i = 0; i < factory.size(); ++i)
        entries.push_back ({ factory[i].name, true, (int) i, {} });

    for (const auto& file : PresetFiles::findFilesWithExtension (getUserPresetFolder(), presetExtension))
    {
        const auto path = file.getFullPathName();
        entries.push_back ({ PresetFiles::getDisplayName (path), false, -1, path });
    }

    // Positions shift when files come or go, so the current preset is found again by name and
    // kind. An index of -1 is left as it is.
    if (currentIndex >= 0)
        currentIndex = findIndex (rememberedName, currentIsFactory);
}

bool PresetManager::isModified() const
{
    // Needed besides the snapshot: after a modified state is restored, the snapshot equals the
    // restored values and would show no difference.
    if (modifiedFlag)
        return true;

    const auto parameters = getPresetParameters();

    for (size_t i = 0; i < parameters.size(); ++i)
    {
        // A parameter without a baseline counts as a change, and the snapshot is not read past its
        // end.
        if (i >= snapshot.size())
            return true;

        if (std::abs (parameters[i]->getValue() - snapshot[i]) > 0.0001f)
            return true;
    }

    return false;
}

bool PresetManager::readUserPresetFile (const juce::String& path, std::map<juce::String, float>& values) const
{
    // A preset file is a few kilobytes; a file far larger is no preset of ours.
    constexpr size_t maximumPresetFileBytes = 1 << 20;
    const auto xml = SafeXml::parseFile (juce::File (path), maximumPresetFileBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (presetRootTag))
        return false;

    for (auto* child : xml->getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase (paramTag))
            continue;

        const auto id = child->getStringAttribute ("id");
        // A missing "value" reads as 0, which is usable, so it sets 0 and not the default.
        const auto value = (float) child->getDoubleAttribute ("value", 0.0);

        // A later element for the same ID wins, also when it carries nothing usable:
        // the parameter then falls back to its default.
        if (isUsableValue (value))
            values[id] = value;
        else
            values.erase (id);
    }

    // Runs after the loop because it needs the final mode and must overwrite the cutoffs the file
    // gave.
    if (! xml->hasAttribute ("dualFilter"))
        migrateLegacyFilter (values);

    return true;
}

bool PresetManager::loadPreset (int index)
{
    if (! isValidIndex (index))
        return false;

    const auto& entry = entries[(size_t) index];
    std::map<juce::String, float> values;

    // All values are gathered before any parameter is touched, so a file that cannot be read
    // leaves the sound and the current preset unchanged.
    if (entry.isFactory)
    {
        for (const auto& [id, value] : getFactoryPresets()[(size_t) entry.factoryIndex].values)
            values[id] = value;
    }
    else if (! readUserPresetFile (entry.file, values))
    {
        return false;
    }

    for (auto* parameter : getPresetParameters())
    {
        const auto found = values.find (parameter->getParameterID());
        // convertTo0to1 first snaps to the legal range, so a lowPass of 30000 becomes 20000. IDs
        // in the map that match no preset parameter are ignored.
        const auto normalised = found != values.end() ? parameter->convertTo0to1 (found->second)
                                                      : parameter->getDefaultValue();

        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (normalised);
        parameter->endChangeGesture();
    }

    currentIndex = index;
    currentIsFactory = entry.isFactory;
    modifiedFlag = false;
    // Comes after the loop, since it records the values the parameters have just taken.
    takeSnapshot();
    return true;
}

std::unique_ptr<juce::XmlElement> PresetManager::createPresetDocument (const juce::String& legalName) const
{
    auto root = std::make_unique<juce::XmlElement> (presetRootTag);
    root->setAttribute ("name", legalName);
    root->setAttribute ("version", "1.0.0");
    // Tells readUserPresetFile to skip the migration. Without it, a preset saved with filterMode 0
    // and highPass 300 would load with highPass 20.
    root->setAttribute ("dualFilter", "1");

    for (auto* parameter : getPresetParameters())
    {
        // convertFrom0to1 also snaps to the parameter's legal values, so choices are
        // written as their index and switches as 0 or 1.
        const auto plain = parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue()));

        auto* param = root->createNewChildElement (paramTag);
        param->setAttribute ("id", parameter->getParameterID());
        param->setAttribute ("value", (double) plain);
    }

    return root;
}

bool PresetManager::saveUserPreset (const juce::String& name)
{
    // Characters a file name may not hold are removed, so "My/Fuzz" is saved as "MyFuzz"; a name
    // with nothing left is refused.
    const auto legalName = juce::File::createLegalFileName (name.trim());

    if (legalName.isEmpty())
        return false;

    const auto folder = getUserPresetFolder();

    if (folder.createDirectory().failed())
        return false;

    const auto target = PresetFiles::getChildFileInFolder (folder, legalName + presetExtension);

    if (target == juce::File())
        return false;

    // An existing preset of the same name is replaced. Index, flag and snapshot change only once
    // the file is written.
    if (! createPresetDocument (legalName)->writeTo (target))
        return false;

    // The new file needs its entry in the list before findIndex can find it.
    refreshList();
    currentIndex = findIndex (legalName, false);
    currentIsFactory = false;
    modifiedFlag = false;
    takeSnapshot();
    return true;
}

bool PresetManager::deleteUserPreset()
{
    if (! isValidIndex (currentIndex) || entries[(size_t) currentIndex].isFactory)
        return false;

    // A copy, because refreshList clears the entries. The name is kept so that it can still be
    // shown once the index is -1.
    const auto entry = entries[(size_t) currentIndex];
    currentName = entry.name;

    if (! PresetFiles::moveToTrashOrDelete (juce::File (entry.file)))
        return false;

    // Set before refreshList so that it does not search for the deleted preset. The parameters
    // keep their values, which no listed preset holds any more, hence the modified flag.
    currentIndex = -1;
    modifiedFlag = true;
    refreshList();
    return true;
}

void PresetManager::writeToState (juce::ValueTree& state) const
{
    state.setProperty ("presetName", getCurrentDisplayName(), nullptr);
    state.setProperty ("presetUser", isValidIndex (currentIndex) && ! entries[(size_t) currentIndex].isFactory, nullptr);
    state.setProperty ("presetModified", isModified(), nullptr);
}

// Call only after the parameters are restored, as PluginState::restore does: the snapshot takes
// their present values as the baseline. A preset that is no longer listed keeps its name and
// counts as modified.
void PresetManager::readFromState (const juce::ValueTree& state)
{
    refreshList();
    currentName = state.getProperty ("presetName", "Untitled").toString();
    currentIsFactory = ! (bool) state.getProperty ("presetUser", false);
    currentIndex = findIndex (currentName, currentIsFactory);
    modifiedFlag = (bool) state.getProperty ("presetModified", false) || currentIndex == -1;
    takeSnapshot();
}

// The processor's own order is kept, because isModified compares these parameters with the
// snapshot position by position.
std::vector<juce::RangedAudioParameter*> PresetManager::getPresetParameters() const
{
    std::vector<juce::RangedAudioParameter*> result;

    for (auto* parameter : apvts.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() != deckParameterId)
                result.push_back (ranged);

    return result;
}

// Name and kind must both match, so a user preset may share a factory preset's name. Among equals
// the first is taken.
int PresetManager::findIndex (const juce::String& name, bool factory) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].isFactory == factory && entries[i].name == name)
            return (int) i;

    return -1;
}

void PresetManager::takeSnapshot()
{
    snapshot.clear();

    for (auto* parameter : getPresetParameters())
        snapshot.push_back (parameter->getValue());
}

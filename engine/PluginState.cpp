#include "PluginState.h"
#include "ParameterIDs.h"
#include "SafeXml.h"

#include <cmath>
#include <vector>

namespace PluginState
{

namespace
{
    const juce::Identifier dualFilterProperty { "dualFilter" };

    // A tree has nothing that text between elements could become (the framework's
    // conversion asserts on it and leaves an empty child); state from outside may hold
    // some all the same.
    void dropText (juce::XmlElement& root)
    {
        std::vector<juce::XmlElement*> pending { &root };

        while (! pending.empty())
        {
            auto* element = pending.back();
            pending.pop_back();
            element->deleteAllTextElements();

            for (auto* child : element->getChildIterator())
                pending.push_back (child);
        }
    }

    // Restored state comes from outside: "nan" and "inf" read as numbers, and a value
    // too large for a float becomes infinite. Without its "value" the framework gives
    // the parameter its default, as it does for a missing one.
    void dropNonFiniteValues (juce::ValueTree& tree)
    {
        for (auto child : tree)
        {
            if (! child.hasProperty ("value"))
                continue;

            const auto value = (float) (double) child.getProperty ("value");

            if (! std::isfinite (value))
                child.removeProperty ("value", nullptr);
        }
    }

    // The framework's replace sets a parameter only when the restored value differs from
    // the current one as the parameter rounds it to its steps: a switch that a host left
    // at 0.44 stays there, Off for the engine but 0.44 for the host. So every parameter is
    // set, notifying the host, to exactly the value the replace settled on.
    void settleRestoredValues (juce::AudioProcessorValueTreeState& apvts)
    {
        for (auto* parameter : apvts.processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            auto* restored = ranged != nullptr ? apvts.getRawParameterValue (ranged->getParameterID()) : nullptr;

            if (restored == nullptr)
                continue;

            const auto normalised = ranged->convertTo0to1 (restored->load());

            if (ranged->getValue() != normalised)
                ranged->setValueNotifyingHost (normalised);
        }
    }

    // Before the low-pass and high-pass filters were independent, "filterMode" chose one;
    // the restored mode decides which of the two is opened.
    void migrateLegacyState (juce::AudioProcessorValueTreeState& apvts)
    {
        std::map<juce::String, float> values;

        if (auto* mode = apvts.getRawParameterValue (ParamIDs::filterMode))
            values[ParamIDs::filterMode] = mode->load();

        migrateLegacyFilter (values);

        for (const auto& [id, value] : values)
        {
            if (id == ParamIDs::filterMode)
                continue;

            if (auto* parameter = apvts.getParameter (id))
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }
    }
}

void write (juce::AudioProcessorValueTreeState& apvts, const PresetManager& presets, juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();
    state.setProperty (dualFilterProperty, 1, nullptr);
    presets.writeToState (state);

    if (const auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

std::unique_ptr<juce::XmlElement> parseBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != blockMagic)
        return {};

    const auto declaredLength = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (declaredLength <= 0)
        return {};

    const auto textLength = juce::jmin (declaredLength, sizeInBytes - 8);

    // Not handed to the framework's own reader: it keeps malformed UTF-8 as it is, and
    // its parser then steps past the end of the text. The text is UTF-8 whatever it
    // starts with, as that reader takes it: a byte-order mark does not make it UTF-16.
    return SafeXml::parseUtf8 (bytes + 8, (size_t) textLength);
}

void restore (juce::AudioProcessorValueTreeState& apvts, PresetManager& presets, const void* data, int sizeInBytes)
{
    const auto xml = parseBlock (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    dropText (*xml);
    auto tree = juce::ValueTree::fromXml (*xml);

    if (! tree.isValid())
        return;

    dropNonFiniteValues (tree);
    apvts.replaceState (tree);
    settleRestoredValues (apvts);

    if (! tree.hasProperty (dualFilterProperty))
        migrateLegacyState (apvts);

    presets.readFromState (tree);
}

}

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/PluginState.h"
#include "engine/PresetManager.h"

// What a host sees of the factory presets and of the saved state, through the VST3
// interfaces of the built bundle.
namespace
{
    std::unique_ptr<juce::AudioPluginInstance> loadBundle()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, TAVRINE_VST3_BUNDLE);

        if (found.isEmpty())
            return {};

        juce::String error;
        return format.createInstanceFromDescription (*found.getFirst(), 48000.0, 512, error);
    }

    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
    {
        for (auto* p : instance.getParameters())
            if (p->getName (100) == name)
                return p;

        return nullptr;
    }

    /** The plug-in's own state as its component hands it to the host (IComponent::getState),
        unpacked from the host's container. The plug-in runs its own message thread, so a
        change it makes itself (a program) reaches the host's parameter cache only later;
        its state tells at once what it holds. */
    std::unique_ptr<juce::XmlElement> componentState (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock hostState;
        instance.getStateInformation (hostState);

        const auto container = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

        if (container == nullptr)
            return {};

        auto* component = container->getChildByName ("IComponent");
        juce::MemoryBlock block;

        if (component == nullptr || ! block.fromBase64Encoding (component->getAllSubText()))
            return {};

        return PluginState::parseBlock (block.getData(), (int) block.getSize());
    }

    double paramValue (const juce::XmlElement& state, const char* id)
    {
        for (auto* child : state.getChildIterator())
            if (child->getStringAttribute ("id") == id)
                return child->getDoubleAttribute ("value", -12345.0);

        return -12345.0;
    }

    struct Vst3ProgramsAndState : ::testing::Test
    {
        void SetUp() override
        {
            ASSERT_NE (plugin, nullptr) << "the bundle did not load: " << TAVRINE_VST3_BUNDLE;
        }

        std::unique_ptr<juce::AudioPluginInstance> plugin = loadBundle();
    };
}

TEST_F (Vst3ProgramsAndState, ProgramListIsTheFactoryPresets)
{
    const auto& factory = PresetManager::getFactoryPresets();
    ASSERT_EQ (plugin->getNumPrograms(), 14);

    for (int i = 0; i < 14; ++i)
        EXPECT_EQ (plugin->getProgramName (i), juce::String (factory[(size_t) i].name)) << i;

    EXPECT_EQ (plugin->getProgramName (2), juce::String ("Riff '65"));
    EXPECT_EQ (plugin->getCurrentProgram(), 0);

    struct Case { int program; const char* name; const char* id; double value; };

    for (const auto& c : { Case { 11, "AM Radio", "highPass", 320.0 }, Case { 9, "Runaway Tape", "echoTime", 520.0 },
                           Case { 0, "Varn Standard", "echoTime", 320.0 } })
    {
        plugin->setCurrentProgram (c.program);
        EXPECT_EQ (plugin->getCurrentProgram(), c.program);

        const auto state = componentState (*plugin);
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (state->getStringAttribute ("presetName"), c.name);
        EXPECT_EQ (state->getStringAttribute ("presetModified"), "0");
        EXPECT_EQ (paramValue (*state, c.id), c.value) << c.id;
    }
}

TEST_F (Vst3ProgramsAndState, StateRoundTripThroughTheVst3Interfaces)
{
    plugin->setCurrentProgram (5);

    struct Change { const char* name; float normalised; };

    for (const auto& c : { Change { "Volume", 0.25f }, Change { "Bypass", 1.0f }, Change { "Echo Time", 0.7f },
                           Change { "Echo Stereo", 1.0f }, Change { "Pitch", 0.9f } })
    {
        auto* p = findParameter (*plugin, c.name);
        ASSERT_NE (p, nullptr) << c.name;
        p->setValueNotifyingHost (c.normalised);
    }

    juce::MemoryBlock hostState;
    plugin->getStateInformation (hostState);

    auto restored = loadBundle();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (hostState.getData(), (int) hostState.getSize());

    // The host's own view of what it changed; the program's values it learns only from the
    // restored instance (see componentState), so those are compared in the state below.
    for (const auto* name : { "Volume", "Bypass", "Echo Time", "Echo Stereo", "Pitch" })
        EXPECT_EQ (findParameter (*restored, name)->getCurrentValueAsText(),
                   findParameter (*plugin, name)->getCurrentValueAsText()) << name;

    EXPECT_EQ (findParameter (*restored, "Tremolo Rate")->getCurrentValueAsText(), "5.8 Hz");
    EXPECT_EQ (findParameter (*restored, "Bypass")->getValue(), 1.0f);

    // The preset travels with the state: still "Crimson Tremolo", now changed.
    const auto before = componentState (*plugin);
    const auto after = componentState (*restored);
    ASSERT_NE (before, nullptr);
    ASSERT_NE (after, nullptr);
    EXPECT_EQ (after->getStringAttribute ("presetName"), "Crimson Tremolo");
    EXPECT_EQ (after->getStringAttribute ("presetModified"), "1");

    for (auto* param : before->getChildIterator())
    {
        const auto id = param->getStringAttribute ("id");
        EXPECT_EQ (paramValue (*after, id.toRawUTF8()), param->getDoubleAttribute ("value")) << id;
    }
}

// The framework's state replace leaves a parameter alone when its value, rounded to the
// parameter's steps, already equals the saved one; a switch then kept whatever in-between
// value a host had set, and after the restore the host read 0.44 for a switch that is Off.
TEST_F (Vst3ProgramsAndState, RestoredStateSetsEveryHostValueExactly)
{
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);

    // The host's own bypass and the program are no part of the plug-in's state.
    std::vector<juce::AudioProcessorParameter*> restorable;

    for (auto* p : plugin->getParameters())
        if (p != plugin->getBypassParameter() && p->getName (100) != "Program")
            restorable.push_back (p);

    std::vector<float> savedValues;
    int switches = 0;

    for (auto* p : restorable)
    {
        savedValues.push_back (p->getValue());
        const auto isSwitch = p->getNumSteps() == 2;
        switches += isSwitch ? 1 : 0;

        // In between: a switch on the side of its saved position, so that it still reads
        // as that position.
        p->setValueNotifyingHost (isSwitch ? std::abs (p->getValue() - 0.06f) : 0.4375f);
    }

    ASSERT_GE (switches, 15);
    plugin->setStateInformation (saved.getData(), (int) saved.getSize());

    for (size_t i = 0; i < restorable.size(); ++i)
        EXPECT_EQ (restorable[i]->getValue(), savedValues[i]) << restorable[i]->getName (100);
}

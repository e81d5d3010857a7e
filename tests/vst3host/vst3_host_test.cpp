#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/TavrineAudioProcessor.h"

#include <cmath>
#include <functional>

namespace juce
{
    // The framework's dispatcher of one message; its public loops are compiled out here.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// Loads the built bundle through the framework's VST3 hosting and checks what a host sees:
// the factory's description, the parameter list with names and texts, latency, tail, MIDI
// and the audio path. The engine linked into this program gives the expected figures.
namespace
{
    /** Runs the host's message loop until the condition holds or the time is up. */
    bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 3000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            while (juce::dispatchNextMessageOnSystemQueue (true)) {}
            juce::Thread::sleep (2);
        }

        return true;
    }

    struct HostedPlugin
    {
        HostedPlugin()
        {
            const juce::File bundle (TAVRINE_VST3_BUNDLE);
            if (! bundle.exists())
                return;

            juce::OwnedArray<juce::PluginDescription> found;
            format.findAllTypesForFile (found, bundle.getFullPathName());
            if (found.isEmpty())
                return;

            description = *found.getFirst();
            juce::String error;
            instance = format.createInstanceFromDescription (description, sampleRate, blockSize, error);
        }

        static constexpr double sampleRate = 48000.0;
        static constexpr int blockSize = 512;

        juce::VST3PluginFormat format;
        juce::PluginDescription description;
        std::unique_ptr<juce::AudioPluginInstance> instance;
    };

    struct Vst3Host : ::testing::Test
    {
        void SetUp() override
        {
            ASSERT_TRUE (juce::File (TAVRINE_VST3_BUNDLE).exists()) << TAVRINE_VST3_BUNDLE;
            ASSERT_NE (plugin.instance, nullptr) << "the bundle did not load";
        }

        juce::AudioProcessorParameter* parameter (const juce::String& name) const
        {
            for (auto* p : plugin.instance->getParameters())
                if (p->getName (100) == name)
                    return p;
            return nullptr;
        }

        /** Prepares both the hosted plug-in and the engine linked here. The plug-in learns its
            latency while it activates and tells the host through a component restart, which
            arrives through the message loop. */
        void prepare()
        {
            reference.prepareToPlay (HostedPlugin::sampleRate, HostedPlugin::blockSize);
            plugin.instance->setRateAndBufferSizeDetails (HostedPlugin::sampleRate, HostedPlugin::blockSize);
            plugin.instance->prepareToPlay (HostedPlugin::sampleRate, HostedPlugin::blockSize);
            pumpUntil ([this] { return plugin.instance->getLatencySamples() == reference.getLatencySamples(); });
        }

        /** The output for a stereo sine (1 kHz left, 1.5 kHz right). */
        juce::AudioBuffer<float> processSine (int numBlocks, bool hostBypassed = false)
        {
            auto& instance = *plugin.instance;
            prepare();

            if (auto* hostBypass = instance.getBypassParameter())
                hostBypass->setValueNotifyingHost (hostBypassed ? 1.0f : 0.0f);

            juce::AudioBuffer<float> all (2, numBlocks * HostedPlugin::blockSize);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < all.getNumSamples(); ++i)
                    all.setSample (ch, i, 0.5f * (float) std::sin (6.283185307179586 * (ch == 0 ? 1000.0 : 1500.0)
                                                                   * i / HostedPlugin::sampleRate));
            input = all;

            juce::MidiBuffer midi;
            for (int b = 0; b < numBlocks; ++b)
            {
                juce::AudioBuffer<float> block (all.getArrayOfWritePointers(), 2, b * HostedPlugin::blockSize,
                                                HostedPlugin::blockSize);
                instance.processBlock (block, midi);
            }

            instance.releaseResources();
            return all;
        }

        HostedPlugin plugin;
        TavrineAudioProcessor reference;
        juce::AudioBuffer<float> input;
    };
}

TEST_F (Vst3Host, FactoryDescribesTheEffect)
{
    const auto& d = plugin.description;
    EXPECT_EQ (d.name, juce::String ("Weylan"));
    EXPECT_EQ (d.manufacturerName, juce::String ("Weylan"));
    EXPECT_EQ (d.version, juce::String ("1.0.0"));
    EXPECT_EQ (d.pluginFormatName, juce::String ("VST3"));
    EXPECT_TRUE (d.category.contains ("Fx")) << d.category;
    for (const auto* sub : { "Distortion", "Delay", "Reverb" })
        EXPECT_TRUE (d.category.contains (sub)) << d.category;
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);

    EXPECT_FALSE (plugin.instance->acceptsMidi());
    EXPECT_FALSE (plugin.instance->producesMidi());
    EXPECT_DOUBLE_EQ (plugin.instance->getTailLengthSeconds(), 8.0);
}

// The 37 parameters in their order with their names and default texts, then the wrapper's
// own bypass, then (with more than one program) its program parameter.
TEST_F (Vst3Host, ParameterListMatchesTheEngine)
{
    const auto& hosted = plugin.instance->getParameters();
    const auto& ours = reference.getParameters();
    ASSERT_EQ (ours.size(), 37);

    const auto expectedCount = 37 + 1 + (reference.getNumPrograms() > 1 ? 1 : 0);
    ASSERT_EQ (hosted.size(), expectedCount);

    for (int i = 0; i < 37; ++i)
    {
        SCOPED_TRACE (ours[i]->getName (100));
        EXPECT_EQ (hosted[i]->getName (100), ours[i]->getName (100));
        EXPECT_EQ (hosted[i]->getCurrentValueAsText(), ours[i]->getCurrentValueAsText());
        EXPECT_NEAR (hosted[i]->getDefaultValue(), ours[i]->getDefaultValue(), 1.0e-6f);
        EXPECT_EQ (hosted[i]->getLabel(), ours[i]->getLabel());
        EXPECT_EQ (hosted[i]->getNumSteps(), ours[i]->getNumSteps());
    }

    // The wrapper's bypass is its own parameter, separate from the deck's "bypass".
    EXPECT_EQ (plugin.instance->getBypassParameter(), hosted[37]);
    EXPECT_NE (hosted[37], hosted[22]);

    if (reference.getNumPrograms() > 1)
    {
        EXPECT_EQ (hosted[38]->getName (100), juce::String ("Program"));
    }
}

TEST_F (Vst3Host, ParameterTextsGoThroughTheEngineBothWays)
{
    struct Case { const char* name; float plain; const char* text; };
    const Case cases[] = {
        { "Low Pass", 2828.0f, "2.83 kHz" },
        { "Tone", -0.25f, "Dark 25%" },
        { "Pitch", 2.5f, "+2.5%" },
        { "Echo Time", 250.0f, "250 ms" },
        { "Volume", -24.0f, "-24.0 dB" },
    };

    for (const auto& c : cases)
    {
        auto* hosted = parameter (c.name);
        ASSERT_NE (hosted, nullptr) << c.name;
        auto* ours = [&]() -> juce::RangedAudioParameter*
        {
            for (auto* p : reference.getParameters())
                if (p->getName (100) == c.name)
                    return dynamic_cast<juce::RangedAudioParameter*> (p);
            return nullptr;
        }();
        ASSERT_NE (ours, nullptr);

        const auto normalised = ours->convertTo0to1 (c.plain);
        EXPECT_EQ (hosted->getText (normalised, 100), juce::String (c.text)) << c.name;
        EXPECT_NEAR (hosted->getValueForText (c.text), normalised, 2.0e-3f) << c.name;
    }

    // Typed nan and inf read as no number on the host side too.
    auto* volume = parameter ("Volume");
    ASSERT_NE (volume, nullptr);
    EXPECT_TRUE (std::isfinite (volume->getValueForText ("nan")));
    EXPECT_NEAR (volume->getValueForText ("inf"), volume->getValueForText ("0"), 1.0e-6f);
}

TEST_F (Vst3Host, ReportsTheEngineLatency)
{
    prepare();
    EXPECT_GT (reference.getLatencySamples(), 0) << "the fuzz's oversampler delays the signal";
    EXPECT_EQ (plugin.instance->getLatencySamples(), reference.getLatencySamples());
    plugin.instance->releaseResources();
}

// With every module off a stereo sine comes out as it went in, delayed by the latency.
TEST_F (Vst3Host, StereoSinePassesUnchangedWithEveryModuleOff)
{
    for (const auto* name : { "Fuzz On", "Tremolo On", "Echo On", "Reverb On" })
    {
        auto* p = parameter (name);
        ASSERT_NE (p, nullptr) << name;
        p->setValueNotifyingHost (0.0f);
    }

    const auto output = processSine (40);
    const auto latency = plugin.instance->getLatencySamples();
    EXPECT_EQ (latency, reference.getLatencySamples());

    const auto start = output.getNumSamples() / 2;
    double worst = 0.0, outputEnergy = 0.0, inputEnergy = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = start; i < output.getNumSamples(); ++i)
        {
            const auto expected = input.getSample (ch, i - latency);
            worst = std::max (worst, (double) std::abs (output.getSample (ch, i) - expected));
            outputEnergy += (double) output.getSample (ch, i) * output.getSample (ch, i);
            inputEnergy += (double) expected * expected;
        }

    // The output filters stand at 20 Hz and 20 kHz: a thousandth of a phase shift at most.
    EXPECT_LT (worst, 0.01);
    EXPECT_NEAR (10.0 * std::log10 (outputEnergy / inputEnergy), 0.0, 0.01);
}

// The host's own bypass gives the input delayed by exactly the reported latency.
TEST_F (Vst3Host, HostBypassKeepsTheLatency)
{
    const auto output = processSine (8, true);
    const auto latency = plugin.instance->getLatencySamples();
    EXPECT_EQ (latency, reference.getLatencySamples());

    int mismatches = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < output.getNumSamples(); ++i)
            if (output.getSample (ch, i) != (i < latency ? 0.0f : input.getSample (ch, i - latency)))
                ++mismatches;

    EXPECT_EQ (mismatches, 0) << "latency " << latency;
}

// A host opens the plug-in's window in one of its own, closes it and opens it again, with
// audio running in between; the window keeps its fixed size.
TEST_F (Vst3Host, OpensAndClosesTheEditor)
{
    auto& instance = *plugin.instance;
    ASSERT_TRUE (instance.hasEditor());
    prepare();

    juce::AudioBuffer<float> block (2, HostedPlugin::blockSize);
    juce::MidiBuffer midi;

    for (int round = 0; round < 2; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (instance.getActiveEditor(), editor.get());

        // Showing the host's window attaches the plug-in's view to it.
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpUntil ([] { return false; }, 300);

        EXPECT_EQ (editor->getWidth(), 940);
        EXPECT_EQ (editor->getHeight(), 560);
        EXPECT_TRUE (editor->isShowing());

        block.clear();
        instance.processBlock (block, midi);

        editor.reset();
        EXPECT_EQ (instance.getActiveEditor(), nullptr);
        pumpUntil ([] { return false; }, 100);
    }

    instance.releaseResources();
}

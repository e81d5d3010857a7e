#pragma once

#include "engine/PluginState.h"
#include "ParameterTreeHost.h"

/*  The parameter tree with a preset manager and the state methods wired as the
    processor wires them, for state and preset code tested without the audio engine.
*/
class StateHost final : public ParameterTreeHost
{
public:
    void getStateInformation (juce::MemoryBlock& destData) override
    {
        PluginState::write (apvts, presetManager, destData);
    }

    void setStateInformation (const void* data, int sizeInBytes) override
    {
        PluginState::restore (apvts, presetManager, data, sizeInBytes);
    }

    PresetManager presetManager { apvts };
};

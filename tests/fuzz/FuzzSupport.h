#pragma once

#include "engine/TavrineAudioProcessor.h"
#include "support/TemporaryHome.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

/*  What every fuzz target shares: the framework initialised once, $HOME in a private
    folder (so presets written or listed never touch the user's own), and the checks
    that must hold after any input.
*/
struct FuzzContext
{
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home;
    TavrineAudioProcessor host;   // the real processor: its state methods are what hosts call

    static FuzzContext& get()
    {
        static FuzzContext context;
        return context;
    }

    // A fault found by the fuzzer must stop it, in the plain replay build too.
    static void require (bool condition, const char* what)
    {
        if (! condition)
        {
            std::fprintf (stderr, "fuzz check failed: %s\n", what);
            std::abort();
        }
    }

    void checkInvariants()
    {
        for (auto* p : host.getParameters())
        {
            const auto value = p->getValue();
            require (std::isfinite (value) && value >= 0.0f && value <= 1.0f, "parameter value outside 0..1");
        }

        auto& presets = host.presetManager;
        require (presets.currentIndex >= -1 && presets.currentIndex < (int) presets.entries.size(), "current index");
        require (presets.entries.size() >= 14, "factory entries");

        if (presets.currentIndex >= 0)
            require (presets.entries[(size_t) presets.currentIndex].isFactory == presets.currentIsFactory, "current kind");

        require (presets.snapshot.size() == presets.getPresetParameters().size(), "snapshot size");
    }
};

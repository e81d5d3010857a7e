/*
 * Runs a restore, save and restore round trip on the one processor that FuzzContext keeps for the
 * whole process, so each input starts from the state the previous one left behind.
 */
#include "FuzzSupport.h"

// Feeds arbitrary bytes to the state reader, then checks that what it restored can be
// saved and restored again unchanged.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& context = FuzzContext::get();
    auto& host = context.host;

    // The length is passed as an int, so it is clamped first; a larger size_t could turn negative
    // in the cast.
    host.setStateInformation (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));
    context.checkInvariants();

    juce::MemoryBlock saved;
    host.getStateInformation (saved);

    std::vector<float> before;

    for (auto* p : host.getParameters())
        before.push_back (p->getValue());

    const auto name = host.presetManager.getCurrentDisplayName();

    host.setStateInformation (saved.getData(), (int) saved.getSize());
    context.checkInvariants();

    const auto& parameters = host.getParameters();

    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        // Comparing after convertFrom0to1 lets two normalised values that snap to the same legal
        // value count as equal.
        FuzzContext::require (p->convertFrom0to1 (p->getValue()) == p->convertFrom0to1 (before[(size_t) i]),
                              "saved state restores the same values");
    }

    FuzzContext::require (host.presetManager.getCurrentDisplayName() == name, "saved state restores the same name");
    return 0;
}

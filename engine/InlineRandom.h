#pragma once

#include <juce_core/juce_core.h>
#include <limits>

/**
    Draws from a unit's juce::Random inline, for per-sample noise: the framework's own
    arithmetic (the same 48-bit linear congruential step and the same float conversion) on
    a copy of the generator's seed, which goes back into the generator when this object
    goes out of scope. The sequence is exactly the one the generator itself would give.

    Make one per block on the stack; while it lives, draw only through it.
*/
class InlineRandom
{
public:
    explicit InlineRandom (juce::Random& generatorToDrawFrom) noexcept
        : generator (generatorToDrawFrom), seed (generatorToDrawFrom.getSeed())
    {
    }

    ~InlineRandom() noexcept    { generator.setSeed (seed); }

    /** The framework's generator: seed' = (seed multiplier + increment) mod 2^48. */
    static constexpr juce::uint64 multiplier = 0x5deece66dULL, increment = 11, mask = 0xffffffffffffULL;

    /** One step of the generator from a seed. */
    static constexpr juce::uint64 step (juce::uint64 s) noexcept    { return (s * multiplier + increment) & mask; }

    /** As juce::Random::nextInt(): the top 32 of the 48 bits after one step. */
    int nextInt() noexcept
    {
        seed = (juce::int64) step ((juce::uint64) seed);
        return (int) (seed >> 16);
    }

    /** As juce::Random::nextFloat(): uniform in 0 to just below 1. */
    float nextFloat() noexcept
    {
        const auto result = static_cast<float> (static_cast<juce::uint32> (nextInt()))
                            / (static_cast<float> (std::numeric_limits<juce::uint32>::max()) + 1.0f);
        return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
    }

private:
    juce::Random& generator;
    juce::int64 seed;

    JUCE_DECLARE_NON_COPYABLE (InlineRandom)
};

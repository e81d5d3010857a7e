#include <gtest/gtest.h>
#include "engine/InlineRandom.h"

// The inline draws must give exactly the framework generator's sequence, floats and
// integers mixed in any order, and leave the generator where it would have been.
TEST (InlineRandom, DrawsTheFrameworkGeneratorsSequenceAndHandsItBack)
{
    for (const juce::int64 seed : { (juce::int64) 0, (juce::int64) 45, (juce::int64) 1962, (juce::int64) -1,
                                    (juce::int64) 0x7fffffffffffffffLL, (juce::int64) 123456789012345LL })
    {
        SCOPED_TRACE (seed);
        juce::Random reference (seed), drawn (seed);

        {
            InlineRandom draws (drawn);

            for (int i = 0; i < 100000; ++i)
            {
                if (i % 7 == 3)
                    ASSERT_EQ (draws.nextInt(), reference.nextInt()) << "draw " << i;
                else
                    ASSERT_EQ (draws.nextFloat(), reference.nextFloat()) << "draw " << i;
            }
        }

        EXPECT_EQ (drawn.getSeed(), reference.getSeed());
        EXPECT_EQ (drawn.nextFloat(), reference.nextFloat());
    }
}

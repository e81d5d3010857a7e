#include <gtest/gtest.h>
#include "engine/DspHelpers.h"

#include <cstring>
#include <limits>
#include <vector>

// The engine's tanh replaces std::tanh in every unit: it must stay within 1e-6 of the exact
// value over the whole float range, keep the sign (also of zero) and saturate cleanly.

namespace
{
    float floatFromBits (std::uint32_t bits)
    {
        float f;
        std::memcpy (&f, &bits, sizeof (f));
        return f;
    }

    double relativeError (float approximation, float x)
    {
        const auto exact = std::tanh ((double) x);
        return exact == 0.0 ? std::abs ((double) approximation) : std::abs ((approximation - exact) / exact);
    }

    /** Every 251st float of one sign from 0 to the largest finite one, then every float
        around the points where the approximation changes its method, the ends and the
        values past 10. */
    std::vector<float> sweepValues()
    {
        std::vector<float> values;

        for (std::uint64_t bits = 0; bits <= 0x7f7fffffu; bits += 251)
            values.push_back (floatFromBits ((std::uint32_t) bits));

        for (const auto centre : { 0.55f, 9.0f, 1.0e-3f, 0.3f, 2.0f, 10.0f })
        {
            auto x = centre;

            for (int i = 0; i < 2000; ++i)
                x = std::nextafter (x, 0.0f);

            for (int i = 0; i < 4000; ++i, x = std::nextafter (x, 100.0f))
                values.push_back (x);
        }

        for (const auto x : { 0.0f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
                              10.5f, 88.0f, 1.0e6f, 3.0e38f, std::numeric_limits<float>::max() })
            values.push_back (x);

        return values;
    }
}

TEST (FastTanh, WithinOneMillionthOfTheExactValueEverywhere)
{
    auto values = sweepValues();
    const auto count = values.size();

    for (size_t i = 0; i < count; ++i)
        values.push_back (-values[i]);

    while (values.size() % 4 != 0)
        values.push_back (0.0f);

    double worst = 0.0;
    float worstAt = 0.0f;

    for (size_t i = 0; i < values.size(); i += 4)
    {
        float results[4];
        DspHelpers::fastTanh (DspHelpers::Float4::load (&values[i])).store (results);

        for (size_t lane = 0; lane < 4; ++lane)
        {
            const auto x = values[i + lane];
            ASSERT_EQ (std::signbit (results[lane]), std::signbit (x)) << "at " << x;
            ASSERT_LE (std::abs (results[lane]), 1.0f) << "at " << x;

            if (const auto error = relativeError (results[lane], x); error > worst)
            {
                worst = error;
                worstAt = x;
            }
        }
    }

    EXPECT_LE (worst, 1.0e-6) << "worst at " << worstAt;

    // The same with the quotient by the fuzz's knee constants folded in, where the quotient
    // is a normal float (below that it cannot hold six digits).
    for (const auto divisor : { 1.1f, 1.9f, 2.6f })
    {
        double worstQuotient = 0.0;

        for (size_t i = 0; i < values.size(); i += 4)
        {
            float results[4];
            DspHelpers::fastTanhDividedBy (DspHelpers::Float4::load (&values[i]), DspHelpers::Float4::broadcast (divisor))
                .store (results);

            for (size_t lane = 0; lane < 4; ++lane)
                if (std::abs (values[i + lane]) >= 4.0f * std::numeric_limits<float>::min())
                    worstQuotient = std::max (worstQuotient, relativeError (results[lane] * divisor, values[i + lane]));
        }

        EXPECT_LE (worstQuotient, 1.0e-6) << "divided by " << divisor;
    }
}

TEST (FastTanh, SaturatesExactlyAndPassesNaN)
{
    const auto infinity = std::numeric_limits<float>::infinity();

    struct Case { float x, expected; };
    const Case cases[] = {
        { 10.0f, 1.0f }, { -10.0f, -1.0f }, { 1.0e30f, 1.0f }, { -std::numeric_limits<float>::max(), -1.0f },
        { infinity, 1.0f }, { -infinity, -1.0f }, { 0.0f, 0.0f }, { -0.0f, -0.0f },
    };

    for (const auto& c : cases)
    {
        const auto y = DspHelpers::fastTanh (c.x);
        EXPECT_EQ (y, c.expected) << "at " << c.x;
        EXPECT_EQ (std::signbit (y), std::signbit (c.expected)) << "at " << c.x;
    }

    EXPECT_TRUE (std::isnan (DspHelpers::fastTanh (std::numeric_limits<float>::quiet_NaN())));
}

TEST (FastTanh, EngineTanhIsTheOneTheBuildAsksFor)
{
    // Seven values, so the in-place form runs one vector and three single values.
    std::vector<float> values { -3.0f, -0.2f, 0.001f, 0.7f, 5.0f, -12.0f, 0.3f };
    auto inPlace = values;
    DspHelpers::engineTanhInPlace (inPlace.data(), inPlace.size());

    for (size_t i = 0; i < values.size(); ++i)
    {
        const auto x = values[i];
       #if TAVRINE_STD_TANH
        EXPECT_EQ (DspHelpers::engineTanh (x), std::tanh (x));
       #else
        EXPECT_EQ (DspHelpers::engineTanh (x), DspHelpers::fastTanh (x));
       #endif
        EXPECT_EQ (inPlace[i], DspHelpers::engineTanh (x)) << "at " << x;
    }
}

#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include <juce_core/juce_core.h>

// SSE2 is part of every x86-64 processor; elsewhere (or with TAVRINE_SSE2=0) each vector
// operation is a plain loop over its four lanes with the same result.
#ifndef TAVRINE_SSE2
 #if defined (__SSE2__) || defined (_M_X64)
  #define TAVRINE_SSE2 1
 #else
  #define TAVRINE_SSE2 0
 #endif
#endif

#if TAVRINE_SSE2
 #include <emmintrin.h>
#endif

/**
    The small numeric kit the effect units share: the engine's tanh, a four-lane float vector
    to run it and other sample-wise work over whole blocks, a biquad and a one-pole filter
    step, and the guards every unit applies to what it is handed.

    Every vector operation does exactly what the same scalar float expression does in each
    lane (IEEE single precision, the same rounding, the same comparison and NaN rules), so a
    block run through the vector path equals the block run sample by sample. Where SSE2 is
    not available each operation falls back to a plain loop over the four lanes.

    Build with TAVRINE_STD_TANH defined (the CMake option of that name) to make the engine's
    tanh call std::tanh, which reproduces the sound of the earlier engine bit for bit.
*/
namespace DspHelpers
{
    //==============================================================================
    /** The rate a unit runs at when handed a sample rate that is not a positive number. */
    inline constexpr double fallbackSampleRate = 48000.0;

    /** The sample rate, or fallbackSampleRate when it is not a positive number that is also
        finite as a float (a NaN or absurd rate would size every line from garbage). */
    inline double usableSampleRate (double sampleRate) noexcept
    {
        return sampleRate > 0.0 && std::isfinite ((float) sampleRate) ? sampleRate : fallbackSampleRate;
    }

    /** The value, or the fallback when it is NaN or infinite. */
    inline float finiteOr (float value, float fallback) noexcept
    {
        return std::isfinite (value) ? value : fallback;
    }

    /** Gives a smoothed value (juce::SmoothedValue) a new target, or snaps it there. */
    template <typename Smoothed>
    inline void setSmoothed (Smoothed& smoothed, float value, bool snap) noexcept
    {
        if (snap)
            smoothed.setCurrentAndTargetValue (value);
        else
            smoothed.setTargetValue (value);
    }

    /** 2 pi in single precision (6.2831855): every unit's angular frequencies are products
        with it, taken in float. */
    inline constexpr float twoPi = juce::MathConstants<float>::twoPi;

    /** The coefficient e^(-2 pi f / rate) of a one-pole filter with its corner at f Hz, the
        product 2 pi f and the quotient both taken in float. */
    inline float onePoleCoefficient (float cornerHz, float rate) noexcept
    {
        return std::exp (-twoPi * cornerHz / rate);
    }

    /** One sample through a one-pole low-pass held in `state`: y = x + c (y - x), with the
        coefficient c = e^(-2 pi f / rate). Returns the new state. */
    inline float onePole (float& state, float input, float coefficient) noexcept
    {
        state = input + coefficient * (state - input);
        return state;
    }

    //==============================================================================
    /** Four float lanes. Lane 0 is the lowest address when loaded from memory. */
    struct Float4
    {
       #if TAVRINE_SSE2
        __m128 v;

        static Float4 load (const float* p) noexcept              { return { _mm_loadu_ps (p) }; }
        void store (float* p) const noexcept                       { _mm_storeu_ps (p, v); }
        static Float4 broadcast (float x) noexcept                 { return { _mm_set1_ps (x) }; }
        /** Lanes 0 and 1 from p[0] and p[1]; lanes 2 and 3 are zero. */
        static Float4 loadPair (const float* p) noexcept
        {
            return { _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (p))) };
        }
        /** Stores lanes 0 and 1 to p[0] and p[1]. */
        void storePair (float* p) const noexcept                   { _mm_store_sd (reinterpret_cast<double*> (p), _mm_castps_pd (v)); }
        static Float4 pair (float lane0, float lane1) noexcept     { return { _mm_setr_ps (lane0, lane1, 0.0f, 0.0f) }; }
        static Float4 set (float lane0, float lane1, float lane2, float lane3) noexcept
        {
            return { _mm_setr_ps (lane0, lane1, lane2, lane3) };
        }
        /** lane0 lane1 lane0 lane1: a per-channel constant for interleaved stereo. */
        static Float4 pairs (float lane0, float lane1) noexcept    { return { _mm_setr_ps (lane0, lane1, lane0, lane1) }; }
        /** p[0] p[0] p[1] p[1]: a per-sample value for two samples of interleaved stereo. */
        static Float4 loadDuplicated (const float* p) noexcept
        {
            const auto two = loadPair (p).v;
            return { _mm_unpacklo_ps (two, two) };
        }
        float lane (int index) const noexcept                      { float f[4]; store (f); return f[index]; }

        friend Float4 operator+ (Float4 a, Float4 b) noexcept      { return { _mm_add_ps (a.v, b.v) }; }
        friend Float4 operator- (Float4 a, Float4 b) noexcept      { return { _mm_sub_ps (a.v, b.v) }; }
        friend Float4 operator* (Float4 a, Float4 b) noexcept      { return { _mm_mul_ps (a.v, b.v) }; }
        friend Float4 operator/ (Float4 a, Float4 b) noexcept      { return { _mm_div_ps (a.v, b.v) }; }
        Float4 operator-() const noexcept                          { return { _mm_xor_ps (v, _mm_set1_ps (-0.0f)) }; }

        /** Comparisons give a lane mask: all bits set where true. NaN compares false. */
        friend Float4 operator< (Float4 a, Float4 b) noexcept      { return { _mm_cmplt_ps (a.v, b.v) }; }
        friend Float4 operator> (Float4 a, Float4 b) noexcept      { return { _mm_cmpgt_ps (a.v, b.v) }; }
        friend Float4 operator>= (Float4 a, Float4 b) noexcept     { return { _mm_cmpge_ps (a.v, b.v) }; }

        /** mask ? a : b, lane by lane, for a mask from a comparison. */
        static Float4 select (Float4 mask, Float4 a, Float4 b) noexcept
        {
            return { _mm_or_ps (_mm_and_ps (mask.v, a.v), _mm_andnot_ps (mask.v, b.v)) };
        }

        /** std::abs: clears the sign bit. */
        friend Float4 abs (Float4 a) noexcept                      { return { _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v) }; }
        /** std::copysign (magnitude, sign). */
        static Float4 copySign (Float4 magnitude, Float4 sign) noexcept
        {
            const auto signBit = _mm_set1_ps (-0.0f);
            return { _mm_or_ps (_mm_andnot_ps (signBit, magnitude.v), _mm_and_ps (signBit, sign.v)) };
        }

        /** The low 9 bits of each lane's bit pattern moved into the exponent field: for a
            lane holding 1.5 * 2^23 + 127 + n (whole n in -126 .. 127) this is 2^n. */
        static Float4 exponentBitsToFloat (Float4 x) noexcept
        {
            return { _mm_castsi128_ps (_mm_slli_epi32 (_mm_castps_si128 (x.v), 23)) };
        }

        /** Four unsigned 32-bit integers converted to the nearest floats, as (float) u does:
            the two 16-bit halves convert exactly and their sum is rounded once. */
        static Float4 fromUnsigned (const std::uint32_t* p) noexcept
        {
            const auto u = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p));
            const auto high = _mm_cvtepi32_ps (_mm_srli_epi32 (u, 16));
            const auto low = _mm_cvtepi32_ps (_mm_and_si128 (u, _mm_set1_epi32 (0xffff)));
            return { _mm_add_ps (_mm_mul_ps (high, _mm_set1_ps (65536.0f)), low) };
        }

        /** a > b ? a : b and a < b ? a : b (so a NaN in a gives b). */
        static Float4 max (Float4 a, Float4 b) noexcept            { return { _mm_max_ps (a.v, b.v) }; }
        static Float4 min (Float4 a, Float4 b) noexcept            { return { _mm_min_ps (a.v, b.v) }; }

        /** Writes a0 b0 a1 b1 a2 b2 a3 b3 to p[0..7]. */
        static void storeInterleaved (float* p, Float4 a, Float4 b) noexcept
        {
            _mm_storeu_ps (p, _mm_unpacklo_ps (a.v, b.v));
            _mm_storeu_ps (p + 4, _mm_unpackhi_ps (a.v, b.v));
        }

        /** Splits p[0..7] into the even-indexed and the odd-indexed values. */
        static void loadDeinterleaved (const float* p, Float4& even, Float4& odd) noexcept
        {
            const auto first = _mm_loadu_ps (p), second = _mm_loadu_ps (p + 4);
            even.v = _mm_shuffle_ps (first, second, _MM_SHUFFLE (2, 0, 2, 0));
            odd.v = _mm_shuffle_ps (first, second, _MM_SHUFFLE (3, 1, 3, 1));
        }
       #else
        float v[4];

        static Float4 load (const float* p) noexcept              { return { { p[0], p[1], p[2], p[3] } }; }
        void store (float* p) const noexcept                       { for (int i = 0; i < 4; ++i) p[i] = v[i]; }
        static Float4 broadcast (float x) noexcept                 { return { { x, x, x, x } }; }
        static Float4 loadPair (const float* p) noexcept           { return { { p[0], p[1], 0.0f, 0.0f } }; }
        void storePair (float* p) const noexcept                   { p[0] = v[0]; p[1] = v[1]; }
        static Float4 pair (float lane0, float lane1) noexcept     { return { { lane0, lane1, 0.0f, 0.0f } }; }
        static Float4 set (float lane0, float lane1, float lane2, float lane3) noexcept
        {
            return { { lane0, lane1, lane2, lane3 } };
        }
        static Float4 pairs (float lane0, float lane1) noexcept    { return { { lane0, lane1, lane0, lane1 } }; }
        static Float4 loadDuplicated (const float* p) noexcept     { return { { p[0], p[0], p[1], p[1] } }; }
        float lane (int index) const noexcept                      { return v[index]; }

        template <typename Op>
        static Float4 map (Float4 a, Float4 b, Op op) noexcept
        {
            Float4 r;
            for (int i = 0; i < 4; ++i)
                r.v[i] = op (a.v[i], b.v[i]);
            return r;
        }

        static float maskOf (bool condition) noexcept
        {
            const std::uint32_t bits = condition ? 0xffffffffu : 0u;
            float f;
            std::memcpy (&f, &bits, sizeof (f));
            return f;
        }

        static bool isSet (float mask) noexcept
        {
            std::uint32_t bits;
            std::memcpy (&bits, &mask, sizeof (bits));
            return bits != 0;
        }

        friend Float4 operator+ (Float4 a, Float4 b) noexcept      { return map (a, b, [] (float x, float y) { return x + y; }); }
        friend Float4 operator- (Float4 a, Float4 b) noexcept      { return map (a, b, [] (float x, float y) { return x - y; }); }
        friend Float4 operator* (Float4 a, Float4 b) noexcept      { return map (a, b, [] (float x, float y) { return x * y; }); }
        friend Float4 operator/ (Float4 a, Float4 b) noexcept      { return map (a, b, [] (float x, float y) { return x / y; }); }
        Float4 operator-() const noexcept                          { return map (*this, *this, [] (float x, float) { return -x; }); }
        friend Float4 operator< (Float4 a, Float4 b) noexcept      { return map (a, b, [] (float x, float y) { return maskOf (x < y); }); }
        friend Float4 operator> (Float4 a, Float4 b) noexcept      { return map (a, b, [] (float x, float y) { return maskOf (x > y); }); }
        friend Float4 operator>= (Float4 a, Float4 b) noexcept     { return map (a, b, [] (float x, float y) { return maskOf (x >= y); }); }

        static Float4 select (Float4 mask, Float4 a, Float4 b) noexcept
        {
            Float4 r;
            for (int i = 0; i < 4; ++i)
                r.v[i] = isSet (mask.v[i]) ? a.v[i] : b.v[i];
            return r;
        }

        friend Float4 abs (Float4 a) noexcept                      { return map (a, a, [] (float x, float) { return std::abs (x); }); }
        static Float4 copySign (Float4 magnitude, Float4 sign) noexcept
        {
            return map (magnitude, sign, [] (float m, float s) { return std::copysign (m, s); });
        }

        static Float4 exponentBitsToFloat (Float4 x) noexcept
        {
            return map (x, x, [] (float f, float)
            {
                std::uint32_t bits;
                std::memcpy (&bits, &f, sizeof (bits));
                bits <<= 23;
                std::memcpy (&f, &bits, sizeof (f));
                return f;
            });
        }

        static Float4 fromUnsigned (const std::uint32_t* p) noexcept
        {
            return { { (float) p[0], (float) p[1], (float) p[2], (float) p[3] } };
        }

        static Float4 max (Float4 a, Float4 b) noexcept            { return map (a, b, [] (float x, float y) { return x > y ? x : y; }); }
        static Float4 min (Float4 a, Float4 b) noexcept            { return map (a, b, [] (float x, float y) { return x < y ? x : y; }); }

        static void storeInterleaved (float* p, Float4 a, Float4 b) noexcept
        {
            for (int i = 0; i < 4; ++i)
            {
                p[2 * i] = a.v[i];
                p[2 * i + 1] = b.v[i];
            }
        }

        static void loadDeinterleaved (const float* p, Float4& even, Float4& odd) noexcept
        {
            for (int i = 0; i < 4; ++i)
            {
                even.v[i] = p[2 * i];
                odd.v[i] = p[2 * i + 1];
            }
        }
       #endif
    };

    /** lower > x ? lower : (x > upper ? upper : x) in every lane: juce::jlimit's rule, so a
        NaN passes through unchanged. */
    inline Float4 limit (Float4 lower, Float4 upper, Float4 x) noexcept
    {
        const auto raised = Float4::select (x < lower, lower, x);
        return Float4::select (upper < raised, upper, raised);
    }

    //==============================================================================
    /** A second-order section in the framework's transposed direct form II (the arithmetic
        of juce::dsp::IIR::Filter), coefficients normalised by a0, with its two states. */
    struct Biquad
    {
        /** Takes the framework's five raw coefficients b0 b1 b2 a1 a2. Keeps the state. */
        void setCoefficients (const float* raw) noexcept
        {
            b0 = raw[0]; b1 = raw[1]; b2 = raw[2]; a1 = raw[3]; a2 = raw[4];
        }

        void clearState() noexcept     { s1 = s2 = 0.0f; }

        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float s1 = 0.0f, s2 = 0.0f;
    };

    /** One sample through a biquad held in locals (float or Float4 lanes). */
    template <typename T>
    inline T processBiquad (T x, T b0, T b1, T b2, T a1, T a2, T& s1, T& s2) noexcept
    {
        const auto y = (b0 * x) + s1;
        s1 = (b1 * x) - (a1 * y) + s2;
        s2 = (b2 * x) - (a2 * y);
        return y;
    }

    /** Two biquads (the left and right channel) in lanes 0 and 1, for the length of a block. */
    struct StereoBiquad
    {
        StereoBiquad (const Biquad& left, const Biquad& right) noexcept
            : b0 (Float4::pair (left.b0, right.b0)), b1 (Float4::pair (left.b1, right.b1)),
              b2 (Float4::pair (left.b2, right.b2)), a1 (Float4::pair (left.a1, right.a1)),
              a2 (Float4::pair (left.a2, right.a2)),
              s1 (Float4::pair (left.s1, right.s1)), s2 (Float4::pair (left.s2, right.s2))
        {
        }

        Float4 process (Float4 x) noexcept    { return processBiquad (x, b0, b1, b2, a1, a2, s1, s2); }

        /** Writes the states back; the right one only when that channel is in use. */
        void storeState (Biquad& left, Biquad& right, bool stereo) const noexcept
        {
            left.s1 = s1.lane (0);
            left.s2 = s2.lane (0);

            if (stereo)
            {
                right.s1 = s1.lane (1);
                right.s2 = s2.lane (1);
            }
        }

        Float4 b0, b1, b2, a1, a2, s1, s2;
    };

    //==============================================================================
    namespace detail
    {
        /** e^2a - 1 for 0 <= a <= 10 (or NaN), accurate relative to its own size also for
            tiny a: 2^n (e^r - 1) + (2^n - 1) with 2a = n ln 2 + r, |r| <= ln 2 / 2. */
        inline Float4 expMinusOneOfTwice (Float4 a) noexcept
        {
            using F = Float4;
            const auto y = a * F::broadcast (2.0f);

            // Adding 1.5 * 2^23 + 127 rounds y / ln 2 to the whole n and leaves n + 127 in the
            // low bits, which shifted into the exponent field are 2^n.
            const auto roundingBias = F::broadcast (12583039.0f);
            const auto shifted = a * F::broadcast (2.88539008f) + roundingBias;
            const auto n = shifted - roundingBias;
            const auto scale = F::exponentBitsToFloat (shifted);
            const auto r = (y - n * F::broadcast (0.693145752f)) - n * F::broadcast (1.42860677e-6f);

            // (e^r - 1) / r by a near-minimax polynomial of degree 5 (error 1.2e-8), evaluated
            // in pairs to keep the chain of dependent operations short.
            const auto r2 = r * r;
            const auto q = (F::broadcast (1.0000000f) + F::broadcast (0.50000000f) * r)
                         + r2 * ((F::broadcast (0.16666505f) + F::broadcast (0.041666465f) * r)
                                 + r2 * (F::broadcast (0.0083691485f) + F::broadcast (0.0013933641f) * r));
            return scale * (r * q) + (scale - F::broadcast (1.0f));
        }
    }

    /** The engine's tanh on four lanes: branch-free, within 1e-6 relative error of the exact
        tanh for every finite float, +-0 kept, exactly +-1 from |x| = 10 on, NaN passed through.

        tanh |x| = m / (m + 2) with m = e^2|x| - 1, and m = 2^n (e^r - 1) + (2^n - 1) with
        2|x| = n ln 2 + r, |r| <= ln 2 / 2. e^r - 1 is a polynomial with no constant term, so
        m keeps its relative accuracy for small |x| too; the sign is put back at the end. */
    inline Float4 fastTanh (Float4 x) noexcept
    {
        using F = Float4;

        // Past 10 tanh rounds to 1; holding the magnitude there keeps 2^n finite. min keeps a NaN.
        const auto a = F::min (F::broadcast (10.0f), abs (x));
        const auto m = detail::expMinusOneOfTwice (a);
        return F::copySign (m / (m + F::broadcast (2.0f)), x);
    }

    /** fastTanh (x) / divisor with the two divisions folded into one: m / ((m + 2) divisor).
        Within 1e-6 relative error of the exact quotient, like fastTanh itself. */
    inline Float4 fastTanhDividedBy (Float4 x, Float4 divisor) noexcept
    {
        using F = Float4;
        const auto a = F::min (F::broadcast (10.0f), abs (x));
        const auto m = detail::expMinusOneOfTwice (a);
        return F::copySign (m, x) / ((m + F::broadcast (2.0f)) * divisor);
    }

    /** The engine's tanh of one value; the same result as lane 0 of the vector version. */
    inline float fastTanh (float x) noexcept
    {
        return fastTanh (Float4::broadcast (x)).lane (0);
    }

    /** tanh as the engine computes it: the fast one, or std::tanh in a TAVRINE_STD_TANH build. */
    inline float engineTanh (float x) noexcept
    {
       #if TAVRINE_STD_TANH
        return std::tanh (x);
       #else
        return fastTanh (x);
       #endif
    }

    inline Float4 engineTanh (Float4 x) noexcept
    {
       #if TAVRINE_STD_TANH
        float lanes[4];
        x.store (lanes);
        for (auto& lane : lanes)
            lane = std::tanh (lane);
        return Float4::load (lanes);
       #else
        return fastTanh (x);
       #endif
    }

    /** engineTanh of every value, in place: four at a time, the rest one by one. */
    inline void engineTanhInPlace (float* values, size_t count) noexcept
    {
        size_t i = 0;

        for (; i + 4 <= count; i += 4)
            engineTanh (Float4::load (values + i)).store (values + i);

        for (; i < count; ++i)
            values[i] = engineTanh (values[i]);
    }

    /** engineTanh (x) / divisor, the division folded into the fast tanh's own. */
    inline Float4 engineTanhDividedBy (Float4 x, Float4 divisor) noexcept
    {
       #if TAVRINE_STD_TANH
        return engineTanh (x) / divisor;
       #else
        return fastTanhDividedBy (x, divisor);
       #endif
    }
}

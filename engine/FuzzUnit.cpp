#include "FuzzUnit.h"
#include "InlineRandom.h"

#include <algorithm>
#include <limits>

namespace
{
    using DspHelpers::Float4;

    constexpr size_t oversamplingFactor = HalfBandOversampler::factor;   // two 2x stages
    constexpr size_t toneUpdateInterval = 16;       // oversampled samples per tone coefficient update

    using DspHelpers::twoPi;

    /** The corner of the RC coupling high-pass between the stages, and its time constant
        RC = 1 / (2 pi f). */
    constexpr float couplingHighPassHz = 450.0f;
    constexpr float couplingTimeConstant = 1.0f / (twoPi * couplingHighPassHz);

    /** The corner of the DC blocker after the circuit; its coefficient is taken in double. */
    constexpr double dcBlockerHz = 8.0;

    /** The corner of the one-pole follower of the rectified signal that drives the octave. */
    constexpr float octaveFollowerHz = 40.0f;

    /** The tone's low-pass cutoff is toneLowestHz x toneCutoffRatio^tone: tone 1 reaches
        1500 x 13.444667, about 20.17 kHz. */
    constexpr float toneLowestHz = 1500.0f;
    constexpr float toneCutoffRatio = 13.444667f;

    /** The cubic's coefficient, 4/27 in float (0.14814815). */
    constexpr float cubicCoefficient = 4.0f / 27.0f;

    /** The fields of one germanium stage in a channel. */
    struct GermaniumStageFields
    {
        float FuzzUnit::Channel::* env;
        float FuzzUnit::Channel::* attack;
        float FuzzUnit::Channel::* release;
        float FuzzUnit::Channel::* kPos;
        float FuzzUnit::Channel::* kNeg;
    };

    using Ch = FuzzUnit::Channel;
    constexpr GermaniumStageFields germaniumStages[] = {
        { &Ch::env1, &Ch::attack1, &Ch::release1, &Ch::kPos1, &Ch::kNeg1 },
        { &Ch::env2, &Ch::attack2, &Ch::release2, &Ch::kPos2, &Ch::kNeg2 },
        { &Ch::env3, &Ch::attack3, &Ch::release3, &Ch::kPos3, &Ch::kNeg3 },
    };

    /** The cubic v - 4/27 v^3, which reaches exactly 1 at v = 1.5. */
    inline Float4 cubicClip (Float4 v) noexcept
    {
        return v - Float4::broadcast (cubicCoefficient) * (v * v * v);
    }

    /** juce::Random's generator and its jump of four steps. */
    constexpr juce::uint64 randomMultiplier = InlineRandom::multiplier, randomIncrement = InlineRandom::increment,
                           randomMask = InlineRandom::mask;
    constexpr juce::uint64 multiplier2 = (randomMultiplier * randomMultiplier) & randomMask;
    constexpr juce::uint64 multiplier4 = (multiplier2 * multiplier2) & randomMask;
    constexpr juce::uint64 increment4 = (randomIncrement * (1 + randomMultiplier + multiplier2
                                                            + ((multiplier2 * randomMultiplier) & randomMask))) & randomMask;

    /** The hiss of draws of juce::Random given by the top 32 of their seed's 48 bits (what
        nextInt returns), four at a time: nextFloat's uniform value r in [0, 1) (the division
        by 2^32 is exact, so it is a multiplication; a rounded-up 1 becomes 1 - epsilon),
        then (2 r - 1) 0.3 0.0015. */
    inline Float4 hissOf (const juce::uint32* draws) noexcept
    {
        const auto r = Float4::fromUnsigned (draws) * Float4::broadcast (1.0f / 4294967296.0f);
        const auto below1 = Float4::select (r >= Float4::broadcast (1.0f),
                                            Float4::broadcast (1.0f - std::numeric_limits<float>::epsilon()), r);
        return (Float4::broadcast (2.0f) * below1 - Float4::broadcast (1.0f)) * Float4::broadcast (0.3f)
                 * Float4::broadcast (0.0015f);
    }

    /** The next `count` draws of juce::Random from `seed`, which is left where the generator
        would be, as the top 32 bits of each new seed. Four interleaved generators, each
        jumping four draws, so the draws do not wait for each other. */
    inline void drawRandomBits (juce::int64& seed, juce::uint32* out, size_t count) noexcept
    {
        if (count == 0)
            return;

        juce::uint64 lanes[4];
        lanes[0] = InlineRandom::step ((juce::uint64) seed);

        for (size_t l = 1; l < 4; ++l)
            lanes[l] = InlineRandom::step (lanes[l - 1]);

        const auto jump = [] (juce::uint64 s) { return (s * multiplier4 + increment4) & randomMask; };
        size_t k = 0;

        // Whole groups of four while more than four are left, then the last one to four.
        for (; k + 4 < count; k += 4)
        {
            for (size_t l = 0; l < 4; ++l)
            {
                out[k + l] = (juce::uint32) (lanes[l] >> 16);
                lanes[l] = jump (lanes[l]);
            }
        }

        for (size_t l = 0; k + l < count; ++l)
            out[k + l] = (juce::uint32) (lanes[l] >> 16);

        seed = (juce::int64) lanes[count - k - 1];
    }

    /** Both channels' value of a field in lanes 0 and 1. */
    inline Float4 lanesOf (const std::array<FuzzUnit::Channel, 2>& channels, float FuzzUnit::Channel::* field) noexcept
    {
        return Float4::pair (channels[0].*field, channels[1].*field);
    }

    /** Both channels' value of a field in lanes 0 and 2 (left) and 1 and 3 (right). */
    inline Float4 interleavedLanesOf (const std::array<FuzzUnit::Channel, 2>& channels, float FuzzUnit::Channel::* field) noexcept
    {
        return Float4::pairs (channels[0].*field, channels[1].*field);
    }

    /** Writes lanes 0 and 1 back to the channels' field; lane 1 only in stereo. */
    inline void storeLanes (std::array<FuzzUnit::Channel, 2>& channels, float FuzzUnit::Channel::* field,
                            Float4 value, bool stereo) noexcept
    {
        channels[0].*field = value.lane (0);

        if (stereo)
            channels[1].*field = value.lane (1);
    }
}

//==============================================================================
/** One germanium stage's envelope follower, both channels in lanes, for one block. */
struct FuzzUnit::EnvelopeFollower
{
    EnvelopeFollower (const std::array<Channel, 2>& channels, const GermaniumStageFields& fields) noexcept
        : env (lanesOf (channels, fields.env)),
          attack (lanesOf (channels, fields.attack)),
          release (lanesOf (channels, fields.release))
    {
    }

    /** Moves the envelope `lanes` on by the stage's input at sample j of the interleaved
        buffers and records it. The caller keeps the envelope in a local while it runs. */
    void follow (Float4& lanes, const float* input, float* envelope, size_t j) const noexcept
    {
        const auto level = abs (Float4::loadPair (input + 2 * j));
        lanes = lanes + (level - lanes) * Float4::select (level > lanes, attack, release);
        lanes.storePair (envelope + 2 * j);
    }

    Float4 env, attack, release;
};

//==============================================================================
void FuzzUnit::Channel::prepare (double oversampledRateHz)
{
    const auto r = (float) oversampledRateHz;

    attack1 = attack2 = attack3 = 1.0f - std::exp (-1.0f / (r * 0.015f));
    release1 = release2 = release3 = 1.0f - std::exp (-1.0f / (r * 0.4f));

    env1 = env2 = env3 = 0.0f;
    couplingIn = couplingOut = 0.0f;
    dcIn = dcOut = 0.0f;

    couplingCoef = couplingTimeConstant / (1.0f / r + couplingTimeConstant);
    dcCoef = 1.0f - (float) (juce::MathConstants<double>::twoPi * dcBlockerHz / oversampledRateHz);

    // The framework's filter designs, so the coefficients are exactly the ones it computes.
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    presenceFilter.setCoefficients (Coefficients::makePeakFilter (oversampledRateHz, 2300.0f, 1.1f,
                                                                  std::pow (10.0f, 0.15f))->getRawCoefficients());
    inputHighPass.setCoefficients (Coefficients::makeHighPass (oversampledRateHz, 120.0f,
                                                               1.0f / juce::MathConstants<float>::sqrt2)->getRawCoefficients());
    presenceFilter.clearState();
    inputHighPass.clearState();
}

void FuzzUnit::Channel::clearState() noexcept
{
    env1 = env2 = env3 = 0.0f;
    couplingIn = couplingOut = 0.0f;
    dcIn = dcOut = 0.0f;
    toneS1 = toneS2 = 0.0f;
    octaveEnv = 0.0f;
    presenceFilter.clearState();
    inputHighPass.clearState();
}

void FuzzUnit::Workspace::prepare (size_t maxOversampled)
{
    for (auto* stereo : { &dry, &circuit, &germanium, &envelope, &silicon })
        stereo->assign (2 * maxOversampled, 0.0f);

    for (auto* control : { &germaniumGain, &siliconGain, &type, &blend, &octave })
        control->assign (maxOversampled, 0.0f);

    // Whole vectors of draws: up to three beyond the last are converted, never used.
    draws.assign (2 * maxOversampled + 4, 0);
    hiss.assign (2 * maxOversampled + 4, 0.0f);
}

//==============================================================================
void FuzzUnit::prepare (const juce::dsp::ProcessSpec& spec)
{
    preparedChannels = juce::jmax ((size_t) 1, (size_t) spec.numChannels);
    preparedBlockSize = juce::jmax ((size_t) 1, (size_t) spec.maximumBlockSize);

    // Two 2x half-band FIR stages at maximum quality with a whole-sample latency.
    oversampler.prepare (preparedChannels, preparedBlockSize);
    work.prepare (oversamplingFactor * preparedBlockSize);

    oversampledRate = (double) oversamplingFactor * spec.sampleRate;

    for (auto& channel : channels)
        channel.prepare (oversampledRate);

    reset();
}

int FuzzUnit::getLatencySamples() const noexcept
{
    return (int) oversampler.getLatencyInSamples();
}

void FuzzUnit::reset() noexcept
{
    oversampler.reset();
    clearChannels();
}

void FuzzUnit::clearChannels() noexcept
{
    for (auto& channel : channels)
        channel.clearState();
}

//==============================================================================
void FuzzUnit::process (juce::dsp::AudioBlock<float> block,
                        float driveStart, float driveEnd,
                        float typeStart, float typeEnd,
                        float blendStart, float blendEnd,
                        float toneStart, float toneEnd,
                        float octaveStart, float octaveEnd) noexcept
{
    const bool skipped = blendStart <= 0.0f && blendEnd <= 0.0f;

    if (skipped)
    {
        // Entering the skipped state with an earlier blend still recorded happens only when
        // the blend was snapped to 0. The circuit state is cleared here, before anything is
        // up-sampled, and the oversampler is left alone: it holds the audio that is still on
        // its way through, so clearing it would drop the end of the previous block and,
        // done after the up-sampling, silence this one.
        if (lastBlend > 0.0f)
            clearChannels();

        lastBlend = 0.0f;
    }
    else
    {
        lastBlend = blendEnd;
    }

    const auto numChannels = juce::jmin (block.getNumChannels(), preparedChannels, (size_t) 2);
    const auto numSamples = block.getNumSamples();

    if (! oversampler.isPrepared() || numChannels == 0 || numSamples == 0)
        return;

    auto active = block.getSubsetChannelBlock (0, numChannels);

    const auto totalOversampled = numSamples * oversamplingFactor;
    const float step = 1.0f / (float) totalOversampled;

    const Ramps ramps { driveStart, driveEnd - driveStart,
                        typeStart, typeEnd - typeStart,
                        blendStart, blendEnd - blendStart,
                        toneStart, toneEnd - toneStart,
                        octaveStart, octaveEnd - octaveStart };

    // The oversampler only has room for the prepared block size, so a longer block goes
    // through in pieces; the ramps are indexed over the whole call so they run on unbroken.
    for (size_t start = 0; start < numSamples; start += preparedBlockSize)
    {
        auto piece = active.getSubBlock (start, juce::jmin (preparedBlockSize, numSamples - start));
        auto oversampled = oversampler.processSamplesUp (piece);

        if (! skipped)
            processOversampled (oversampled, numChannels, start * oversamplingFactor, step, ramps);

        oversampler.processSamplesDown (piece);
    }
}

void FuzzUnit::processOversampled (juce::dsp::AudioBlock<float>& oversampled, size_t numChannels,
                                   size_t firstIndex, float step, const Ramps& ramps) noexcept
{
    numChannels = juce::jmin (numChannels, oversampled.getNumChannels(), (size_t) 2);
    const auto n = oversampled.getNumSamples();
    const bool stereo = numChannels > 1;

    // Left and right side by side (n is a multiple of 4); a mono block runs silence in the
    // right lane.
    auto* left = oversampled.getChannelPointer (0);
    auto* right = stereo ? oversampled.getChannelPointer (1) : nullptr;
    const auto silence = Float4::broadcast (0.0f);

    for (size_t j = 0; j < n; j += 4)
        Float4::storeInterleaved (&work.dry[2 * j], Float4::load (left + j), stereo ? Float4::load (right + j) : silence);

    computeControls (n, firstIndex, step, ramps);
    runInputStage (n, stereo);

    // Each circuit runs only where its share of the crossfade is non-zero.
    const auto* type = work.type.data();
    const bool germaniumRuns = std::any_of (type, type + n, [] (float t) { return t < 1.0f; });
    const bool siliconRuns = std::any_of (type, type + n, [] (float t) { return t > 0.0f; });

    if (germaniumRuns)
        runGermanium (n, numChannels);

    if (siliconRuns)
        runSilicon (n, stereo);

    mixCircuits (n, germaniumRuns, siliconRuns);
    runColourStage (n, firstIndex, step, ramps, stereo);

    for (size_t j = 0; j < n; j += 4)
    {
        Float4 l, r;
        Float4::loadDeinterleaved (&work.circuit[2 * j], l, r);
        l.store (left + j);

        if (stereo)
            r.store (right + j);
    }
}

void FuzzUnit::computeControls (size_t n, size_t firstIndex, float step, const Ramps& ramps) noexcept
{
    // Four samples at a time (n is a multiple of 4). A sample's index is below 2^24, so
    // index + 0 .. 3 in float is the index converted exactly, as a scalar would have it.
    const float laneOffsets[] = { 0.0f, 1.0f, 2.0f, 3.0f };
    const auto offsets = Float4::load (laneOffsets);
    const auto stepLanes = Float4::broadcast (step);
    const auto ramp = [] (float start, float delta, Float4 f) { return Float4::broadcast (start) + Float4::broadcast (delta) * f; };

    for (size_t j = 0; j < n; j += 4)
    {
        const auto f = (Float4::broadcast ((float) (firstIndex + j)) + offsets) * stepLanes;
        const auto drive = ramp (ramps.drive, ramps.driveDelta, f);
        (drive * Float4::broadcast (6.0f) * drive + Float4::broadcast (0.3f)).store (&work.germaniumGain[j]);
        (drive * Float4::broadcast (16.0f) * drive + Float4::broadcast (0.6f)).store (&work.siliconGain[j]);
        ramp (ramps.type, ramps.typeDelta, f).store (&work.type[j]);
        ramp (ramps.blend, ramps.blendDelta, f).store (&work.blend[j]);
        ramp (ramps.octave, ramps.octaveDelta, f).store (&work.octave[j]);
    }
}

void FuzzUnit::runInputStage (size_t n, bool stereo) noexcept
{
    DspHelpers::StereoBiquad highPass (channels[0].inputHighPass, channels[1].inputHighPass);
    auto envelope = lanesOf (channels, &Channel::octaveEnv);
    const auto envCoef = Float4::broadcast (DspHelpers::onePoleCoefficient (octaveFollowerHz, (float) oversampledRate));

    for (size_t j = 0; j < n; ++j)
    {
        auto o = highPass.process (Float4::loadPair (&work.dry[2 * j]));

        // The follower runs even while the octave is off, so switching it on starts settled.
        const auto a = abs (o);
        envelope = (envelope - a) * envCoef + a;

        if (work.octave[j] > 0.0f)
            o = o + ((a - envelope) * Float4::broadcast (1.6f) - o) * Float4::broadcast (work.octave[j]);

        o.storePair (&work.circuit[2 * j]);
    }

    highPass.storeState (channels[0].inputHighPass, channels[1].inputHighPass, stereo);
    storeLanes (channels, &Channel::octaveEnv, envelope, stereo);
}

void FuzzUnit::runGermanium (size_t n, size_t numChannels) noexcept
{
    const bool stereo = numChannels > 1;

    for (size_t i = 0; i < 2 * n; i += 4)
        (Float4::load (&work.circuit[i]) * Float4::loadDuplicated (&work.germaniumGain[i / 2])).store (&work.germanium[i]);

    // The three clippers in series form a pipeline over chunks of the block: in each round
    // the first stage works on one chunk, the second on the chunk before and the third on
    // the one before that, so their three envelope recursions run side by side. The last
    // stage's output is not scaled (a gain of 1 is exact).
    std::array<EnvelopeFollower, 3> followers { EnvelopeFollower (channels, germaniumStages[0]),
                                                EnvelopeFollower (channels, germaniumStages[1]),
                                                EnvelopeFollower (channels, germaniumStages[2]) };
    const float stageGains[] = { 2.2f, 2.8f, 1.0f };
    constexpr size_t chunk = 128;
    const auto numChunks = (n + chunk - 1) / chunk;

    for (size_t round = 0; round < numChunks + 2; ++round)
    {
        std::array<Range, 3> ranges;

        for (size_t stage = 0; stage < 3; ++stage)
            if (round >= stage && round - stage < numChunks)
                ranges[stage] = { (round - stage) * chunk, juce::jmin (n, (round - stage + 1) * chunk) };

        followGermaniumEnvelopes (followers, ranges);

        for (size_t stage = 0; stage < 3; ++stage)
            clipGermaniumStage (stage, ranges[stage], stageGains[stage]);
    }

    for (size_t stage = 0; stage < 3; ++stage)
        storeLanes (channels, germaniumStages[stage].env, followers[stage].env, stereo);

    addHiss (n, numChannels);
}

void FuzzUnit::followGermaniumEnvelopes (std::array<EnvelopeFollower, 3>& followers,
                                         const std::array<Range, 3>& ranges) noexcept
{
    const auto longest = std::max ({ ranges[0].length(), ranges[1].length(), ranges[2].length() });
    const auto* input = work.germanium.data();
    const auto* type = work.type.data();
    auto* envelope = work.envelope.data();

    // The envelopes stay in registers for the whole pass. A stage's follower only moves
    // where the germanium circuit runs.
    Float4 env[] = { followers[0].env, followers[1].env, followers[2].env };

    for (size_t i = 0; i < longest; ++i)
        for (size_t stage = 0; stage < 3; ++stage)
            if (const auto j = ranges[stage].begin + i; j < ranges[stage].end && type[j] < 1.0f)
                followers[stage].follow (env[stage], input, envelope, j);

    for (size_t stage = 0; stage < 3; ++stage)
        followers[stage].env = env[stage];
}

void FuzzUnit::clipGermaniumStage (size_t stage, Range range, float gain) noexcept
{
    // A soft clipper whose bias and gain follow the envelope of its input, with a different
    // knee for each polarity: tanh (k u) / k.
    const auto& fields = germaniumStages[stage];
    const auto kPos = interleavedLanesOf (channels, fields.kPos);
    const auto kNeg = interleavedLanesOf (channels, fields.kNeg);
    const auto one = Float4::broadcast (1.0f), zero = Float4::broadcast (0.0f);
    const auto depth = Float4::broadcast (0.3f), gainShare = Float4::broadcast (0.25f), biasShare = Float4::broadcast (0.35f);
    const auto stageGain = Float4::broadcast (gain);

    for (size_t i = 2 * range.begin; i < 2 * range.end; i += 4)
    {
        const auto v = Float4::load (&work.germanium[i]);
        const auto env = Float4::load (&work.envelope[i]);
        const auto u = (one - env * depth * gainShare) * v + (-env) * depth * biasShare;
        const auto k = Float4::select (u >= zero, kPos, kNeg);
        (DspHelpers::engineTanhDividedBy (k * u, k) * stageGain).store (&work.germanium[i]);
    }
}

void FuzzUnit::addHiss (size_t n, size_t numChannels) noexcept
{
    // One draw per germanium sample, channel after channel, in the generator's order.
    size_t perChannel = 0;

    for (size_t j = 0; j < n; ++j)
        if (work.type[j] < 1.0f)
            ++perChannel;

    auto seed = noise.getSeed();
    auto* draws = work.draws.data();
    drawRandomBits (seed, draws, perChannel * numChannels);
    noise.setSeed (seed);

    auto* germanium = work.germanium.data();

    if (perChannel == n)
    {
        // The usual case, germanium all through the block: left's draws, then right's.
        const auto* rightDraws = numChannels > 1 ? draws + n : nullptr;

        for (size_t j = 0; j < n; j += 4)
        {
            const auto right = rightDraws != nullptr ? hissOf (rightDraws + j) : Float4::broadcast (0.0f);
            float hiss[8];
            Float4::storeInterleaved (hiss, hissOf (draws + j), right);

            for (size_t i = 0; i < 8; i += 4)
                (Float4::load (germanium + 2 * j + i) + Float4::load (hiss + i)).store (germanium + 2 * j + i);
        }
    }
    else
    {
        // The hiss of every draw in order (padded to whole vectors), handed out sample by sample.
        auto* hiss = work.hiss.data();

        for (size_t k = 0; k < perChannel * numChannels; k += 4)
            hissOf (draws + k).store (hiss + k);

        const auto* type = work.type.data();

        for (size_t c = 0; c < numChannels; ++c)
            for (size_t j = 0; j < n; ++j)
                if (type[j] < 1.0f)
                    germanium[2 * j + c] = germanium[2 * j + c] + *hiss++;
    }
}

void FuzzUnit::runSilicon (size_t n, bool stereo) noexcept
{
    // The input coupling, a one-pole RC high-pass.
    auto couplingIn = lanesOf (channels, &Channel::couplingIn);
    auto couplingOut = lanesOf (channels, &Channel::couplingOut);
    const auto couplingCoef = lanesOf (channels, &Channel::couplingCoef);

    for (size_t j = 0; j < n; ++j)
    {
        if (! (work.type[j] > 0.0f))
            continue;

        const auto o = Float4::loadPair (&work.circuit[2 * j]);
        const auto hp = (o + couplingOut - couplingIn) * couplingCoef;
        couplingIn = o;
        couplingOut = hp;
        hp.storePair (&work.silicon[2 * j]);
    }

    storeLanes (channels, &Channel::couplingIn, couplingIn, stereo);
    storeLanes (channels, &Channel::couplingOut, couplingOut, stereo);

    // Two hard-limited cubic clippers.
    const auto biasA = interleavedLanesOf (channels, &Channel::biasA);
    const auto biasB = interleavedLanesOf (channels, &Channel::biasB);
    const auto lower = Float4::broadcast (-1.5f), upper = Float4::broadcast (1.5f);

    for (size_t i = 0; i < 2 * n; i += 4)
    {
        const auto hp = Float4::load (&work.silicon[i]);
        auto v = DspHelpers::limit (lower, upper, Float4::loadDuplicated (&work.siliconGain[i / 2]) * hp + biasA);
        v = DspHelpers::limit (lower, upper, cubicClip (v) * Float4::broadcast (5.0f) + biasB);
        (cubicClip (v) * Float4::broadcast (0.62f)).store (&work.silicon[i]);
    }
}

void FuzzUnit::mixCircuits (size_t n, bool germaniumRan, bool siliconRan) noexcept
{
    // A circuit that does not run at a sample contributes exactly 0 there.
    const auto zero = Float4::broadcast (0.0f), one = Float4::broadcast (1.0f);

    for (size_t i = 0; i < 2 * n; i += 4)
    {
        const auto type = Float4::loadDuplicated (&work.type[i / 2]);
        const auto germanium = germaniumRan ? Float4::select (type < one, Float4::load (&work.germanium[i]), zero) : zero;
        const auto silicon = siliconRan ? Float4::select (type > zero, Float4::load (&work.silicon[i]), zero) : zero;
        (germanium + (silicon - germanium) * type).store (&work.circuit[i]);
    }
}

void FuzzUnit::runColourStage (size_t n, size_t firstIndex, float step, const Ramps& ramps, bool stereo) noexcept
{
    const auto rateF = (float) oversampledRate;
    const float ceiling = 0.45f * rateF;
    const float w = juce::MathConstants<float>::pi / rateF;
    constexpr float sqrt2 = juce::MathConstants<float>::sqrt2;

    auto dcIn = lanesOf (channels, &Channel::dcIn);
    auto dcOut = lanesOf (channels, &Channel::dcOut);
    const auto dcCoef = lanesOf (channels, &Channel::dcCoef);
    DspHelpers::StereoBiquad presence (channels[0].presenceFilter, channels[1].presenceFilter);
    auto toneS1 = lanesOf (channels, &Channel::toneS1);
    auto toneS2 = lanesOf (channels, &Channel::toneS2);
    const auto sqrt2Lanes = Float4::broadcast (sqrt2), toneLevel = Float4::broadcast (0.32f);

    // The tone coefficients change every 16 samples of the whole call; a piece may start
    // inside a group and then uses the coefficients of that group.
    for (size_t j = 0; j < n;)
    {
        const auto index = firstIndex + j;
        const auto groupStart = index - index % toneUpdateInterval;
        const auto groupEnd = juce::jmin (n, j + (groupStart + toneUpdateInterval - index));

        const auto tone = ramps.tone + ramps.toneDelta * ((float) groupStart * step);
        const auto fc = toneLowestHz * std::pow (toneCutoffRatio, tone);
        const auto kScalar = std::tan (juce::jmin (ceiling, fc) * w);
        const auto K = Float4::broadcast (kScalar);
        const auto h = Float4::broadcast (1.0f / (kScalar * sqrt2 + 1.0f + kScalar * kScalar));

        for (; j < groupEnd; ++j)
        {
            const auto m = Float4::loadPair (&work.circuit[2 * j]);

            // DC blocker, then the presence peak.
            const auto y = m - dcIn + dcCoef * dcOut;
            dcIn = m;
            dcOut = y;
            const auto p = presence.process (y);

            // Tone low-pass in topology-preserving state-variable form, damping sqrt (2).
            const auto toneHigh = (p - (K + sqrt2Lanes) * toneS1 - toneS2) * h;
            const auto toneV = toneHigh * K;
            const auto bp = toneV + toneS1;
            toneS1 = bp + toneV;
            const auto lp = bp * K + toneS2;
            toneS2 = bp * K + lp;

            const auto x = Float4::loadPair (&work.dry[2 * j]);
            (x + (lp * toneLevel - x) * Float4::broadcast (work.blend[j])).storePair (&work.circuit[2 * j]);
        }
    }

    storeLanes (channels, &Channel::dcIn, dcIn, stereo);
    storeLanes (channels, &Channel::dcOut, dcOut, stereo);
    presence.storeState (channels[0].presenceFilter, channels[1].presenceFilter, stereo);
    storeLanes (channels, &Channel::toneS1, toneS1, stereo);
    storeLanes (channels, &Channel::toneS2, toneS2, stereo);
}

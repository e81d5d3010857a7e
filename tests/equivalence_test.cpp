// Equivalence tests: a fixed table of signals rendered through each unit and through the whole
// processor, compared with the renders of an earlier build stored in tests/data/equivalence.
// They hold the sound while the engine's inner loops are rewritten for speed.
//
// A row marked exact must match its reference bit for bit. A row whose signal path runs tanh
// may differ by at most -100 dBFS peak, so that a faster tanh can stand in for std::tanh; with
// the environment variable TAVRINE_EQUIVALENCE_EXACT=1 those rows must be bit-identical too
// (to check a rewrite that keeps std::tanh).
//
// Regenerating the references is a deliberate act, only for a change that is meant to alter
// the sound. Run
//     TAVRINE_WRITE_REFERENCES=1 build/tests/TavrineTests --gtest_filter='Equivalence*'
// which writes every row's render into the folder instead of comparing, then commit the files.

#include <gtest/gtest.h>
#include "engine/EchoUnit.h"
#include "engine/FuzzUnit.h"
#include "engine/ReverbUnit.h"
#include "engine/TavrineAudioProcessor.h"
#include "engine/ToneTiltUnit.h"
#include "engine/TremoloUnit.h"
#include "engine/TurntableUnit.h"
#include "engine/WearUnit.h"
#include "support/ProcessorHarness.h"
#include "support/RunningDeck.h"
#include "support/Signals.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int numChannels = 2;
    // The largest block the units are told to expect. The block sizes in the table (37, 301, 333
    // and 512) stay within it, and a new row must do so too.
    constexpr int preparedBlockSize = 512;
    // Passed to seedHiss by the fuzz rows and the processor rows alike, so that the hiss drawn
    // from this seed repeats from run to run and can be compared with a stored render.
    constexpr juce::int64 hissSeed = 1966;

    // -100 dBFS: the largest difference a faster tanh may make to a sample.
    constexpr double maxTanhDifference = 1.0e-5;

    enum class Signal { impulse, sweep, noise, burst };

    /** exact: bit-identical. tanhBound: the path runs tanh, so within -100 dBFS peak. */
    enum class Match { exact, tanhBound };

    using Renderer = std::function<void (juce::AudioBuffer<float>&, int blockSize)>;

    // One row of the table and the parameter of one test. The renderer builds its unit or
    // processor inside the call, so no row depends on which rows ran before it.
    struct RenderCase
    {
        // Becomes the last part of the test's name as well, so it must be unique in the table and
        // hold only letters, digits and underscores, as GoogleTest requires.
        const char* name;       // also the reference file's name
        Signal signal;
        // Sets the sample count of the render and so of its reference: after a change here, the
        // size check in the test fails until the reference is written again.
        double seconds;
        // The last block of a render may be shorter: 0.15 s is 7200 samples, which at 512 makes 14
        // full blocks and one of 32.
        int blockSize;
        Match match;
        Renderer render;
    };

    // GoogleTest prints the parameter of a failing test through this operator; without it the
    // message would show the raw bytes of the struct.
    std::ostream& operator<< (std::ostream& stream, const RenderCase& c)   { return stream << c.name; }

    //==============================================================================
    // The signals. Left and right differ, so that stereo paths and the mono sums are covered.

    juce::AudioBuffer<float> makeSignal (Signal signal, double seconds)
    {
        // Rounded rather than truncated, so that a product landing just under a whole number does
        // not lose a sample.
        const auto numSamples = (int) std::lround (seconds * rate);
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        // A new AudioBuffer holds uninitialised memory, and the impulse and the burst write only
        // some of the samples, so the rest must be silenced here.
        buffer.clear();

        switch (signal)
        {
            case Signal::impulse:
                // The two channels differ in both position and level, so swapped channels change
                // the result. With blocks of 37 samples the left impulse falls in the second block
                // (37 to 73) and the right one in the third (74 to 110).
                buffer.setSample (0, 64, 1.0f);
                buffer.setSample (1, 96, 0.7f);
                break;

            case Signal::sweep:
            {
                // Exponential from 40 Hz to 16 kHz over the whole signal.
                const auto k = std::log (16000.0 / 40.0);
                const auto length = (double) numSamples / rate;

                for (int i = 0; i < numSamples; ++i)
                {
                    const auto t = (double) i / rate;
                    // The integral of the frequency 40 * exp (k * t / length), times two pi. With
                    // k = ln 400 the frequency starts at 40 Hz and reaches 40 * 400 = 16000 Hz at
                    // t = length. Computing the phase directly for each sample keeps rounding
                    // errors from adding up along the sweep.
                    const auto phase = signals::twoPi * 40.0 * length / k * (std::exp (t / length * k) - 1.0);
                    buffer.setSample (0, i, 0.5f * (float) std::sin (phase));
                    // One radian ahead of the left and quieter, so the channels neither match nor
                    // cancel when summed to mono.
                    buffer.setSample (1, i, 0.35f * (float) std::sin (phase + 1.0));
                }
                break;
            }

            case Signal::noise:
                // The references hold only as long as these arguments give the same noise on every
                // run; a change to makeNoise alters the input of the noise and burst rows.
                buffer = signals::makeNoise (numChannels, numSamples, 0.5f, 7);
                break;

            case Signal::burst:
            {
                // 50 ms of noise, then silence for the tails.
                const auto burstLength = (int) (0.05 * rate);
                // The 2400 samples must fit into the signal. The shortest burst rows last 0.2 s,
                // or 9600 samples, which leaves 7200 for the tail.
                const auto burst = signals::makeNoise (numChannels, burstLength, 0.5f, 11);
                for (int ch = 0; ch < numChannels; ++ch)
                    buffer.copyFrom (ch, 0, burst, ch, 0, burstLength);
                break;
            }
        }

        return buffer;
    }

    //==============================================================================
    // Each unit is driven as the processor drives it: its inputs set once per block (snapped
    // on the first), then process over the block in place.

    /** Calls perBlock (view, firstSample) for consecutive blocks of the buffer. */
    template <typename PerBlock>
    void forEachBlock (juce::AudioBuffer<float>& buffer, int blockSize, PerBlock&& perBlock)
    {
        // The block size must be above zero, or the loop would not advance. 7200 samples in blocks
        // of 301 give 23 full blocks and a last one of 277.
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const auto length = juce::jmin (blockSize, buffer.getNumSamples() - start);
            // Refers to the buffer's own memory without copying, so what a unit writes into the
            // view lands in the render. The view is valid only while perBlock runs.
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            perBlock (view, start);
        }
    }

    struct FuzzControls
    {
        // The table fills these by position, so reordering them would silently change what the
        // rows render.
        float drive, type, blend, tone, octave;
    };

    /** The fuzz with its controls ramping linearly from `from` to `to` across the render, each
        block getting its stretch of the ramp as the processor's smoothers hand it over. */
    Renderer fuzz (FuzzControls from, FuzzControls to)
    {
        // The settings are captured by value because the renderer is kept in the static table,
        // long after this function has returned. The other renderers do the same.
        return [from, to] (juce::AudioBuffer<float>& buffer, int blockSize)
        {
            FuzzUnit unit;
            unit.prepare ({ rate, (juce::uint32) preparedBlockSize, (juce::uint32) numChannels });
            // Seeded after prepare, so that nothing prepare does to the unit can come after the
            // seed. The processor renderer keeps the same order.
            unit.seedHiss (hissSeed);

            const auto total = (float) buffer.getNumSamples();

            forEachBlock (buffer, blockSize, [&] (juce::AudioBuffer<float>& view, int start)
            {
                // One past the block's last sample, which is the start of the next block. Each
                // block's end value is therefore the next one's start value, and the ramp has no
                // steps.
                const auto end = start + view.getNumSamples();
                // Linear in the position within the whole render. In fuzz_ramps_sweep_odd the
                // drive goes from 0.2 to 1.0 over 7200 samples, so the first block of 301 runs
                // from 0.2 to 0.2 + 0.8 * 301 / 7200, about 0.233. With a equal to b the result is
                // exactly a at every index.
                const auto at = [total] (int index, float a, float b) { return a + (b - a) * ((float) index / total); };

                unit.process (juce::dsp::AudioBlock<float> (view),
                              at (start, from.drive, to.drive), at (end, from.drive, to.drive),
                              at (start, from.type, to.type), at (end, from.type, to.type),
                              at (start, from.blend, to.blend), at (end, from.blend, to.blend),
                              at (start, from.tone, to.tone), at (end, from.tone, to.tone),
                              at (start, from.octave, to.octave), at (end, from.octave, to.octave));
            });
        };
    }

    // Equal ends make the ramp flat, so both overloads share one path through the unit.
    Renderer fuzz (FuzzControls controls)   { return fuzz (controls, controls); }

    struct TremoloSettings
    {
        // Rows may give only the leading values: { 8.0f, 0.8f, 1.0f } sets rate, depth and shape
        // and leaves stereo and harmonic at 0.
        float rateHz = 8.0f, depth = 0.8f, shape = 0.0f, stereo = 0.0f, harmonic = 0.0f;
    };

    Renderer tremolo (TremoloSettings s)
    {
        return [s] (juce::AudioBuffer<float>& buffer, int blockSize)
        {
            TremoloUnit unit;
            unit.prepare (rate);
            // Current and target values are set together, so the render starts at the row's
            // settings instead of gliding towards them.
            unit.smoothRate.setCurrentAndTargetValue (s.rateHz);
            unit.smoothDepth.setCurrentAndTargetValue (s.depth);
            unit.smoothShape.setCurrentAndTargetValue (s.shape);
            unit.smoothOn.setCurrentAndTargetValue (1.0f);
            unit.smoothStereo.setCurrentAndTargetValue (s.stereo);
            unit.smoothHarmonic.setCurrentAndTargetValue (s.harmonic);

            forEachBlock (buffer, blockSize, [&] (juce::AudioBuffer<float>& view, int) { unit.process (view); });
        };
    }

    struct EchoSettings
    {
        float timeMs = 60.0f, repeats = 0.6f, mix = 0.7f;
        int stereoMode = 0;
        // A negative value means the loop is never held.
        double holdFromSeconds = -1.0;      // the loop freezes from the first block after this
    };

    Renderer echo (EchoSettings s)
    {
        return [s] (juce::AudioBuffer<float>& buffer, int blockSize)
        {
            auto unit = std::make_unique<EchoUnit>();
            unit->prepare (rate);
            // Passed as true with the first block only, which is how the echo starts on the row's
            // settings.
            auto reset = true;

            forEachBlock (buffer, blockSize, [&] (juce::AudioBuffer<float>& view, int start)
            {
                // Decided once per block from its first sample, so the hold begins on a block
                // boundary. With 0.08 s the threshold is sample 3840; the block at 3584 still runs
                // free and the one at 4096 is the first held.
                const auto hold = s.holdFromSeconds >= 0.0 && start >= (int) (s.holdFromSeconds * rate);
                unit->setParameters (true, s.timeMs, s.repeats, s.mix, s.stereoMode, hold, reset);
                reset = false;
                unit->process (view);
            });
        };
    }

    struct ReverbSettings
    {
        float type = 0.0f, decay = 0.6f, mix = 0.5f, tone = 0.5f, preDelay = 0.0f;
    };

    Renderer reverb (ReverbSettings s)
    {
        return [s] (juce::AudioBuffer<float>& buffer, int blockSize)
        {
            auto unit = std::make_unique<ReverbUnit>();
            // The smoothers are set before prepare here, so that anything prepare derives from
            // them sees the row's values. Moving prepare up could change the render.
            unit->decaySmooth.setCurrentAndTargetValue (s.decay);
            unit->mixSmooth.setCurrentAndTargetValue (s.mix);
            unit->onSmooth.setCurrentAndTargetValue (1.0f);
            unit->typeSmooth.setCurrentAndTargetValue (s.type);
            unit->toneSmooth.setCurrentAndTargetValue (s.tone);
            unit->preDelaySmooth.setCurrentAndTargetValue (s.preDelay);
            unit->prepare (rate);

            forEachBlock (buffer, blockSize, [&] (juce::AudioBuffer<float>& view, int) { unit->process (view); });
        };
    }

    Renderer wear (float amount)
    {
        return [amount] (juce::AudioBuffer<float>& buffer, int blockSize)
        {
            auto unit = std::make_unique<WearUnit>();
            // Set ahead of prepare, as for the reverb.
            unit->wearAmount.setCurrentAndTargetValue (amount);
            unit->prepare (rate);

            forEachBlock (buffer, blockSize, [&] (juce::AudioBuffer<float>& view, int) { unit->process (view); });
        };
    }

    /** The deck at a record speed (ratio to 33 1/3) and pitch in percent, set up as the
        processor's reset leaves it; with brakeFromSeconds, the motor is switched off then. */
    Renderer turntable (float speedRatio, float pitchPercent, double brakeFromSeconds = -1.0)
    {
        return [=] (juce::AudioBuffer<float>& buffer, int blockSize)
        {
            // The pitch scales the record speed: 45 rpm at +2 % gives 1.02 * 1.35 = 1.377, and 78
            // rpm at -3 % gives 0.97 * 2.34 = about 2.27.
            auto unit = makeRunningDeck (rate, (pitchPercent * 0.01f + 1.0f) * speedRatio);

            forEachBlock (buffer, blockSize, [&] (juce::AudioBuffer<float>& view, int start)
            {
                // Like the echo's hold, the brake takes effect on a block boundary: 0.05 s is
                // sample 2400, so with blocks of 512 the motor goes off with the block at 2560.
                // Later blocks set the same value again.
                if (brakeFromSeconds >= 0.0 && start >= (int) (brakeFromSeconds * rate))
                    unit->engaged = false;
                unit->process (view);
            });
        };
    }

    Renderer toneTilt (float tone)
    {
        // The tone is handed over with each process call, so there is no smoother to set
        // beforehand.
        return [tone] (juce::AudioBuffer<float>& buffer, int blockSize)
        {
            auto unit = std::make_unique<ToneTiltUnit>();
            unit->prepare ({ rate, (juce::uint32) preparedBlockSize, (juce::uint32) numChannels });

            forEachBlock (buffer, blockSize, [&] (juce::AudioBuffer<float>& view, int)
            {
                // A named block is needed because ProcessContextReplacing takes it by non-const
                // reference and refers to it while processing.
                juce::dsp::AudioBlock<float> block (view);
                unit->process (juce::dsp::ProcessContextReplacing<float> (block), tone);
            });
        };
    }

    /** The whole processor, its parameters set through the host-facing path before
        prepareToPlay, fed in blocks of the given size as a host would. */
    Renderer processor (std::function<void (TavrineAudioProcessor&)> setUp)
    {
        return [setUp] (juce::AudioBuffer<float>& buffer, int blockSize)
        {
            auto plugin = std::make_unique<TavrineAudioProcessor>();
            // The default rows pass {}, which makes an empty std::function; calling that would
            // throw, so the parameters are then left at their defaults.
            if (setUp)
                setUp (*plugin);
            plugin->prepareToPlay (rate, preparedBlockSize);
            // Must follow prepareToPlay, so that preparing cannot undo the seed, and precede the
            // first block, so that the whole render uses it.
            plugin->fuzzUnit.seedHiss (hissSeed);
            harness::run (*plugin, buffer, blockSize);
        };
    }

    //==============================================================================
    // The table. The echo and the reverb stay switched on in every row.

    constexpr auto exact = Match::exact;
    constexpr auto bound = Match::tanhBound;

    // Values in the order drive, type, blend, tone, octave. The type is 0 here and 1 for silicon,
    // and the ramp row moves between the two.
    constexpr FuzzControls germanium { 0.7f, 0.0f, 1.0f, 0.5f, 0.0f };
    constexpr FuzzControls silicon { 0.7f, 1.0f, 1.0f, 0.5f, 0.0f };
    constexpr FuzzControls octave { 0.5f, 0.0f, 1.0f, 0.7f, 1.0f };
    // The drive stays up while the blend is 0. Type 0 is only held to the tanh bound when blended
    // in, but the rows using these controls must match exactly.
    constexpr FuzzControls fuzzOff { 0.8f, 0.0f, 0.0f, 0.5f, 0.0f };

    // The table is built on the first call and lives until the program ends, so the returned
    // reference stays valid.
    const std::vector<RenderCase>& renderCases()
    {
        // A new row fails until its reference has been written. Mark it bound only if its path
        // runs tanh, since a bound row lets small changes through. The block sizes 37, 301 and 333
        // move the block boundaries off the 512 grid, which exposes code that depends on where a
        // block starts or how long it is.
        static const std::vector<RenderCase> cases {
            { "fuzz_germanium_sweep",          Signal::sweep,   0.15, 512, bound, fuzz (germanium) },
            { "fuzz_germanium_burst",          Signal::burst,   0.2,  512, bound, fuzz (germanium) },
            { "fuzz_silicon_sweep",            Signal::sweep,   0.15, 512, exact, fuzz (silicon) },
            { "fuzz_silicon_noise_odd",        Signal::noise,   0.15,  37, exact, fuzz (silicon) },
            { "fuzz_octave_noise",             Signal::noise,   0.15, 512, bound, fuzz (octave) },
            { "fuzz_ramps_sweep_odd",          Signal::sweep,   0.15, 301, bound,
              fuzz ({ 0.2f, 0.0f, 0.3f, 0.0f, 0.0f }, { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f }) },
            { "fuzz_off_impulse",              Signal::impulse, 0.15, 512, exact, fuzz (fuzzOff) },
            { "fuzz_off_noise_odd",            Signal::noise,   0.15,  37, exact, fuzz (fuzzOff) },

            { "tremolo_sine_sweep",            Signal::sweep,   0.15, 512, exact, tremolo ({}) },
            { "tremolo_square_noise",          Signal::noise,   0.15, 512, bound, tremolo ({ 8.0f, 0.8f, 1.0f }) },
            { "tremolo_stereo_harmonic_odd",   Signal::sweep,   0.15, 301, exact,
              tremolo ({ 8.0f, 0.9f, 0.0f, 1.0f, 1.0f }) },
            { "tremolo_square_stereo_sweep",   Signal::sweep,   0.15, 512, bound,
              tremolo ({ 11.0f, 1.0f, 1.0f, 0.5f, 1.0f }) },

            { "echo_classic_burst",            Signal::burst,   0.3,  512, bound, echo ({}) },
            { "echo_wide_impulse_odd",         Signal::impulse, 0.3,  301, bound, echo ({ 45.0f, 0.7f, 1.0f, 1 }) },
            { "echo_pingpong_noise",           Signal::noise,   0.2,  512, bound, echo ({ 50.0f, 0.8f, 0.5f, 2 }) },
            { "echo_hold_burst",               Signal::burst,   0.3,  512, bound, echo ({ 70.0f, 0.5f, 0.8f, 0, 0.08 }) },

            { "reverb_spring_burst",           Signal::burst,   0.3,  512, bound, reverb ({}) },
            { "reverb_spring_impulse_odd",     Signal::impulse, 0.2,   37, bound, reverb ({ 0.0f, 0.9f, 1.0f, 0.8f }) },
            { "reverb_plate_impulse",          Signal::impulse, 0.3,  512, exact, reverb ({ 1.0f }) },
            { "reverb_plate_predelay_odd",     Signal::burst,   0.3,  301, exact, reverb ({ 1.0f, 0.8f, 0.7f, 0.2f, 1.0f }) },
            { "reverb_blend_noise",            Signal::noise,   0.2,  512, bound, reverb ({ 0.5f }) },

            { "wear_half_sweep",               Signal::sweep,   0.15, 512, exact, wear (0.5f) },
            { "wear_full_burst_odd",           Signal::burst,   0.2,  301, exact, wear (1.0f) },

            { "turntable_33_sweep",            Signal::sweep,   0.15, 512, exact, turntable (1.0f, 0.0f) },
            { "turntable_45_sweep",            Signal::sweep,   0.15, 512, exact, turntable (1.35f, 2.0f) },
            { "turntable_78_noise_odd",        Signal::noise,   0.15, 301, exact, turntable (2.3400002f, -3.0f) },
            { "turntable_brake_sweep",         Signal::sweep,   0.3,  512, exact, turntable (1.0f, 0.0f, 0.05) },

            { "tone_bright_noise",             Signal::noise,   0.15, 512, exact, toneTilt (0.7f) },
            { "tone_dark_impulse_odd",         Signal::impulse, 0.15,  37, exact, toneTilt (-1.0f) },

            { "processor_default_sweep",       Signal::sweep,   0.15, 512, bound, processor ({}) },
            { "processor_default_burst_odd",   Signal::burst,   0.2,  333, bound, processor ({}) },
            { "processor_all_on_noise",        Signal::noise,   0.2,  512, bound, processor (harness::switchModulesOn) },
            { "processor_all_on_burst_odd",    Signal::burst,   0.3,  333, bound, processor (harness::switchModulesOn) },
            { "processor_all_off_sweep",       Signal::sweep,   0.15, 512, exact, processor (harness::switchModulesOff) },
            { "processor_all_off_noise_odd",   Signal::noise,   0.15, 333, exact, processor (harness::switchModulesOff) },
        };

        return cases;
    }

    //==============================================================================
    // Reference files: "TVRF", then format version, channel count, sample count and sample
    // rate as little-endian 32-bit integers, then each channel's samples in turn as
    // little-endian 32-bit floats.

    constexpr int formatVersion = 1;

    // The row fuzz_off_impulse, for instance, is stored as equivalence/fuzz_off_impulse.render
    // under the data folder that the build passes in as a macro. Renaming a row therefore
    // separates it from its reference.
    juce::File referenceFile (const RenderCase& c)
    {
        return juce::File (TAVRINE_TEST_DATA_DIR).getChildFile ("equivalence").getChildFile (juce::String (c.name) + ".render");
    }

    bool environmentFlag (const char* name)
    {
        const auto* value = std::getenv (name);
        // Only the exact value 1 switches a flag on; 0, true or an empty value leave it off. The
        // null test comes first because strcmp must not be given a null pointer.
        return value != nullptr && std::strcmp (value, "1") == 0;
    }

    // Returns void because the ASSERT macros leave the function with a plain return. They end only
    // this function, not the test that called it.
    void writeReference (const juce::File& file, const juce::AudioBuffer<float>& buffer)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        // FileOutputStream appends to an existing file, so without this the new render would be
        // added behind the old one. deleteFile also succeeds when there is no file.
        ASSERT_TRUE (file.deleteFile());

        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();

        // The header takes 20 bytes: four for the tag and four for each of the four integers.
        // readReference reads the fields in this same order, so a change to the layout needs both
        // functions and a new formatVersion.
        stream.write ("TVRF", 4);
        stream.writeInt (formatVersion);
        stream.writeInt (buffer.getNumChannels());
        stream.writeInt (buffer.getNumSamples());
        stream.writeInt ((int) rate);

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                stream.writeFloat (buffer.getSample (ch, i));

        // The stream buffers its writes, so an error such as a full disk may show only once they
        // are flushed. The status is therefore checked afterwards.
        stream.flush();
        ASSERT_TRUE (stream.getStatus().wasOk()) << stream.getStatus().getErrorMessage();
    }

    /** The stored render, or an empty buffer (and a test failure) when the file is missing or malformed. */
    juce::AudioBuffer<float> readReference (const juce::File& file)
    {
        juce::MemoryBlock data;
        if (! file.loadFileAsData (data))
        {
            ADD_FAILURE() << "no reference at " << file.getFullPathName()
                          << " (TAVRINE_WRITE_REFERENCES=1 writes it)";
            return {};
        }

        // With false the stream reads from data without copying it, so data must outlive the
        // stream.
        juce::MemoryInputStream stream (data, false);
        // Zeroed so that a file shorter than four bytes cannot match the tag by chance. At the end
        // of the data readInt returns 0, so a header that is cut off fails the checks below.
        char magic[4] {};
        stream.read (magic, 4);
        const auto version = stream.readInt();
        const auto channels = stream.readInt();
        const auto samples = stream.readInt();
        const auto storedRate = stream.readInt();

        // What remains after the header must be exactly the samples: 2 channels of 7200 take 57600
        // bytes, so a truncated or overlong file is refused before a buffer is allocated. The cast
        // makes the multiplication 64-bit, as large counts would overflow an int.
        if (std::memcmp (magic, "TVRF", 4) != 0 || version != formatVersion || channels <= 0 || samples <= 0
            || storedRate != (int) rate || stream.getNumBytesRemaining() != (juce::int64) channels * samples * 4)
        {
            // ADD_FAILURE records the failure but does not return. The empty buffer then fails the
            // caller's channel count check, which ends the test.
            ADD_FAILURE() << "malformed reference " << file.getFullPathName();
            return {};
        }

        juce::AudioBuffer<float> buffer (channels, samples);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (ch, i, stream.readFloat());

        return buffer;
    }

    //==============================================================================
    struct Comparison
    {
        double worst = 0.0;                     // peak absolute difference; infinite where one side is not finite
        // Both stay -1 while worst is 0, even when the only differing samples are zeros of
        // opposite sign.
        int worstChannel = -1, worstIndex = -1;
        int differing = 0;                      // samples whose bits differ
        int firstChannel = -1, firstIndex = -1;
        float firstExpected = 0.0f, firstActual = 0.0f;
    };

    // Both buffers must have the same shape, since the loops take their bounds from expected
    // alone; the test asserts this first. Time is the outer loop, so the first difference reported
    // is the earliest in time, and the lower channel where both differ at once.
    Comparison compare (const juce::AudioBuffer<float>& expected, const juce::AudioBuffer<float>& actual)
    {
        Comparison result;

        for (int i = 0; i < expected.getNumSamples(); ++i)
        {
            for (int ch = 0; ch < expected.getNumChannels(); ++ch)
            {
                const auto e = expected.getSample (ch, i), a = actual.getSample (ch, i);

                // Compares bits, not values: 0.0 and -0.0 count as different although == calls
                // them equal, and two NaNs with the same bits count as the same.
                if (std::memcmp (&e, &a, sizeof (float)) == 0)
                    continue;

                // The increment yields the old count, so only the first differing sample is
                // recorded here while all of them are counted.
                if (result.differing++ == 0)
                {
                    result.firstChannel = ch;
                    result.firstIndex = i;
                    result.firstExpected = e;
                    result.firstActual = a;
                }

                auto difference = std::abs ((double) e - (double) a);
                // A NaN difference would fail the comparison with worst below and go unnoticed. As
                // infinity it becomes the peak and exceeds the bound.
                if (! std::isfinite (difference))
                    difference = std::numeric_limits<double>::infinity();

                // Strictly greater, so among equal peaks the earliest is kept.
                if (difference > result.worst)
                {
                    result.worst = difference;
                    result.worstChannel = ch;
                    result.worstIndex = i;
                }
            }
        }

        return result;
    }

    class Equivalence : public testing::TestWithParam<RenderCase> {};
}

TEST_P (Equivalence, RenderMatchesTheStoredReference)
{
    const auto& c = GetParam();
    // Must be in place before the render: whether denormals are flushed to zero changes the bits
    // of decaying tails. It lasts until the test ends.
    const juce::ScopedNoDenormals noDenormals;

    auto buffer = makeSignal (c.signal, c.seconds);
    c.render (buffer, c.blockSize);
    // Checked before the write branch, so that a render with NaN or infinity is never stored as a
    // reference.
    ASSERT_TRUE (signals::allFinite (buffer));

    const auto file = referenceFile (c);

    // In this mode nothing is compared, so a pass only means that the file was written.
    if (environmentFlag ("TAVRINE_WRITE_REFERENCES"))
    {
        writeReference (file, buffer);
        return;
    }

    const auto reference = readReference (file);
    // These asserts also stop the test after a failed read, whose empty buffer has 0 channels.
    // Without them compare could read past the end of the shorter buffer.
    ASSERT_EQ (reference.getNumChannels(), buffer.getNumChannels());
    ASSERT_EQ (reference.getNumSamples(), buffer.getNumSamples());

    const auto result = compare (reference, buffer);
    // The variable can only tighten a row: exact rows stay exact whether or not it is set.
    const auto mustBeExact = c.match == Match::exact || environmentFlag ("TAVRINE_EQUIVALENCE_EXACT");
    // GoogleTest evaluates what is streamed into an EXPECT only when it fails, so a passing row
    // never builds this text.
    const auto message = [&]
    {
        return testing::Message() << result.differing << " samples differ, worst by "
                                  << signals::toDecibels (result.worst) << " dBFS (channel " << result.worstChannel
                                  << ", sample " << result.worstIndex << "); first at channel "
                                  << result.firstChannel << ", sample " << result.firstIndex << ": expected "
                                  << result.firstExpected << ", got " << result.firstActual;
    };

    // An exact row fails on a single differing bit. A bound row ignores how many samples differ
    // and looks at the peak alone: 0.000005 passes, 0.00002 fails.
    if (mustBeExact)
        EXPECT_EQ (result.differing, 0) << message();
    else
        EXPECT_LE (result.worst, maxTanhDifference) << message();
}

// Naming the tests after their rows instead of by index lets a filter such as *fuzz_silicon* pick
// them, and keeps the names steady when rows are inserted.
INSTANTIATE_TEST_SUITE_P (Renders, Equivalence, testing::ValuesIn (renderCases()),
                          [] (const testing::TestParamInfo<RenderCase>& row) { return std::string (row.param.name); });

#pragma once

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// Shared by every benchmark: a stereo test signal, the real-time factor counter and the
// timing loop that plays the signal through the code under test.
namespace bench
{
    /** Reports "rtf", seconds of audio processed per second of CPU time (above 1 means faster
        than real time), and the audio length of one block in microseconds for comparison with
        the CPU time per iteration. Call once after the timing loop. */
    inline void reportRealTimeFactor (benchmark::State& state, double sampleRate, int samplesPerIteration)
    {
        const auto audioSeconds = (double) state.iterations() * samplesPerIteration / sampleRate;
        state.counters["rtf"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
        state.counters["block_us"] = benchmark::Counter (1.0e6 * samplesPerIteration / sampleRate);
    }

    /** Fills the buffer with a two-tone stereo signal at a moderate level. */
    inline void fillTestSignal (juce::AudioBuffer<float>& buffer, double sampleRate, juce::int64 startSample = 0)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto t = (double) (startSample + i) / sampleRate;
                buffer.setSample (ch, i, (float) (0.3 * std::sin (6.283185307179586 * 220.0 * t)
                                                  + 0.1 * std::sin (6.283185307179586 * (3300.0 + 10.0 * ch) * t)));
            }
    }

    /** The test signal, about one second of it, handed out block by block and wrapping
        round, so every iteration processes fresh audio without generating it in the timing
        loop. Allocates only in the constructor. */
    class TestSignalBlocks
    {
    public:
        TestSignalBlocks (double sampleRate, int blockSize)
            : source (2, juce::jmax (blockSize, (int) sampleRate / blockSize * blockSize)),
              block (2, blockSize)
        {
            fillTestSignal (source, sampleRate);
        }

        /** Copies the next stereo block of the signal into the block buffer and returns it. */
        juce::AudioBuffer<float>& next() noexcept
        {
            for (int ch = 0; ch < block.getNumChannels(); ++ch)
                block.copyFrom (ch, 0, source, ch, position, block.getNumSamples());

            position = (position + block.getNumSamples()) % source.getNumSamples();
            return block;
        }

    private:
        juce::AudioBuffer<float> source, block;
        int position = 0;
    };

    // Every case takes the sample rate as its first argument and the block size as its second.
    inline double sampleRateOf (const benchmark::State& state)  { return (double) state.range (0); }
    inline int blockSizeOf (const benchmark::State& state)      { return (int) state.range (1); }

    /** The rates and block sizes a single unit is measured at. */
    inline void unitArguments (benchmark::internal::Benchmark* cases)
    {
        cases->ArgsProduct ({ { 44100, 48000, 96000 }, { 64, 512 } })->ArgNames ({ "rate", "block" });
    }

    /** The rates and block sizes the whole processor is measured at, as hosts commonly run it. */
    inline void processorArguments (benchmark::internal::Benchmark* cases)
    {
        cases->ArgsProduct ({ { 44100, 48000, 96000 }, { 64, 512, 2048 } })->ArgNames ({ "rate", "block" });
    }

    /** The timing loop: hands each block of the test signal to
        processBlock (juce::AudioBuffer<float>&) to be processed in place, keeps the result
        from being optimised away, and reports the real-time factor. Prepare the code under
        test before calling this; whatever processBlock does is what is timed. */
    template <typename ProcessBlock>
    void runStereoBlocks (benchmark::State& state, ProcessBlock&& processBlock)
    {
        const auto sampleRate = sampleRateOf (state);
        const auto blockSize = blockSizeOf (state);
        TestSignalBlocks signal (sampleRate, blockSize);

        for (auto _ : state)
        {
            auto& block = signal.next();
            processBlock (block);
            benchmark::DoNotOptimize (block.getReadPointer (0));
            benchmark::ClobberMemory();
        }

        reportRealTimeFactor (state, sampleRate, blockSize);
    }
}

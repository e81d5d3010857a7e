/*
 * Times the wear unit alone at a fixed amount. The runner sets the amount, prepares the unit,
 * processes one block of the test signal per iteration and reports the real-time factor; the cases
 * differ only in the amount.
 */
#include "BenchSupport.h"
#include "engine/WearUnit.h"

namespace
{
    // The wear unit alone on stereo blocks, range(0) = sample rate, range(1) = block size.
    void runWear (benchmark::State& state, float wear)
    {
        const auto sampleRate = (double) state.range (0);
        const auto blockSize = (int) state.range (1);

        WearUnit unit;
        unit.wearAmount.setCurrentAndTargetValue (wear);
        unit.prepare (sampleRate);

        bench::TestSignalBlocks signal (sampleRate, blockSize);

        for (auto _ : state)
        {
            auto& block = signal.next();

            unit.process (block);
            // Marks the result as used, and the clobber after it makes the compiler treat memory
            // as read, so the sample writes cannot be dropped.
            benchmark::DoNotOptimize (block.getReadPointer (0));
            benchmark::ClobberMemory();
        }

        bench::reportRealTimeFactor (state, sampleRate, blockSize);
    }

    void wearFull (benchmark::State& state)  { runWear (state, 1.0f); }
    void wearHalf (benchmark::State& state)  { runWear (state, 0.5f); }
    // Idle: the lines only follow the input.
    void wearIdle (benchmark::State& state)  { runWear (state, 0.0f); }
}

// Two rates times two block sizes give four runs per case.
BENCHMARK (wearFull)->ArgsProduct ({ { 44100, 96000 }, { 64, 512 } })->ArgNames ({ "rate", "block" });
BENCHMARK (wearHalf)->ArgsProduct ({ { 44100, 96000 }, { 64, 512 } })->ArgNames ({ "rate", "block" });
BENCHMARK (wearIdle)->ArgsProduct ({ { 44100, 96000 }, { 64, 512 } })->ArgNames ({ "rate", "block" });

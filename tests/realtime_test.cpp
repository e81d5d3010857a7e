#include <gtest/gtest.h>
#include "engine/TavrineAudioProcessor.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Every heap allocation of the test thread is counted while the counter is armed: the global
// operator new family, and (on glibc) malloc, calloc and realloc themselves, since the
// framework's own buffers allocate through malloc directly. Other threads (the framework's
// timer and message threads) are never counted.
namespace
{
    thread_local bool allocationCountingArmed = false;
    std::atomic<int> countedAllocations { 0 };

    void noteAllocation() noexcept
    {
        if (allocationCountingArmed)
            countedAllocations.fetch_add (1, std::memory_order_relaxed);
    }

    struct ScopedAllocationCounter
    {
        ScopedAllocationCounter()  { countedAllocations = 0; allocationCountingArmed = true; }
        ~ScopedAllocationCounter() { allocationCountingArmed = false; }
        int count() const          { return countedAllocations.load(); }
    };

    void* allocateOrThrow (std::size_t size)
    {
        noteAllocation();
        if (auto* memory = std::malloc (size == 0 ? 1 : size))
            return memory;
        throw std::bad_alloc();
    }
}

void* operator new (std::size_t size)                                   { return allocateOrThrow (size); }
void* operator new[] (std::size_t size)                                 { return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept   { noteAllocation(); return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { noteAllocation(); return std::malloc (size == 0 ? 1 : size); }
void operator delete (void* memory) noexcept                            { std::free (memory); }
void operator delete[] (void* memory) noexcept                          { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept               { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept             { std::free (memory); }
void operator delete (void* memory, const std::nothrow_t&) noexcept     { std::free (memory); }
void operator delete[] (void* memory, const std::nothrow_t&) noexcept   { std::free (memory); }

#if defined (__GLIBC__) && ! defined (__SANITIZE_ADDRESS__) && ! defined (__SANITIZE_THREAD__)
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);

    void* malloc (std::size_t size)                      { noteAllocation(); return __libc_malloc (size); }
    void* calloc (std::size_t count, std::size_t size)   { noteAllocation(); return __libc_calloc (count, size); }
    void* realloc (void* memory, std::size_t size)       { noteAllocation(); return __libc_realloc (memory, size); }
}
 #define TAVRINE_COUNTS_MALLOC 1
#endif

namespace
{
    struct RealtimeFixture : ::testing::Test
    {
        static constexpr double rate = 48000.0;
        static constexpr int blockSize = 512;

        void SetUp() override
        {
            processor.setPlayHead (&playHead);
            playHead.set (128.0, 0.0, true);
            harness::switchModulesOn (processor);
            processor.prepareToPlay (rate, blockSize);
            buffer.setSize (2, 4 * blockSize);
            warmUp();
        }

        void TearDown() override { processor.setPlayHead (nullptr); }

        /** Runs a second of audio first, so that every lazily sized buffer has its size. */
        void warmUp()
        {
            for (int i = 0; i < 100; ++i)
                processBlock (blockSize, i);
        }

        void processBlock (int numSamples, int blockIndex)
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, 0, numSamples);
            signals::fillSine (block, 220.0, rate, 0.5f, (juce::int64) blockIndex * numSamples);
            playHead.set (128.0, blockIndex * 0.1, true);
            processor.processBlock (block, midi);
        }

        harness::TestPlayHead playHead;
        TavrineAudioProcessor processor;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
    };
}

TEST_F (RealtimeFixture, CounterSeesAllocations)
{
    ScopedAllocationCounter counter;
    auto* bytes = new char[64];
    delete[] bytes;
   #if TAVRINE_COUNTS_MALLOC
    juce::HeapBlock<float> block (64);
    EXPECT_GE (counter.count(), 2);
   #else
    EXPECT_GE (counter.count(), 1);
   #endif
}

// Steady state with every module on, parameters moving between blocks (ramps, tone
// coefficient updates, a changing sync division and tempo-following tremolo), odd block
// sizes, a block larger than announced and the host's bypass: nothing allocates.
TEST_F (RealtimeFixture, SteadyStateProcessingNeverAllocates)
{
    int allocations = 0;

    for (int i = 0; i < 60; ++i)
    {
        // Parameter changes happen on another thread in a host; here they happen between
        // the measured calls.
        harness::setParameter (processor, ParamIDs::tone, (float) std::sin (i * 0.3));
        harness::setParameter (processor, ParamIDs::volume, (float) (i % 7) - 6.0f);
        harness::setParameter (processor, ParamIDs::lowPass, 2000.0f + 100.0f * (float) i);
        harness::setParameter (processor, ParamIDs::tremDiv, (float) (i % 13));
        harness::setParameter (processor, ParamIDs::bypass, (i / 20) % 2 == 1 ? 1.0f : 0.0f);

        const int sizes[] = { blockSize, 1, 77, 4 * blockSize, 0 };
        const auto numSamples = sizes[i % 5];

        ScopedAllocationCounter counter;
        processBlock (numSamples, 100 + i);
        if (i % 10 == 9)
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, 0, blockSize);
            processor.processBlockBypassed (block, midi);
        }
        allocations += counter.count();
    }

    EXPECT_EQ (allocations, 0);
}

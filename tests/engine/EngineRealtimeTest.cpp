// The engine's process must not allocate or lock once prepared. This program
// replaces the heap functions and the mutex lock functions with counting ones
// (the C library's own allocator and lock do the work) and counts only while
// the engine processes.

#include "engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

// Puts counting versions of the heap and lock functions in front of the C library's for the whole
// program, and uses them to show that processing calls none of them. Every replacement notes the
// call and forwards it; a note adds to the shared counters only while the counting flag is up. The
// flag is process-wide, so calls from any thread count during that time. One test first proves
// that the counters react, then the other drives prepared engines through many block sizes and
// settings and expects zero.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

namespace
{
// Set up at compile time, which matters because the replaced functions can be called before main
// starts.
std::atomic<bool> counting { false };
std::atomic<long> heapCalls { 0 }, lockCalls { 0 };

// Relaxed order is enough, as only the totals are read. Nothing in here may allocate, or the call
// would come back to itself.
void noteHeap() noexcept
{
    if (counting.load (std::memory_order_relaxed))
        heapCalls.fetch_add (1, std::memory_order_relaxed);
}

void noteLock() noexcept
{
    if (counting.load (std::memory_order_relaxed))
        lockCalls.fetch_add (1, std::memory_order_relaxed);
}

// RTLD_NEXT looks past this program's own definition to the next one in search order. A plain
// look-up by name could find the replacement again and recurse without end.
template <typename Function>
Function next (const char* name) noexcept
{
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}

using MutexFunction = int (*) (pthread_mutex_t*);
using RwFunction = int (*) (pthread_rwlock_t*);
MutexFunction realLock = nullptr, realTryLock = nullptr;
RwFunction realReadLock = nullptr, realWriteLock = nullptr;

// operator new must not return null for a size of 0, while malloc may, so 1 byte is asked for
// instead. Calling the C library directly also keeps one new from being counted twice.
void* allocate (size_t n)
{
    noteHeap();
    if (void* p = __libc_malloc (n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (size_t n, std::align_val_t alignment)
{
    noteHeap();
    if (void* p = __libc_memalign (static_cast<size_t> (alignment), n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}
}  // namespace

extern "C"
{
    void* malloc (size_t n) noexcept
    {
        noteHeap();
        return __libc_malloc (n);
    }
    void* calloc (size_t count, size_t n) noexcept
    {
        noteHeap();
        return __libc_calloc (count, n);
    }
    // Counts as one call whether the block grows, moves or stays in place.
    void* realloc (void* p, size_t n) noexcept
    {
        noteHeap();
        return __libc_realloc (p, n);
    }
    void* memalign (size_t alignment, size_t n) noexcept
    {
        noteHeap();
        return __libc_memalign (alignment, n);
    }
    void* aligned_alloc (size_t alignment, size_t n) noexcept
    {
        noteHeap();
        return __libc_memalign (alignment, n);
    }
    int posix_memalign (void** out, size_t alignment, size_t n) noexcept
    {
        noteHeap();
        *out = __libc_memalign (alignment, n);
        // This function reports failure through its return value, not through a null result or an
        // exception.
        return *out != nullptr ? 0 : ENOMEM;
    }
    void free (void* p) noexcept
    {
        // Freeing null does no heap work, so it is not counted; this covers deleting a null
        // pointer too.
        if (p != nullptr)
            noteHeap();
        __libc_free (p);
    }

    int pthread_mutex_lock (pthread_mutex_t* m) noexcept
    {
        noteLock();
        // Looked up on the first call and kept for later ones.
        if (realLock == nullptr)
            realLock = next<MutexFunction> ("pthread_mutex_lock");
        return realLock (m);
    }
    // An attempt counts even when the mutex is already held by someone else.
    int pthread_mutex_trylock (pthread_mutex_t* m) noexcept
    {
        noteLock();
        if (realTryLock == nullptr)
            realTryLock = next<MutexFunction> ("pthread_mutex_trylock");
        return realTryLock (m);
    }
    int pthread_rwlock_rdlock (pthread_rwlock_t* l) noexcept
    {
        noteLock();
        if (realReadLock == nullptr)
            realReadLock = next<RwFunction> ("pthread_rwlock_rdlock");
        return realReadLock (l);
    }
    int pthread_rwlock_wrlock (pthread_rwlock_t* l) noexcept
    {
        noteLock();
        if (realWriteLock == nullptr)
            realWriteLock = next<RwFunction> ("pthread_rwlock_wrlock");
        return realWriteLock (l);
    }
}

void* operator new (size_t n) { return allocate (n); }
void* operator new[] (size_t n) { return allocate (n); }
// Returns null on failure where the plain form throws, but counts in the same way.
void* operator new (size_t n, const std::nothrow_t&) noexcept
{
    noteHeap();
    return __libc_malloc (n == 0 ? 1 : n);
}
void* operator new[] (size_t n, const std::nothrow_t&) noexcept
{
    noteHeap();
    return __libc_malloc (n == 0 ? 1 : n);
}
void* operator new (size_t n, std::align_val_t a) { return allocateAligned (n, a); }
void* operator new[] (size_t n, std::align_val_t a) { return allocateAligned (n, a); }
// All forms of delete go through the free above, so each counts once. The aligned forms can do the
// same because memory from memalign is released by the ordinary free.
void operator delete (void* p) noexcept { free (p); }
void operator delete[] (void* p) noexcept { free (p); }
void operator delete (void* p, size_t) noexcept { free (p); }
void operator delete[] (void* p, size_t) noexcept { free (p); }
void operator delete (void* p, std::align_val_t) noexcept { free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { free (p); }
void operator delete (void* p, size_t, std::align_val_t) noexcept { free (p); }
void operator delete[] (void* p, size_t, std::align_val_t) noexcept { free (p); }

using namespace corvelletest;

namespace
{
// Sums over one run of processEverySize; heap includes frees as well as allocations.
struct Counts
{
    long heap = 0, locks = 0;
};

// Every block size from 1 to a bit beyond the maximum (so chunks are cut too),
// with the settings moving through every path: layers on and off, solo,
// bypass, TYPE, LAYERS, MIX and the gains.
Counts processEverySize (CorvelleEngine& engine, const Stereo& loop, int maxBlock, int channels)
{
    // Room for twice the maximum, while the largest block used is one and a half times it.
    juce::AudioBuffer<float> buffer (channels, 2 * maxBlock);
    Counts counts;
    size_t pos = 0;
    int step = 0;
    for (int round = 0; round < 3; ++round)
    {
        // For a maximum of 512 the sizes run from 1 to 768. The step count carries on over the
        // three rounds, so a size meets other settings each time.
        for (int size = 1; size <= maxBlock + maxBlock / 2; ++size, ++step)
        {
            buffer.setSize (channels, size, false, false, true);
            for (int ch = 0; ch < channels; ++ch)
            {
                const auto& source = ch == 0 ? loop.left : loop.right;
                for (int i = 0; i < size; ++i)
                    buffer.setSample (ch, i, source[(pos + static_cast<size_t> (i)) % source.size()]);
            }
            // The read position wraps at the loop's end, so the loop must not be empty.
            pos += static_cast<size_t> (size);

            CorvelleSettings s;
            // Each setting changes at its own prime interval, so the combinations keep shifting.
            // Here thump is 0 for steps 0 to 6, 1 for 7 to 20, then 0 again from 21.
            s.thump = (step / 7) % 3 == 0 ? 0.0f : 1.0f;
            s.snap = (step / 11) % 3 == 0 ? 0.0f : 0.8f;
            s.punch = (step / 13) % 2 == 0 ? 0.0f : 1.0f;
            s.tuneHz = 40.0f + static_cast<float> ((step / 17) % 5) * 10.0f;
            s.type = (step / 19) % 3;
            s.layers = (step / 23) % 3;
            s.layerSolo = (step / 29) % 4 == 1;
            // On for steps 62 to 92, then again every 155 steps.
            s.bypass = (step / 31) % 5 == 2;
            s.mix = (step / 37) % 2 == 0 ? 1.0f : 0.4f;
            s.inputDb = (step / 41) % 2 == 0 ? 0.0f : 18.0f;
            s.outputDb = (step / 43) % 2 == 0 ? 0.0f : -12.0f;

            heapCalls = 0;
            lockCalls = 0;
            // Raised only around process, so filling the buffer and building the settings are not
            // counted.
            counting = true;
            engine.process (buffer, s);
            counting = false;
            counts.heap += heapCalls.load();
            counts.locks += lockCalls.load();
        }
    }
    return counts;
}
}  // namespace

TEST (CorvelleEngineRealtime, CountingCatchesAllocationsAndLocks)
{
    heapCalls = 0;
    lockCalls = 0;
    counting = true;
    {
        std::vector<float> v (100);
        void* p = std::malloc (10);
        std::free (p);
        std::mutex m;
        std::lock_guard<std::mutex> hold (m);
        juce::CriticalSection section;
        const juce::ScopedLock held (section);
    }
    // Lowered before the checks, which may allocate themselves. The scope above has closed by now,
    // so the vector's release was counted.
    counting = false;
    EXPECT_GE (heapCalls.load(), 3);
    EXPECT_GE (lockCalls.load(), 2);

    // Allocations made inside a shared library are seen too.
    heapCalls = 0;
    counting = true;
    ebur128_state* state = ebur128_init (2, 48000, EBUR128_MODE_M);
    ebur128_destroy (&state);
    counting = false;
    EXPECT_GE (heapCalls.load(), 2);
}

TEST (CorvelleEngineRealtime, ProcessNeitherAllocatesNorLocks)
{
    // Made once at 48000 Hz and used for every engine rate: the sound is never compared, it only
    // has to set the engine working.
    const Stereo loop = drumLoop (48000.0, 6.0, 0.0f);
    ASSERT_GT (loop.size(), 0u);

    struct Case
    {
        double rate;
        int maxBlock;
        int channels;
    };
    for (const auto& c : { Case { 48000.0, 512, 2 }, Case { 44100.0, 256, 1 }, Case { 96000.0, 1024, 2 }, Case { 192000.0, 64, 2 } })
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, blocks up to " << c.maxBlock << ", " << c.channels
                                         << " channels");
        CorvelleEngine engine;
        // Allocation is allowed here, as counting is still off.
        engine.prepare (c.rate, c.maxBlock, c.channels);
        const Counts counts = processEverySize (engine, loop, c.maxBlock, c.channels);
        EXPECT_EQ (counts.heap, 0);
        EXPECT_EQ (counts.locks, 0);

        // A stereo engine handed a one-channel buffer, after a reset.
        engine.reset();
        const Counts single = processEverySize (engine, loop, c.maxBlock, 1);
        EXPECT_EQ (single.heap, 0);
        EXPECT_EQ (single.locks, 0);
    }
}

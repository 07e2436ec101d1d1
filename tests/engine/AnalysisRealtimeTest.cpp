// The per-sample paths of the followers, triggers, detector and voicing lookup
// run on the audio thread: they must not allocate. Every malloc of this test
// binary (operator new included) is counted while a test looks.

#include "engine/HitDetector.h"
#include "engine/LevelFollower.h"
#include "engine/TransientTrigger.h"
#include "engine/Voicing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <vector>

// Puts counting versions of malloc, calloc and realloc in front of glibc's own, then checks the
// audio paths with them. Each replacement calls note(), which counts only while an AllocationWatch
// is alive, and passes the request on to the __libc_ function. One test proves that the counter
// sees an allocation, without which the zero expected by the other would mean nothing.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);

namespace
{
std::atomic<bool> counting { false };
std::atomic<long> allocations { 0 };

void note()
{
    if (counting.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
}
}  // namespace

extern "C" void* malloc (std::size_t size)
{
    note();
    return __libc_malloc (size);
}

extern "C" void* calloc (std::size_t count, std::size_t size)
{
    note();
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* p, std::size_t size)
{
    note();
    return __libc_realloc (p, size);
}

namespace
{

struct AllocationWatch
{
    AllocationWatch()
    {
        // Cleared before counting starts, so a count left by an earlier watch cannot leak in.
        allocations = 0;
        counting = true;
    }
    ~AllocationWatch() { counting = false; }
    long count() const { return allocations.load(); }
};

TEST (AnalysisRealtime, TheWatchSeesAnAllocation)
{
    AllocationWatch watch;
    auto* p = new std::vector<float> (100);
    // Read before the delete and the check, so the number covers just the vector object and its
    // storage.
    const long seen = watch.count();
    delete p;
    EXPECT_GT (seen, 0);
}

TEST (AnalysisRealtime, ProcessingAllocatesNothing)
{
    kolt::LevelFollower follower;
    follower.configure (48000.0);
    kolt::HitDetector detector;
    detector.prepare (48000.0, 32, kolt::voicing::TriggerTuning {});

    std::vector<float> low (32), mid (32), snare (32), high (32);
    kolt::HitDetector::Hits kicks, snares;
    int hits = 0;

    // Starts after the buffers and prepare(), which may allocate; from here to the check nothing
    // may.
    AllocationWatch watch;
    for (long long pos = 0; pos < 48000 * 3; pos += 32)
    {
        for (int i = 0; i < 32; ++i)
        {
            // A hit every quarter second: both classes, all code paths.
            const long long t = (pos + i) % 12000;
            // The decay reaches exp(-6), about 0.0025, at sample 2400; silence follows until
            // 12000.
            const float env = t < 2400 ? std::exp (-float (t) / 400.0f) : 0.0f;
            const bool snareHit = (pos + i) % 24000 >= 12000;
            const float x = env * std::sin (float (pos + i) * 0.05f);
            low[size_t (i)] = snareHit ? 0.1f * x : x;
            mid[size_t (i)] = snare[size_t (i)] = high[size_t (i)] = snareHit ? x : 0.1f * x;
            follower.push (x, x);
        }
        detector.process (low.data(), mid.data(), snare.data(), high.data(), 32, pos, true, kicks, snares);
        hits += kicks.count + snares.count;

        float hz = 0.0f, peak = 0.0f;
        kolt::voicing::orbitLookup (0.7f, float (pos % 1000) / 1000.0f, 44100.0, hz, peak);
    }
    EXPECT_EQ (watch.count(), 0);
    EXPECT_GT (hits, 6);
    EXPECT_GT (follower.avgFrames, 0.0);
}

}  // namespace

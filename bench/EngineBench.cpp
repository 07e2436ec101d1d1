// Cost of the engine on a real drum loop: nanoseconds per stereo frame over
// many host blocks, and the slowest single block. Default settings, stereo.

#include "engine/EngineTestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

namespace
{
const corvelletest::Stereo& loopAt (double rate)
{
    static std::map<double, corvelletest::Stereo> loops;
    auto& loop = loops[rate];
    if (loop.size() == 0)
        loop = corvelletest::drumLoop (rate, 8.0, -6.0f);
    return loop;
}

void engineBlocks (benchmark::State& state, double rate)
{
    const int block = static_cast<int> (state.range (0));
    const auto& loop = loopAt (rate);
    if (loop.size() == 0)
    {
        state.SkipWithError ("drum recordings missing under " CORVELLE_DRUMKITS_DIR);
        return;
    }

    // As the processor runs it: denormals off, prepared for the host's block.
    const juce::ScopedNoDenormals noDenormals;
    CorvelleEngine engine;
    engine.prepare (rate, block, 2);
    const CorvelleSettings settings;
    juce::AudioBuffer<float> buffer (2, block);

    size_t pos = 0;
    double totalNs = 0.0, worstNs = 0.0;
    std::int64_t frames = 0, blocks = 0, worstAt = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < block; ++i)
        {
            const size_t at = (pos + static_cast<size_t> (i)) % loop.size();
            buffer.setSample (0, i, loop.left[at]);
            buffer.setSample (1, i, loop.right[at]);
        }
        pos = (pos + static_cast<size_t> (block)) % loop.size();

        const auto start = std::chrono::steady_clock::now();
        engine.process (buffer, settings);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[block - 1]);

        const double ns = std::chrono::duration<double, std::nano> (end - start).count();
        state.SetIterationTime (ns * 1.0e-9);
        totalNs += ns;
        if (ns > worstNs)
        {
            worstNs = ns;
            worstAt = blocks;
        }
        ++blocks;
        frames += block;
    }

    state.SetItemsProcessed (frames);
    state.counters["ns_per_frame"] = totalNs / static_cast<double> (std::max<std::int64_t> (frames, 1));
    state.counters["worst_block_us"] = worstNs * 1.0e-3;
    state.counters["worst_ns_per_frame"] = worstNs / block;
    state.counters["worst_at"] = static_cast<double> (worstAt);
    state.counters["budget_us"] = 1.0e6 * block / rate;  // real time for one block
}
}  // namespace

BENCHMARK_CAPTURE (engineBlocks, rate48k, 48000.0)->Arg (32)->Arg (512)->Arg (2048)->UseManualTime()->MinTime (2.0);
BENCHMARK_CAPTURE (engineBlocks, rate96k, 96000.0)->Arg (512)->UseManualTime()->MinTime (2.0);

BENCHMARK_MAIN();

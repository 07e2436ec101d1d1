#pragma once

#include "engine/layerfx/LayerFx.h"

#include <cstring>
#include <vector>

namespace layerfx_test
{

struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo (int frames = 0) : left (static_cast<std::size_t> (frames)),
                                       right (static_cast<std::size_t> (frames)) {}
    int frames() const { return static_cast<int> (left.size()); }

    bool identical (const Stereo& other) const
    {
        return left.size() == other.left.size() && right.size() == other.right.size()
               && std::memcmp (left.data(), other.left.data(), left.size() * sizeof (float)) == 0
               && std::memcmp (right.data(), other.right.data(), right.size() * sizeof (float)) == 0;
    }
};

// Runs the input through the effect in blocks, with separate output buffers.
inline Stereo render (brennmark::layerfx::Effect& effect, const Stereo& input, int block = 64)
{
    Stereo in = input;
    Stereo out (input.frames());
    for (int at = 0; at < input.frames(); at += block)
    {
        const int n = std::min (block, input.frames() - at);
        float* ins[2] = { in.left.data() + at, in.right.data() + at };
        float* outs[2] = { out.left.data() + at, out.right.data() + at };
        effect.process (ins, outs, n);
    }
    return out;
}

// A few decaying bursts, different on the two channels.
inline Stereo drumLike (int frames)
{
    Stereo s (frames);
    for (int i = 0; i < frames; ++i)
    {
        const int t = i % 2000;
        const float env = t < 600 ? 0.9f * std::exp (-t / 120.0f) : 0.0f;
        s.left[static_cast<std::size_t> (i)] = env * std::sin (0.05f * static_cast<float> (i));
        s.right[static_cast<std::size_t> (i)] = 0.7f * env * std::sin (0.031f * static_cast<float> (i) + 0.4f);
    }
    return s;
}

// Heap allocations made so far by this process (global operator new is replaced
// in the test binary).
long allocationCount();

}  // namespace layerfx_test

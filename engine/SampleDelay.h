#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace kolt
{

// A whole-sample delay for two channels: pop returns what push received
// `delay` pushes earlier on that channel (zeros after a reset). A small header
// class so that both calls inline into the engine's per-sample loop.
class SampleDelay
{
public:
    // Allocates: call it from prepare only.
    void prepare (int maximumDelay)
    {
        size_t size = 1;
        while (size < static_cast<size_t> (std::max (0, maximumDelay)) + 1)
            size *= 2;
        mask = size - 1;
        for (auto& channel : buffer)
            channel.assign (size, 0.0f);
        reset();
    }

    void setDelay (int samples) noexcept { delay = static_cast<size_t> (std::clamp (samples, 0, static_cast<int> (mask))); }

    void reset() noexcept
    {
        for (auto& channel : buffer)
            std::fill (channel.begin(), channel.end(), 0.0f);
        writePos = 0;
    }

    // Pushes one frame and returns the frame `delay` pushes back.
    void process (float left, float right, float& delayedLeft, float& delayedRight) noexcept
    {
        buffer[0][writePos] = left;
        buffer[1][writePos] = right;
        const size_t readPos = (writePos - delay) & mask;
        delayedLeft = buffer[0][readPos];
        delayedRight = buffer[1][readPos];
        writePos = (writePos + 1) & mask;
    }

private:
    std::vector<float> buffer[2];
    size_t mask = 0, delay = 0, writePos = 0;
};

}  // namespace kolt

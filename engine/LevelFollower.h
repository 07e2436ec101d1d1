#pragma once

#include <cstdint>
#include <vector>

namespace kolt
{

// Loudness of a stereo signal in the units of ITU-R BS.1770: K-weighted mean
// squares over the last 400 ms (momentary) or a shorter window, measured on
// chunks of 64 frames (before the first reading) or 256 frames (after), with a
// gated running average of the momentary power.
//
// Powers are linear K-weighted mean squares: L LUFS is 10^((L + 0.691) / 10).
// The engine reads and, for re-seeding, writes the public fields directly.
class LevelFollower
{
public:
    LevelFollower() = default;

    LevelFollower (const LevelFollower&) = delete;
    LevelFollower& operator= (const LevelFollower&) = delete;

    // Designs the K-weighting for the rate, makes room for the longest window
    // and clears. Allocates: call it from the engine's prepare only. Rates
    // outside 16 Hz..2.8224 MHz leave the follower unconfigured.
    void configure (double newSampleRate);

    // Forgets the averages and the buffered frames. The weighting filter and
    // the measured history stay (every window is bounded by the frames
    // measured since the clear).
    void clear() noexcept;

    // Adds one frame. Returns true exactly when a chunk was measured.
    bool push (float left, float right) noexcept
    {
        frames[2 * pos] = left;
        frames[2 * pos + 1] = right;
        ++pos;
        return pos >= (avgFrames > 0.0 ? maxChunk : firstChunk) && measureChunk();
    }

    bool configured() const noexcept { return ringMask != 0; }

    // Mean K-weighted power of the last `milliseconds` ms of measured frames
    // (whole frames: rate * ms / 1000); 400 ms and above give the momentary
    // window. 0 when every weighted sample there is 0 or nothing is configured.
    double windowPower (int milliseconds) const noexcept;
    double momentaryPower() const noexcept;

    static constexpr int maxChunk = 256;
    static constexpr int firstChunk = 64;

    bool resetOnJump = true;  // restart the average on a jump of more than +10 dB
    double sampleRate = 48000.0;
    float frames[2 * maxChunk] = {};  // interleaved frames waiting to be measured
    double avgPower = 0.0;  // running average of the gated momentary power
    double avgFrames = 0.0;  // frames the average stands for; 0: no average
    double shortPower = 0.0;  // power of the last 100 ms
    double lastPower = 0.0;  // latest momentary power
    double lastChunk = firstChunk;  // size of the latest measured chunk in frames
    bool jumped = false;  // the latest measurement restarted the average
    int pos = 0;  // frames waiting in `frames`
    int totalFrames = 0;  // frames measured since the last clear, capped

private:
    // Window sums without running differences: each frame's energy (sum of the
    // squared weighted channels) lands in a ring, each block of 64 frames keeps
    // its sum in a tree that gives any run of whole blocks in a few additions,
    // and the part of a window in its first block is added up frame by frame.
    // Every sum is formed afresh from its parts, so nothing drifts however
    // long the follower runs, and a window is 0 exactly when all its energies
    // are.
    static constexpr int blockShift = 6;
    static constexpr int blockFrames = 1 << blockShift;

    bool measureChunk() noexcept;
    void measure (int chunk) noexcept;
    void closeBlock() noexcept;
    double sumOfLast (std::int64_t count) const noexcept;
    double blockRangeSum (std::int64_t firstBlock, std::int64_t endBlock) const noexcept;

    double b[5] = {}, a[5] = {};  // weighting filter: pre-filter and RLB high-pass in one
    double v[2][4] = {};  // filter state per channel: the last four inner values
    double weighted[2][maxChunk] = {};

    long integerRate = 0;
    std::int64_t momentaryFrames = 0;
    std::int64_t measured = 0;  // frames measured since configure
    double headSum = 0.0;  // sum of the energies of the block being filled
    std::vector<double> energy;  // per frame, ring of ringMask + 1
    std::vector<double> tree;  // 2 * treeLeaves: block sums at the leaves
    std::int64_t ringMask = 0;
    std::int64_t treeLeaves = 0;
};

}  // namespace kolt

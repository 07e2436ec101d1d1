#pragma once

#include <ebur128.h>

namespace kolt
{

// Loudness of a stereo signal, measured by libebur128 in momentary mode on
// chunks of 64 frames (before the first reading) or 256 frames (after), with a
// gated running average of the momentary power.
//
// Powers are linear K-weighted mean squares: L LUFS is 10^((L + 0.691) / 10).
// The engine reads and, for re-seeding, writes the public fields directly.
class LevelFollower
{
public:
    LevelFollower() = default;
    ~LevelFollower();

    LevelFollower (const LevelFollower&) = delete;
    LevelFollower& operator= (const LevelFollower&) = delete;

    // Recreates the loudness state for the rate and clears. Allocates: call it
    // from the engine's prepare only.
    void configure (double newSampleRate);

    // Forgets the averages and the buffered frames; the loudness state stays
    // (every window is bounded by the frames measured since the clear).
    void clear() noexcept;

    // Adds one frame. Returns true exactly when a chunk was measured.
    bool push (float left, float right) noexcept;

    static constexpr int maxChunk = 256;
    static constexpr int firstChunk = 64;

    bool resetOnJump = true;  // restart the average on a jump of more than +10 dB
    double sampleRate = 48000.0;
    ebur128_state* state = nullptr;  // owned
    float frames[2 * maxChunk] = {};  // interleaved frames waiting to be measured
    double avgPower = 0.0;  // running average of the gated momentary power
    double avgFrames = 0.0;  // frames the average stands for; 0: no average
    double shortPower = 0.0;  // power of the last 100 ms
    double lastPower = 0.0;  // latest momentary power
    double lastChunk = firstChunk;  // size of the latest measured chunk in frames
    bool jumped = false;  // the latest measurement restarted the average
    int pos = 0;  // frames waiting in `frames`
    int totalFrames = 0;  // frames measured since the last clear, capped
};

}  // namespace kolt

#include "engine/LevelFollower.h"

#include <algorithm>
#include <cmath>

namespace kolt
{

namespace
{
constexpr int maxTotalFrames = 1 << 30;

double powerOf (double lufs) noexcept
{
    return std::isfinite (lufs) ? std::pow (10.0, (lufs + 0.691) / 10.0) : 0.0;
}
}  // namespace

LevelFollower::~LevelFollower()
{
    if (state != nullptr)
        ebur128_destroy (&state);
}

void LevelFollower::configure (double newSampleRate)
{
    if (state != nullptr)
        ebur128_destroy (&state);

    sampleRate = newSampleRate;
    state = ebur128_init (2, static_cast<unsigned long> (std::lround (sampleRate)), EBUR128_MODE_M);
    clear();
}

void LevelFollower::clear() noexcept
{
    avgPower = 0.0;
    avgFrames = 0.0;
    shortPower = 0.0;
    lastPower = 0.0;
    lastChunk = firstChunk;
    jumped = false;
    pos = 0;
    totalFrames = 0;
}

bool LevelFollower::push (float left, float right) noexcept
{
    frames[2 * pos] = left;
    frames[2 * pos + 1] = right;
    ++pos;

    const int chunkSize = avgFrames > 0.0 ? maxChunk : firstChunk;
    if (pos < chunkSize)
        return false;

    // Normally pos == chunkSize; should a re-seed have shrunk the chunk size
    // while frames were waiting, measure them all rather than dropping some.
    const int chunk = pos;
    pos = 0;
    if (state == nullptr)
        return false;

    ebur128_add_frames_float (state, frames, static_cast<size_t> (chunk));
    totalFrames = std::min (maxTotalFrames, totalFrames + chunk);

    // The first 100 ms are too short for a meaningful reading.
    if (0.1 * sampleRate > totalFrames)
        return true;

    const auto windowMs = static_cast<unsigned long> (totalFrames * 1000.0 / sampleRate);

    double momentary = -HUGE_VAL;
    const int status = windowMs < 400 ? ebur128_loudness_window (state, windowMs, &momentary)
                                      : ebur128_loudness_momentary (state, &momentary);
    const double p = status == EBUR128_SUCCESS ? powerOf (momentary) : 0.0;

    double shortTerm = -HUGE_VAL;
    if (windowMs > 0 && ebur128_loudness_window (state, std::min (windowMs, 100ul), &shortTerm) != EBUR128_SUCCESS)
        shortTerm = -HUGE_VAL;
    shortPower = powerOf (shortTerm);

    // Readings more than 10 dB under the average (pauses, tails) are ignored so
    // that the average stays at the level of the playing material.
    const bool valid = p > 1.0e-6 && (avgFrames <= 0.0 || p > 0.1 * avgPower);

    lastPower = p;
    lastChunk = chunk;
    jumped = false;

    if (resetOnJump && valid && avgFrames > 0.0 && p > 10.0 * avgPower)
    {
        jumped = true;
        avgFrames = chunk;
        avgPower = p;
        return true;
    }

    if (valid)
    {
        avgFrames = std::min (3.0 * sampleRate, avgFrames + chunk);
        avgPower += (chunk / avgFrames) * (p - avgPower);
    }

    return true;
}

}  // namespace kolt

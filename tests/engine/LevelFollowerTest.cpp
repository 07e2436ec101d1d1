#include "engine/LevelFollower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

constexpr double twoPi = 6.283185307179586;

double powerOfLufs (double lufs)
{
    return std::pow (10.0, (lufs + 0.691) / 10.0);
}

double lufsOfPower (double power)
{
    return 10.0 * std::log10 (std::max (power, 1.0e-12)) - 0.691;
}

// A 997 Hz sine on both channels: its K-weighted loudness in LUFS equals its
// peak level in dBFS.
struct Sine
{
    double rate;
    double amplitude;
    double phase = 0.0;

    static Sine atLufs (double rate, double lufs) { return { rate, std::pow (10.0, lufs / 20.0) }; }

    float next()
    {
        const auto x = static_cast<float> (amplitude * std::sin (phase));
        phase = std::fmod (phase + twoPi * 997.0 / rate, twoPi);
        return x;
    }
};

struct Chunk
{
    int frames;  // pushes since the previous measured chunk
    double avgPower;
    double avgFrames;
    double lastPower;
    bool jumped;
};

// Pushes numFrames frames, returning every chunk that was measured.
template <typename Source>
std::vector<Chunk> run (kolt::LevelFollower& f, Source&& source, int numFrames)
{
    std::vector<Chunk> chunks;
    int since = 0;
    for (int i = 0; i < numFrames; ++i)
    {
        const float x = source();
        ++since;
        if (f.push (x, x))
        {
            chunks.push_back ({ since, f.avgPower, f.avgFrames, f.lastPower, f.jumped });
            since = 0;
        }
    }
    return chunks;
}

// A sine pushed as the source: the most common case.
std::vector<Chunk> run (kolt::LevelFollower& f, Sine& sine, int numFrames)
{
    return run (
        f,
        [&]
        { return sine.next(); },
        numFrames);
}

auto silence = []
{ return 0.0f; };

TEST (LevelFollower, FirstReadingComesAfterOneHundredMilliseconds)
{
    struct Case
    {
        double rate;
        int firstReadingChunk;
    };
    for (const auto c : { Case { 48000.0, 75 }, Case { 44100.0, 69 }, Case { 96000.0, 150 } })
    {
        SCOPED_TRACE (c.rate);
        kolt::LevelFollower f;
        f.configure (c.rate);
        auto sine = Sine::atLufs (c.rate, -20.0);
        const auto chunks = run (f, sine, 64 * c.firstReadingChunk);

        ASSERT_EQ (chunks.size(), static_cast<size_t> (c.firstReadingChunk));
        for (int i = 0; i + 1 < c.firstReadingChunk; ++i)
        {
            EXPECT_EQ (chunks[size_t (i)].frames, 64);
            EXPECT_EQ (chunks[size_t (i)].avgFrames, 0.0) << "chunk " << i + 1;
            EXPECT_EQ (chunks[size_t (i)].lastPower, 0.0) << "chunk " << i + 1;
        }
        EXPECT_EQ (chunks.back().avgFrames, 64.0);
        EXPECT_GT (chunks.back().avgPower, 0.0);
    }
}

TEST (LevelFollower, SteadySineAveragesToItsLoudnessInChunksOf256)
{
    for (const double lufs : { -20.0, -35.0 })
    {
        SCOPED_TRACE (lufs);
        kolt::LevelFollower f;
        f.configure (48000.0);
        auto sine = Sine::atLufs (48000.0, lufs);
        const auto chunks = run (f, sine, 48000 * 2);

        size_t first = 0;
        while (first < chunks.size() && chunks[first].avgFrames == 0.0)
            ++first;
        ASSERT_LT (first + 1, chunks.size());

        // The first reading already stands for the level (its window covers
        // only the sine), and every later one agrees with it.
        EXPECT_NEAR (lufsOfPower (chunks[first].avgPower), lufs, 0.05);
        for (size_t i = first + 1; i < chunks.size(); ++i)
        {
            EXPECT_EQ (chunks[i].frames, 256);
            EXPECT_NEAR (lufsOfPower (chunks[i].lastPower), lufs, 0.05);
        }
        EXPECT_NEAR (f.avgPower / powerOfLufs (lufs), 1.0, 0.012);
        EXPECT_NEAR (lufsOfPower (f.shortPower), lufs, 0.05);
    }
}

TEST (LevelFollower, SilenceNeitherCreatesNorChangesAnAverage)
{
    kolt::LevelFollower f;
    f.configure (48000.0);

    for (const auto& c : run (f, silence, 48000))
        EXPECT_EQ (c.avgFrames, 0.0);

    auto sine = Sine::atLufs (48000.0, -20.0);
    run (f, sine, 48000);
    ASSERT_GT (f.avgFrames, 0.0);

    // Once the sine has left the 400 ms window, the pause changes nothing.
    run (f, silence, 24000);
    const double power = f.avgPower, frames = f.avgFrames;
    EXPECT_GT (lufsOfPower (power), -22.0);
    for (const auto& c : run (f, silence, 2 * 48000))
    {
        EXPECT_EQ (c.avgPower, power);
        EXPECT_EQ (c.avgFrames, frames);
    }

    // The signal returns: the average carries on from where it was, without a jump.
    for (const auto& c : run (f, sine, 48000))
        EXPECT_FALSE (c.jumped);
    EXPECT_GT (f.avgFrames, frames);
    EXPECT_GT (lufsOfPower (f.avgPower), lufsOfPower (power) - 1.0);
}

TEST (LevelFollower, ReadingsFarUnderTheAverageAreIgnored)
{
    kolt::LevelFollower f;
    f.configure (48000.0);
    auto loud = Sine::atLufs (48000.0, -20.0);
    run (f, loud, 48000);

    // 15 dB under: once the loud part has left the 400 ms window every reading
    // is gated and the average keeps the louder level.
    auto quiet = Sine::atLufs (48000.0, -35.0);
    run (f, quiet, 24000);
    const double power = f.avgPower, frames = f.avgFrames;
    EXPECT_GT (lufsOfPower (power), -21.0);
    for (const auto& c : run (f, quiet, 48000))
    {
        EXPECT_LT (c.lastPower, 0.1 * power);
        EXPECT_EQ (c.avgPower, power);
        EXPECT_EQ (c.avgFrames, frames);
    }

    // 6 dB under: counted, the average falls towards it.
    kolt::LevelFollower g;
    g.configure (48000.0);
    auto loud2 = Sine::atLufs (48000.0, -20.0);
    run (g, loud2, 48000);
    auto softer = Sine::atLufs (48000.0, -26.0);
    run (g, softer, 48000);
    EXPECT_LT (lufsOfPower (g.avgPower), -21.0);
}

TEST (LevelFollower, StepUpJumpsTheInputFollowerOnceButNotTheOutputFollower)
{
    kolt::LevelFollower in, out;
    in.configure (48000.0);
    out.configure (48000.0);
    out.resetOnJump = false;

    auto low = Sine::atLufs (48000.0, -40.0);
    auto high = Sine::atLufs (48000.0, -20.0);
    const int stepAt = 2 * 48000;
    int n = 0;
    auto source = [&]
    { return n++ < stepAt ? low.next() : high.next(); };

    std::vector<float> signal (size_t (4 * 48000));
    for (auto& x : signal)
        x = source();

    int jumps = 0;
    int jumpFrame = -1;
    double outFramesBefore = 0.0;
    for (int i = 0; i < int (signal.size()); ++i)
    {
        const float x = signal[size_t (i)];
        if (in.push (x, x) && in.jumped)
        {
            ++jumps;
            jumpFrame = i;
            // Restarted at one chunk's weight with the reading that jumped.
            EXPECT_EQ (in.avgFrames, 256.0);
            EXPECT_EQ (in.avgPower, in.lastPower);
            EXPECT_GT (in.lastPower, 10.0 * powerOfLufs (-40.0));
        }
        const double framesBefore = out.avgFrames;
        if (out.push (x, x))
        {
            EXPECT_FALSE (out.jumped);
            // The output follower rejects nothing: every chunk counts.
            if (i >= stepAt && framesBefore < 3.0 * 48000.0)
            {
                EXPECT_EQ (out.avgFrames, std::min (3.0 * 48000.0, framesBefore + 256.0));
            }
        }
        if (i == stepAt - 1)
            outFramesBefore = out.avgFrames;
    }

    EXPECT_EQ (jumps, 1);
    EXPECT_GT (jumpFrame, stepAt);
    EXPECT_LT (jumpFrame, stepAt + 48000 / 10);  // within the first 100 ms
    // Restarted from the reading that jumped, the average then takes in the
    // readings whose 400 ms windows still reach back before the step.
    EXPECT_LT (lufsOfPower (in.avgPower), -20.0);
    EXPECT_GT (lufsOfPower (in.avgPower), -21.0);

    // The output average only moves with its three-second memory: two seconds
    // after the step it is still well under the new level.
    EXPECT_GT (outFramesBefore, 0.0);
    const double outLufs = lufsOfPower (out.avgPower);
    EXPECT_GT (outLufs, -30.0);
    EXPECT_LT (outLufs, -21.0);
}

TEST (LevelFollower, ClearStartsTheWarmUpAndTheAverageAgain)
{
    kolt::LevelFollower f;
    f.configure (48000.0);
    auto loud = Sine::atLufs (48000.0, -20.0);
    run (f, loud, 48000);
    ASSERT_GT (f.avgFrames, 0.0);

    f.clear();
    EXPECT_EQ (f.avgFrames, 0.0);
    EXPECT_EQ (f.totalFrames, 0);

    // A quieter signal after the clear: 100 ms of warm-up in chunks of 64, then
    // an average of its own level, not one mixed with the level before.
    auto quiet = Sine::atLufs (48000.0, -30.0);
    const auto chunks = run (f, quiet, 48000);
    ASSERT_GT (chunks.size(), 75u);
    for (size_t i = 0; i < 74; ++i)
    {
        EXPECT_EQ (chunks[i].frames, 64);
        EXPECT_EQ (chunks[i].avgFrames, 0.0);
    }
    EXPECT_GT (chunks[74].avgFrames, 0.0);
    EXPECT_NEAR (lufsOfPower (chunks[74].avgPower), -30.0, 0.1);
    EXPECT_NEAR (lufsOfPower (f.avgPower), -30.0, 0.05);
}

TEST (LevelFollower, WithoutAStateNothingIsMeasured)
{
    kolt::LevelFollower f;
    auto sine = Sine::atLufs (48000.0, -20.0);
    for (int i = 0; i < 48000; ++i)
    {
        const float x = sine.next();
        ASSERT_FALSE (f.push (x, x));
    }
    EXPECT_EQ (f.avgFrames, 0.0);
    EXPECT_EQ (f.totalFrames, 0);
}

TEST (LevelFollower, ReconfiguringAtANewRateStartsAfresh)
{
    kolt::LevelFollower f;
    f.configure (48000.0);
    auto sine = Sine::atLufs (48000.0, -20.0);
    run (f, sine, 24000);
    ASSERT_GT (f.avgFrames, 0.0);

    f.configure (44100.0);
    EXPECT_EQ (f.avgFrames, 0.0);
    auto sine44 = Sine::atLufs (44100.0, -20.0);
    run (f, sine44, 44100);
    EXPECT_NEAR (lufsOfPower (f.avgPower), -20.0, 0.05);
}

}  // namespace

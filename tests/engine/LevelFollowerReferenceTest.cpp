// The follower against libebur128: the same frames through both, every reading
// compared. The reference follower below is the follower as it was built on
// libebur128's momentary mode, so the chunking, warm-up, gate, average and jump
// rules are compared as well as the loudness itself.

#include "engine/EngineTestSupport.h"
#include "engine/LevelFollower.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{

constexpr double twoPi = 6.283185307179586;
// In power terms this allows a ratio of about 1 + 2.3e-7, so it covers rounding between two
// separate computations and nothing larger.
constexpr double toleranceLu = 1.0e-6;

// Inverts loudness = -0.691 + 10 log10 (power): -0.691 LUFS gives 1.0, -20 LUFS about 0.0117.
// Minus infinity, libebur128's reading for silence, becomes exactly 0, which luApart and the
// silent-reading count test for.
double powerOf (double lufs)
{
    return std::isfinite (lufs) ? std::pow (10.0, (lufs + 0.691) / 10.0) : 0.0;
}

// The follower on libebur128, kept as the reference.
struct ReferenceFollower
{
    explicit ReferenceFollower (double rate) : sampleRate (rate)
    {
        state = ebur128_init (2, static_cast<unsigned long> (std::lround (rate)), EBUR128_MODE_M);
    }
    ~ReferenceFollower() { ebur128_destroy (&state); }

    // The libebur128 state is left alone, so its filter memory and older audio survive. Setting
    // totalFrames to 0 is what hides that audio, since push never asks for a window longer than
    // the frames counted since. Frames waiting in an unfinished chunk are dropped and never reach
    // libebur128.
    void clear()
    {
        avgPower = avgFrames = shortPower = lastPower = 0.0;
        lastChunk = 64;
        jumped = false;
        pos = 0;
        totalFrames = 0;
    }

    // The loudness of the last ms milliseconds as the engine's start-up estimate asks it.
    double window (unsigned long ms) const
    {
        double l = -HUGE_VAL;
        // Momentary mode has a fixed 400 ms window, so any longer request is answered with the
        // last 400 ms.
        const int status = ms < 400 ? ebur128_loudness_window (state, ms, &l) : ebur128_loudness_momentary (state, &l);
        return status == EBUR128_SUCCESS ? l : -HUGE_VAL;
    }

    // Returns true whenever a chunk is complete, also during the warm-up, when only totalFrames
    // has moved and the readings keep their old values.
    bool push (float left, float right)
    {
        frames[2 * pos] = left;
        frames[2 * pos + 1] = right;
        ++pos;
        // Chunks are 64 frames until an average exists, then 256. avgFrames changes only when a
        // chunk completes, so the size never switches inside one.
        const int chunkSize = avgFrames > 0.0 ? 256 : 64;
        if (pos < chunkSize)
            return false;
        const int chunk = pos;
        pos = 0;
        ebur128_add_frames_float (state, frames, static_cast<size_t> (chunk));
        // The cap keeps the int from overflowing; 2^30 frames are about 6.2 hours at 48 kHz, far
        // beyond any window asked for.
        totalFrames = std::min (1 << 30, totalFrames + chunk);
        // No reading before 100 ms: at 48 kHz that is 4800 frames, so the 75th chunk of 64 is the
        // first one measured; at 44.1 kHz it is the 69th (4416 frames).
        if (0.1 * sampleRate > totalFrames)
            return true;
        // Truncated to whole milliseconds so that the window cannot reach back before a clear:
        // 4416 frames at 44.1 kHz are 100.1 ms and ask for 100.
        const auto windowMs = static_cast<unsigned long> (totalFrames * 1000.0 / sampleRate);
        const double p = powerOf (window (windowMs));
        shortPower = powerOf (window (std::min (windowMs, 100ul)));
        // A reading counts above an absolute floor of 1e-6 (about -60.7 LUFS) and, once there is
        // an average, only if it is less than 10 LU under it. lastPower and shortPower are updated
        // even when the reading is rejected.
        const bool valid = p > 1.0e-6 && (avgFrames <= 0.0 || p > 0.1 * avgPower);
        lastPower = p;
        lastChunk = chunk;
        jumped = false;
        // More than 10 LU above the average restarts it from this reading with one chunk's weight,
        // instead of letting the old level fade out.
        if (resetOnJump && valid && avgFrames > 0.0 && p > 10.0 * avgPower)
        {
            jumped = true;
            avgFrames = chunk;
            avgPower = p;
            return true;
        }
        if (valid)
        {
            // The weight must grow before it divides: the first reading then has 64 / 64 = 1 and
            // becomes the average outright. Capped at three seconds, a chunk of 256 at 48 kHz
            // moves the average by 256 / 144000 of the difference, a running mean turned into an
            // exponential one.
            avgFrames = std::min (3.0 * sampleRate, avgFrames + chunk);
            avgPower += (chunk / avgFrames) * (p - avgPower);
        }
        return true;
    }

    ebur128_state* state = nullptr;
    bool resetOnJump = true;
    double sampleRate;
    // Interleaved stereo, room for the largest chunk of 256 frames.
    float frames[512] = {};
    double avgPower = 0.0, avgFrames = 0.0, shortPower = 0.0, lastPower = 0.0, lastChunk = 64;
    bool jumped = false;
    int pos = 0;
    int totalFrames = 0;
};

// Distance of two powers in LU; 0 when both are 0 (minus infinity), infinite
// when only one is.
double luApart (double p, double q)
{
    // Zero is handled before the logarithm, which would otherwise see 0, infinity or 0 / 0. The
    // infinite distance fails any tolerance check.
    if (p == 0.0 || q == 0.0)
        return p == q ? 0.0 : HUGE_VAL;
    return std::abs (10.0 * std::log10 (p / q));
}

// Filled through a reference because compare must return void for the ASSERT macros. The counts
// let the caller prove that something was compared at all.
struct Worst
{
    double lu = 0.0;
    long readings = 0, silentReadings = 0;
};

// Pushes the signal through both followers; `clearAt` lists frame positions
// where both are cleared. Checks every field after every push and the window
// readings the engine may ask for after every measured chunk.
void compare (double rate, bool resetOnJump, const std::function<float (int, int)>& signal, int frames, const std::vector<int>& clearAt, Worst& worst)
{
    kolt::LevelFollower f;
    f.configure (rate);
    f.resetOnJump = resetOnJump;
    ReferenceFollower r (rate);
    r.resetOnJump = resetOnJump;

    size_t nextClear = 0;
    for (int i = 0; i < frames; ++i)
    {
        // Clears take effect before frame i is pushed. One index walks the list, so positions must
        // be strictly ascending; a repeated or smaller one would block all that follow.
        if (nextClear < clearAt.size() && clearAt[nextClear] == i)
        {
            f.clear();
            r.clear();
            ++nextClear;
        }
        const float left = signal (i, 0), right = signal (i, 1);
        const bool measured = f.push (left, right);
        ASSERT_EQ (measured, r.push (left, right)) << "frame " << i;
        if (! measured)
            continue;

        ASSERT_EQ (f.jumped, r.jumped) << "frame " << i;
        // Frame counts are sums of whole chunks up to a whole cap, which doubles hold exactly, so
        // they are compared without a tolerance, unlike the powers.
        ASSERT_EQ (f.avgFrames, r.avgFrames) << "frame " << i;
        ASSERT_EQ (f.lastChunk, r.lastChunk) << "frame " << i;
        ASSERT_EQ (f.totalFrames, r.totalFrames) << "frame " << i;
        const double apart = std::max ({ luApart (f.lastPower, r.lastPower),
                                         luApart (f.shortPower, r.shortPower),
                                         luApart (f.avgPower, r.avgPower) });
        ASSERT_LE (apart, toleranceLu) << "frame " << i << ": " << f.lastPower << " vs " << r.lastPower;
        worst.lu = std::max (worst.lu, apart);

        // The start-up estimate's windows: 1 ms up to the momentary 400 ms.
        for (const int ms : { 1, 7, 100, 263, 399, 400 })
        {
            // Windows longer than the audio since the last clear are skipped, because libebur128
            // would still include what came before it. At 4800 frames and 48 kHz, 1, 7 and 100 ms
            // are asked, 263 and up are not.
            if (ms > f.totalFrames * 1000.0 / rate)
                continue;
            const double p = f.windowPower (ms), q = powerOf (r.window (static_cast<unsigned long> (ms)));
            ASSERT_LE (luApart (p, q), toleranceLu) << "frame " << i << ", " << ms << " ms: " << p << " vs " << q;
            worst.lu = std::max (worst.lu, luApart (p, q));
            ++worst.readings;
            worst.silentReadings += q == 0.0 ? 1 : 0;
        }
    }
}

// The phase comes from the frame index alone, so there is no state to carry between channels or
// runs. -20 gives an amplitude of 0.1.
float sineAt (double rate, double lufs, double hz, int i)
{
    return static_cast<float> (std::pow (10.0, lufs / 20.0) * std::sin (twoPi * hz * i / rate));
}

}  // namespace

TEST (LevelFollowerReference, EveryReadingEqualsLibebur128)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const corvelletest::Stereo loop = corvelletest::drumLoop (rate, 4.0, -6.0f);
        ASSERT_GT (loop.size(), 0u);
        const int second = static_cast<int> (rate);

        struct Case
        {
            const char* name;
            std::function<float (int, int)> signal;
            int frames;
            std::vector<int> clearAt;
        };
        // The lambdas hold references to this iteration's loop, rate and second, so the cases must
        // not outlive it. The clear positions of the looped drum case fall inside a chunk, which
        // tests that its frames are dropped.
        const std::vector<Case> cases = {
            { "drum loop", [&] (int i, int c)
              { return (c == 0 ? loop.left : loop.right)[size_t (i) % loop.size()]; },
              6 * second,
              {} },
            { "drum loop, cleared mid-loop", [&] (int i, int c)
              { return (c == 0 ? loop.left : loop.right)[size_t (i) % loop.size()]; },
              4 * second,
              { second + 333, 2 * second + 7 } },
            { "sine -20 LUFS", [&] (int i, int c)
              { return sineAt (rate, -20.0, c == 0 ? 997.0 : 440.0, i); },
              2 * second,
              {} },
            { "silence", [] (int, int)
              { return 0.0f; },
              second,
              {} },
            { "step -40 to -20 LUFS", [&] (int i, int)
              { return sineAt (rate, i < second ? -40.0 : -20.0, 997.0, i); },
              3 * second,
              {} },
            // The weighting's memory decays through the tiniest powers to exact silence.
            { "sine then silence", [&] (int i, int)
              { return i < second / 2 ? sineAt (rate, -10.0, 60.0, i) : 0.0f; },
              6 * second,
              { 3 * second } },
            { "drum loop then silence, cleared", [&] (int i, int c)
              { return i < 2 * second ? (c == 0 ? loop.left : loop.right)[size_t (i)] : 0.0f; },
              5 * second,
              { 2 * second + 100 } },
        };

        for (const auto& c : cases)
            for (const bool resetOnJump : { true, false })
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz, " << c.name << (resetOnJump ? ", input" : ", output"));
                Worst worst;
                compare (rate, resetOnJump, c.signal, c.frames, c.clearAt, worst);
                EXPECT_GT (worst.readings, 0);
                // The name decides this check: any case with "silence" in it must reach readings
                // of exactly zero in the reference.
                if (std::string (c.name).find ("silence") != std::string::npos)
                {
                    EXPECT_GT (worst.silentReadings, 0);
                }
            }
    }
}

// An hour of audio: drum passages from 0 to -50 dB and pauses. Nothing of the
// window sums may drift: over the last 20 s every reading still equals
// libebur128's, fed the same hour.
TEST (LevelFollowerReference, NoDriftOverAnHour)
{
    constexpr double rate = 48000.0;
    const corvelletest::Stereo loop = corvelletest::drumLoop (rate, 4.0, 0.0f);
    ASSERT_GT (loop.size(), 0u);
    const auto hour = static_cast<std::int64_t> (3600 * rate);
    const std::int64_t passageFrames = 10 * 48000;

    // Ten-second passages, every seventh one silent.
    std::vector<float> gains;
    // Passage 1 is at -13 dB, passage 2 at -26 dB, passage 4 at -1 dB (52 % 51), and passage 6 is
    // silent.
    for (std::int64_t p = 0; p * passageFrames < hour; ++p)
        gains.push_back (p % 7 == 6 ? 0.0f : std::pow (10.0f, -static_cast<float> ((p * 13) % 51) / 20.0f));

    kolt::LevelFollower f;
    f.configure (rate);
    ebur128_state* state = ebur128_init (2, 48000, EBUR128_MODE_M);
    std::vector<float> pending;
    pending.reserve (2 * 8192);
    const std::int64_t compareFrom = hour - 20 * 48000;
    double worst = 0.0;
    long readings = 0;
    for (std::int64_t i = 0; i < hour; ++i)
    {
        const float gain = gains[static_cast<size_t> (i / passageFrames)];
        const auto at = static_cast<size_t> (i) % loop.size();
        const float left = gain * loop.left[at], right = gain * loop.right[at];
        pending.push_back (left);
        pending.push_back (right);
        const bool measured = f.push (left, right);
        // Up to the last 20 s libebur128 is fed in batches of 4096 frames. From there on each
        // measured chunk also flushes, so that both sides have heard exactly the same frames when
        // they are read.
        if (! (measured && i >= compareFrom) && pending.size() < 2 * 4096)
            continue;

        ebur128_add_frames_float (state, pending.data(), pending.size() / 2);
        pending.clear();
        if (! (measured && i >= compareFrom))
            continue;

        double m = -HUGE_VAL, s = -HUGE_VAL;
        ebur128_loudness_momentary (state, &m);
        ebur128_loudness_window (state, 100, &s);
        const double apart = std::max (luApart (f.momentaryPower(), powerOf (m)), luApart (f.windowPower (100), powerOf (s)));
        ASSERT_LE (apart, toleranceLu) << "frame " << i;
        worst = std::max (worst, apart);
        ++readings;
    }
    ebur128_destroy (&state);
    // 20 s in chunks of 256 frames give 3750 readings; far fewer would mean the comparison was
    // mostly skipped.
    EXPECT_GT (readings, 3000);
    std::cout << "after an hour: " << readings << " readings, largest difference " << worst << " LU\n";
}

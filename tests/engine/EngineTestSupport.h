#pragma once

// Running the engine over whole signals in tests and benchmarks: stereo
// signals, drum loops built from real recordings, block plans and loudness.

#include "engine/CorvelleEngine.h"
#include "engine/DrumSamples.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

// Reads and changes the engine's private state from tests.
struct CorvelleEngineTestAccess
{
    static int decimation (const CorvelleEngine& e) { return e.decimation; }
    static double kickRate (const CorvelleEngine& e) { return e.kickRate; }
    static double sampleRate (const CorvelleEngine& e) { return e.sampleRate; }
    static int channels (const CorvelleEngine& e) { return e.channels; }
    static void dropPunchEffect (CorvelleEngine& e) { e.punchFx.reset(); }
    static void dropSnareEffect (CorvelleEngine& e) { e.snareFx.reset(); }
};

namespace corvelletest
{

struct Stereo
{
    std::vector<float> left, right;

    Stereo() = default;
    explicit Stereo (size_t n) : left (n, 0.0f),
                                 right (n, 0.0f) {}
    size_t size() const { return left.size(); }
};

inline bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::equal (a.begin(), a.end(), b.begin(), [] (float x, float y)
                                               { return std::memcmp (&x, &y, sizeof (float)) == 0; });
}

inline float peakOf (const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    float peak = 0.0f;
    for (size_t i = from; i < std::min (to, x.size()); ++i)
        peak = std::max (peak, std::abs (x[i]));
    return peak;
}

inline juce::File forzeeKit (const char* name)
{
    return drumKitsDir().getChildFile ("ForzeeStereo").getChildFile (name);
}

inline Stereo readStereo (const juce::File& file, double rate)
{
    auto channels = readDrum (file, rate);
    Stereo s;
    if (channels.empty())
        return s;
    s.left = channels[0];
    s.right = channels.size() > 1 ? channels[1] : channels[0];
    return s;
}

inline void addAt (Stereo& into, const Stereo& hit, size_t at, float gain)
{
    const int front = onsetIndex (hit.left);
    for (size_t i = static_cast<size_t> (front); i < hit.size(); ++i)
    {
        const size_t t = at + i - static_cast<size_t> (front);
        if (t >= into.size())
            break;
        into.left[t] += gain * hit.left[i];
        into.right[t] += gain * hit.right[i];
    }
}

// A steady rock beat at 120 BPM from the real kick and snare recordings: kicks
// on beats 1 and 3 and the "and" of 3, snares on 2 and 4, scaled so that the
// loudest sample of the loop sits at peakDb dBFS.
inline Stereo drumLoop (double rate, double seconds, float peakDb)
{
    const Stereo kick = readStereo (forzeeKit ("Kick-3.wav"), rate);
    const Stereo snare = readStereo (forzeeKit ("Snare-3.wav"), rate);
    Stereo loop (static_cast<size_t> (seconds * rate));
    if (kick.size() == 0 || snare.size() == 0)
        return Stereo();

    const double beat = 0.5 * rate;
    for (int b = 0; b * beat < static_cast<double> (loop.size()); ++b)
    {
        const auto at = static_cast<size_t> (b * beat);
        if (b % 2 == 0)
            addAt (loop, kick, at, 1.0f);
        else
            addAt (loop, snare, at, 0.8f);
        if (b % 4 == 2)
            addAt (loop, kick, at + static_cast<size_t> (beat / 2), 0.7f);
    }

    const float peak = std::max (peakOf (loop.left), peakOf (loop.right));
    const float gain = std::pow (10.0f, peakDb / 20.0f) / std::max (peak, 1.0e-9f);
    for (size_t i = 0; i < loop.size(); ++i)
    {
        loop.left[i] *= gain;
        loop.right[i] *= gain;
    }
    return loop;
}

// Host block sizes: a fixed size, or random sizes in 1..maximum.
using BlockPlan = std::function<int (size_t position)>;

inline BlockPlan fixedBlocks (int size)
{
    return [size] (size_t)
    { return size; };
}

inline BlockPlan randomBlocks (int maximum, unsigned seed)
{
    auto generator = std::make_shared<std::mt19937> (seed);
    return [generator, maximum] (size_t)
    {
        return std::uniform_int_distribution<int> (1, maximum) (*generator);
    };
}

// Settings for the block that starts at a sample position.
using SettingsPlan = std::function<CorvelleSettings (size_t position)>;

inline SettingsPlan constantSettings (CorvelleSettings s = {})
{
    return [s] (size_t)
    { return s; };
}

// Runs the engine over a whole signal, one or two channels, as a host would.
inline Stereo render (CorvelleEngine& engine, const Stereo& input, const SettingsPlan& settings, const BlockPlan& blocks, int bufferChannels = 2)
{
    Stereo out (input.size());
    const int maxHostBlock = 1 << 16;
    juce::AudioBuffer<float> buffer (bufferChannels, maxHostBlock);
    for (size_t pos = 0; pos < input.size();)
    {
        const int n = static_cast<int> (std::min<size_t> (static_cast<size_t> (std::min (blocks (pos), maxHostBlock)),
                                                          input.size() - pos));
        buffer.setSize (bufferChannels, n, false, false, true);
        std::copy_n (input.left.data() + pos, n, buffer.getWritePointer (0));
        if (bufferChannels > 1)
            std::copy_n (input.right.data() + pos, n, buffer.getWritePointer (1));
        engine.process (buffer, settings (pos));
        std::copy_n (buffer.getReadPointer (0), n, out.left.data() + pos);
        std::copy_n (buffer.getReadPointer (bufferChannels > 1 ? 1 : 0), n, out.right.data() + pos);
        pos += static_cast<size_t> (n);
    }
    return out;
}

// Integrated loudness (LUFS, gated) of a stretch of a stereo signal.
inline double loudnessLufs (const Stereo& s, double rate, size_t from, size_t to)
{
    ebur128_state* state = ebur128_init (2, static_cast<unsigned long> (std::lround (rate)), EBUR128_MODE_I);
    std::vector<float> frames;
    frames.reserve (2 * (to - from));
    for (size_t i = from; i < std::min (to, s.size()); ++i)
    {
        frames.push_back (s.left[i]);
        frames.push_back (s.right[i]);
    }
    ebur128_add_frames_float (state, frames.data(), frames.size() / 2);
    double loudness = -HUGE_VAL;
    ebur128_loudness_global (state, &loudness);
    ebur128_destroy (&state);
    return loudness;
}

}  // namespace corvelletest

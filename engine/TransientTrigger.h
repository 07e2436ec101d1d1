#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A small transient shaper: its gain rises above 1 while a fast level follower
// (about 0.8 ms) leads a slower body follower (about 33 ms), as at the front of
// a hit. Works in double precision on one or two channels.
class QUOREngine
{
public:
    struct OnePole
    {
        double pole = 0.0;
        double gain = 1.0;
    };

    void prepareToPlay (double newSampleRate, int blockSize);

    // Recomputes the follower coefficients for a new rate; the followers keep
    // their states.
    void setRate (double newSampleRate) noexcept;

    // Shapes the buffer in place.
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    double sampleRate = 48000.0;
    double attack = 100.0;  // percent
    double sustain = 0.0;
    double outputGain = 1.0;  // linear
    OnePole bodyCoef, fastCoef, tailCoef;
    double bodyEnv = 0.0, fastEnv = 0.0, tailEnv = 0.0;
    double denormalOffset = 1.0e-15;  // sign flips every sample
    bool bypassed = false;
};

namespace kolt
{

// Reports the samples where the shaper's gain on a band crosses a threshold
// set by a sensitivity, then waits until the gain has fallen back (hysteresis)
// or the owner re-arms it after a quiet stretch.
class TransientTrigger
{
public:
    // Sets the rate and the longest block process scans; allocates nothing.
    void prepare (double newSampleRate, int blockSize);

    // Returns the followers and the arming to where a first prepare leaves
    // them, keeping the rate.
    void restart() noexcept;

    // Scans up to numSamples of the input (one or two channels). Writes at most
    // maxOffsets sample offsets in increasing order and returns their count.
    int process (const juce::AudioBuffer<float>& input, int numSamples, float sensitivity, int* offsets, int maxOffsets) noexcept;

    // Gain threshold in dB for a sensitivity in 0..100 (12 dB at 0, 2 dB at 100).
    static double thresholdDb (float sensitivity) noexcept;

    // The shaper runs inside process on the louder channel's view of the
    // input; its gain is worked out only where the trigger looks at it.
    QUOREngine shaper;
    int capacity = 1;  // samples process scans at most: the prepared block size
    double sampleRate = 48000.0;
    bool shaperPrepared = false;
    bool armed = true;  // may fire; the detector sets it after silence
};

}  // namespace kolt

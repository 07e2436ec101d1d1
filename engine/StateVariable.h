/*
 * Runs a two-pole filter sample by sample from two integrator states per channel and returns its
 * low, band or high output. The setters and prepare rederive the coefficients that processSample
 * reads. Changing type, cutoff or resonance keeps the states, so the signal carries on; prepare
 * and reset clear them.
 */
#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>

namespace kolt
{

// The framework's state-variable (TPT) filter for at most two channels, with
// the same arithmetic in the same order (the same bits out), in a header so
// that processSample inlines into the engine's per-sample loops.
class StateVariable
{
public:
    using Type = juce::dsp::StateVariableTPTFilterType;

    void setType (Type newType) noexcept { type = newType; }

    void setCutoffFrequency (float hz) noexcept
    {
        cutoff = hz;
        update();
    }

    void setResonance (float newResonance) noexcept
    {
        jassert (newResonance > 0.0f);
        resonance = newResonance;
        update();
    }

    void prepare (const juce::dsp::ProcessSpec& spec) noexcept
    {
        jassert (spec.numChannels >= 1 && spec.numChannels <= 2);
        sampleRate = spec.sampleRate;
        // A cutoff set before prepare was worked out for the old rate, so g is redone here.
        update();
        reset();
    }

    void reset() noexcept
    {
        s1.fill (0.0f);
        s2.fill (0.0f);
    }

    void snapToZero() noexcept
    {
        for (auto* s : { &s1, &s2 })
            for (auto& element : *s)
                juce::dsp::util::snapToZero (element);
    }

    float processSample (int channel, float x) noexcept
    {
        auto& ls1 = s1[static_cast<size_t> (channel)];
        auto& ls2 = s2[static_cast<size_t> (channel)];
        // h solves the feedback loop for the current sample, so the loop needs no one-sample
        // delay.
        const float yHP = h * (x - ls1 * gPlusR2 - ls2);
        const float yBP = yHP * g + ls1;
        // Overwrites the state only after yBP has used its old value.
        ls1 = yHP * g + yBP;
        const float yLP = yBP * g + ls2;
        ls2 = yBP * g + yLP;
        return type == Type::lowpass ? yLP : (type == Type::bandpass ? yBP : yHP);
    }

private:
    // Cutoff must stay below half the rate, where tan diverges and then turns negative. 1000 Hz at
    // 44100 with resonance 0.7071 gives g 0.0714, r2 1.4142, h 0.904.
    void update() noexcept
    {
        g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate));
        r2 = static_cast<float> (1.0 / resonance);
        h = static_cast<float> (1.0 / (1.0 + r2 * g + g * g));
        gPlusR2 = g + r2;
    }

    Type type = Type::lowpass;
    float cutoff = 1000.0f, resonance = static_cast<float> (1.0 / std::sqrt (2.0));
    double sampleRate = 44100.0;
    // With these zeros, output is silent until the first update.
    float g = 0.0f, r2 = 0.0f, h = 0.0f, gPlusR2 = 0.0f;
    std::array<float, 2> s1 {}, s2 {};
};

}  // namespace kolt

#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>

namespace kolt
{

// The framework's Linkwitz-Riley low/high-pass (two cascaded state-variable
// sections) for at most two channels, with the same arithmetic in the same
// order, so its output is the same to the bit. It lives in a header so that
// processSample inlines into the engine's per-sample loops: called out of line
// with its vector-held state, the framework's version cost about as much again
// as the filtering itself. The all-pass type is not offered.
class LinkwitzRiley
{
public:
    using Type = juce::dsp::LinkwitzRileyFilterType;

    void setType (Type newType) noexcept
    {
        jassert (newType != Type::allpass);
        type = newType;
    }

    void setCutoffFrequency (float hz) noexcept
    {
        cutoff = hz;
        update();
    }

    void prepare (const juce::dsp::ProcessSpec& spec) noexcept
    {
        jassert (spec.numChannels >= 1 && spec.numChannels <= 2);
        sampleRate = spec.sampleRate;
        update();
        reset();
    }

    void reset() noexcept
    {
        for (auto* s : { &s1, &s2, &s3, &s4 })
            s->fill (0.0f);
    }

    void snapToZero() noexcept
    {
        for (auto* s : { &s1, &s2, &s3, &s4 })
            for (auto& element : *s)
                juce::dsp::util::snapToZero (element);
    }

    float processSample (int channel, float x) noexcept
    {
        const auto c = static_cast<size_t> (channel);
        const float yH = (x - r2PlusG * s1[c] - s2[c]) * h;
        const float yB = g * yH + s1[c];
        s1[c] = g * yH + yB;
        const float yL = g * yB + s2[c];
        s2[c] = g * yB + yL;

        const float yH2 = ((type == Type::lowpass ? yL : yH) - r2PlusG * s3[c] - s4[c]) * h;
        const float yB2 = g * yH2 + s3[c];
        s3[c] = g * yH2 + yB2;
        const float yL2 = g * yB2 + s4[c];
        s4[c] = g * yB2 + yL2;
        return type == Type::lowpass ? yL2 : yH2;
    }

    // Both outputs of the low-pass split: the low part and the rest.
    void processSample (int channel, float x, float& low, float& high) noexcept
    {
        const auto c = static_cast<size_t> (channel);
        const float yH = (x - r2PlusG * s1[c] - s2[c]) * h;
        const float yB = g * yH + s1[c];
        s1[c] = g * yH + yB;
        const float yL = g * yB + s2[c];
        s2[c] = g * yB + yL;

        const float yH2 = (yL - r2PlusG * s3[c] - s4[c]) * h;
        const float yB2 = g * yH2 + s3[c];
        s3[c] = g * yH2 + yB2;
        const float yL2 = g * yB2 + s4[c];
        s4[c] = g * yB2 + yL2;

        low = yL2;
        high = yL - r2 * yB + yH - yL2;
    }

private:
    void update() noexcept
    {
        g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate));
        r2 = static_cast<float> (std::sqrt (2.0));
        h = static_cast<float> (1.0 / (1.0 + r2 * g + g * g));
        r2PlusG = r2 + g;
    }

    Type type = Type::lowpass;
    float cutoff = 2000.0f;
    double sampleRate = 44100.0;
    float g = 0.0f, r2 = 0.0f, h = 0.0f, r2PlusG = 0.0f;
    std::array<float, 2> s1 {}, s2 {}, s3 {}, s4 {};
};

}  // namespace kolt

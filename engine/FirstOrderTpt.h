#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>

namespace kolt
{

// The framework's first-order TPT filter for at most two channels, with the
// same arithmetic in the same order (the same bits out), in a header so that
// processSample inlines into the engine's per-sample loops.
class FirstOrderTpt
{
public:
    using Type = juce::dsp::FirstOrderTPTFilterType;

    void setType (Type newType) noexcept { type = newType; }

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

    void reset() noexcept { s1.fill (0.0f); }

    void snapToZero() noexcept
    {
        for (auto& element : s1)
            juce::dsp::util::snapToZero (element);
    }

    float processSample (int channel, float x) noexcept
    {
        auto& s = s1[static_cast<size_t> (channel)];
        const float v = G * (x - s);
        const float y = v + s;
        s = y + v;
        return type == Type::lowpass ? y : (type == Type::highpass ? x - y : 2 * y - x);
    }

private:
    void update() noexcept
    {
        const auto g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate));
        G = g / (1 + g);
    }

    Type type = Type::lowpass;
    float cutoff = 1000.0f;
    double sampleRate = 44100.0;
    float G = 0.0f;
    std::array<float, 2> s1 {};
};

}  // namespace kolt

#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace kolt
{

// The framework's second-order IIR filter for one channel, with the same
// arithmetic in the same order (the same bits out), kept in a header so that
// processSample inlines: the framework's version checks its coefficient
// object's order on every sample. `prepare` takes the coefficients set in
// `coefficients` (second order only) and clears the state.
class Biquad
{
public:
    void prepare (const juce::dsp::ProcessSpec&) noexcept
    {
        jassert (coefficients != nullptr && coefficients->getFilterOrder() == 2);
        const float* raw = coefficients->getRawCoefficients();
        std::copy (raw, raw + c.size(), c.begin());
        reset();
    }

    void reset() noexcept { state.fill (0.0f); }

    void snapToZero() noexcept
    {
        for (auto& s : state)
            juce::dsp::util::snapToZero (s);
    }

    float processSample (float x) noexcept
    {
        const float out = (c[0] * x) + state[0];
        state[0] = (c[1] * x) - (c[3] * out) + state[1];
        state[1] = (c[2] * x) - (c[4] * out);
        return out;
    }

    juce::dsp::IIR::Coefficients<float>::Ptr coefficients;

private:
    std::array<float, 5> c {};  // b0, b1, b2, a1, a2 over a0
    std::array<float, 2> state {};
};

}  // namespace kolt

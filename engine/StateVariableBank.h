#pragma once

#include "engine/InlineFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
#endif

namespace kolt
{

// Up to four mono state-variable (TPT) filters on one input, each in a lane of
// one vector, each lane with exactly the arithmetic of the framework's filter
// (the same bits out); the lanes only share the instructions. The SNAP noise
// runs through three such filters per sample.
class StateVariableBank
{
public:
    static constexpr int lanes = 4;
    using Type = juce::dsp::StateVariableTPTFilterType;

    // Sets every lane's type, cutoff and resonance for the rate and clears.
    void prepare (double rate, const std::array<Type, lanes>& types, const std::array<float, lanes>& cutoffs, const std::array<float, lanes>& resonances) noexcept
    {
        for (size_t c = 0; c < lanes; ++c)
        {
            jassert (resonances[c] > 0.0f);
            g[c] = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoffs[c] / rate));
            const auto r2 = static_cast<float> (1.0 / resonances[c]);
            h[c] = static_cast<float> (1.0 / (1.0 + r2 * g[c] + g[c] * g[c]));
            gPlusR2[c] = g[c] + r2;
            type[c] = types[c];
            lowMask[c] = types[c] == Type::lowpass ? 0xffffffffu : 0u;
            bandMask[c] = types[c] == Type::bandpass ? 0xffffffffu : 0u;
        }
        reset();
    }

    void reset() noexcept { clearStates (s1, s2); }
    void snapToZero() noexcept { snapStatesToZero (s1, s2); }

    // One input sample through every lane; out[i] is lane i's output.
    void process (float x, float* out) noexcept
    {
#if defined(__SSE2__) || defined(_M_X64)
        const auto load = [] (const auto& a)
        { return _mm_loadu_ps (reinterpret_cast<const float*> (a.data())); };
        const __m128 vg = load (g), vh = load (h), vgr = load (gPlusR2);
        const __m128 low = load (lowMask), band = load (bandMask);
        const __m128 l1 = load (s1), l2 = load (s2);

        const __m128 yHP = _mm_mul_ps (vh, _mm_sub_ps (_mm_sub_ps (_mm_set1_ps (x), _mm_mul_ps (l1, vgr)), l2));
        const __m128 yBP = _mm_add_ps (_mm_mul_ps (yHP, vg), l1);
        _mm_storeu_ps (s1.data(), _mm_add_ps (_mm_mul_ps (yHP, vg), yBP));
        const __m128 yLP = _mm_add_ps (_mm_mul_ps (yBP, vg), l2);
        _mm_storeu_ps (s2.data(), _mm_add_ps (_mm_mul_ps (yBP, vg), yLP));

        const __m128 notLowOrBand = _mm_andnot_ps (_mm_or_ps (low, band), yHP);
        _mm_storeu_ps (out, _mm_or_ps (_mm_or_ps (_mm_and_ps (low, yLP), _mm_and_ps (band, yBP)), notLowOrBand));
#else
        for (size_t c = 0; c < lanes; ++c)
        {
            const float yHP = h[c] * (x - s1[c] * gPlusR2[c] - s2[c]);
            const float yBP = yHP * g[c] + s1[c];
            s1[c] = yHP * g[c] + yBP;
            const float yLP = yBP * g[c] + s2[c];
            s2[c] = yBP * g[c] + yLP;
            out[c] = type[c] == Type::lowpass ? yLP : (type[c] == Type::bandpass ? yBP : yHP);
        }
#endif
    }

private:
    std::array<float, lanes> g {}, h {}, gPlusR2 {};
    std::array<Type, lanes> type {};
    std::array<std::uint32_t, lanes> lowMask {}, bandMask {};
    std::array<float, lanes> s1 {}, s2 {};
};

}  // namespace kolt

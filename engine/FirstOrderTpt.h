#pragma once

#include "engine/InlineFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
#endif

namespace kolt
{

// The framework's first-order TPT filter for at most two channels, with the
// same arithmetic in the same order (the same bits out), in a header so that
// processSample inlines into the engine's per-sample loops.
class FirstOrderTpt : public InlineFilter<FirstOrderTpt>
{
public:
    FirstOrderTpt() noexcept : InlineFilter (1000.0f) {}

    using Type = juce::dsp::FirstOrderTPTFilterType;

    void setType (Type newType) noexcept { type = newType; }

    void reset() noexcept { clearStates (s1); }
    void snapToZero() noexcept { snapStatesToZero (s1); }

    float processSample (int channel, float x) noexcept
    {
        auto& s = s1[static_cast<size_t> (channel)];
        const float v = G * (x - s);
        const float y = v + s;
        s = y + v;
        return type == Type::lowpass ? y : (type == Type::highpass ? x - y : 2 * y - x);
    }

    // Channels 0 and 1 at once, in the lanes of one vector, each lane the
    // arithmetic of processSample.
    void processPair (float left, float right, float& outLeft, float& outRight) noexcept
    {
#if defined(__SSE2__) || defined(_M_X64)
        const __m128 x = _mm_setr_ps (left, right, 0.0f, 0.0f);
        const __m128 s = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (s1.data())));
        const __m128 v = _mm_mul_ps (_mm_set1_ps (G), _mm_sub_ps (x, s));
        const __m128 y = _mm_add_ps (v, s);
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (s1.data()), _mm_castps_si128 (_mm_add_ps (y, v)));
        const __m128 out = type == Type::lowpass ? y : (type == Type::highpass ? _mm_sub_ps (x, y) : _mm_sub_ps (_mm_mul_ps (_mm_set1_ps (2.0f), y), x));
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, out);
        outLeft = lanes[0];
        outRight = lanes[1];
#else
        outLeft = processSample (0, left);
        outRight = processSample (1, right);
#endif
    }

private:
    friend class InlineFilter<FirstOrderTpt>;

    void update() noexcept
    {
        const auto g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate));
        G = g / (1 + g);
    }

    Type type = Type::lowpass;
    float G = 0.0f;
    std::array<float, 2> s1 {};
};

}  // namespace kolt

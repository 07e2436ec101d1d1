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

// The framework's Linkwitz-Riley low/high-pass (two cascaded state-variable
// sections) for at most two channels, with the same arithmetic in the same
// order, so its output is the same to the bit. It lives in a header so that
// processSample inlines into the engine's per-sample loops: called out of line
// with its vector-held state, the framework's version cost about as much again
// as the filtering itself. The all-pass type is not offered.
class LinkwitzRiley : public InlineFilter<LinkwitzRiley>
{
public:
    LinkwitzRiley() noexcept : InlineFilter (2000.0f) {}

    using Type = juce::dsp::LinkwitzRileyFilterType;

    void setType (Type newType) noexcept
    {
        jassert (newType != Type::allpass);
        type = newType;
    }

    void reset() noexcept { clearStates (s1, s2, s3, s4); }
    void snapToZero() noexcept { snapStatesToZero (s1, s2, s3, s4); }

    float processSample (int channel, float x) noexcept
    {
        const auto c = static_cast<size_t> (channel);
        const auto first = section (s1, s2, c, x);
        const auto second = section (s3, s4, c, type == Type::lowpass ? first.low : first.high);
        return type == Type::lowpass ? second.low : second.high;
    }

    // Both outputs of the low-pass split: the low part and the rest.
    void processSample (int channel, float x, float& low, float& high) noexcept
    {
        const auto c = static_cast<size_t> (channel);
        const auto first = section (s1, s2, c, x);
        const auto second = section (s3, s4, c, first.low);
        low = second.low;
        high = first.low - r2 * first.band + first.high - second.low;
    }

    // The high part of the low-pass split (the second output of the call
    // above) for both channels at once, each in a lane of one vector with
    // exactly that call's arithmetic.
    void highOfSplit (float left, float right, float& highLeft, float& highRight) noexcept
    {
#if defined(__SSE2__) || defined(_M_X64)
        const auto pair = [] (const std::array<float, 2>& a)
        { return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (a.data()))); };
        const auto keep = [] (std::array<float, 2>& a, __m128 v)
        { _mm_storel_epi64 (reinterpret_cast<__m128i*> (a.data()), _mm_castps_si128 (v)); };

        const __m128 x = _mm_setr_ps (left, right, 0.0f, 0.0f);
        const __m128 vg = _mm_set1_ps (g), vh = _mm_set1_ps (h), vr2 = _mm_set1_ps (r2), vr2g = _mm_set1_ps (r2PlusG);
        __m128 v1 = pair (s1), v2 = pair (s2), v3 = pair (s3), v4 = pair (s4);

        const __m128 yH = _mm_mul_ps (_mm_sub_ps (_mm_sub_ps (x, _mm_mul_ps (vr2g, v1)), v2), vh);
        const __m128 yB = _mm_add_ps (_mm_mul_ps (vg, yH), v1);
        v1 = _mm_add_ps (_mm_mul_ps (vg, yH), yB);
        const __m128 yL = _mm_add_ps (_mm_mul_ps (vg, yB), v2);
        v2 = _mm_add_ps (_mm_mul_ps (vg, yB), yL);

        const __m128 yH2 = _mm_mul_ps (_mm_sub_ps (_mm_sub_ps (yL, _mm_mul_ps (vr2g, v3)), v4), vh);
        const __m128 yB2 = _mm_add_ps (_mm_mul_ps (vg, yH2), v3);
        v3 = _mm_add_ps (_mm_mul_ps (vg, yH2), yB2);
        const __m128 yL2 = _mm_add_ps (_mm_mul_ps (vg, yB2), v4);
        v4 = _mm_add_ps (_mm_mul_ps (vg, yB2), yL2);

        keep (s1, v1);
        keep (s2, v2);
        keep (s3, v3);
        keep (s4, v4);
        const __m128 high = _mm_sub_ps (_mm_add_ps (_mm_sub_ps (yL, _mm_mul_ps (vr2, yB)), yH), yL2);
        alignas (16) float out[4];
        _mm_store_ps (out, high);
        highLeft = out[0];
        highRight = out[1];
#else
        float low = 0.0f;
        processSample (0, left, low, highLeft);
        processSample (1, right, low, highRight);
#endif
    }

private:
    friend class InlineFilter<LinkwitzRiley>;

    struct Outputs
    {
        float high, band, low;
    };

    // One state-variable section over channel c's state a and b.
    Outputs section (std::array<float, 2>& a, std::array<float, 2>& b, size_t c, float x) const noexcept
    {
        const float yH = (x - r2PlusG * a[c] - b[c]) * h;
        const float yB = g * yH + a[c];
        a[c] = g * yH + yB;
        const float yL = g * yB + b[c];
        b[c] = g * yB + yL;
        return { yH, yB, yL };
    }

    void update() noexcept
    {
        g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate));
        r2 = static_cast<float> (std::sqrt (2.0));
        h = static_cast<float> (1.0 / (1.0 + r2 * g + g * g));
        r2PlusG = r2 + g;
    }

    Type type = Type::lowpass;
    float g = 0.0f, r2 = 0.0f, h = 0.0f, r2PlusG = 0.0f;
    std::array<float, 2> s1 {}, s2 {}, s3 {}, s4 {};
};

}  // namespace kolt

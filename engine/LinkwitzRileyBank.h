#pragma once

#include "engine/LinkwitzRiley.h"

#include <array>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
#endif

namespace kolt
{

// Up to four mono Linkwitz-Riley low- or high-passes on one input, each in a
// lane of one vector: every lane does exactly the arithmetic of LinkwitzRiley
// (so of the framework's filter), the lanes only share the instructions. The
// detector's band split runs five such filters per sample.
class LinkwitzRileyBank
{
public:
    static constexpr int lanes = 4;
    using Type = LinkwitzRiley::Type;

    // Sets a lane's type and cutoff for the rate; clears every lane. Unused
    // lanes run a low-pass at a quarter of the rate.
    void prepare (double rate, const std::array<Type, lanes>& types, const std::array<float, lanes>& cutoffs) noexcept
    {
        for (int i = 0; i < lanes; ++i)
        {
            const auto lane = static_cast<size_t> (i);
            g[lane] = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoffs[lane] / rate));
            r2[lane] = static_cast<float> (std::sqrt (2.0));
            h[lane] = static_cast<float> (1.0 / (1.0 + r2[lane] * g[lane] + g[lane] * g[lane]));
            r2PlusG[lane] = r2[lane] + g[lane];
            lowpass[lane] = types[lane] == Type::lowpass;
            lowMask[lane] = lowpass[lane] ? 0xffffffffu : 0u;
        }
        reset();
    }

    void reset() noexcept { clearStates (s1, s2, s3, s4); }
    void snapToZero() noexcept { snapStatesToZero (s1, s2, s3, s4); }

    // One input sample through every lane; out[i] is lane i's output.
    void process (float x, float* out) noexcept
    {
#if defined(__SSE2__) || defined(_M_X64)
        const __m128 vx = _mm_set1_ps (x);
        const __m128 vg = _mm_loadu_ps (g.data()), vh = _mm_loadu_ps (h.data()), vr2g = _mm_loadu_ps (r2PlusG.data());
        const __m128 low = _mm_castsi128_ps (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (lowMask.data())));
        __m128 v1 = _mm_loadu_ps (s1.data()), v2 = _mm_loadu_ps (s2.data()), v3 = _mm_loadu_ps (s3.data()), v4 = _mm_loadu_ps (s4.data());

        const __m128 yH = _mm_mul_ps (_mm_sub_ps (_mm_sub_ps (vx, _mm_mul_ps (vr2g, v1)), v2), vh);
        const __m128 yB = _mm_add_ps (_mm_mul_ps (vg, yH), v1);
        v1 = _mm_add_ps (_mm_mul_ps (vg, yH), yB);
        const __m128 yL = _mm_add_ps (_mm_mul_ps (vg, yB), v2);
        v2 = _mm_add_ps (_mm_mul_ps (vg, yB), yL);

        const __m128 in2 = _mm_or_ps (_mm_and_ps (low, yL), _mm_andnot_ps (low, yH));
        const __m128 yH2 = _mm_mul_ps (_mm_sub_ps (_mm_sub_ps (in2, _mm_mul_ps (vr2g, v3)), v4), vh);
        const __m128 yB2 = _mm_add_ps (_mm_mul_ps (vg, yH2), v3);
        v3 = _mm_add_ps (_mm_mul_ps (vg, yH2), yB2);
        const __m128 yL2 = _mm_add_ps (_mm_mul_ps (vg, yB2), v4);
        v4 = _mm_add_ps (_mm_mul_ps (vg, yB2), yL2);

        _mm_storeu_ps (s1.data(), v1);
        _mm_storeu_ps (s2.data(), v2);
        _mm_storeu_ps (s3.data(), v3);
        _mm_storeu_ps (s4.data(), v4);
        _mm_storeu_ps (out, _mm_or_ps (_mm_and_ps (low, yL2), _mm_andnot_ps (low, yH2)));
#else
        for (size_t c = 0; c < lanes; ++c)
        {
            const float yH = (x - r2PlusG[c] * s1[c] - s2[c]) * h[c];
            const float yB = g[c] * yH + s1[c];
            s1[c] = g[c] * yH + yB;
            const float yL = g[c] * yB + s2[c];
            s2[c] = g[c] * yB + yL;
            const float yH2 = ((lowpass[c] ? yL : yH) - r2PlusG[c] * s3[c] - s4[c]) * h[c];
            const float yB2 = g[c] * yH2 + s3[c];
            s3[c] = g[c] * yH2 + yB2;
            const float yL2 = g[c] * yB2 + s4[c];
            s4[c] = g[c] * yB2 + yL2;
            out[c] = lowpass[c] ? yL2 : yH2;
        }
#endif
    }

private:
    std::array<float, lanes> g {}, r2 {}, h {}, r2PlusG {};
    std::array<bool, lanes> lowpass {};
    std::array<std::uint32_t, lanes> lowMask {};
    std::array<float, lanes> s1 {}, s2 {}, s3 {}, s4 {};
};

}  // namespace kolt

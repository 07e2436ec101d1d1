#include "engine/LevelFollower.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
#endif

namespace kolt
{

namespace
{
constexpr int maxTotalFrames = 1 << 30;
constexpr double pi = 3.14159265358979323846;

// Results too small for a normal double become 0 while the weighting filter
// runs, so its decaying memory reaches exact silence instead of crawling
// through denormals; the caller's own mode is restored afterwards.
struct FlushToZero
{
#if defined(__SSE2__) || defined(_M_X64)
    const unsigned int saved = _mm_getcsr();
    FlushToZero() noexcept { _mm_setcsr (saved | _MM_FLUSH_ZERO_ON); }
    ~FlushToZero() { _mm_setcsr (saved); }
#endif
};
}  // namespace

void LevelFollower::configure (double newSampleRate)
{
    sampleRate = newSampleRate;
    integerRate = std::lround (sampleRate);
    ringMask = 0;
    treeLeaves = 0;
    measured = 0;
    headSum = 0.0;
    for (auto& channel : v)
        std::fill (std::begin (channel), std::end (channel), 0.0);

    if (! (integerRate >= 16 && integerRate <= 2822400))
    {
        energy.clear();
        tree.clear();
        clear();
        return;
    }

    // The two stages of the K-weighting for this rate, from their analogue
    // prototypes by the bilinear transform: a high shelf of +4 dB above about
    // 1.7 kHz, then the RLB high-pass at 38 Hz, combined into one fourth-order
    // section.
    const auto rate = static_cast<double> (integerRate);
    double f0 = 1681.974450955533;
    const double gainDb = 3.999843853973347;
    double q = 0.7071752369554196;
    double k = std::tan (pi * f0 / rate);
    const double vh = std::pow (10.0, gainDb / 20.0);
    const double vb = std::pow (vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    const double pb0 = (vh + vb * k / q + k * k) / a0;
    const double pb1 = 2.0 * (k * k - vh) / a0;
    const double pb2 = (vh - vb * k / q + k * k) / a0;
    const double pa1 = 2.0 * (k * k - 1.0) / a0;
    const double pa2 = (1.0 - k / q + k * k) / a0;

    f0 = 38.13547087602444;
    q = 0.5003270373238773;
    k = std::tan (pi * f0 / rate);
    const double ra1 = 2.0 * (k * k - 1.0) / (1.0 + k / q + k * k);
    const double ra2 = (1.0 - k / q + k * k) / (1.0 + k / q + k * k);

    // Numerator (pb0, pb1, pb2) * (1, -2, 1), denominator (1, pa1, pa2) * (1, ra1, ra2).
    b[0] = pb0;
    b[1] = pb0 * -2.0 + pb1;
    b[2] = pb0 + pb1 * -2.0 + pb2;
    b[3] = pb1 + pb2 * -2.0;
    b[4] = pb2;
    a[0] = 1.0;
    a[1] = ra1 + pa1;
    a[2] = ra2 + pa1 * ra1 + pa2;
    a[3] = pa1 * ra2 + pa2 * ra1;
    a[4] = pa2 * ra2;

    // The momentary window is four times the rounded 100 ms; shorter windows
    // take whole frames of the rate. The ring also holds the block the oldest
    // window starts in.
    const long hundredMs = (integerRate + 5) / 10;
    momentaryFrames = 4 * hundredMs;
    const std::int64_t longest = std::max<std::int64_t> (momentaryFrames, integerRate * 400 / 1000) + 2 * blockFrames;
    std::int64_t ring = 2 * blockFrames;
    while (ring < longest)
        ring *= 2;
    ringMask = ring - 1;
    treeLeaves = ring / blockFrames;
    energy.assign (static_cast<size_t> (ring), 0.0);
    tree.assign (static_cast<size_t> (2 * treeLeaves), 0.0);
    clear();
}

void LevelFollower::clear() noexcept
{
    avgPower = 0.0;
    avgFrames = 0.0;
    shortPower = 0.0;
    lastPower = 0.0;
    lastChunk = firstChunk;
    jumped = false;
    pos = 0;
    totalFrames = 0;
}

void LevelFollower::measure (int chunk) noexcept
{
    {
        const FlushToZero ftz;
        // Both channels side by side: each channel's recursion is a chain of
        // dependent operations, and the two chains run together (in the two
        // lanes of one vector where there are vectors, each lane doing exactly
        // the scalar arithmetic).
#if defined(__SSE2__) || defined(_M_X64)
        const __m128d a1 = _mm_set1_pd (a[1]), a2 = _mm_set1_pd (a[2]), a3 = _mm_set1_pd (a[3]), a4 = _mm_set1_pd (a[4]);
        const __m128d b0 = _mm_set1_pd (b[0]), b1 = _mm_set1_pd (b[1]), b2 = _mm_set1_pd (b[2]), b3 = _mm_set1_pd (b[3]),
                      b4 = _mm_set1_pd (b[4]);
        __m128d s1 = _mm_set_pd (v[1][0], v[0][0]), s2 = _mm_set_pd (v[1][1], v[0][1]);
        __m128d s3 = _mm_set_pd (v[1][2], v[0][2]), s4 = _mm_set_pd (v[1][3], v[0][3]);
        for (int i = 0; i < chunk; ++i)
        {
            const __m128d x = _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (frames + 2 * i))));
            const __m128d s0 = _mm_sub_pd (_mm_sub_pd (_mm_sub_pd (_mm_sub_pd (x, _mm_mul_pd (a1, s1)), _mm_mul_pd (a2, s2)), _mm_mul_pd (a3, s3)),
                                           _mm_mul_pd (a4, s4));
            const __m128d y = _mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (b0, s0), _mm_mul_pd (b1, s1)), _mm_mul_pd (b2, s2)),
                                                      _mm_mul_pd (b3, s3)),
                                          _mm_mul_pd (b4, s4));
            _mm_storel_pd (&weighted[0][i], y);
            _mm_storeh_pd (&weighted[1][i], y);
            s4 = s3;
            s3 = s2;
            s2 = s1;
            s1 = s0;
        }
        const __m128d state[4] = { s1, s2, s3, s4 };
        for (int k = 0; k < 4; ++k)
        {
            _mm_storel_pd (&v[0][k], state[k]);
            _mm_storeh_pd (&v[1][k], state[k]);
        }
#else
        const double a1 = a[1], a2 = a[2], a3 = a[3], a4 = a[4];
        const double b0 = b[0], b1 = b[1], b2 = b[2], b3 = b[3], b4 = b[4];
        double l1 = v[0][0], l2 = v[0][1], l3 = v[0][2], l4 = v[0][3];
        double r1 = v[1][0], r2 = v[1][1], r3 = v[1][2], r4 = v[1][3];
        for (int i = 0; i < chunk; ++i)
        {
            const double l0 = static_cast<double> (frames[2 * i]) - a1 * l1 - a2 * l2 - a3 * l3 - a4 * l4;
            const double r0 = static_cast<double> (frames[2 * i + 1]) - a1 * r1 - a2 * r2 - a3 * r3 - a4 * r4;
            weighted[0][i] = b0 * l0 + b1 * l1 + b2 * l2 + b3 * l3 + b4 * l4;
            weighted[1][i] = b0 * r0 + b1 * r1 + b2 * r2 + b3 * r3 + b4 * r4;
            l4 = l3;
            l3 = l2;
            l2 = l1;
            l1 = l0;
            r4 = r3;
            r3 = r2;
            r2 = r1;
            r1 = r0;
        }
        v[0][0] = l1;
        v[0][1] = l2;
        v[0][2] = l3;
        v[0][3] = l4;
        v[1][0] = r1;
        v[1][1] = r2;
        v[1][2] = r3;
        v[1][3] = r4;
#endif
    }

    // Squares in the caller's floating-point mode, as a reader of the weighted
    // samples would form them.
    for (int i = 0; i < chunk; ++i)
    {
        const double e = weighted[0][i] * weighted[0][i] + weighted[1][i] * weighted[1][i];
        energy[static_cast<size_t> (measured & ringMask)] = e;
        headSum += e;
        ++measured;
        if ((measured & (blockFrames - 1)) == 0)
            closeBlock();
    }
}

void LevelFollower::closeBlock() noexcept
{
    std::int64_t node = treeLeaves + (((measured - blockFrames) >> blockShift) & (treeLeaves - 1));
    tree[static_cast<size_t> (node)] = headSum;
    for (node >>= 1; node >= 1; node >>= 1)
        tree[static_cast<size_t> (node)] = tree[static_cast<size_t> (2 * node)] + tree[static_cast<size_t> (2 * node + 1)];
    headSum = 0.0;
}

double LevelFollower::blockRangeSum (std::int64_t firstBlock, std::int64_t endBlock) const noexcept
{
    if (endBlock <= firstBlock)
        return 0.0;

    const auto span = [this] (std::int64_t lo, std::int64_t hi)
    {
        double sum = 0.0;
        for (lo += treeLeaves, hi += treeLeaves; lo < hi; lo >>= 1, hi >>= 1)
        {
            if ((lo & 1) != 0)
                sum += tree[static_cast<size_t> (lo++)];
            if ((hi & 1) != 0)
                sum += tree[static_cast<size_t> (--hi)];
        }
        return sum;
    };

    const std::int64_t lo = firstBlock & (treeLeaves - 1);
    const std::int64_t hi = lo + (endBlock - firstBlock);
    return hi <= treeLeaves ? span (lo, hi) : span (lo, treeLeaves) + span (0, hi - treeLeaves);
}

double LevelFollower::sumOfLast (std::int64_t count) const noexcept
{
    const std::int64_t end = measured;
    const std::int64_t start = end - count;
    const std::int64_t startBlock = start >> blockShift;  // floor, also before the first frame
    const std::int64_t endBlock = end >> blockShift;

    const auto framesFrom = [this] (std::int64_t from, std::int64_t to)
    {
        double sum = 0.0;
        for (std::int64_t i = from; i < to; ++i)
            sum += energy[static_cast<size_t> (i & ringMask)];
        return sum;
    };

    if (startBlock == endBlock)
        return framesFrom (start, end);

    // The window's part of its first block (the block's own sum when the
    // window takes all of it), the whole blocks after it, the block being
    // filled.
    if ((start & (blockFrames - 1)) == 0)
        return blockRangeSum (startBlock, endBlock) + headSum;
    return framesFrom (start, (startBlock + 1) << blockShift) + blockRangeSum (startBlock + 1, endBlock) + headSum;
}

double LevelFollower::windowPower (int milliseconds) const noexcept
{
    if (! configured())
        return 0.0;
    if (milliseconds >= 400)
        return momentaryPower();
    const std::int64_t count = static_cast<std::int64_t> (integerRate) * std::max (0, milliseconds) / 1000;
    if (count <= 0)
        return 0.0;
    return sumOfLast (count) / static_cast<double> (count);
}

double LevelFollower::momentaryPower() const noexcept
{
    return configured() ? sumOfLast (momentaryFrames) / static_cast<double> (momentaryFrames) : 0.0;
}

bool LevelFollower::measureChunk() noexcept
{
    // Normally pos == chunkSize; should a re-seed have shrunk the chunk size
    // while frames were waiting, measure them all rather than dropping some.
    const int chunk = pos;
    pos = 0;
    if (! configured())
        return false;

    measure (chunk);
    totalFrames = std::min (maxTotalFrames, totalFrames + chunk);

    // The first 100 ms are too short for a meaningful reading.
    if (0.1 * sampleRate > totalFrames)
        return true;

    const auto windowMs = static_cast<int> (totalFrames * 1000.0 / sampleRate);
    const double p = windowPower (windowMs);
    shortPower = windowPower (std::min (windowMs, 100));

    // Readings more than 10 dB under the average (pauses, tails) are ignored so
    // that the average stays at the level of the playing material.
    const bool valid = p > 1.0e-6 && (avgFrames <= 0.0 || p > 0.1 * avgPower);

    lastPower = p;
    lastChunk = chunk;
    jumped = false;

    if (resetOnJump && valid && avgFrames > 0.0 && p > 10.0 * avgPower)
    {
        jumped = true;
        avgFrames = chunk;
        avgPower = p;
        return true;
    }

    if (valid)
    {
        avgFrames = std::min (3.0 * sampleRate, avgFrames + chunk);
        avgPower += (chunk / avgFrames) * (p - avgPower);
    }

    return true;
}

}  // namespace kolt

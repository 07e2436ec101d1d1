#pragma once

// Cosine and cube root for the units' per-frame loops, within about one unit
// in the last place of the library's functions and several times cheaper:
// the library's versions handle every argument the same slow way, while these
// take the plain cases (a phase below 2^20, a positive normal number) in a few
// operations and hand everything else to the library.

#include <cmath>
#include <cstdint>
#include <cstring>

namespace brennmark::layerfx::detail
{

inline double cosine (double x) noexcept
{
    const double ax = std::fabs (x);
    if (! (ax < 1048576.0))  // large, infinite or NaN
        return std::cos (x);

    // x = n * pi / 2 + r with |r| <= pi / 4: pi / 2 in three parts, the first
    // two short enough that n times them is exact.
    // Adding and taking away 1.5 * 2^52 rounds to the nearest whole number.
    const double shifted = ax * 0.63661977236758134308 + 6755399441055744.0;
    const double n = shifted - 6755399441055744.0;
    const double r = ((ax - n * 1.57079632673412561417e+00) - n * 6.07710050630396597660e-11) - n * 2.02226624879595063154e-21;
    const double r2 = r * r;

    // Taylor series, cut where the next term is below 1e-17.
    const double c = 1.0 + r2 * (-1.0 / 2.0 + r2 * (1.0 / 24.0 + r2 * (-1.0 / 720.0 + r2 * (1.0 / 40320.0 + r2 * (-1.0 / 3628800.0 + r2 * (1.0 / 479001600.0 + r2 * (-1.0 / 87178291200.0 + r2 * (1.0 / 20922789888000.0))))))));
    const double s = r * (1.0 + r2 * (-1.0 / 6.0 + r2 * (1.0 / 120.0 + r2 * (-1.0 / 5040.0 + r2 * (1.0 / 362880.0 + r2 * (-1.0 / 39916800.0 + r2 * (1.0 / 6227020800.0 + r2 * (-1.0 / 1307674368000.0 + r2 * (1.0 / 355687428096000.0)))))))));

    std::uint64_t quadrant = 0;
    std::memcpy (&quadrant, &shifted, sizeof quadrant);
    switch (quadrant & 3)
    {
        case 0:
            return c;
        case 1:
            return -s;
        case 2:
            return -c;
        default:
            return s;
    }
}

inline double cubeRoot (double x) noexcept
{
    if (! (x >= 2.2250738585072014e-308 && x <= 1.0e300))  // zero, subnormal, negative, huge, NaN
        return std::cbrt (x);

    // A first guess from the exponent's bits (within a few percent), then
    // three steps of Halley's iteration, each tripling the correct digits.
    std::uint64_t bits = 0;
    std::memcpy (&bits, &x, sizeof bits);
    bits = bits / 3 + 0x2a9f7893782da1ceull;
    double y = 0.0;
    std::memcpy (&y, &bits, sizeof y);
    for (int i = 0; i < 3; ++i)
    {
        const double y3 = y * y * y;
        y *= (y3 + 2.0 * x) / (2.0 * y3 + x);
    }
    return y;
}

}  // namespace brennmark::layerfx::detail

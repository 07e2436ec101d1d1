// The units' cosine and cube root against the library's: within a few units
// in the last place over the arguments the units give them, and the library's
// own answer for everything else.

#include "engine/layerfx/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace brennmark::layerfx::detail;

TEST (FastMath, CosineFollowsTheLibraryOverTheWholePhaseRange)
{
    std::mt19937_64 generator (1);
    std::uniform_real_distribution<double> phase (0.0, 31415.92653589793);
    double worst = 0.0;
    for (int i = 0; i < 2000000; ++i)
    {
        const double x = phase (generator);
        worst = std::max (worst, std::abs (cosine (x) - std::cos (x)));
    }
    EXPECT_LE (worst, 4.0e-16);

    // Quadrant edges, negative phases and what the library takes over.
    for (const double x : { 0.0, -0.0, 0.7853981633974483, 1.5707963267948966, 3.141592653589793, 4.71238898038469, -2.0, -31415.0, 1048575.9, 1048576.0, 1.0e300 })
        EXPECT_NEAR (cosine (x), std::cos (x), 4.0e-16) << x;
    EXPECT_TRUE (std::isnan (cosine (std::numeric_limits<double>::quiet_NaN())));
    EXPECT_TRUE (std::isnan (cosine (HUGE_VAL)));
}

TEST (FastMath, CubeRootFollowsTheLibrary)
{
    std::mt19937_64 generator (2);
    std::uniform_real_distribution<double> exponent (-300.0, 300.0);
    double worst = 0.0;
    for (int i = 0; i < 2000000; ++i)
    {
        const double x = std::pow (10.0, exponent (generator));
        worst = std::max (worst, std::abs (cubeRoot (x) / std::cbrt (x) - 1.0));
    }
    EXPECT_LE (worst, 1.0e-15);

    for (const double x : { 1.0, 8.0, 27.0, 1.0e-300, 1.0e300 })
        EXPECT_NEAR (cubeRoot (x) / std::cbrt (x), 1.0, 1.0e-15) << x;

    // Arguments the library answers.
    for (const double x : { 0.0, -0.0, -8.0, 1.0e-310, 1.0e301, HUGE_VAL })
    {
        const double expected = std::cbrt (x);
        EXPECT_EQ (cubeRoot (x), expected) << x;
        EXPECT_EQ (std::signbit (cubeRoot (x)), std::signbit (expected)) << x;
    }
    EXPECT_TRUE (std::isnan (cubeRoot (std::numeric_limits<double>::quiet_NaN())));
}

// The VST2-style members and the dither that the three effect units share,
// checked on the units themselves.

#include "engine/layerfx/Point.h"
#include "engine/layerfx/VuvaZoroz.h"
#include "engine/layerfx/ZivizOrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace brennmark::layerfx;

namespace
{

// The generator lives only for this call, so the seed governs just the draws made during
// construction. The scope is declared after the generator and therefore ends first, while the
// generator it refers to still exists.
template <class Unit>
std::unique_ptr<Unit> build (unsigned long long seed)
{
    detail::Random random (seed);
    detail::RandomScope scope (random);
    return std::make_unique<Unit> (nullptr);
}

// First seed whose first 15-bit draw is 0, so the dither seeding must skip it.
std::uint32_t seedWithZeroFirstDraw()
{
    // The search runs once, on first use, and later calls reuse the result. Roughly one seed in
    // 32768 qualifies, so it ends quickly.
    static const std::uint32_t found = []
    {
        for (std::uint32_t s = 1;; ++s)
            if ((std::mt19937 (s)() & 0x7fffu) == 0)
                return s;
    }();
    return found;
}

// Carries only the unit type; the tests build their own units, so no state passes between them.
template <class Unit>
class EffectUnit : public ::testing::Test
{
};

// Left undefined on purpose of the specialisations below: adding a unit to Units without
// describing it here fails to compile.
template <class>
struct Expected;
template <>
struct Expected<fx_ZivizOrid::ZivizOrid>
{
    static constexpr auto instance = &fx_ZivizOrid::createEffectInstance;
    static constexpr const char* name = "ZivizOrid";
    static constexpr const char* product = "Brennmark ZivizOrid";
    // Needs an entry for every parameter, because the label test indexes this array up to
    // parameterCount.
    static constexpr const char* labels[6] = { "", "", "", "", "", "" };
};
template <>
struct Expected<fx_VuvaZoroz::VuvaZoroz>
{
    static constexpr auto instance = &fx_VuvaZoroz::createEffectInstance;
    static constexpr const char* name = "VuvaZoroz";
    static constexpr const char* product = "Brennmark VuvaZoroz";
    static constexpr const char* labels[4] = { "", "", "", "" };
};
template <>
struct Expected<fx_Point::Point>
{
    static constexpr auto instance = &fx_Point::createEffectInstance;
    static constexpr const char* name = "Point";
    static constexpr const char* product = "Brennmark Point";
    // The last two labels are a single space, which the string comparison tells apart from an
    // empty label.
    static constexpr const char* labels[3] = { "dB", " ", " " };
};

using Units = ::testing::Types<fx_ZivizOrid::ZivizOrid, fx_VuvaZoroz::VuvaZoroz, fx_Point::Point>;
TYPED_TEST_SUITE (EffectUnit, Units);

}  // namespace

TYPED_TEST (EffectUnit, DitherStatesAreTheNegationsOfTheFirstNonZeroDraws)
{
    for (const std::uint32_t seed : { 0u, 12345u, seedWithZeroFirstDraw() })
    {
        std::mt19937 reference (seed);
        std::vector<std::uint32_t> nonZero;
        // Zero draws are skipped wherever they occur, so left takes the first non-zero draw and
        // right the second. A xorshift state of zero would stay zero for good, which is why the
        // skip matters.
        while (nonZero.size() < 2)
            if (const auto r = reference() & 0x7fffu; r != 0)
                nonZero.push_back (r);

        auto unit = build<TypeParam> (seed);
        // Unsigned wrap-around does the negation: a draw of 1 gives 0xffffffff and a draw of 32767
        // gives 0xffff8001, so the starting states are large numbers.
        EXPECT_EQ (unit->xorStateL, 0u - nonZero[0]) << seed;
        EXPECT_EQ (unit->xorStateR, 0u - nonZero[1]) << seed;
    }
}

TYPED_TEST (EffectUnit, NamesStringsAndCapabilities)
{
    auto unit = build<TypeParam> (1);
    const int n = TypeParam::parameterCount;
    EXPECT_EQ (unit->numParams, n);
    EXPECT_EQ (unit->sampleRate, 44100.0f);

    char text[80];
    // The filler shows exactly which bytes the call writes.
    std::memset (text, 'x', sizeof (text));
    EXPECT_TRUE (unit->getEffectName (text));
    EXPECT_STREQ (text, Expected<TypeParam>::name);
    // The name is padded with zeros through index 64. For "Point" that means indices 5 to 64 are
    // zero, while index 65 must keep its filler, so the call writes 65 bytes and a caller's buffer
    // must hold at least that many.
    for (int i = static_cast<int> (std::strlen (text)); i <= 64; ++i)
        ASSERT_EQ (text[i], '\0') << i;
    EXPECT_EQ (text[65], 'x');

    EXPECT_TRUE (unit->getProductString (text));
    EXPECT_STREQ (text, Expected<TypeParam>::product);
    EXPECT_TRUE (unit->getVendorString (text));
    EXPECT_STREQ (text, "Brennmark");
    EXPECT_EQ (unit->getVendorVersion(), 1000);
    EXPECT_EQ (unit->getPlugCategory(), 1);

    for (int i = 0; i < n; ++i)
    {
        std::memset (text, 'x', sizeof (text));
        unit->getParameterLabel (i, text);
        EXPECT_STREQ (text, Expected<TypeParam>::labels[i]) << i;
    }

    struct Case
    {
        const char* text;
        int result;
    };
    // Matching is exact and case-sensitive: "plugAsSend" is accepted with 1, while "plugassend"
    // gets -1, as does the empty string.
    for (const Case c : { Case { "plugAsChannelInsert", 1 }, Case { "plugAsSend", 1 }, Case { "x2in2out", 1 }, Case { "x1in1out", -1 }, Case { "plugassend", -1 }, Case { "", -1 } })
    {
        // canDo takes a mutable char pointer, so the literal is copied into a string first.
        std::string copy = c.text;
        EXPECT_EQ (unit->canDo (copy.data()), c.result) << c.text;
    }

    // The factory returns an owning raw pointer, which the unique_ptr takes over. It runs outside
    // a RandomScope here, so only the type is checked and not the seeding.
    std::unique_ptr<AudioEffect> instance (Expected<TypeParam>::instance (nullptr));
    ASSERT_NE (dynamic_cast<TypeParam*> (instance.get()), nullptr);
}

TYPED_TEST (EffectUnit, ProgramNameKeepsAtMost24Characters)
{
    auto unit = build<TypeParam> (1);
    char text[40];
    unit->getProgramName (text);
    EXPECT_STREQ (text, "Default");

    // Thirty characters go in and the 24 from A to X must come back. The filler written before
    // reading makes a missing terminator at index 24 visible.
    std::string longName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    unit->setProgramName (longName.data());
    std::memset (text, 'x', sizeof (text));
    unit->getProgramName (text);
    EXPECT_STREQ (text, "ABCDEFGHIJKLMNOPQRSTUVWX");
}

TYPED_TEST (EffectUnit, ChunkHoldsTheParametersAndRestoresThemClamped)
{
    auto unit = build<TypeParam> (1);
    const int n = TypeParam::parameterCount;
    for (int i = 0; i < n; ++i)
        unit->setParameter (i, 0.1f * static_cast<float> (i + 1));

    void* data = nullptr;
    // The chunk is one 4-byte float per parameter in index order, so a unit with three parameters
    // gives 12 bytes.
    ASSERT_EQ (unit->getChunk (&data, false), 4 * n);
    ASSERT_NE (data, nullptr);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ (static_cast<float*> (data)[i], 0.1f * static_cast<float> (i + 1));
    // The caller owns the block that getChunk hands out and must release it with free, not delete.
    std::free (data);

    // The first two values lie outside 0..1 and must come back as 0 and 1; the rest are in range
    // and must come back unchanged.
    std::vector<float> block (static_cast<std::size_t> (n), 0.75f);
    block[0] = -3.0f;
    block[1] = 7.0f;
    EXPECT_EQ (unit->setChunk (block.data(), 4 * n, true), 0);
    EXPECT_EQ (unit->getParameter (0), 0.0f);
    EXPECT_EQ (unit->getParameter (1), 1.0f);
    for (int i = 2; i < n; ++i)
        EXPECT_EQ (unit->getParameter (i), 0.75f);

    // A block too short for every parameter is refused whole.
    const std::vector<float> shortBlock (static_cast<std::size_t> (n - 1), 0.5f);
    // A partial restore would put 0.5 into parameter 1, so the 1.0 still found there below shows
    // that nothing was copied. The null block with a full size must likewise change nothing.
    unit->setChunk (const_cast<float*> (shortBlock.data()), 4 * (n - 1), false);
    unit->setChunk (nullptr, 4 * n, false);
    EXPECT_EQ (unit->getParameter (1), 1.0f);
}

TEST (EffectUnitSignal, NearSilentInputIsReplacedByTheDitherFloor)
{
    // With Dry/Wet 0 the noise unit passes its input through, so the replacement shows.
    auto unit = build<fx_VuvaZoroz::VuvaZoroz> (5);
    unit->setParameter (fx_VuvaZoroz::VuvaZoroz::dryWet, 0.0f);

    struct Case
    {
        double in;
        bool replaced;
    };
    // The cases bracket the cut-off between 1.1e-23 and 1.2e-23 and include both signs, since the
    // magnitude decides.
    for (const Case c : { Case { 0.0, true }, Case { 1e-30, true }, Case { -1.1e-23, true }, Case { 1.2e-23, false }, Case { -1e-20, false }, Case { 0.3, false } })
    {
        // Read before the call, because the replacement value is built from the state as it stood
        // when the frame began. Even the largest 32-bit state gives only about 5.1e-8.
        const std::uint32_t stateL = unit->xorStateL;
        double in[2] = { c.in, c.in }, out[2];
        double* ins[2] = { in, in + 1 };
        double* outs[2] = { out, out + 1 };
        unit->processDoubleReplacing (ins, outs, 1);
        EXPECT_EQ (out[0], c.replaced ? stateL * 1.18e-17 : c.in) << c.in;
    }
}

TEST (EffectUnitSignal, FloatOutputCarriesALastBitDitherFromTheSteppedState)
{
    auto unit = build<fx_VuvaZoroz::VuvaZoroz> (9);
    unit->setParameter (fx_VuvaZoroz::VuvaZoroz::dryWet, 0.0f);  // the result is the input

    const float inputs[] = { 0.3f, -0.7f, 1.5f, 1e-5f, -2.5e-3f, 0.999f, 64.0f };
    std::uint32_t state = unit->xorStateL;
    for (const float x : inputs)
    {
        // One xorshift step with shifts 13, 17 and 5, done before the noise is computed. Using the
        // state from before the step would give a different expected value.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        int e = 0;
        std::frexp (x, &e);
        // Subtracting 2147483647 centres the state around zero, and the power of two scales the
        // noise to the sample's size. For 0.3 the exponent e is -1, so the noise stays within
        // about 2.7e-8, just under the float spacing of 2^-25 there.
        const long double noise = ((long double) state - 2147483647.0L) * 5.5e-36L * std::ldexp (1.0L, e + 62);
        // The sum is rounded to double and then to float. The comparison below is exact, so the
        // order of these conversions matters.
        const auto expected = static_cast<float> (static_cast<double> ((long double) x + noise));

        float in[2] = { x, x }, out[2];
        float* ins[2] = { in, in + 1 };
        float* outs[2] = { out, out + 1 };
        unit->processReplacing (ins, outs, 1);
        EXPECT_EQ (out[0], expected) << x;
        EXPECT_LE (std::fabs (out[0] - x), std::ldexp (1.0f, e - 23)) << "at most about one step of the float";
    }
    // The local copy was stepped once per frame, so equality here means that the unit also steps
    // its left state exactly once for a frame.
    EXPECT_EQ (unit->xorStateL, state);
}

// The dither's exponent and power of two come from bits, not from frexpf and
// ldexp: they must agree with those for every kind of float a unit can output.
TEST (EffectUnitSignal, DitherExponentAndScaleAgreeWithTheLibrary)
{
    // Picks the edges of the float range: signed zeros, values too large for a float, subnormals,
    // and 1e-46, which rounds to zero as a float. The exponent must be that of the rounded float,
    // not of the double.
    std::vector<double> samples = { 0.0, -0.0, 1.0, -1.0, 0.5, 0.75, 3.0e38, -3.0e38, 1.0e39, -1.0e39, 1.17549435e-38, 1.0e-40, -1.0e-45, 1.4e-45, 1.0e-46, 1.0e-300, HUGE_VAL, -HUGE_VAL, std::nan ("") };
    std::mt19937 generator (5);
    std::uniform_real_distribution<double> mantissa (-1.0, 1.0);
    // Reaches past both ends of the float range, whose smallest subnormal is 2^-149 and whose
    // largest value is just below 2^128.
    std::uniform_int_distribution<int> power (-160, 130);
    for (int i = 0; i < 20000; ++i)
        samples.push_back (std::ldexp (mantissa (generator), power (generator)));

    for (const double s : samples)
    {
        int expected = 0;
        std::frexp (static_cast<float> (s), &expected);
        ASSERT_EQ (detail::ditherExponent (s), expected) << s;
    }
    // These are the exponents of the normal doubles, the range over which the function is checked.
    for (int n = -1022; n <= 1023; ++n)
        ASSERT_EQ (detail::powerOfTwo (n), std::ldexp (1.0, n)) << n;
}

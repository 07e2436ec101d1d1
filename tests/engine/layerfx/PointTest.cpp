/*
 * Tests the Point effect against a gain formula worked out independently, and against properties
 * that must hold for longer signals. Steps and constant levels expose the gain directly, since
 * output divided by input is the factor applied. The tests rely on two follower sets taking
 * alternate frames: the first two frames both start from rest, and odd input must leave even
 * output untouched. Each render uses a newly created effect, so no follower state passes from one
 * case to the next.
 */
#include "TestSupport.h"

#include "engine/layerfx/Point.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace brennmark::layerfx;
using fx_Point::Point;
using layerfx_test::render;
using layerfx_test::Stereo;

namespace
{

// Sets every parameter that the tests depend on, so none of them relies on a default. A trim of
// 0.5 is 0 dB.
std::unique_ptr<Effect> makeShaper (double rate, float inputTrim, float point, float reaction)
{
    auto effect = create ("Point", { "Corvelle", "punch" });
    effect->setSampleRate (rate);
    effect->setParameter (Point::inputTrim, inputTrim);
    effect->setParameter (Point::point, point);
    effect->setParameter (Point::reaction, reaction);
    return effect;
}

// The right channel is the negated left one, so swapped channels or a lost sign would be noticed.
Stereo constant (int frames, float level)
{
    Stereo s (frames);
    std::fill (s.left.begin(), s.left.end(), level);
    std::fill (s.right.begin(), s.right.end(), -level);
    return s;
}

}  // namespace

TEST (Point, TheFirstFramesOfAStepAreLiftedByTheRatioOfTheDivisors)
{
    // From rest, one update of a follower pair gives averages |x| / (1 + divisor),
    // so the factor is (1 + pointDiv) / (1 + reactionDiv). Frames 0 and 1 update
    // the two fresh follower sets, so both show it; frame 2 does not.
    struct Case
    {
        double rate;
        float trim;
        float point;
        float reaction;
    };
    const Case cases[] = {
        { 44100.0, 0.5f, 1.0f, 0.5f },
        { 88200.0, 0.5f, 1.0f, 0.5f },  // both divisors halve
        { 44100.0, 0.5f, 0.75f, 0.3f },
        { 48000.0, 0.5f, 0.25f, 0.5f },  // Point below its middle softens
        { 48000.0, 0.5f, 0.5f, 0.3f },  // neutral
        { 48000.0, 0.0f, 0.8f, 0.3f },  // trimmed by -12 dB
        { 48000.0, 1.0f, 0.8f, 0.3f },  // +12 dB
    };
    for (const auto& c : cases)
    {
        const double scale = c.rate / 44100.0;
        // For reaction 0.5 at 44.1 kHz this is 1 / 0.7^7, about 12.14. At 88.2 kHz the scale of 2
        // halves it to 6.07.
        const double reactionDiv = 1.0 / std::pow (c.reaction + 0.2, 7.0) / scale;
        const double point = 2.0 * c.point - 1.0;
        // Above the middle the divisor grows steeply: point 1 divides by 0.001 and gives about
        // 12143, so a level of 0.25 comes out near 0.25 * 12144 / 13.14 = 231. Below the middle it
        // shrinks, at most to 0.4385 of the reaction divisor, and the factor drops under one.
        const double pointDiv = point > 0.0 ? reactionDiv / (1.001 - point)
                                            : (1.001 - 0.5625 * point * point) * reactionDiv;
        const double gain = std::pow (10.0, (24.0 * c.trim - 12.0) / 20.0);
        const double expected = 0.25 * gain * (1.0 + pointDiv) / (1.0 + reactionDiv);

        auto effect = makeShaper (c.rate, c.trim, c.point, c.reaction);
        const Stereo out = render (*effect, constant (3, 0.25f));
        SCOPED_TRACE (::testing::Message() << "rate " << c.rate << " trim " << c.trim << " point " << c.point);
        // The tolerance is relative, because the expected values range from below 0.25 to more
        // than 200.
        EXPECT_NEAR (out.left[0], expected, 1e-6 * expected);
        EXPECT_NEAR (out.left[1], expected, 1e-6 * expected);
        EXPECT_NEAR (out.right[0], -expected, 1e-6 * expected);
        // At the middle the two divisors are almost equal, so the factor is close to one on every
        // frame and frame 2 would not stand out.
        if (c.point != 0.5f)
        {
            EXPECT_GT (std::fabs (out.left[2] - expected), 1e-4 * expected);
        }
    }
}

TEST (Point, AStepIsLiftedOrSoftenedAtItsFrontAndSettlesToUnity)
{
    struct Case
    {
        float point;
        bool lifted;
    };
    for (const Case c : { Case { 0.75f, true }, Case { 0.9f, true }, Case { 0.25f, false }, Case { 0.1f, false } })
    {
        SCOPED_TRACE (c.point);
        Stereo input = constant (30000, 0.0f);
        // The 100 silent frames put the step inside the signal, and both channels carry the same
        // level.
        for (std::size_t i = 100; i < input.left.size(); ++i)
            input.left[i] = input.right[i] = 0.5f;

        auto effect = makeShaper (48000.0, 0.5f, c.point, 0.5f);
        const Stereo out = render (*effect, input);
        // Ten frames after the step. With the trim at 0 dB, dividing by the input level leaves the
        // factor alone.
        const double front = out.left[110] / 0.5;
        if (c.lifted)
        {
            EXPECT_GT (front, 1.2);
        }
        else
        {
            EXPECT_LT (front, 0.9);
        }
        // The last frame comes about 0.62 seconds after the step, long enough for the averages to
        // settle and the factor to return to one.
        EXPECT_NEAR (out.left.back() / 0.5, 1.0, 1e-3);
    }
}

TEST (Point, AtItsMiddleTheFactorStaysNearUnity)
{
    const Stereo input = layerfx_test::drumLike (8000);
    auto effect = makeShaper (48000.0, 0.5f, 0.5f, 0.3f);
    const Stereo out = render (*effect, input);
    // Quiet samples are skipped, since dividing by a value near zero would say nothing about the
    // factor.
    for (std::size_t i = 0; i < out.left.size(); ++i)
        if (std::fabs (input.left[i]) > 1e-3f)
        {
            ASSERT_NEAR (out.left[i] / input.left[i], 1.0, 0.01) << i;
        }
}

TEST (Point, EachFollowerSetSeesEveryOtherFrame)
{
    // Inputs that agree on the even frames give the same even-frame output,
    // whatever the odd frames hold: those frames feed the other set.
    Stereo a (4000), b (4000);
    for (std::size_t i = 0; i < a.left.size(); ++i)
    {
        // The extra 0.3 falls on every 500th frame, which is even, so both inputs contain the same
        // jumps and the followers have something to react to.
        const float even = 0.6f * std::sin (0.01f * static_cast<float> (i)) + (i % 500 == 0 ? 0.3f : 0.0f);
        a.left[i] = a.right[i] = even;
        b.left[i] = b.right[i] = (i % 2 == 0) ? even : 0.9f;
    }
    const Stereo outA = render (*makeShaper (48000.0, 0.5f, 0.8f, 0.3f), a);
    const Stereo outB = render (*makeShaper (48000.0, 0.5f, 0.8f, 0.3f), b);
    bool oddDiffer = false;
    for (std::size_t i = 0; i < a.left.size(); ++i)
    {
        if (i % 2 == 0)
        {
            // Exact equality is right here: the even frames go through the same arithmetic on the
            // same numbers in both runs.
            ASSERT_EQ (outA.left[i], outB.left[i]) << i;
        }
        else
            oddDiffer = oddDiffer || outA.left[i] != outB.left[i];
    }
    // Makes sure that the odd frames really came out differently; otherwise the equality above
    // would prove little.
    EXPECT_TRUE (oddDiffer);
}

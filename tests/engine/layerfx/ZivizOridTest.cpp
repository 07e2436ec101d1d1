/*
 * Checks the sub generator, which starts a decaying tone when the input crosses a threshold. Most
 * tests render impulses through effects made from the registry with one fixed key, so two renders
 * with equal settings match to the bit and a difference can be put down to the input or parameter
 * that changed. The decay tests build the unit directly to read its rate and tone between calls.
 * State carries over from one processing call to the next, so comparisons start from a fresh
 * instance.
 */
#include "TestSupport.h"

#include "engine/layerfx/ZivizOrid.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace brennmark::layerfx;
using fx_ZivizOrid::ZivizOrid;
using layerfx_test::render;
using layerfx_test::Stereo;

namespace
{

// Leaves the parameters at their defaults, where Dry/Wet is 1, so a render holds the sub without
// the input.
std::unique_ptr<Effect> makeSub (double rate = 44100.0)
{
    auto effect = create ("ZivizOrid", { "Corvelle", "layer.kick" });
    effect->setSampleRate (rate);
    return effect;
}

// One non-zero frame in silence. The index at must lie within 0..frames-1, because the vector
// access is unchecked.
Stereo impulse (int frames, float left, float right, int at = 0)
{
    Stereo s (frames);
    s.left[static_cast<std::size_t> (at)] = left;
    s.right[static_cast<std::size_t> (at)] = right;
    return s;
}

float peak (const std::vector<float>& v)
{
    float p = 0.0f;
    for (const float x : v)
        p = std::max (p, std::fabs (x));
    return p;
}

// One float step at the sample's size: the most the output dither may add.
float ulp (float x) { return std::nextafter (std::fabs (x), INFINITY) - std::fabs (x); }

}  // namespace

TEST (ZivizOrid, AHitStartsTheOrbitFromTheDocumentedFormulas)
{
    // Defaults but Thresh 0.1: Start 0.5, Shape 0.5 (zone 0.005), Drop 0.5
    // (drop 1.0005 at 44.1 kHz), Finish 0.5 (envelope 4.8), Dry/Wet 1 (sub alone).
    // A weak hit sets a rate so low that the fade cbrt(rate) * envelope is below 1.
    for (const float hit : { 1.0f, 0.01f })
    {
        SCOPED_TRACE (hit);
        auto sub = makeSub();
        // The trigger level is the cube of Thresh, here 0.001, so even the weak hit of 0.01 starts
        // the tone.
        sub->setParameter (ZivizOrid::thresh, 0.1f);
        const Stereo out = render (*sub, impulse (3, hit, hit));

        const double start = 0.5, zone = 0.005, drop = 1.0005, envelope = 4.8;
        double rate = hit * start, phase = 0.0, tone = 0.0;
        for (std::size_t frame = 0; frame < 3; ++frame)
        {
            // The phase moves with the old rate, and the fade below uses the decayed one. For a
            // hit of 1 the rate starts at 0.5, the phase becomes 0.25 and the rate falls to 0.5 /
            // 1.00175, about 0.4991.
            phase += rate * start;
            rate = rate / (drop + rate * zone * start);
            tone = (tone + std::cos (phase) * 0.001) * 0.998272;
            // With the strong hit the product is about 3.8, so the limit of 1 applies. The weak
            // hit starts at a rate of 0.005, whose cube root of about 0.171 times 4.8 gives 0.82,
            // so the fade takes effect.
            tone *= std::min (1.0, std::cbrt (rate) * envelope);
            // The tolerance has an absolute and a relative part, to allow for float rounding and
            // the output dither.
            EXPECT_NEAR (out.left[frame], 2.0 * tone, 1e-9 + 1e-6 * std::fabs (tone));
            EXPECT_NEAR (out.right[frame], 2.0 * tone, 1e-9 + 1e-6 * std::fabs (tone));
        }
    }
}

TEST (ZivizOrid, DryWetBlendsTheInputAgainstTheSub)
{
    Stereo input (4000);
    for (int i = 0; i < 4000; ++i)
        input.left[static_cast<std::size_t> (i)] = input.right[static_cast<std::size_t> (i)] = (i % 1000 == 0 ? 0.9f : 0.2f * std::sin (0.01f * static_cast<float> (i)));

    auto wetOnly = makeSub();
    const Stereo sub = render (*wetOnly, input);
    // A silent sub would let the blend check below pass without testing the wet gain.
    ASSERT_GT (peak (sub.left), 0.01f);

    struct Case
    {
        float dryWet;
        double dry;
        double wet;
    };
    // Up to 0.5 the input stays at full level and the sub rises as 2 * Dry/Wet; above that the sub
    // stays full and the input falls as 2 * (1 - Dry/Wet). So 0.75 gives 0.5 of the input and all
    // of the sub.
    for (const Case c : { Case { 0.0f, 1.0, 0.0 }, Case { 0.25f, 1.0, 0.5 }, Case { 0.5f, 1.0, 1.0 }, Case { 0.75f, 0.5, 1.0 }, Case { 1.0f, 0.0, 1.0 } })
    {
        auto effect = makeSub();
        effect->setParameter (ZivizOrid::dryWet, c.dryWet);
        const Stereo out = render (*effect, input);
        double worst = 0.0;
        for (std::size_t i = 0; i < out.left.size(); ++i)
            worst = std::max (worst, std::fabs (out.left[i] - (input.left[i] * c.dry + sub.left[i] * c.wet)));
        EXPECT_LT (worst, 1e-6) << "Dry/Wet " << c.dryWet;
    }
}

TEST (ZivizOrid, OnlyPositiveSamplesAboveTheThresholdStartTheTone)
{
    struct Case
    {
        float thresh;
        float hit;
        bool tone;
    };
    // The threshold is Thresh cubed, and the hits lie just below and just above it. The last row
    // shows that a negative sample does not trigger even at a threshold of zero.
    const Case cases[] = {
        { 0.5f, 0.1f, false },  // threshold 0.125
        { 0.5f, 0.13f, true },
        { 0.3f, 0.025f, false },  // threshold 0.027
        { 0.3f, 0.03f, true },
        { 0.5f, -0.9f, false },  // negative swings never trigger
        { 0.0f, -0.9f, false },
    };
    for (const auto& c : cases)
    {
        auto effect = makeSub();
        effect->setParameter (ZivizOrid::thresh, c.thresh);
        const Stereo out = render (*effect, impulse (2000, c.hit, c.hit));
        // The limit of 1e-4 is far above the dither, so noise alone does not count as a tone.
        EXPECT_EQ (peak (out.left) > 1e-4f, c.tone) << "Thresh " << c.thresh << " hit " << c.hit;
    }
}

TEST (ZivizOrid, TheSubIsTheSameOnBothChannels)
{
    auto effect = makeSub();
    // The hit is on the left channel only, yet the right output must carry the same tone.
    const Stereo out = render (*effect, impulse (3000, 0.8f, 0.0f));
    ASSERT_GT (peak (out.left), 0.01f);
    // The channels dither from separate states, so they may differ by one step each. The small
    // constant covers samples near zero, where a float step shrinks to almost nothing.
    for (std::size_t i = 0; i < out.left.size(); ++i)
        ASSERT_LE (std::fabs (out.left[i] - out.right[i]), 2.0f * ulp (out.left[i]) + 1e-12f) << i;
}

TEST (ZivizOrid, ALaterHitRestartsOnlyAboveTwiceTheRunningRate)
{
    // After a hit of 1.0 with Start 0.5 the rate is 0.5 and decays; 20 frames
    // later a second hit must exceed about 0.48 to set a new rate.
    auto reference = makeSub();
    const Stereo single = render (*reference, impulse (2000, 1.0f, 1.0f));

    struct Case
    {
        float second;
        bool restarts;
    };
    for (const Case c : { Case { 0.3f, false }, Case { 0.45f, false }, Case { 0.6f, true }, Case { 1.0f, true } })
    {
        Stereo input = impulse (2000, 1.0f, 1.0f);
        input.left[20] = input.right[20] = c.second;
        auto effect = makeSub();
        // The input itself is inaudible at Dry/Wet 1 and the seeds match, so a second hit that is
        // ignored must leave the output bit-identical to the single-hit render.
        EXPECT_EQ (! render (*effect, input).identical (single), c.restarts) << c.second;
    }
}

TEST (ZivizOrid, RateDecayPerFrameShrinksWithTheSampleRate)
{
    for (const double rate : { 44100.0, 88200.0 })
    {
        detail::Random random (7);
        detail::RandomScope scope (random);
        ZivizOrid unit (nullptr);
        // The expected decay excess is 0.0005 per frame at 44100 and half that, 0.00025, at 88200,
        // so a tone lasts equally long in seconds.
        unit.sampleRate = static_cast<float> (rate);
        unit.setParameter (ZivizOrid::shape, 0.0f);  // the decay is then the drop alone

        float in[2] = { 1.0f, 0.0f }, out[2];
        float* ins[2] = { in, in + 1 };
        float* outs[2] = { out, out + 1 };
        unit.processReplacing (ins, outs, 1);
        const double before = unit.rate;
        // Without clearing the hit, the second frame could set the rate anew, and the ratio below
        // would no longer be one frame's decay.
        in[0] = 0.0f;
        unit.processReplacing (ins, outs, 1);
        EXPECT_NEAR (before / unit.rate - 1.0, 0.0005 * 44100.0 / rate, 1e-12) << rate;
    }
}

TEST (ZivizOrid, ALongDecayNeverRunsIntoSubnormals)
{
    detail::Random random (3);
    detail::RandomScope scope (random);
    ZivizOrid unit (nullptr);
    unit.setParameter (ZivizOrid::drop, 1.0f);

    std::vector<float> left (4096, 0.0f), right (4096, 0.0f), outL (4096), outR (4096);
    float* ins[2] = { left.data(), right.data() };
    float* outs[2] = { outL.data(), outR.data() };
    left[0] = 1.0f;
    for (int block = 0; block < 300; ++block)  // about 1.2 million frames
    {
        unit.processReplacing (ins, outs, 4096);
        // Only the first block holds the hit; leaving it in place would trigger the tone again in
        // later blocks.
        left[0] = 0.0f;
        // Arithmetic on subnormals is very slow on many processors, so the values have to drop to
        // exact zero before reaching that range. They are sampled once per block, at its end.
        ASSERT_NE (std::fpclassify (unit.rate), FP_SUBNORMAL) << block;
        ASSERT_NE (std::fpclassify (unit.tone), FP_SUBNORMAL) << block;
    }
    EXPECT_EQ (unit.rate, 0.0);
    EXPECT_EQ (unit.tone, 0.0);
    EXPECT_LT (peak (outL), 1e-7f);  // the output dither alone
}

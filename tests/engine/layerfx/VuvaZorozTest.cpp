/*
 * Checks the noise unit from two sides. Rendered output is compared between instances made through
 * the registry with one fixed key, so they share a seed and differ only in the parameters under
 * test. Table size, tap weights and cell contents are read from a unit built directly, because the
 * Effect interface does not expose them. The table grows or shrinks by one cell per frame, so
 * several tests must first run enough frames for it to reach its target.
 */
#include "TestSupport.h"

#include "engine/layerfx/VuvaZoroz.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace brennmark::layerfx;
using fx_VuvaZoroz::VuvaZoroz;
using layerfx_test::render;
using layerfx_test::Stereo;

namespace
{

// The key is the same on every call, so two effects made here draw the same random sequence and
// their outputs can be compared sample by sample.
std::unique_ptr<Effect> makeNoise (float freq, float dark, float output, float dryWet)
{
    auto effect = create ("VuvaZoroz", { "Corvelle", "layer.snare" });
    effect->setSampleRate (48000.0);
    effect->setParameter (VuvaZoroz::freq, freq);
    effect->setParameter (VuvaZoroz::dark, dark);
    effect->setParameter (VuvaZoroz::output, output);
    effect->setParameter (VuvaZoroz::dryWet, dryWet);
    return effect;
}

// Returns the concrete type so that tests can read its members. The seed is fixed, and parameters
// other than Freq keep their defaults.
std::unique_ptr<VuvaZoroz> buildUnit (float freq)
{
    detail::Random random (11);
    detail::RandomScope scope (random);
    auto unit = std::make_unique<VuvaZoroz> (nullptr);
    unit->setParameter (VuvaZoroz::freq, freq);
    return unit;
}

// Feeds silence and discards the output, since the callers want only the state left behind. Zero
// frames still makes the processing call, which the tap weight test relies on.
void runFrames (VuvaZoroz& unit, int frames)
{
    std::vector<float> in (static_cast<std::size_t> (frames), 0.0f), outL (in.size()), outR (in.size());
    float* ins[2] = { in.data(), in.data() };
    float* outs[2] = { outL.data(), outR.data() };
    unit.processReplacing (ins, outs, frames);
}

// How much of the signal is in its frame-to-frame changes: lower is darker.
double brightness (const std::vector<float>& v, std::size_t from)
{
    // The ratio cancels the signal's gain, so only its spectrum counts. A constant gives 0,
    // uncorrelated zero-mean noise about 1.41 and an alternating sign 2. An all-zero signal would
    // divide zero by zero, so callers must pass real noise.
    double level = 0.0, change = 0.0;
    for (std::size_t i = from + 1; i < v.size(); ++i)
    {
        level += static_cast<double> (v[i]) * v[i];
        change += static_cast<double> (v[i] - v[i - 1]) * (v[i] - v[i - 1]);
    }
    return std::sqrt (change / level);
}

}  // namespace

TEST (VuvaZoroz, ALargerTableAndTheCascadeDarkenTheNoise)
{
    const Stereo silence (20000);
    const std::size_t settled = 9000;  // the largest table fills in 8191 frames

    // The first two renders have Dark at 0 and show the effect of table size alone; the next two
    // have Dark at 1 and add the cascade.
    const double rawSmall = brightness (render (*makeNoise (0.0f, 0.0f, 1.0f, 1.0f), silence).left, settled);
    const double rawLarge = brightness (render (*makeNoise (1.0f, 0.0f, 1.0f, 1.0f), silence).left, settled);
    const double darkSmall = brightness (render (*makeNoise (0.0f, 1.0f, 1.0f, 1.0f), silence).left, settled);
    const double darkMiddle = brightness (render (*makeNoise (0.5f, 1.0f, 1.0f, 1.0f), silence).left, settled);

    EXPECT_LT (rawLarge, 0.5 * rawSmall);
    EXPECT_LT (darkSmall, rawSmall);
    EXPECT_LT (darkMiddle, darkSmall);
}

TEST (VuvaZoroz, AtFreqZeroTheDarkSignalIsTheAverageOfTwoRawFrames)
{
    // Target 2, two taps of 0.5, two stages, frac 0: the first stage's output.
    const Stereo silence (3000);
    const Stereo raw = render (*makeNoise (0.0f, 0.0f, 2.0f, 1.0f), silence);
    const Stereo dark = render (*makeNoise (0.0f, 1.0f, 2.0f, 1.0f), silence);

    // The first frame has no predecessor, so the missing half of the average counts as zero.
    EXPECT_NEAR (dark.left[0], 0.5 * raw.left[0], 1e-6);
    for (std::size_t i = 1; i < raw.left.size(); ++i)
    {
        // Both renders start from the same seed, so raw frames of 0.2 and 0.6 must give a dark
        // second frame of 0.4.
        ASSERT_NEAR (dark.left[i], 0.5 * (raw.left[i] + raw.left[i - 1]), 1e-6) << i;
        ASSERT_NEAR (dark.right[i], 0.5 * (raw.right[i] + raw.right[i - 1]), 1e-6) << i;
    }
}

TEST (VuvaZoroz, OutputHalvesAtOneAndDryWetBlendsTheInput)
{
    Stereo input (4000);
    for (std::size_t i = 0; i < input.left.size(); ++i)
        input.left[i] = input.right[i] = 0.4f * std::sin (0.013f * static_cast<float> (i));

    // Output 2 and Dry/Wet 1 give the unscaled noise.
    const Stereo noise = render (*makeNoise (0.3f, 0.6f, 2.0f, 1.0f), input);

    struct Case
    {
        float output;
        float dryWet;
        double noiseGain;
        double inputGain;
    };
    // The noise gain is Output / 2 * Dry/Wet and the input gain is 1 - Dry/Wet. Output 1 with
    // Dry/Wet 0.25 therefore gives 0.5 * 0.25 = 0.125 of noise and 0.75 of input.
    const Case cases[] = {
        { 1.0f, 1.0f, 0.5, 0.0 },
        { 0.5f, 1.0f, 0.25, 0.0 },
        { 2.0f, 0.0f, 0.0, 1.0 },
        { 1.0f, 0.25f, 0.125, 0.75 },
        { 2.0f, 0.5f, 0.5, 0.5 },
    };
    for (const auto& c : cases)
    {
        const Stereo out = render (*makeNoise (0.3f, 0.6f, c.output, c.dryWet), input);
        double worst = 0.0;
        for (std::size_t i = 0; i < out.left.size(); ++i)
            worst = std::max (worst, std::fabs (out.left[i] - (noise.left[i] * c.noiseGain + input.left[i] * c.inputGain)));
        EXPECT_LT (worst, 1e-6) << "Output " << c.output << " Dry/Wet " << c.dryWet;
    }
}

TEST (VuvaZoroz, TheNoiseDoesNotDependOnTheInputWhenFullyWet)
{
    Stereo loud (5000), other (5000);
    for (std::size_t i = 0; i < loud.left.size(); ++i)
    {
        loud.left[i] = 0.9f * std::sin (0.02f * static_cast<float> (i));
        loud.right[i] = -loud.left[i];
        other.left[i] = other.right[i] = (i % 7 == 0) ? 0.5f : -0.25f;
    }
    const Stereo a = render (*makeNoise (0.4f, 0.8f, 1.0f, 1.0f), loud);
    const Stereo b = render (*makeNoise (0.4f, 0.8f, 1.0f, 1.0f), other);
    // Compares bit for bit, so even a last-bit influence of the input on the noise or its dither
    // would fail.
    EXPECT_TRUE (a.identical (b));
}

TEST (VuvaZoroz, TapWeightsSplitTheTapCountOverTheFirstStages)
{
    // Freq 1: ten taps, only nine of them are divided and used; the tenth stays 1.
    struct Case
    {
        float freq;
        std::vector<double> weights;
    };
    // The four rows fit a tap count of 2 + 8 * Freq squared. Freq 0.75 gives 6.5 taps: six full
    // ones and a half one, all divided by 6.5 so that they add up to 1.
    const Case cases[] = {
        { 0.0f, { 0.5, 0.5, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { 0.5f, { 0.25, 0.25, 0.25, 0.25, 0, 0, 0, 0, 0, 0, 0 } },
        { 0.75f, { 1 / 6.5, 1 / 6.5, 1 / 6.5, 1 / 6.5, 1 / 6.5, 1 / 6.5, 0.5 / 6.5, 0, 0, 0, 0 } },
        { 1.0f, { 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 1, 0 } },
    };
    for (const auto& c : cases)
    {
        auto unit = buildUnit (c.freq);
        runFrames (*unit, 0);  // the weights are set up even for an empty call
        for (std::size_t t = 0; t < c.weights.size(); ++t)
            EXPECT_NEAR (unit->tapWeight[t], c.weights[t], 1e-15) << "Freq " << c.freq << " tap " << t;
    }
}

TEST (VuvaZoroz, TheTableGlidesOneCellPerFrameAndReleasesCellsWhenShrinking)
{
    auto unit = buildUnit (0.5f);  // target 1024
    // The table starts with one cell, so 1022 frames bring it to 1023, and the next frame reaches
    // the target, where it must stay.
    runFrames (*unit, 1022);
    EXPECT_EQ (unit->cellCount, 1023);
    runFrames (*unit, 1);
    EXPECT_EQ (unit->cellCount, 1024);
    runFrames (*unit, 500);
    EXPECT_EQ (unit->cellCount, 1024);

    unit->setParameter (VuvaZoroz::freq, 0.0f);  // target 2
    runFrames (*unit, 1000);
    EXPECT_EQ (unit->cellCount, 1024 - 1000);
    // Only 22 of these 100 frames are needed to go from 24 cells to 2; the rest check that the
    // count stops at the target.
    runFrames (*unit, 100);
    EXPECT_EQ (unit->cellCount, 2);
    // Cells are used up to and including index cellCount, so the released ones run from 3 to 1024.
    // They must be back at 0.5, so that a table growing again does not pick up old draws.
    for (std::size_t cell = 3; cell <= 1024; ++cell)
    {
        ASSERT_EQ (unit->cellsL[cell], 0.5) << cell;
        ASSERT_EQ (unit->cellsR[cell], 0.5) << cell;
    }
}

TEST (VuvaZoroz, ADrawOfOneUsesTheTopCellOfTheFullTable)
{
    auto unit = buildUnit (1.0f);
    runFrames (*unit, 8191);
    ASSERT_EQ (unit->cellCount, VuvaZoroz::maxCells);

    // The largest state makes the next draw exactly 1.0, which selects the highest index. The
    // array must therefore have room for index maxCells itself.
    unit->xorStateL = 0xffffffffu;
    // Saved first, because the frame stores this earlier draw in the chosen cell and then
    // overwrites lastDrawL with the new one.
    const double previousDraw = unit->lastDrawL;
    runFrames (*unit, 1);
    EXPECT_EQ (unit->cellsL[VuvaZoroz::maxCells], previousDraw);
    EXPECT_EQ (unit->lastDrawL, 1.0);
}

TEST (VuvaZoroz, FreqOutsideItsRangeActsAsTheNearestEnd)
{
    // Freq sizes the table and the cascade; beyond 0..1 it must not reach past them.
    const Stereo silence (10000);
    const Stereo top = render (*makeNoise (1.0f, 1.0f, 1.0f, 1.0f), silence);
    const Stereo bottom = render (*makeNoise (0.0f, 1.0f, 1.0f, 1.0f), silence);
    EXPECT_TRUE (render (*makeNoise (1.5f, 1.0f, 1.0f, 1.0f), silence).identical (top));
    EXPECT_TRUE (render (*makeNoise (40.0f, 1.0f, 1.0f, 1.0f), silence).identical (top));
    EXPECT_TRUE (render (*makeNoise (-0.5f, 1.0f, 1.0f, 1.0f), silence).identical (bottom));
    // NaN fails every ordinary comparison, so limiting Freq has to send it to a definite end; here
    // it must behave as 0.
    EXPECT_TRUE (render (*makeNoise (std::nanf (""), 1.0f, 1.0f, 1.0f), silence).identical (bottom));

    // The limit applies where Freq is used, not where it is stored, unlike restoring a chunk,
    // which clamps the stored values.
    auto effect = makeNoise (2.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ (effect->getParameter (VuvaZoroz::freq), 2.0f) << "the stored value stays as set";
}

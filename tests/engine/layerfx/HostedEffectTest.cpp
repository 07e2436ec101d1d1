// Behaviour every registered effect shares through the Effect interface.

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace brennmark::layerfx;
using layerfx_test::drumLike;
using layerfx_test::render;
using layerfx_test::Stereo;

namespace
{

// Expected parameter count and settings for one effect. Parameters without an entry in values keep
// their defaults.
struct Setup
{
    const char* name;
    int parameters;
    std::vector<std::pair<int, float>> values;  // away from the defaults
};

const Setup setups[] = {
    { "ZivizOrid", 6, { { 0, 0.7f }, { 2, 0.8f }, { 4, 0.3f }, { 5, 0.6f } } },
    { "VuvaZoroz", 4, { { 0, 0.3f }, { 1, 0.4f }, { 3, 0.7f } } },
    { "Point", 3, { { 1, 0.8f }, { 2, 0.3f } } },
};

// Returns null when create does, so callers assert on the result before they use it.
std::unique_ptr<Effect> make (const Setup& setup, const SeedKey& key, double rate = 48000.0)
{
    auto effect = create (setup.name, key);
    if (effect != nullptr)
    {
        effect->setSampleRate (rate);
        for (const auto& [index, value] : setup.values)
            effect->setParameter (index, value);
    }
    return effect;
}

// The first string names the product and the second the role. Tests vary one of them at a time.
const SeedKey key { "Corvelle", "layer.test" };

}  // namespace

TEST (HostedEffect, SameKeyGivesIdenticalOutputAndOtherKeysDiffer)
{
    const Stereo input = drumLike (6000);
    for (const auto& setup : setups)
    {
        SCOPED_TRACE (setup.name);
        auto a = make (setup, key);
        auto b = make (setup, key);
        // Each of these keys differs from the shared one in a single string, which shows that both
        // strings affect the sound.
        auto otherRole = make (setup, { "Corvelle", "layer.other" });
        auto otherProduct = make (setup, { "Corvelle2", "layer.test" });
        ASSERT_TRUE (a && b && otherRole && otherProduct);

        const Stereo outA = render (*a, input, 64);
        // With blocks of 64 and 17 frames the boundaries first coincide at frame 1088, so state
        // that was restarted or updated per block would show up as a difference.
        EXPECT_TRUE (outA.identical (render (*b, input, 17))) << "block size must not matter";
        EXPECT_FALSE (outA.identical (render (*otherRole, input)));
        EXPECT_FALSE (outA.identical (render (*otherProduct, input)));
        EXPECT_NE (a->seed(), otherRole->seed());
    }
}

TEST (HostedEffect, ResetStartsAgainLikeAFreshEffect)
{
    const Stereo input = drumLike (5000);
    for (const auto& setup : setups)
    {
        SCOPED_TRACE (setup.name);
        auto effect = make (setup, key, 96000.0);
        ASSERT_NE (effect, nullptr);
        const Stereo first = render (*effect, input);
        // This output is thrown away. The call only moves the effect's internal state away from
        // where the first render left it.
        render (*effect, drumLike (3000));

        effect->reset();
        EXPECT_TRUE (render (*effect, input).identical (first));

        for (const auto& [index, value] : setup.values)
            EXPECT_EQ (effect->getParameter (index), value);

        // Parameters changed after creation survive the reset too.
        auto fresh = make (setup, key, 96000.0);
        // The reference effect gets the new value before it has processed anything. The used
        // effect gets it after a lot of audio, renders once more with it and is then reset, so
        // equal output means that reset clears the signal state but keeps the parameter.
        fresh->setParameter (0, 0.9f);
        const Stereo freshOut = render (*fresh, input);
        effect->setParameter (0, 0.9f);
        render (*effect, input);
        effect->reset();
        EXPECT_TRUE (render (*effect, input).identical (freshOut));
    }
}

TEST (HostedEffect, InPlaceProcessingMatchesSeparateBuffers)
{
    const Stereo input = drumLike (3000);
    for (const auto& setup : setups)
    {
        SCOPED_TRACE (setup.name);
        auto a = make (setup, key);
        auto b = make (setup, key);
        const Stereo separate = render (*a, input);
        Stereo inPlace = input;
        // Input and output are the same pointers, so an effect that wrote a frame before it had
        // finished reading it would give a different result here.
        float* io[2] = { inPlace.left.data(), inPlace.right.data() };
        b->process (io, io, inPlace.frames());
        EXPECT_TRUE (inPlace.identical (separate));
    }
}

TEST (HostedEffect, ProcessAllocatesNothing)
{
    const Stereo input = drumLike (4096);
    for (const auto& setup : setups)
    {
        SCOPED_TRACE (setup.name);
        // Creating an effect has to raise the count. Without this check, a counter that was not
        // linked in would make the zero expected below meaningless.
        const long beforeCreate = layerfx_test::allocationCount();
        auto effect = make (setup, key);
        ASSERT_GT (layerfx_test::allocationCount(), beforeCreate) << "the counter must see allocations";
        // All buffers exist before the second count is taken, so their own allocations stay out of
        // the measured span.
        Stereo in = input, out (input.frames());
        std::vector<double> dl (4096, 0.25), dr (4096, -0.25);
        float* ins[2] = { in.left.data(), in.right.data() };
        float* outs[2] = { out.left.data(), out.right.data() };
        double* dio[2] = { dl.data(), dr.data() };

        const long before = layerfx_test::allocationCount();
        for (int block = 0; block < 8; ++block)
        {
            // Both sample types are processed in turn, and a parameter moves from 0 to 0.7 over
            // the eight blocks, so the calls after the first run with changed settings.
            effect->process (ins, outs, in.frames());
            effect->process (dio, dio, 4096);
            effect->setParameter (0, 0.1f * static_cast<float> (block));
        }
        // An empty block must be accepted and must not allocate either.
        effect->process (ins, outs, 0);
        EXPECT_EQ (layerfx_test::allocationCount() - before, 0);
    }
}

TEST (HostedEffect, ReportsItsNameSeedAndParameters)
{
    struct Case
    {
        const char* effect;
        int index;
        const char* name;
        const char* display;
    };
    const Case cases[] = {
        { "ZivizOrid", 0, "Drop", "0.50" },
        { "ZivizOrid", 1, "Shape", "0.50" },
        { "ZivizOrid", 2, "Start", "0.50" },
        { "ZivizOrid", 3, "Finish", "0.50" },
        { "ZivizOrid", 4, "Thresh", "0.50" },
        { "ZivizOrid", 5, "Dry/Wet", "1.00" },
        { "VuvaZoroz", 0, "Freq", "0.50" },
        { "VuvaZoroz", 1, "Dark", "1.00" },
        { "VuvaZoroz", 2, "Output", "1.00" },
        { "VuvaZoroz", 3, "Dry/Wet", "1.00" },
        { "Point", 0, "Input Tr", "0.00" },
        { "Point", 1, "Point", "0.00" },
        { "Point", 2, "Reaction", "0.50" },
    };
    for (const auto& c : cases)
    {
        // Created directly and not through make, because the expected displays are those of the
        // default values.
        auto effect = create (c.effect, key);
        ASSERT_NE (effect, nullptr);
        EXPECT_EQ (effect->parameterName (c.index), c.name) << c.effect << ' ' << c.index;
        EXPECT_EQ (effect->parameterDisplay (c.index), c.display) << c.effect << ' ' << c.index;
    }

    for (const auto& setup : setups)
    {
        SCOPED_TRACE (setup.name);
        auto effect = create (setup.name, key);
        EXPECT_STREQ (effect->name(), setup.name);
        EXPECT_EQ (effect->seed(), seedFor (setup.name, key));
        EXPECT_EQ (effect->numParameters(), setup.parameters);
        // The parameter count is itself the first index past the end. Setting an outside index has
        // no visible effect, and reading one gives zero or an empty string.
        for (const int outside : { -1, setup.parameters, 100 })
        {
            effect->setParameter (outside, 0.3f);
            EXPECT_EQ (effect->getParameter (outside), 0.0f);
            EXPECT_EQ (effect->parameterName (outside), "");
            EXPECT_EQ (effect->parameterDisplay (outside), "");
        }
        // Values are stored unchanged, and the display is cut to 8 characters.
        effect->setParameter (setup.parameters - 1, 123456.5f);
        // The float holds this number exactly, so equality is fair. With two decimals it would
        // read 123456.50, nine characters, one more than the display keeps.
        EXPECT_EQ (effect->getParameter (setup.parameters - 1), 123456.5f);
        EXPECT_EQ (effect->parameterDisplay (setup.parameters - 1).size(), 8u);
    }

    auto point = create ("Point", key);
    // Here the display shows the mapped value and not the stored one: 24 * 1 - 12 = 12 for the
    // first parameter and 2 * 0 - 1 = -1 for the second.
    point->setParameter (0, 1.0f);
    point->setParameter (1, 0.0f);
    EXPECT_EQ (point->parameterDisplay (0), "12.00");
    EXPECT_EQ (point->parameterDisplay (1), "-1.00");
}

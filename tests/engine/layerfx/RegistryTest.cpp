/*
 * Checks the path from an effect's name and key to its seed, and from that seed to the random
 * draws an effect sees. Expected draws come from std::mt19937 itself through maskedMt19937, so the
 * engine's generator is compared with an independent reference. The registry is shared by the
 * whole process, and one test here adds an entry to it, so the ordering test filters the list down
 * to the built-in names before comparing. The scope tests depend on construction and destruction
 * order, because leaving a scope restores the generator that was current before it.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

using namespace brennmark::layerfx;
using layerfx_test::drumLike;
using layerfx_test::render;
using layerfx_test::Stereo;

namespace
{

// Kept in byte-wise order ('P' before 'V' before 'Z'), because the ordering test compares it
// directly with the filtered registry list.
const std::vector<std::string> builtIns { "Point", "VuvaZoroz", "ZivizOrid" };

// Keeps the order that available() returned and drops other names, such as the "Probe" entry left
// by the replacement test, so the result does not depend on which tests ran earlier.
std::vector<std::string> registeredBuiltIns()
{
    std::vector<std::string> names;
    for (const auto& name : available())
        if (std::find (builtIns.begin(), builtIns.end(), name) != builtIns.end())
            names.push_back (name);
    return names;
}

// Takes the low 15 bits of successive outputs, giving values from 0 to 32767.
std::vector<int> maskedMt19937 (std::uint32_t seed, int count)
{
    std::mt19937 reference (seed);
    std::vector<int> out;
    for (int i = 0; i < count; ++i)
        out.push_back (static_cast<int> (reference() & 0x7fffu));
    return out;
}

}  // namespace

TEST (LayerFxSeed, IsFnv1aOverProductRoleAndNameWithZeroSeparators)
{
    // Expected values worked out by hand from the FNV-1a definition.
    struct Case
    {
        const char* name;
        SeedKey key;
        std::uint64_t expected;
    };
    const Case cases[] = {
        { "ZivizOrid", { "Corvelle", "layer.kick" }, 0xd3998ad813f86072ull },
        { "VuvaZoroz", { "Corvelle", "layer.snare" }, 0x38a551c766b2afc1ull },
        { "Point", { "Corvelle", "punch" }, 0xf829429a5ec29203ull },
        { "Point", { "", "" }, 0x63f3ba2f94f8b019ull },
    };
    for (const auto& c : cases)
        EXPECT_EQ (seedFor (c.name, c.key), c.expected) << c.name << " / " << c.key.role;

    // The two separators count even when both strings are empty.
    EXPECT_NE (seedFor ("Point", { "", "" }), 0x8a439296ced9ed11ull);  // FNV-1a of "Point" alone

    for (const auto& c : cases)
    {
        auto effect = create (c.name, c.key);
        ASSERT_NE (effect, nullptr) << c.name;
        EXPECT_EQ (effect->seed(), c.expected) << c.name;
    }
}

TEST (LayerFxRandom, IsMt19937OfTheFoldedSeedMaskedTo15Bits)
{
    // The reference generator itself: first output of the default seed 5489.
    EXPECT_EQ (maskedMt19937 (5489u, 1).front(), static_cast<int> (3499211612u & 0x7fffu));

    struct Case
    {
        unsigned long long seed;
        // The upper and lower 32-bit halves combined by XOR. For 0x0123456789abcdef that is
        // 0x01234567 ^ 0x89abcdef = 0x88888888; a seed below 2^32 folds to itself.
        std::uint32_t folded;
    };
    const Case cases[] = {
        { 0ull, 0u },
        { 5489ull, 5489u },
        { 0x0123456789abcdefull, 0x88888888u },
        { 0xffffffff00000000ull, 0xffffffffu },
        { 0xd3998ad813f86072ull, 0xd3998ad8u ^ 0x13f86072u },
    };
    for (const auto& c : cases)
    {
        detail::Random random (c.seed);
        const auto expected = maskedMt19937 (c.folded, 700);  // past one state refill
        std::vector<int> got;
        for (int i = 0; i < 700; ++i)
            got.push_back (random.next());
        EXPECT_EQ (got, expected) << std::hex << c.seed;

        // After 700 draws the generator is deep in its sequence, so matching the first value again
        // shows that reseeding resets the position as well as the state.
        random.reseed (c.seed);
        EXPECT_EQ (random.next(), expected.front());
    }
}

TEST (LayerFxRandom, ScopesNestAndRestoreTheCurrentGenerator)
{
    // Seeds this small fold to themselves, so the same numbers can be given to the reference
    // generator.
    detail::Random outer (1), inner (2);
    const auto outerSeq = maskedMt19937 (1, 3);
    const auto innerSeq = maskedMt19937 (2, 2);

    EXPECT_EQ (detail::current, nullptr);
    {
        detail::RandomScope a (outer);
        EXPECT_EQ (detail::rand(), outerSeq[0]);
        {
            detail::RandomScope b (inner);
            EXPECT_EQ (detail::rand(), innerSeq[0]);
            EXPECT_EQ (detail::rand(), innerSeq[1]);
        }
        EXPECT_EQ (detail::rand(), outerSeq[1]);
        // Drawing from the object directly continues after the two scoped draws, so a scope must
        // advance the generator itself and not a copy.
        EXPECT_EQ (outer.next(), outerSeq[2]);
    }
    EXPECT_EQ (detail::current, nullptr);
}

TEST (LayerFxRandom, OutsideAnyScopeEachThreadFollowsSeedZero)
{
    const auto expected = maskedMt19937 (0, 300);

    // The main thread keeps drawing inside a scope and outside it meanwhile;
    // neither may leak into the new threads' sequences.
    std::vector<int> a, b;
    std::thread first ([&]
                       { for (int i = 0; i < 300; ++i) a.push_back (detail::rand()); });
    std::thread second ([&]
                        { for (int i = 0; i < 300; ++i) b.push_back (detail::rand()); });
    detail::Random mine (99);
    for (int i = 0; i < 1000; ++i)
    {
        // The scope is opened and closed on every pass, so the main thread's current generator
        // keeps changing while the other threads draw.
        detail::RandomScope scope (mine);
        detail::rand();
    }
    for (int i = 0; i < 50; ++i)
        detail::rand();
    // Both vectors are written by their threads without a lock, so they may be read only after the
    // joins.
    first.join();
    second.join();

    EXPECT_EQ (a, expected);
    EXPECT_EQ (b, expected);
}

TEST (LayerFxRegistry, FindsOnlyExactNames)
{
    const SeedKey key { "Corvelle", "layer.kick" };
    for (const auto& name : builtIns)
    {
        auto effect = create (name, key);
        ASSERT_NE (effect, nullptr) << name;
        EXPECT_STREQ (effect->name(), name.c_str());
    }
    // Case variants, a trailing space, the empty name and an unregistered name must all yield null
    // instead of a nearest match.
    for (const char* name : { "zivizorid", "ZIVIZORID", "Zivizorid", "point", "ZivizOrid ", "", "Echo" })
        EXPECT_EQ (create (name, key), nullptr) << '"' << name << '"';
}

TEST (LayerFxRegistry, ListsNamesInByteWiseOrderWhateverTheRegistrationOrder)
{
    // Registered as ZivizOrid, VuvaZoroz, Point.
    EXPECT_EQ (registeredBuiltIns(), builtIns);
    const auto names = available();
    EXPECT_TRUE (std::is_sorted (names.begin(), names.end()));
}

TEST (LayerFxRegistry, RegisteringAgainReplacesTheFactory)
{
    std::vector<std::pair<int, unsigned long long>> calls;
    const auto factory = [&calls] (int which)
    {
        return [&calls, which] (unsigned long long seed)
        {
            calls.emplace_back (which, seed);
            // Creating from inside a factory works: factories run outside the lock.
            return create ("ZivizOrid", { "probe", "inner" });
        };
    };

    EXPECT_TRUE (detail::registerEffect ("Probe", factory (1)));
    EXPECT_TRUE (detail::registerEffect ("Probe", factory (2)));

    const SeedKey key { "Corvelle", "probe" };
    auto effect = create ("Probe", key);
    ASSERT_NE (effect, nullptr);
    // One call in total means the first factory did not run as well. The inner creation goes to
    // the ZivizOrid factory, so it records nothing here.
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].first, 2);
    EXPECT_EQ (calls[0].second, seedFor ("Probe", key));
    const auto names = available();
    EXPECT_EQ (std::count (names.begin(), names.end(), "Probe"), 1);
}

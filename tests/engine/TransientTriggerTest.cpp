#include "engine/TransientTrigger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace
{

constexpr double rate = 48000.0;
constexpr int block = 32;

// Runs a signal through a trigger in blocks of 32 and returns the absolute
// sample indices where it fired.
std::vector<int> fires (kolt::TransientTrigger& trigger, const std::vector<float>& signal, float sensitivity = 50.0f, int maxOffsets = 8)
{
    std::vector<int> result;
    std::vector<float> piece (block);
    for (size_t start = 0; start < signal.size(); start += block)
    {
        const int n = static_cast<int> (std::min<size_t> (block, signal.size() - start));
        std::copy (signal.begin() + long (start), signal.begin() + long (start) + n, piece.begin());
        float* channels[1] = { piece.data() };
        const juce::AudioBuffer<float> view (channels, 1, n);
        int offsets[8] = {};
        const int count = trigger.process (view, n, sensitivity, offsets, maxOffsets);
        for (int i = 0; i < count; ++i)
            result.push_back (static_cast<int> (start) + offsets[i]);
    }
    return result;
}

std::vector<float> signalOf (int length, const std::function<float (int)>& f)
{
    std::vector<float> s (size_t (length), 0.0f);
    for (int i = 0; i < length; ++i)
        s[size_t (i)] = f (i);
    return s;
}

// A short decaying 1 kHz burst starting at a sample, the shape of a stick hit
// in the mid band.
float click (int i, int at, float amplitude = 0.5f)
{
    if (i < at || i >= at + 240)
        return 0.0f;
    const double t = (i - at) / rate;
    return static_cast<float> (amplitude * std::exp (-t / 0.002) * std::cos (6.283185307179586 * 1000.0 * t));
}

kolt::TransientTrigger prepared()
{
    kolt::TransientTrigger t;
    t.prepare (rate, block);
    return t;
}

// Independent model of the shaper's gain for a mono signal, in the simplest
// form: it says where sqrt(fast / body) first reaches the threshold.
int firstCrossing (const std::vector<float>& s, double thresholdDb)
{
    const double h = std::pow (10.0, thresholdDb / 20.0);
    const double pb = std::exp (-30.0 / rate), pf = std::exp (-1250.0 / rate);
    double body = 0.0, fast = 0.0, offset = 1.0e-15;
    for (size_t i = 0; i < s.size(); ++i)
    {
        const double d = offset;
        offset = -d;
        const double level = std::abs (s[i] - d);
        body = (1.0 - pb) * level + pb * body;
        fast = (1.0 - pf) * level + pf * fast;
        if (std::abs (s[i]) >= 0.001 && std::sqrt (fast / body) >= h)
            return static_cast<int> (i);
    }
    return -1;
}

TEST (TransientTrigger, AClickAfterSilenceFiresOnceWhereTheGainReachesTheThreshold)
{
    auto trigger = prepared();
    const auto s = signalOf (48000, [] (int i)
                             { return click (i, 1000); });
    const auto f = fires (trigger, s);
    ASSERT_EQ (f.size(), 1u);
    EXPECT_EQ (f[0], firstCrossing (s, 7.0));
    EXPECT_GE (f[0], 1000);
    EXPECT_LT (f[0], 1010);
}

TEST (TransientTrigger, ASteadySineNeverFires)
{
    for (const double hz : { 45.0, 100.0, 1000.0 })
    {
        SCOPED_TRACE (hz);
        auto trigger = prepared();
        const auto lead = signalOf (48000, [hz] (int i)
                                    { return float (0.5 * std::sin (6.283185307179586 * hz * i / rate)); });
        fires (trigger, lead);  // the sine's own start is an onset; let it settle
        const auto steady = signalOf (2 * 48000, [hz] (int i)
                                      { return float (0.5 * std::sin (6.283185307179586 * hz * (i + 48000) / rate)); });
        EXPECT_TRUE (fires (trigger, steady).empty());
    }
}

TEST (TransientTriggerHysteresis, FiresAgainOnlyAfterTheGainHasFallenBack)
{
    // A held tone: during it the shaper's gain falls under the re-arm level, so
    // the next hit fires. A short click leaves the gain high until the signal is
    // too quiet to judge, so the trigger stays disarmed.
    struct Case
    {
        const char* name;
        int firstLength;
        bool secondFires;
    };
    for (const auto c : { Case { "held 60 ms", 2880, true }, Case { "click 5 ms", 240, false } })
    {
        SCOPED_TRACE (c.name);
        auto trigger = prepared();
        const auto s = signalOf (48000, [&] (int i)
                                 {
            if (i >= 1000 && i < 1000 + c.firstLength)
                return 0.4f;
            return click (i, 12000); });
        const auto f = fires (trigger, s);
        ASSERT_FALSE (f.empty());
        EXPECT_EQ (f[0], 1000);
        EXPECT_EQ (f.size(), c.secondFires ? 2u : 1u);
    }
}

TEST (TransientTriggerHysteresis, QuietSamplesNeitherFireNorReArm)
{
    auto trigger = prepared();
    fires (trigger, signalOf (2000, [] (int i)
                              { return click (i, 100); }));
    ASSERT_FALSE (trigger.armed);

    // A second of noise under 0.001 leaves it disarmed.
    juce::Random random (7);
    fires (trigger, signalOf (48000, [&] (int)
                              { return (random.nextFloat() * 2.0f - 1.0f) * 0.00099f; }));
    EXPECT_FALSE (trigger.armed);
    EXPECT_TRUE (fires (trigger, signalOf (2000, [] (int i)
                                           { return click (i, 100); }))
                     .empty());

    // The owner's re-arm after silence lets the next hit through.
    trigger.armed = true;
    EXPECT_EQ (fires (trigger, signalOf (2000, [] (int i)
                                         { return click (i, 100); }))
                   .size(),
               1u);
}

TEST (TransientTrigger, SensitivitySetsTheThresholdAndIsClamped)
{
    // A level stepping up from a settled quiet level by a ratio makes the
    // shaper's gain peak at about 5 dB for 4, 9.7 dB for 20 and 15 dB for 1000.
    struct Case
    {
        float ratio;
        float sensitivity;
        bool fires;
    };
    const Case cases[] = {
        { 4.0f, 100.0f, true },
        { 4.0f, 150.0f, true },
        { 4.0f, 50.0f, false },
        { 20.0f, 50.0f, true },
        { 20.0f, 0.0f, false },
        { 20.0f, -20.0f, false },
        { 1000.0f, -20.0f, true },
        { 1000.0f, 0.0f, true },
    };
    const float base = 0.0004f;  // under the quiet limit: it settles the followers without firing
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "ratio " << c.ratio << " sensitivity " << c.sensitivity);
        auto trigger = prepared();
        EXPECT_TRUE (fires (trigger, signalOf (48000, [&] (int)
                                               { return base; }),
                            c.sensitivity)
                         .empty());
        const auto f = fires (trigger, signalOf (4800, [&] (int)
                                                 { return base * c.ratio; }),
                              c.sensitivity);
        EXPECT_EQ (! f.empty(), c.fires);
    }
}

TEST (TransientTrigger, ACrossingDisarmsEvenWithoutRoomForItsOffset)
{
    auto trigger = prepared();
    fires (trigger, signalOf (48000, [] (int)
                              { return 0.01f; }));
    ASSERT_TRUE (trigger.armed);

    std::vector<float> piece (block, 0.01f);
    for (int i = 4; i < 32; ++i)
        piece[size_t (i)] = 0.3f;
    float* channels[1] = { piece.data() };
    const juce::AudioBuffer<float> view (channels, 1, block);
    int offsets[8] = { -1, -1 };
    EXPECT_EQ (trigger.process (view, block, 50.0f, offsets, 0), 0);
    EXPECT_FALSE (trigger.armed);
    EXPECT_EQ (offsets[0], -1);
}

TEST (TransientTrigger, TwoChannelsUseTheLouderChannel)
{
    auto trigger = prepared();
    std::vector<float> left (block, 0.0f), right (block, 0.0f);
    right[10] = 0.5f;
    right[11] = 0.5f;
    float* channels[2] = { left.data(), right.data() };
    const juce::AudioBuffer<float> view (channels, 2, block);
    int offsets[8] = {};
    ASSERT_EQ (trigger.process (view, block, 50.0f, offsets, 8), 1);
    EXPECT_EQ (offsets[0], 10);
}

TEST (TransientTrigger, RepreparingKeepsTheFollowers)
{
    auto trigger = prepared();
    fires (trigger, signalOf (48000, [] (int)
                              { return 0.2f; }));
    const double body = trigger.shaper.bodyEnv;
    ASSERT_GT (body, 0.1);

    trigger.prepare (96000.0, block);
    EXPECT_EQ (trigger.shaper.bodyEnv, body);
    EXPECT_TRUE (trigger.armed);
    // The held level goes on without a new onset at the new rate.
    EXPECT_TRUE (fires (trigger, signalOf (9600, [] (int)
                                           { return 0.2f; }))
                     .empty());
}

// After a restart the trigger behaves as a freshly prepared one, however it
// was left: here disarmed, in the middle of a loud hit, after an odd number of
// samples (the shaper's offset sign).
TEST (TransientTrigger, RestartForgetsWhatItHeard)
{
    const auto hits = signalOf (4800, [] (int i)
                                { return click (i, 1000) + click (i, 3000, 0.3f); });

    auto fresh = prepared();
    const auto expected = fires (fresh, hits);
    ASSERT_EQ (expected.size(), 2u);

    auto used = prepared();
    fires (used, signalOf (1001, [] (int i)
                           { return click (i, 950, 0.9f); }));
    ASSERT_FALSE (used.armed);
    used.restart();
    EXPECT_EQ (used.shaper.bodyEnv, 0.0);
    EXPECT_EQ (used.shaper.denormalOffset, 1.0e-15);
    EXPECT_EQ (fires (used, hits), expected);
}

}  // namespace

namespace
{
// The trigger as first written: the whole shaper over a copy of the input,
// then the shaped sample over the input against the threshold.
int shapedReference (QUOREngine& shaper, bool& armed, const float* in0, const float* in1, int n, float sensitivity, int* offsets, int maxOffsets)
{
    std::vector<float> s0 (in0, in0 + n), s1 (in1, in1 + n);
    float* channels[2] = { s0.data(), s1.data() };
    juce::AudioBuffer<float> view (channels, 2, n);
    shaper.process (view);
    const double h = std::pow (10.0, kolt::TransientTrigger::thresholdDb (sensitivity) / 20.0);
    const double rearm = (h - 1.0) / 2.0 + 1.0;
    int count = 0;
    for (int k = 0; k < n; ++k)
    {
        const bool useSecond = std::abs (in1[k]) > std::abs (in0[k]);
        const double x = useSecond ? in1[k] : in0[k];
        if (! (std::abs (x) >= 0.001))
            continue;
        const double r = (useSecond ? s1[size_t (k)] : s0[size_t (k)]) / x;
        if (armed && r >= h)
        {
            if (count < maxOffsets)
                offsets[count++] = k;
            armed = false;
        }
        else if (! armed && r < rearm)
            armed = true;
    }
    return count;
}
}  // namespace

// The trigger works out the shaper's gain only where it must; every firing,
// every re-arm and the followers' states must still be those of the shaped
// copy, for stereo and mono input over many sensitivities.
TEST (TransientTrigger, DecisionsEqualThoseOfTheShapedCopy)
{
    std::mt19937 generator (3);
    std::normal_distribution<float> noise (0.0f, 1.0f);
    std::vector<float> left (size_t (rate) * 4), right (left.size());
    for (size_t i = 0; i < left.size(); ++i)
    {
        // Bursts of noise and clicks of many sizes over a low sine, with
        // stretches that hover about the quiet limit.
        const double t = double (i) / rate;
        const float envelope = float (std::exp (-std::fmod (t, 0.173) / (0.002 + 0.01 * std::fmod (t, 0.7))));
        const float level = float (std::pow (10.0, -3.0 * std::fmod (t * 1.3, 1.0)));
        left[i] = level * envelope * noise (generator) + 0.0011f * float (std::sin (6.283185307179586 * 55.0 * t));
        right[i] = i % 9000 < 4500 ? left[i] * 0.7f : level * envelope * noise (generator);
    }

    for (const float sensitivity : { -10.0f, 0.0f, 12.5f, 50.0f, 77.0f, 100.0f, 140.0f })
        for (const bool stereo : { true, false })
        {
            SCOPED_TRACE (testing::Message() << "sensitivity " << sensitivity << (stereo ? " stereo" : " mono"));
            auto trigger = prepared();
            QUOREngine shaper;
            shaper.prepareToPlay (rate, block);
            bool armed = true;
            long fired = 0;
            for (size_t start = 0; start + block <= left.size(); start += block)
            {
                float* channels[2] = { left.data() + start, right.data() + start };
                const juce::AudioBuffer<float> view (channels, stereo ? 2 : 1, block);
                int offsets[4] = {}, expected[4] = {};
                const int count = trigger.process (view, block, sensitivity, offsets, 4);
                const int expectedCount = shapedReference (shaper, armed, channels[0], channels[stereo ? 1 : 0], block, sensitivity, expected, 4);
                ASSERT_EQ (count, expectedCount) << "block at " << start;
                for (int i = 0; i < count; ++i)
                    ASSERT_EQ (offsets[i], expected[i]) << "block at " << start;
                ASSERT_EQ (trigger.armed, armed) << "block at " << start;
                fired += count;
            }
            EXPECT_GT (fired, 10);
            EXPECT_EQ (trigger.shaper.bodyEnv, shaper.bodyEnv);
            EXPECT_EQ (trigger.shaper.fastEnv, shaper.fastEnv);
            EXPECT_EQ (trigger.shaper.tailEnv, shaper.tailEnv);
            EXPECT_EQ (trigger.shaper.denormalOffset, shaper.denormalOffset);
        }
}

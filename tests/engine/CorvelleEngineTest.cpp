/*
 * Renders drum recordings and synthetic signals through the engine and checks its timing, output,
 * layers, loudness and meters. Many tests render one loop twice with a single thing changed and
 * compare the results bit for bit; others compare peaks, pitch or loudness within a tolerance.
 * renderFresh() gives a run its own newly prepared engine, so no history carries over, while tests
 * that need the engine afterwards build it first and call render() themselves. Inputs made from
 * recordings are checked for content first, because two empty renders would compare as equal.
 */
#include "engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace corvelletest;
using Access = CorvelleEngineTestAccess;

namespace
{
constexpr double rate48 = 48000.0;
// This is -1 dB as a linear level: 10^(-1/20) = 0.8912509, the ceiling that the engaged output may
// reach but not pass.
constexpr float clampLevel = 0.8912509f;

size_t seconds (double s, double rate = rate48)
{
    // The cast drops any fraction of a sample. At 48 kHz, 0.02 s gives 960 samples; at 88.2 kHz,
    // 0.5 s gives 44100.
    return static_cast<size_t> (s * rate);
}

std::unique_ptr<CorvelleEngine> preparedEngine (double rate = rate48, int maxBlock = 512, int channels = 2)
{
    auto engine = std::make_unique<CorvelleEngine>();
    engine->prepare (rate, maxBlock, channels);
    return engine;
}

Stereo renderFresh (const Stereo& input, const SettingsPlan& settings, const BlockPlan& blocks, double rate = rate48, int maxBlock = 512)
{
    // The engine lives for this one call, so its meters and latency are gone on return. A test
    // that reads them has to hold the engine itself.
    auto engine = preparedEngine (rate, maxBlock);
    return render (*engine, input, settings, blocks);
}

// One hit alone: silence, the hit with its front at `at`, silence to the end.
Stereo lone (const char* file, size_t at, size_t length, double rate = rate48)
{
    Stereo s (length);
    addAt (s, readStereo (forzeeKit (file), rate), at, 1.0f);
    return s;
}

// Strongest bin of a Hann-windowed 65536-point FFT from `from`: the way the
// sub's pitch table was measured.
float strongestHz (const std::vector<float>& x, size_t from, double rate)
{
    constexpr int order = 16, size = 1 << order;
    // The transform works in place and needs twice its size as room. Input shorter than 65536
    // samples leaves the rest at zero, which keeps the bin spacing the same.
    std::vector<float> spectrum (2 * size, 0.0f);
    for (size_t i = 0; i < size && from + i < x.size(); ++i)
        spectrum[i] = x[from + i];
    juce::dsp::WindowingFunction<float> (size, juce::dsp::WindowingFunction<float>::hann, false)
        .multiplyWithWindowingTable (spectrum.data(), size);
    juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (spectrum.data(), true);
    // Starts above bin 0 so that a constant offset can't win. On a tie the lower bin stays,
    // because the comparison is strict.
    int best = 1;
    for (int bin = 1; bin <= size / 2; ++bin)
        if (spectrum[size_t (bin)] > spectrum[size_t (best)])
            best = bin;
    // Bins are rate / 65536 apart, about 0.73 Hz at 48 kHz; bin 68 gives 68 * 48000 / 65536 = 49.8
    // Hz. A tolerance in a test can't usefully be finer than this step.
    return static_cast<float> (best * rate / size);
}

// Compares magnitudes, so a negative front counts too. When no sample exceeds the level the result
// is x.size(), so callers check the peak before they use it as an index.
size_t firstAbove (const std::vector<float>& x, float level)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (std::abs (x[i]) > level)
            return i;
    return x.size();
}
}  // namespace

TEST (CorvelleEngineFrame, PreparedValuesFollowTheRate)
{
    struct Case
    {
        double rate;
        int latency;
        int decimation;
        double kickRate;
    };
    // The latency is 10 ms at the prepared rate, for example 44100 / 100 = 441. The kick rate is
    // the rate divided by the decimation, so 192000 / 4 = 48000. The last two rows show that a
    // zero or negative rate falls back to 48 kHz.
    const Case cases[] = {
        { 48000.0, 480, 1, 48000.0 },
        { 44100.0, 441, 1, 44100.0 },
        { 96000.0, 960, 2, 48000.0 },
        { 88200.0, 882, 2, 44100.0 },
        { 192000.0, 1920, 4, 48000.0 },
        { 32000.0, 320, 1, 32000.0 },
        { 0.0, 480, 1, 48000.0 },
        { -44100.0, 480, 1, 48000.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        CorvelleEngine engine;
        engine.prepare (c.rate, 512, 2);
        EXPECT_EQ (engine.latencySamples, c.latency);
        EXPECT_EQ (Access::decimation (engine), c.decimation);
        EXPECT_DOUBLE_EQ (Access::kickRate (engine), c.kickRate);
    }

    struct Channels
    {
        int asked, got;
    };
    // The engine works on one or two channels: requests of 0 and -3 are raised to 1, and 6 is
    // lowered to 2.
    for (const auto& c : { Channels { 0, 1 }, Channels { -3, 1 }, Channels { 1, 1 }, Channels { 2, 2 }, Channels { 6, 2 } })
    {
        CorvelleEngine engine;
        engine.prepare (rate48, 512, c.asked);
        EXPECT_EQ (Access::channels (engine), c.got) << c.asked;
    }
}

TEST (CorvelleEngineFrame, ZeroRateRendersAsFortyEightKilohertz)
{
    const Stereo loop = drumLoop (rate48, 3.0, -6.0f);
    ASSERT_GT (loop.size(), 0u) << "drum recordings missing under " << CORVELLE_DRUMKITS_DIR;
    CorvelleEngine zero;
    // Bypasses preparedEngine() to make the point clear: the engine gets a rate of 0, while the
    // reference below is prepared at 48 kHz. Equal bits mean that the fallback reaches the whole
    // signal path and not just the reported values.
    zero.prepare (0.0, 512, 2);
    const Stereo a = render (zero, loop, constantSettings(), fixedBlocks (512));
    const Stereo b = renderFresh (loop, constantSettings(), fixedBlocks (512));
    EXPECT_TRUE (sameBits (a.left, b.left));
    EXPECT_TRUE (sameBits (a.right, b.right));
}

TEST (CorvelleEngineFrame, ProcessBeforePrepareOrOnAnEmptyBufferChangesNothing)
{
    CorvelleEngine engine;
    juce::AudioBuffer<float> buffer (2, 64);
    for (int i = 0; i < 64; ++i)
    {
        // The two channels hold different nonzero values, so silencing, swapping or scaling them
        // would show up in the check below.
        buffer.setSample (0, i, 0.5f);
        buffer.setSample (1, i, -0.25f);
    }
    engine.process (buffer, {});
    // A reset is not a preparation: the second process() call must still leave the buffer and the
    // meters alone.
    engine.reset();
    engine.process (buffer, {});
    for (int i = 0; i < 64; ++i)
    {
        ASSERT_EQ (buffer.getSample (0, i), 0.5f);
        ASSERT_EQ (buffer.getSample (1, i), -0.25f);
    }
    EXPECT_EQ (engine.meterInL.load(), 0.0f);
    EXPECT_EQ (engine.meterOutL.load(), 0.0f);

    engine.prepare (rate48, 512, 2);
    // From here the engine is prepared, so it is the buffer's own shape that has to stop it: first
    // two channels without samples, then 64 samples without channels. The meters stay at their
    // floors, 0 for the linear ones and -100 dB for the layers.
    juce::AudioBuffer<float> empty (2, 0);
    engine.process (empty, {});
    juce::AudioBuffer<float> noChannels (0, 64);
    engine.process (noChannels, {});
    EXPECT_EQ (engine.meterInL.load(), 0.0f);
    EXPECT_EQ (engine.meterThumpDb.load(), -100.0f);
}

// Pieces follow the 32-sample grid of the sample count, not the host's blocks,
// so the host's block sizes must not change a single bit of the output.
TEST (CorvelleEngineFrame, OutputDoesNotDependOnHostBlockSizes)
{
    const Stereo loop = drumLoop (rate48, 6.0, -6.0f);
    ASSERT_GT (loop.size(), 0u);

    // The sets take different paths through the engine: busy turns the three layer amounts up,
    // shaped uses other TYPE and LAYERS choices with a partial MIX and gains, and solo outputs the
    // layers alone. A dependence on block size in one path could stay hidden in the others.
    CorvelleSettings busy;
    busy.thump = 1.0f;
    busy.snap = 1.0f;
    busy.punch = 1.0f;
    busy.type = 0;
    busy.tuneHz = 70.0f;
    CorvelleSettings shaped;
    shaped.type = 2;
    shaped.layers = 1;
    shaped.mix = 0.5f;
    shaped.inputDb = 6.0f;
    shaped.outputDb = -3.0f;
    CorvelleSettings solo;
    solo.layerSolo = true;
    solo.layers = 2;

    for (const auto& s : { CorvelleSettings {}, busy, shaped, solo })
    {
        SCOPED_TRACE (testing::Message() << "type " << s.type << " layers " << s.layers << " solo " << s.layerSolo);
        // A new engine for both renders, so that the block plan is the one difference between
        // them.
        const Stereo reference = renderFresh (loop, constantSettings (s), fixedBlocks (512));
        const Stereo random = renderFresh (loop, constantSettings (s), randomBlocks (512, 7));
        EXPECT_TRUE (sameBits (reference.left, random.left));
        EXPECT_TRUE (sameBits (reference.right, random.right));
    }

    // Host blocks larger than the prepared maximum are cut into chunks.
    const Stereo reference = renderFresh (loop, constantSettings(), fixedBlocks (512));
    // renderFresh() still prepares the engine for 512 samples here, so the plan built with 3000
    // goes past that limit.
    const Stereo oversized = renderFresh (loop, constantSettings(), randomBlocks (3000, 11));
    EXPECT_TRUE (sameBits (reference.left, oversized.left));
}

TEST (CorvelleEngineFrame, SameInputGivesSameOutputAcrossEnginesAndPreparations)
{
    const Stereo loop = drumLoop (rate48, 4.0, -6.0f);
    ASSERT_GT (loop.size(), 0u);
    const Stereo first = renderFresh (loop, constantSettings(), fixedBlocks (256));
    const Stereo second = renderFresh (loop, constantSettings(), fixedBlocks (256));
    EXPECT_TRUE (sameBits (first.left, second.left));
    EXPECT_TRUE (sameBits (first.right, second.right));

    CorvelleEngine twice;
    twice.prepare (rate48, 512, 2);
    // The second preparation must leave the same state as the first. Anything it added to instead
    // of replacing, such as a delay line or a filter's history, would change the bits compared
    // below.
    twice.prepare (rate48, 512, 2);
    const Stereo prepared = render (twice, loop, constantSettings(), fixedBlocks (256));
    EXPECT_TRUE (sameBits (first.left, prepared.left));

    EXPECT_TRUE (sameBits (first.right, prepared.right));
}

// After a reset the first block starts at its own MIX, OUTPUT and BYPASS
// instead of gliding from the settings played before the reset. Two engines
// that differ only in those settings before the reset (none of them touches
// what a reset keeps) must then give the same bits.
TEST (CorvelleEngineFrame, FirstBlockAfterResetStartsAtItsSettings)
{
    const Stereo loop = drumLoop (rate48, 2.0, -6.0f);
    ASSERT_GT (loop.size(), 0u);
    CorvelleSettings after;
    after.mix = 0.5f;
    after.outputDb = -6.0f;
    CorvelleSettings before;
    // Bypass on and +6 dB are far from the later MIX of 0.5 and -6 dB, so a glide left over from
    // them would be plain in the first block.
    before.bypass = true;
    before.outputDb = 6.0f;

    auto moved = preparedEngine();
    render (*moved, loop, constantSettings (before), fixedBlocks (512));
    moved->reset();
    const Stereo a = render (*moved, loop, constantSettings (after), fixedBlocks (512));

    auto steady = preparedEngine();
    // This engine hears the same loop before its reset, so whatever a reset keeps is equal in
    // both. The settings of the first pass are then the one difference.
    render (*steady, loop, constantSettings (after), fixedBlocks (512));
    steady->reset();
    const Stereo b = render (*steady, loop, constantSettings (after), fixedBlocks (512));

    EXPECT_TRUE (sameBits (a.left, b.left));
    EXPECT_TRUE (sameBits (a.right, b.right));
}

TEST (CorvelleEngineOutput, BypassGivesTheRawInputDelayedByTheLatency)
{
    struct Case
    {
        float inputDb;
        float peakDb;
        int channels;
    };
    // INPUT differs from 0 dB in two of the cases, to show that bypass skips that gain as well.
    // The peaks of 8 and 3 dBFS lie above full scale, where a limiter or clamp left in the path
    // would alter the samples.
    const Case cases[] = { { 0.0f, -6.0f, 2 }, { 12.0f, 8.0f, 2 }, { -24.0f, 3.0f, 1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "input " << c.inputDb << " dB, peak " << c.peakDb << " dBFS, channels "
                                         << c.channels);
        const Stereo loop = drumLoop (rate48, 3.0, c.peakDb);
        ASSERT_GT (loop.size(), 0u);

        auto engine = preparedEngine (rate48, 512, c.channels);
        size_t switchedAt = 0;
        const Stereo out = render (
            *engine,
            loop,
            [&] (size_t pos)
            {
                CorvelleSettings s;
                s.inputDb = c.inputDb;
                s.bypass = pos >= seconds (1.0);
                // Keeps the first position at which the plan hands out bypass. That may come later
                // than one second, depending on the positions asked for, so the checks below count
                // from here. Zero serves as "not yet switched", which works because the switch
                // can't happen at position 0.
                if (s.bypass && switchedAt == 0)
                    switchedAt = pos;
                return s;
            },
            fixedBlocks (512),
            c.channels);

        // Leaves 20 ms, 960 samples, for the fade into bypass, since the mixed samples in it match
        // neither signal.
        const size_t faded = switchedAt + seconds (0.02);
        const auto latency = static_cast<size_t> (engine->latencySamples);
        ASSERT_EQ (latency, 480u);
        size_t mismatches = 0;
        for (size_t i = faded; i < out.size(); ++i)
        {
            // Compares the bytes, so even a rounding difference in the last bit counts. Output
            // sample i belongs to input sample i - 480, and the index can't go below zero because
            // the loop starts after one second.
            mismatches += std::memcmp (&out.left[i], &loop.left[i - latency], sizeof (float)) != 0;
            if (c.channels == 2)
                mismatches += std::memcmp (&out.right[i], &loop.right[i - latency], sizeof (float)) != 0;
        }
        EXPECT_EQ (mismatches, 0u);
        if (c.peakDb > 0.0f)
        {
            // Shows that the input really went over full scale in the stretch compared, so the
            // match above covers samples that the engaged path would have held down.
            EXPECT_GT (peakOf (out.left, faded), 1.0f);
        }
        // Engaged, the same signal stays under the clamp.
        EXPECT_LE (peakOf (out.left, 0, switchedAt), clampLevel);
    }
}

TEST (CorvelleEngineOutput, NonFiniteInputCountsAsSilence)
{
    const Stereo loop = drumLoop (rate48, 2.0, -6.0f);
    ASSERT_GT (loop.size(), 0u);
    Stereo broken = loop, zeroed = loop;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The bad values sit at different places in the two channels, and the last two are neighbours,
    // 30000 on the left and 30001 on the right. The twin input has 0 at exactly these four places.
    broken.left[10000] = nan;
    broken.right[20000] = inf;
    broken.left[30000] = -inf;
    broken.right[30001] = nan;
    zeroed.left[10000] = zeroed.right[20000] = zeroed.left[30000] = zeroed.right[30001] = 0.0f;

    // Equal bits mean that a bad sample leaves nothing behind in filters, followers or delays. A
    // single NaN in a recursive filter would otherwise stay in its state and spoil the samples
    // after it.
    const Stereo a = renderFresh (broken, constantSettings(), fixedBlocks (512));
    const Stereo b = renderFresh (zeroed, constantSettings(), fixedBlocks (512));
    EXPECT_TRUE (sameBits (a.left, b.left));
    EXPECT_TRUE (sameBits (a.right, b.right));
    EXPECT_TRUE (std::all_of (a.left.begin(), a.left.end(), [] (float x)
                              { return std::isfinite (x); }));
    EXPECT_TRUE (std::all_of (a.right.begin(), a.right.end(), [] (float x)
                              { return std::isfinite (x); }));

    // The buffer itself holds 0 where the bad sample was once the engine has read it.
    CorvelleEngine engine;
    engine.prepare (rate48, 512, 2);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    // The rest of the buffer is silent, so the input meter can read exactly 0 only if the NaN was
    // taken as 0 before it was measured.
    buffer.setSample (0, 3, nan);
    CorvelleSettings bypassed;
    bypassed.bypass = true;
    engine.process (buffer, bypassed);
    EXPECT_EQ (engine.meterInL.load(), 0.0f);
}

// A setting that is not finite (a broken automation lane) for a while must leave
// no trace: the engine plays on with the value before it, so the output is the
// one of an engine that never saw it, bit for bit, and recovers by itself.
TEST (CorvelleEngineOutput, NonFiniteSettingsKeepTheValueBefore)
{
    const Stereo loop = drumLoop (rate48, 3.0, -6.0f);
    ASSERT_GT (loop.size(), 0u);
    CorvelleSettings played;
    played.thump = 0.8f;
    played.mix = 0.7f;
    played.outputDb = -3.0f;
    const Stereo reference = renderFresh (loop, constantSettings (played), fixedBlocks (512));

    using Field = float CorvelleSettings::*;
    // Pointers to members let one loop break a single setting at a time, while the others keep
    // their played values. The names are there for the failure message.
    const std::pair<const char*, Field> fields[] = {
        { "thump", &CorvelleSettings::thump },
        { "snap", &CorvelleSettings::snap },
        { "punch", &CorvelleSettings::punch },
        { "tuneHz", &CorvelleSettings::tuneHz },
        { "mix", &CorvelleSettings::mix },
        { "inputDb", &CorvelleSettings::inputDb },
        { "outputDb", &CorvelleSettings::outputDb },
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    for (const auto& [name, field] : fields)
    {
        for (const float bad : { nan, inf, -inf })
        {
            SCOPED_TRACE (testing::Message() << name << " " << bad);
            // The field comes from a structured binding, so it is captured through a new variable;
            // C++17 doesn't allow a lambda to capture the binding itself.
            auto plan = [&, field = field, bad = bad] (size_t position)
            {
                auto s = played;
                // The bad value lasts from sample 24000 up to, but not including, 48000. The loop
                // runs for two more seconds after that, so the comparison also covers the
                // recovery.
                if (position >= seconds (0.5) && position < seconds (1.0))
                    s.*field = bad;
                return s;
            };
            const Stereo out = renderFresh (loop, plan, fixedBlocks (512));
            EXPECT_TRUE (sameBits (out.left, reference.left));
            EXPECT_TRUE (sameBits (out.right, reference.right));
        }
    }
}

TEST (CorvelleEngineOutput, LimiterHoldsHotSignalsAtItsThreshold)
{
    Stereo square (seconds (2.0));
    // The sign flips every 240 samples, so a period is 480 samples, 100 Hz at 48 kHz. The
    // magnitude is constantly at full scale, which gives a limiter no quiet stretch to recover in.
    for (size_t i = 0; i < square.size(); ++i)
        square.left[i] = square.right[i] = (i / 240) % 2 == 0 ? 1.0f : -1.0f;

    struct Case
    {
        const char* name;
        Stereo input;
        float inputDb;
    };
    const Case cases[] = { { "drums +6 dBFS, INPUT +24 dB", drumLoop (rate48, 4.0, 6.0f), 24.0f },
                           { "full-scale square", square, 0.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_GT (c.input.size(), 0u);
        CorvelleSettings s;
        s.inputDb = c.inputDb;
        // Thump, snap and punch at their maximum add level to signals that are already hot.
        s.thump = s.snap = s.punch = 1.0f;
        const Stereo out = renderFresh (c.input, constantSettings (s), fixedBlocks (512));
        const float peak = std::max (peakOf (out.left), peakOf (out.right));
        EXPECT_LE (peak, clampLevel);
        // The limiter (threshold -1.5 dB) does the work, not the clamp at -1 dB.
        EXPECT_LT (peak, std::pow (10.0f, -1.35f / 20.0f));
        // The two bounds are about 0.856 and 0.708, both under the clamp at 0.891. The lower one
        // catches a limiter that pulls the signal down much further than its threshold asks.
        EXPECT_GT (peak, std::pow (10.0f, -3.0f / 20.0f));
    }
}

// A real kick with only the sub audible: the sub's pitch follows TUNE and it
// starts where the delayed kick starts.
TEST (CorvelleEngineLayers, SubUnderARealKickIsTunedAndAligned)
{
    struct Case
    {
        int type;
        float tuneHz;
    };
    // Four tunings with one type check that the pitch follows the setting; the other two rows
    // check that the remaining types follow it too.
    const Case cases[] = { { 1, 45.0f }, { 1, 50.0f }, { 1, 60.0f }, { 1, 72.0f }, { 0, 55.0f }, { 2, 65.0f } };
    const size_t kickAt = seconds (0.5);
    // Half a second of silence comes first, so the kick's front is the first event in the render
    // and its place is known: sample 24000.
    const Stereo input = lone ("Kick-3.wav", kickAt, kickAt + seconds (2.0));
    ASSERT_GT (peakOf (input.left), 0.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << c.type << " tune " << c.tuneHz);
        CorvelleSettings s;
        // Solo removes the drum recording from the output, and snap and punch at 0 leave the sub
        // as the sound to be measured. Without this the kick's own low end could win the pitch
        // search.
        s.layerSolo = true;
        s.thump = 1.0f;
        s.snap = 0.0f;
        s.punch = 0.0f;
        s.type = c.type;
        s.tuneHz = c.tuneHz;
        auto engine = preparedEngine();
        const Stereo out = render (*engine, input, constantSettings (s), fixedBlocks (512));

        const float peak = peakOf (out.left);
        ASSERT_GT (peak, 0.01f);
        // The threshold is 0.1 % of the peak, so it scales with the sub's level and still catches
        // the quiet beginning of its attack.
        const size_t start = firstAbove (out.left, 0.001f * peak);
        // 24000 + 480 = 24480. The checks accept a start from 24432 to 24720, which is 1 ms early
        // to 5 ms late.
        const auto delayedOnset = kickAt + static_cast<size_t> (engine->latencySamples);
        EXPECT_GE (start + 48, delayedOnset);
        EXPECT_LE (start, delayedOnset + 240);
        // 1.5 Hz is about two bins of the transform. The closest tunings tested with one type are
        // 5 Hz apart, so a wrong tuning can't pass as its neighbour.
        EXPECT_NEAR (strongestHz (out.left, start, rate48), c.tuneHz, 1.5f);
    }
}

// At rates with a decimated sub, a kick decided in a piece that holds no
// decimated sample (a few samples at a host block edge) must still get its sub.
TEST (CorvelleEngineLayers, KickDecidedBetweenDecimatedSamplesStillGetsItsSub)
{
    // These are the rates at which the sub runs decimated, by 2, 2 and 4.
    for (const double rate : { 88200.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        CorvelleSettings s;
        s.layerSolo = true;
        s.thump = 1.0f;
        s.snap = 0.0f;
        s.punch = 0.0f;

        // Six kicks, rendered once in large host blocks and once one sample at a
        // time: then many kicks are decided in a one-sample piece between
        // decimated samples, and each must still get a sub of its usual size.
        const Stereo kick = readStereo (forzeeKit ("Kick-3.wav"), rate);
        ASSERT_GT (kick.size(), 0u);
        const size_t spacing = seconds (0.5, rate);
        Stereo input (7 * spacing);
        // The extra 3 * k samples shift the kicks against the decimation grid. At 96 and 192 kHz
        // the starts modulo 4 are 0, 3, 2, 1, 0, 3, so each place between two decimated samples is
        // tried. The input is seven spacings long to leave room after the sixth kick.
        for (size_t k = 0; k < 6; ++k)
            addAt (input, kick, spacing / 2 + k * spacing + 3 * k, 1.0f);

        const Stereo reference = renderFresh (input, constantSettings (s), fixedBlocks (512), rate, 512);
        // With one-sample blocks at 192 kHz, three of four pieces hold no decimated sample.
        const Stereo single = renderFresh (input, constantSettings (s), fixedBlocks (1), rate, 512);
        for (size_t k = 0; k < 6; ++k)
        {
            // Each window runs from a kick's nominal place to the next one. The shift of at most
            // 15 samples and the 10 ms latency are small against its half second, so the kick's
            // sub falls inside it.
            const size_t from = spacing / 2 + k * spacing, to = from + spacing;
            const float expected = peakOf (reference.left, from, to);
            ASSERT_GT (expected, 0.01f) << "kick " << k;
            // The two renders aren't compared bit for bit but by peak, within about 2 dB either
            // way. A lost sub fails the lower bound, and one started twice or too loud fails the
            // upper.
            EXPECT_GT (peakOf (single.left, from, to), 0.8f * expected) << "kick " << k;
            EXPECT_LT (peakOf (single.left, from, to), 1.25f * expected) << "kick " << k;
        }
    }
}

TEST (CorvelleEngineLayers, SnapBurstLengthFollowsSnap)
{
    const size_t snareAt = seconds (0.5);
    const Stereo input = lone ("Snare-3.wav", snareAt, snareAt + seconds (1.0));
    ASSERT_GT (peakOf (input.left), 0.0f);

    for (const float snap : { 0.25f, 0.5f, 1.0f })
    {
        SCOPED_TRACE (snap);
        CorvelleSettings s;
        s.layerSolo = true;
        // This LAYERS choice, with thump and punch at 0 and solo on, leaves the snare's burst
        // alone in the output.
        s.layers = 2;
        s.thump = 0.0f;
        s.punch = 0.0f;
        s.snap = snap;
        auto engine = preparedEngine();
        const Stereo out = render (*engine, input, constantSettings (s), fixedBlocks (512));

        const float peak = peakOf (out.left);
        ASSERT_GT (peak, 0.001f);
        // A threshold of 0 finds the first sample that isn't exactly silent, so this relies on the
        // engine giving true zeros before the burst.
        const size_t start = firstAbove (out.left, 0.0f);
        // The burst ends abruptly; after it only the slow tail of the 5 Hz
        // high-pass remains, so the end is the last sample-to-sample step.
        size_t end = start;
        for (size_t i = start + 1; i < out.size(); ++i)
            if (std::abs (out.left[i] - out.left[i - 1]) > 1.0e-4f * peak)
                end = i;

        // The burst lasts 40 ms plus 80 ms times SNAP: 0.25 gives 60 ms or 2880 samples, 0.5 gives
        // 3840 and 1 gives 5760. The measured length may be off by 48 samples, 1 ms.
        const auto expected = static_cast<double> (std::floor (rate48 * (snap * 80.0 + 40.0) * 0.001));
        EXPECT_NEAR (static_cast<double> (end - start), expected, 48.0);
        const auto delayedOnset = snareAt + static_cast<size_t> (engine->latencySamples);
        EXPECT_GE (start + 48, delayedOnset);
        EXPECT_LE (start, delayedOnset + 240);
    }
}

TEST (CorvelleEngineLayers, PunchZeroIsTheSignalWithoutPoint)
{
    const Stereo loop = drumLoop (rate48, 3.0, -6.0f);
    ASSERT_GT (loop.size(), 0u);
    CorvelleSettings s;
    s.punch = 0.0f;

    auto withPoint = preparedEngine();
    const Stereo a = render (*withPoint, loop, constantSettings (s), fixedBlocks (512));

    CorvelleEngine withoutPoint;
    // The effect has to be dropped before prepare(), so that the engine is set up without it from
    // the start.
    Access::dropPunchEffect (withoutPoint);
    withoutPoint.prepare (rate48, 512, 2);
    const Stereo b = render (withoutPoint, loop, constantSettings (s), fixedBlocks (512));

    EXPECT_TRUE (sameBits (a.left, b.left));
    EXPECT_TRUE (sameBits (a.right, b.right));
    // With PUNCH at 0 the meter must read exactly 0 dB, which means no gain change at all.
    EXPECT_EQ (withPoint->meterPunchDb.load(), 0.0f);

    // The counterpart to the equality above: with PUNCH at 1 the bits must differ and the meter
    // must move, so the test can't pass merely because the effect does nothing.
    s.punch = 1.0f;
    auto lifted = preparedEngine();
    const Stereo c = render (*lifted, loop, constantSettings (s), fixedBlocks (512));
    EXPECT_FALSE (sameBits (a.left, c.left));
    EXPECT_GT (lifted->meterPunchDb.load(), 0.5f);
}

// Without the snare effect only the SNAP layer goes: the render equals one whose
// SNAP layer never sounds (LAYERS Kick Only finds no snares), and with LAYERS
// Auto the SNAP meter stays at its floor while THUMP still plays.
TEST (CorvelleEngineLayers, WithoutTheSnareEffectOnlyTheSnapLayerGoesSilent)
{
    const Stereo loop = drumLoop (rate48, 3.0, -6.0f);
    ASSERT_GT (loop.size(), 0u);
    CorvelleSettings s;
    s.snap = 1.0f;
    // Here the snare effect is present in one engine and missing in the other, but with this
    // choice neither has a snare to play. Any difference would mean that the loss disturbs
    // something else.
    s.layers = 1;

    const Stereo withSnare = renderFresh (loop, constantSettings (s), fixedBlocks (512));
    CorvelleEngine missing;
    Access::dropSnareEffect (missing);
    missing.prepare (rate48, 512, 2);
    const Stereo without = render (missing, loop, constantSettings (s), fixedBlocks (512));
    EXPECT_TRUE (sameBits (withSnare.left, without.left));
    EXPECT_TRUE (sameBits (withSnare.right, without.right));

    s.layers = 0;
    // The same engine is used again, so the reset is needed to clear its meters and the signal
    // history of the first render.
    missing.reset();
    const Stereo autoLayers = render (missing, loop, constantSettings (s), fixedBlocks (512));
    // Exactly -100 dB means that the SNAP layer left its meter untouched for the whole render,
    // even with SNAP at 1. THUMP above -60 dB shows that the loop did trigger a layer.
    EXPECT_EQ (missing.meterSnapDb.load(), -100.0f);
    EXPECT_GT (missing.meterThumpDb.load(), -60.0f);
    EXPECT_TRUE (std::all_of (autoLayers.left.begin(), autoLayers.left.end(), [] (float x)
                              { return std::isfinite (x); }));
}

TEST (CorvelleEngineLevel, SteadyLoopKeepsItsLoudnessAndOutputGainAddsOnTop)
{
    const double length = 20.0;
    const Stereo loop = drumLoop (rate48, length, -12.0f);
    ASSERT_GT (loop.size(), 0u);
    // The first ten seconds are left out so that the level match has time to settle before it is
    // measured.
    const size_t from = seconds (10.0), to = loop.size();
    // The output is 480 samples late, so the input is measured 480 samples earlier. Both figures
    // then cover the same stretch of drums.
    const double inputLufs = loudnessLufs (loop, rate48, from - 480, to - 480);

    const Stereo out = renderFresh (loop, constantSettings(), fixedBlocks (512));
    EXPECT_NEAR (loudnessLufs (out, rate48, from, to), inputLufs, 1.0);

    CorvelleSettings louder;
    louder.outputDb = 6.0f;
    const Stereo raised = renderFresh (loop, constantSettings (louder), fixedBlocks (512));
    // Measured against the first render and not the input, so the tolerance can be as tight as 0.1
    // dB. If the level match worked after OUTPUT it would take the 6 dB back out, and the
    // difference would be near 0.
    EXPECT_NEAR (loudnessLufs (raised, rate48, from, to) - loudnessLufs (out, rate48, from, to), 6.0, 0.1);
}

// While LAYER SOLO is on the output follower must not learn the level of the
// layers alone, or the match is far too loud once solo is off again.
TEST (CorvelleEngineLevel, LevelMatchResumesWhereItStoodAfterLayerSolo)
{
    const Stereo loop = drumLoop (rate48, 24.0, -12.0f);
    ASSERT_GT (loop.size(), 0u);
    const size_t soloOn = seconds (10.0), soloOff = seconds (16.0);
    CorvelleSettings s;
    s.thump = 1.0f;
    s.snap = 1.0f;
    const Stereo out = renderFresh (
        loop,
        [&] (size_t pos)
        {
            CorvelleSettings t = s;
            // Solo is on from 10 s up to, but not including, 16 s. Six seconds is long enough for
            // a follower that went on learning to drift clearly from its old level.
            t.layerSolo = pos >= soloOn && pos < soloOff;
            return t;
        },
        fixedBlocks (512));

    const Stereo steady = renderFresh (loop, constantSettings (s), fixedBlocks (512));
    const double before = loudnessLufs (out, rate48, seconds (6.0), soloOn);
    // Before solo both runs have the same settings, so they must agree almost exactly. This shows
    // that the later comparison starts from equal ground.
    EXPECT_NEAR (before, loudnessLufs (steady, rate48, seconds (6.0), soloOn), 0.01);
    // Measures from 16.5 s to 19 s. Half a second is skipped for the change out of solo, and the
    // window ends early so that a slow recovery from a wrong level can't average out unseen.
    const double after = loudnessLufs (out, rate48, soloOff + seconds (0.5), soloOff + seconds (3.0));
    const double steadyAfter = loudnessLufs (steady, rate48, soloOff + seconds (0.5), soloOff + seconds (3.0));
    EXPECT_NEAR (after, steadyAfter, 0.5);
}

TEST (CorvelleEngineMeters, MonoEngineLeavesTheRightChannelAndItsMetersAlone)
{
    const Stereo loop = drumLoop (rate48, 2.0, -6.0f);
    ASSERT_GT (loop.size(), 0u);
    auto mono = preparedEngine (rate48, 512, 1);
    // The buffer has two channels although the engine was prepared for one. The right channel must
    // come back as it went in, without even the latency that the left one gets.
    const Stereo out = render (*mono, loop, constantSettings(), fixedBlocks (512), 2);
    EXPECT_TRUE (sameBits (out.right, loop.right));
    EXPECT_EQ (mono->meterInR.load(), 0.0f);
    EXPECT_EQ (mono->meterOutR.load(), 0.0f);
    // The loop peaks at -6 dBFS, about 0.5, so these bounds show that the left meters ran while
    // the right ones stayed at 0.
    EXPECT_GT (mono->meterInL.load(), 0.4f);
    EXPECT_GT (mono->meterOutL.load(), 0.1f);

    // A stereo engine handed a one-channel buffer treats it as mono.
    auto stereo = preparedEngine (rate48, 512, 2);
    // The block plan differs from the reference below as well, which is allowed because block
    // sizes must not affect the output.
    const Stereo single = render (*stereo, loop, constantSettings(), randomBlocks (512, 3), 1);
    auto monoAgain = preparedEngine (rate48, 512, 1);
    const Stereo reference = render (*monoAgain, loop, constantSettings(), fixedBlocks (512), 1);
    EXPECT_TRUE (sameBits (single.left, reference.left));
    EXPECT_EQ (stereo->meterInR.load(), 0.0f);
}

TEST (CorvelleEngineMeters, MetersHoldTheirMaximumUntilTaken)
{
    auto engine = preparedEngine (rate48, 512, 2);
    juce::AudioBuffer<float> buffer (2, 512);
    const auto fill = [&] (float left, float right)
    {
        for (int i = 0; i < 512; ++i)
        {
            // One sample per channel carries the level and the rest is silence. The places differ,
            // 100 and 200, so a meter that reads a single position or the wrong channel is found
            // out.
            buffer.setSample (0, i, i == 100 ? left : 0.0f);
            buffer.setSample (1, i, i == 200 ? right : 0.0f);
        }
    };
    fill (0.5f, -0.7f);
    engine->process (buffer, {});
    // This block is quieter, so the meters must still show the first one. The right channel's -0.7
    // reads as 0.7, because the meter takes the magnitude.
    fill (0.1f, 0.2f);
    engine->process (buffer, {});
    EXPECT_EQ (engine->meterInL.load(), 0.5f);
    EXPECT_EQ (engine->meterInR.load(), 0.7f);

    // Taking the value and clearing it is one atomic step, so a peak written from another thread
    // can't be lost between a read and a store. Just the left meter is cleared: after the next
    // block it shows 0.1, while the right one keeps 0.7.
    EXPECT_EQ (engine->meterInL.exchange (0.0f), 0.5f);
    fill (0.1f, 0.2f);
    engine->process (buffer, {});
    EXPECT_EQ (engine->meterInL.load(), 0.1f);
    EXPECT_EQ (engine->meterInR.load(), 0.7f);

    engine->reset();
    EXPECT_EQ (engine->meterInR.load(), 0.0f);
    EXPECT_EQ (engine->meterThumpDb.load(), -100.0f);
    EXPECT_EQ (engine->meterSnapDb.load(), -100.0f);

    // Layer meters: a loop with THUMP and SNAP raises both above their floor.
    const Stereo loop = drumLoop (rate48, 3.0, -6.0f);
    // The engine was reset just above with its layer meters at -100 dB, so values over -60 dB can
    // come only from this render.
    render (*engine, loop, constantSettings(), fixedBlocks (512));
    EXPECT_GT (engine->meterThumpDb.load(), -60.0f);
    EXPECT_GT (engine->meterSnapDb.load(), -60.0f);
    EXPECT_GT (engine->meterOutL.load(), 0.0f);
}

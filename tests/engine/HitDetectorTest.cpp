#include "engine/HitDetector.h"

#include "engine/DrumSamples.h"

#include <ebur128.h>
#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using kolt::HitDetector;

constexpr double twoPi = 6.283185307179586;

struct Bands
{
    std::vector<float> low, mid, snare, high;

    explicit Bands (size_t length) : low (length),
                                     mid (length),
                                     snare (length),
                                     high (length) {}
    size_t size() const { return low.size(); }
};

struct Found
{
    int cls;
    long long decidedAt;  // absolute sample of the decision
    HitDetector::Hit hit;
};

// Runs bands through a detector in pieces that never cross a multiple of 32,
// as the engine does; the bands start at the absolute sample `origin` (a
// multiple of 32).
std::vector<Found> detect (HitDetector& detector, Bands& b, int pieceLength = 32, long long origin = 0)
{
    std::vector<Found> found;
    HitDetector::Hits kicks, snares;
    long long pos = origin;
    const auto end = origin + static_cast<long long> (b.size());
    while (pos < end)
    {
        const int n = static_cast<int> (std::min<long long> ({ pieceLength, 32 - pos % 32, end - pos }));
        const auto at = static_cast<size_t> (pos - origin);
        detector.process (b.low.data() + at, b.mid.data() + at, b.snare.data() + at, b.high.data() + at, n, pos, (pos + n) % 32 == 0, kicks, snares);
        for (int i = 0; i < kicks.count; ++i)
            found.push_back ({ HitDetector::kick, pos + kicks.hit[i].offset, kicks.hit[i] });
        for (int i = 0; i < snares.count; ++i)
            found.push_back ({ HitDetector::snare, pos + snares.hit[i].offset, snares.hit[i] });
        pos += n;
    }
    return found;
}

HitDetector prepared (double rate = 48000.0, int layers = HitDetector::layersAuto)
{
    HitDetector d;
    d.prepare (rate, 32, kolt::voicing::TriggerTuning {});
    d.forcedLayers = layers;
    return d;
}

float dbToGain (float db)
{
    return std::pow (10.0f, db / 20.0f);
}

// ---------------------------------------------------------------------------
// Synthetic hits, written straight into the bands: each burst starts at full
// level (an onset for the band's trigger) and decays over a few milliseconds.

void burst (std::vector<float>& band, int at, float amplitude, double hz, double rate = 48000.0, double decaySeconds = 0.004)
{
    const int length = static_cast<int> (rate * 0.03);
    for (int i = 0; i < length && size_t (at + i) < band.size(); ++i)
    {
        const double t = i / rate;
        band[size_t (at + i)] += static_cast<float> (amplitude * std::exp (-t / decaySeconds) * std::cos (twoPi * hz * t));
    }
}

struct SynthHit
{
    float low = 0.0f, mid = 0.0f, snare = 0.0f, high = 0.0f;  // linear peaks of the bursts
};

void add (Bands& b, int at, const SynthHit& h, double rate = 48000.0)
{
    if (h.low > 0.0f)
        burst (b.low, at, h.low, 60.0, rate, 0.02);
    if (h.mid > 0.0f)
        burst (b.mid, at, h.mid, 1000.0, rate);
    if (h.snare > 0.0f)
        burst (b.snare, at, h.snare, 1000.0, rate);
    if (h.high > 0.0f)
        burst (b.high, at, h.high, 8000.0, rate);
}

// A snare-like hit with no low-band part: mid onset only.
SynthHit snareHit (float level = 0.5f) { return { 0.0f, level, level, level }; }
// A kick: low onset only.
SynthHit kickHit (float level = 0.5f) { return { level, 0.0f, 0.0f, 0.0f }; }

float peakOf (const std::vector<float>& band, long long from, int length)
{
    float peak = 0.0f;
    for (int i = 0; i < length; ++i)
        peak = std::max (peak, std::abs (band[size_t (from + i)]));
    return peak;
}

TEST (HitDetector, AKickIsDecidedOneWindowAfterItsOnset)
{
    struct Case
    {
        double rate;
        int window;
    };
    for (const auto c : { Case { 48000.0, 480 }, Case { 44100.0, 441 }, Case { 96000.0, 960 } })
    {
        SCOPED_TRACE (c.rate);
        auto detector = prepared (c.rate);
        Bands b (size_t (c.rate));
        const int at = 10007;
        add (b, at, kickHit(), c.rate);
        const auto found = detect (detector, b);
        ASSERT_EQ (found.size(), 1u);
        EXPECT_EQ (found[0].cls, HitDetector::kick);
        EXPECT_EQ (found[0].hit.startSample, at);
        EXPECT_EQ (found[0].decidedAt, at + c.window - 1);
        EXPECT_EQ (found[0].hit.level, peakOf (b.low, at, c.window));
        EXPECT_FLOAT_EQ (found[0].hit.relative, 1.0f);
    }
}

TEST (HitDetector, ASnareNeedsItsMidBandWithinSixDecibelsOfItsHighBand)
{
    struct Case
    {
        float midUnderHighDb;
        bool reported;
    };
    for (const auto c : { Case { 0.0f, true }, Case { -5.0f, true }, Case { -8.0f, false } })
    {
        SCOPED_TRACE (c.midUnderHighDb);
        auto detector = prepared();
        Bands b (48000);
        add (b, 5000, { 0.0f, 0.5f * dbToGain (c.midUnderHighDb), 0.5f, 0.5f });
        const auto found = detect (detector, b);
        ASSERT_EQ (found.size(), c.reported ? 1u : 0u);
        if (c.reported)
        {
            EXPECT_EQ (found[0].cls, HitDetector::snare);
            EXPECT_EQ (found[0].hit.level, std::max (peakOf (b.mid, 5000, 480), peakOf (b.high, 5000, 480)));
        }
    }
}

TEST (HitDetector, OnsetsCloserThanThirtyMillisecondsToAWindowStartAreDropped)
{
    // A kick, then a snare-like onset in the mid band: inside the open window it
    // only marks the window (which then learns, as every hit with a mid onset
    // does), 20 ms after the kick it is dropped, 40 ms after it opens a window of
    // its own.
    struct Case
    {
        int gapMs;
        size_t hits;
        int kickLearned;
    };
    for (const auto c : { Case { 5, 1, 1 }, Case { 20, 1, 0 }, Case { 40, 2, 0 } })
    {
        SCOPED_TRACE (c.gapMs);
        auto detector = prepared();
        Bands b (48000);
        add (b, 4000, { 0.5f, 0.0f, 0.0f, 0.0f });
        add (b, 4000 + 48 * c.gapMs, { 0.0f, 0.3f, 0.3f, 0.3f });
        const auto found = detect (detector, b);
        ASSERT_EQ (found.size(), c.hits);
        EXPECT_EQ (found[0].hit.startSample, 4000);
        EXPECT_EQ (found[0].cls, HitDetector::kick);
        EXPECT_EQ (detector.learnCount[HitDetector::kick], c.kickLearned);
        if (c.hits == 2)
        {
            EXPECT_EQ (found[1].cls, HitDetector::snare);
            EXPECT_EQ (found[1].hit.startSample, 4000 + 48 * c.gapMs);
        }
    }
}

TEST (HitDetector, ForcedLayersDecideTheClass)
{
    // A mid-only hit over a steady low tone (no low onset, no 3 dB rise).
    auto midOnly = [] (Bands& b, int at)
    {
        for (size_t i = 0; i < b.size(); ++i)
            b.low[i] = float (0.05 * std::sin (twoPi * 50.0 * double (i) / 48000.0));
        add (b, at, { 0.0f, 0.4f, 0.4f, 0.4f });
    };
    // A hit with both onsets and a strong low band: a kick in Auto.
    auto fullKick = [] (Bands& b, int at)
    { add (b, at, { 0.6f, 0.05f, 0.05f, 0.05f }); };

    struct Case
    {
        const char* name;
        int layers;
        bool kickLike;
        std::vector<int> expected;
    };
    const Case cases[] = {
        { "mid only, Auto", HitDetector::layersAuto, false, { HitDetector::snare } },
        { "mid only, Kick Only", HitDetector::layersKickOnly, false, {} },
        { "mid only, Snare Only", HitDetector::layersSnareOnly, false, { HitDetector::snare } },
        { "kick, Auto", HitDetector::layersAuto, true, { HitDetector::kick } },
        { "kick, Snare Only", HitDetector::layersSnareOnly, true, { HitDetector::snare } },
        { "kick, Kick Only", HitDetector::layersKickOnly, true, { HitDetector::kick } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto detector = prepared (48000.0, c.layers);
        Bands b (48000);
        if (c.kickLike)
            fullKick (b, 24000);
        else
            midOnly (b, 24000);
        std::vector<int> classes;
        for (const auto& f : detect (detector, b))
            if (f.hit.startSample >= 24000)
                classes.push_back (f.cls);
        EXPECT_EQ (classes, c.expected);
    }
}

TEST (HitDetector, FloorsDependOnTheLayersSetting)
{
    struct Case
    {
        bool kick;
        float db;
        int layers;
        bool reported;
    };
    const Case cases[] = {
        { true, -35.0f, HitDetector::layersAuto, true },
        { true, -37.0f, HitDetector::layersAuto, false },
        { true, -37.0f, HitDetector::layersKickOnly, true },
        { true, -49.0f, HitDetector::layersKickOnly, false },
        { false, -29.0f, HitDetector::layersAuto, true },
        { false, -31.0f, HitDetector::layersAuto, false },
        { false, -31.0f, HitDetector::layersSnareOnly, true },
        { false, -43.0f, HitDetector::layersSnareOnly, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << (c.kick ? "kick " : "snare ") << c.db << " dB, layers " << c.layers);
        auto detector = prepared (48000.0, c.layers);
        Bands b (24000);
        const float level = dbToGain (c.db);
        add (b, 2000, c.kick ? kickHit (level) : snareHit (level));
        EXPECT_EQ (detect (detector, b).size(), c.reported ? 1u : 0u);
    }
}

TEST (HitDetector, AMuchWeakerHitWaitsUntilTheClassPeakHasDecayed)
{
    struct Case
    {
        double secondsLater;
        bool reported;
    };
    for (const auto c : { Case { 0.5, false }, Case { 0.9, true } })
    {
        SCOPED_TRACE (c.secondsLater);
        auto detector = prepared();
        Bands b (size_t (48000 * 2));
        const int second = 4000 + int (c.secondsLater * 48000.0);
        add (b, 4000, kickHit (0.5f));
        add (b, second, kickHit (0.5f * dbToGain (-10.0f)));
        const auto found = detect (detector, b);
        ASSERT_EQ (found.size(), c.reported ? 2u : 1u);
        if (c.reported)
        {
            // Relative to the recent peak, which has decayed by 3 dB per second.
            const double decayedDb = -3.0 * (second - 4000) / 48000.0;
            EXPECT_NEAR (20.0 * std::log10 (found[1].hit.relative), -10.0 - decayedDb, 0.1);
        }
    }
}

TEST (HitDetector, AQuietStretchReArmsTheTriggersAtAGridEnd)
{
    // A single-sample click fires the low trigger; the samples after it are too
    // quiet for the trigger's own hysteresis, so only 20 ms of silence ending on
    // a grid point arms it again.
    struct Case
    {
        int silentPieces;
        bool gridEnd;
        bool armed;
    };
    for (const auto c : { Case { 40, false, false }, Case { 29, true, false }, Case { 30, true, true } })
    {
        SCOPED_TRACE (testing::Message() << c.silentPieces << " pieces, grid end " << c.gridEnd);
        auto detector = prepared();
        HitDetector::Hits kicks, snares;
        std::vector<float> click (32, 0.0f), zeros (32, 0.0f);
        click[31] = 0.5f;
        detector.process (click.data(), zeros.data(), zeros.data(), zeros.data(), 32, 0, true, kicks, snares);
        ASSERT_FALSE (detector.lowTrigger.armed);
        for (int i = 1; i <= c.silentPieces; ++i)
            detector.process (zeros.data(), zeros.data(), zeros.data(), zeros.data(), 32, 32 * i, c.gridEnd, kicks, snares);
        EXPECT_EQ (detector.lowTrigger.armed, c.armed);
        EXPECT_TRUE (detector.midTrigger.armed);
    }
}

TEST (HitDetector, CentroidsLearnFromHitsInAutoOnly)
{
    // Snares whose low band peaks exactly 40 dB under their snare band. The low
    // part fades in with the snare, too slowly to be an onset of its own.
    Bands c (size_t (48000 * 3));
    for (int i = 0; i < 6; ++i)
    {
        const int at = 4000 + i * 19200;
        add (c, at, { 0.0f, 0.5f, 0.5f, 0.5f });
        for (int k = 0; k < 1440; ++k)
        {
            const float fade = std::min (1.0f, float (k) / 200.0f);
            c.low[size_t (at + k)] = 0.005f * fade * float (std::sin (twoPi * 50.0 * k / 48000.0));
        }
    }

    // The first updates move the centroid by 1/2, 1/3, 1/4, 1/5 of the distance,
    // then by 0.2 each.
    const std::vector<float> expected { -34.0f, -36.0f, -37.0f, -37.6f, -38.08f, -38.464f };

    auto detector = prepared();
    std::vector<float> learned;
    HitDetector::Hits kicks, snares;
    for (long long pos = 0; pos < (long long) c.size(); pos += 32)
    {
        const auto at = size_t (pos);
        detector.process (c.low.data() + at, c.mid.data() + at, c.snare.data() + at, c.high.data() + at, 32, pos, true, kicks, snares);
        ASSERT_EQ (kicks.count, 0);
        if (snares.count > 0)
            learned.push_back (detector.centroid[HitDetector::snare]);
    }
    ASSERT_EQ (learned.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (learned[i], expected[i], 0.01f) << "hit " << i + 1;
    EXPECT_EQ (detector.learnCount[HitDetector::snare], 6);
    EXPECT_FLOAT_EQ (detector.centroid[HitDetector::kick], -6.0f);

    // Forced layers report the same hits but leave the centroids alone.
    for (const int layers : { HitDetector::layersKickOnly, HitDetector::layersSnareOnly })
    {
        SCOPED_TRACE (layers);
        auto forced = prepared (48000.0, layers);
        EXPECT_EQ (detect (forced, c).size(), 6u);
        EXPECT_FLOAT_EQ (forced.centroid[HitDetector::kick], -6.0f);
        EXPECT_FLOAT_EQ (forced.centroid[HitDetector::snare], -28.0f);
        EXPECT_EQ (forced.learnCount[HitDetector::kick] + forced.learnCount[HitDetector::snare], 0);
    }

    detector.reset();
    EXPECT_FLOAT_EQ (detector.centroid[HitDetector::snare], -28.0f);
    EXPECT_EQ (detector.learnCount[HitDetector::snare], 0);
}

TEST (HitDetector, HitsNearTheBoundaryTeachNothing)
{
    // Kick centroid -6, snare centroid -28: the boundary is at -16 dB. A kick at
    // -15 dB (1 dB over it) is reported but inside the dead zone.
    auto detector = prepared();
    Bands b (24000);
    add (b, 2000, { 0.5f, 0.3f, 0.5f * dbToGain (15.0f), 0.3f });
    const auto found = detect (detector, b);
    ASSERT_EQ (found.size(), 1u);
    EXPECT_EQ (found[0].cls, HitDetector::kick);
    EXPECT_EQ (detector.learnCount[HitDetector::kick], 0);
    EXPECT_FLOAT_EQ (detector.centroid[HitDetector::kick], -6.0f);
}

TEST (HitDetector, CentroidsKeepTheirRangeAndGap)
{
    // Snares with no low band at all (d = -200 dB) pull the snare centroid to
    // its lower end and no further.
    {
        auto detector = prepared();
        Bands b (size_t (48000 * 4));
        for (int i = 0; i < 12; ++i)
            add (b, 4000 + i * 14400, snareHit());
        detect (detector, b);
        EXPECT_FLOAT_EQ (detector.centroid[HitDetector::snare], -50.0f);
    }

    // Kicks with both onsets, each 2.5 dB over the present boundary, pull the
    // kick centroid down onto the snare centroid until the gap holds it 6 dB above.
    auto detector = prepared();
    float gap = 100.0f;
    for (int i = 0; i < 30; ++i)
    {
        const float kc = detector.centroid[HitDetector::kick], sc = detector.centroid[HitDetector::snare];
        const float boundary = std::max (kc - 10.0f, 0.5f * (kc + sc));
        const float d = boundary + 2.5f;
        Bands b (14400);
        add (b, 2000, { 0.5f, 0.3f, 0.5f * dbToGain (-d), 0.3f });
        const auto found = detect (detector, b, 32, 14400LL * i);
        ASSERT_EQ (found.size(), 1u) << "hit " << i;
        ASSERT_EQ (found[0].cls, HitDetector::kick) << "hit " << i;
        gap = detector.centroid[HitDetector::kick] - detector.centroid[HitDetector::snare];
        EXPECT_GE (gap, 6.0f - 1.0e-4f) << "hit " << i;
    }
    EXPECT_NEAR (gap, 6.0f, 1.0e-4f);
}

// ---------------------------------------------------------------------------
// Real drums, split into the detector's bands the way the engine does and
// brought to about -20 LUFS as its normalisation does.

Bands splitIntoBands (const std::vector<float>& mono, double rate)
{
    using LR = juce::dsp::LinkwitzRileyFilter<float>;
    const juce::dsp::ProcessSpec spec { rate, 32, 1 };
    auto make = [&] (LR::Type type, float hz)
    {
        LR f;
        f.prepare (spec);
        f.setType (type);
        f.setCutoffFrequency (hz);
        f.reset();
        return f;
    };
    auto low = make (LR::Type::lowpass, 160.0f);
    auto snareHp = make (LR::Type::highpass, 250.0f);
    auto midLp = make (LR::Type::lowpass, std::min (0.45f * float (rate), 2000.0f));
    auto snareLp = make (LR::Type::lowpass, std::min (0.4f * float (rate), 5000.0f));
    auto high = make (LR::Type::highpass, std::min (0.4f * float (rate), 5000.0f));

    Bands b (mono.size());
    for (size_t i = 0; i < mono.size(); ++i)
    {
        const float m = mono[i];
        b.low[i] = low.processSample (0, m);
        const float t = snareHp.processSample (0, m);
        b.mid[i] = midLp.processSample (0, t);
        b.snare[i] = snareLp.processSample (0, t);
        b.high[i] = high.processSample (0, m);
    }
    return b;
}

void normaliseTo (std::vector<float>& mono, double rate, double lufs)
{
    ebur128_state* st = ebur128_init (2, static_cast<unsigned long> (rate), EBUR128_MODE_I);
    std::vector<float> frames (mono.size() * 2);
    for (size_t i = 0; i < mono.size(); ++i)
        frames[2 * i] = frames[2 * i + 1] = mono[i];
    ebur128_add_frames_float (st, frames.data(), mono.size());
    double measured = 0.0;
    ebur128_loudness_global (st, &measured);
    ebur128_destroy (&st);
    const auto gain = static_cast<float> (std::pow (10.0, (lufs - measured) / 20.0));
    for (auto& x : mono)
        x *= gain;
}

struct Kit
{
    const char* folder;
    const char* kicks;
    const char* snares;
    std::vector<std::string> leftOut;
};

// Acoustic and electronic kits. Each recording is brought to the same peak
// level, so the pattern tests the classes, not the velocity layers (a much
// weaker hit right after a strong one is dropped by design).
//
// Two electronic sounds are left out: a kick with hardly any low end
// (EE_Kick_Old, low band about 6 dB under its snare band) and a low-tuned
// snare (EE_Snare_Low, about 4 dB under): their level differences overlap,
// so no boundary between the classes can tell them apart.
const Kit kits[] = {
    { "ForzeeStereo", "Kick-*.wav", "Snare-*.wav", {} },
    { "The Black Pearl 1.0", "PearlKick-*.wav", "PearlSnare-*.wav", {} },
    { "ElectricEmpireKit", "EE_Kick_*.flac", "EE_Snare_*.flac", { "EE_Kick_Old.flac", "EE_Snare_Low.flac" } },
    { "VariBreaks", "VP Kick*.flac", "VP Snare*.flac", {} },
    { "Millo_MultiLayered3", "bd_*.flac", "sd_*.flac", {} },
};

std::vector<juce::File> kitFiles (const Kit& kit, const char* wildcard)
{
    std::vector<juce::File> files;
    for (const auto& f : corvelletest::drumFiles (kit.folder, wildcard))
        if (std::find (kit.leftOut.begin(), kit.leftOut.end(), f.getFileName().toStdString()) == kit.leftOut.end())
            files.push_back (f);
    return files;
}

std::vector<float> readAtPeak (const juce::File& file, double rate, float peak)
{
    auto hit = corvelletest::readDrumMono (file, rate);
    float largest = 0.0f;
    for (float x : hit)
        largest = std::max (largest, std::abs (x));
    if (largest > 0.0f)
        for (auto& x : hit)
            x *= peak / largest;
    return hit;
}

TEST (HitDetectorOnRealDrums, KicksAndSnaresAreToldApartInAuto)
{
    // A rock pattern at 120 bpm in eighths, every recording of the kit in turn.
    // The first bar lets the centroids settle from their starting values: its
    // hits must be found, their classes are checked from the second bar on.
    const std::string pattern = "K.S.KKS.K.S.K.SSK.S.KKS.K.S.KS.SK.S.KKS.";
    const int warmUpSteps = 8;

    for (const double rate : { 48000.0, 44100.0 })
        for (const auto& kit : kits)
        {
            SCOPED_TRACE (testing::Message() << kit.folder << " at " << rate);
            const auto kickFiles = kitFiles (kit, kit.kicks);
            const auto snareFiles = kitFiles (kit, kit.snares);
            ASSERT_FALSE (kickFiles.empty());
            ASSERT_FALSE (snareFiles.empty());

            std::vector<std::vector<float>> kicks, snares;
            for (const auto& f : kickFiles)
                kicks.push_back (readAtPeak (f, rate, 0.5f));
            for (const auto& f : snareFiles)
                snares.push_back (readAtPeak (f, rate, 0.5f));

            const int step = static_cast<int> (rate * 0.25);
            std::vector<float> signal (size_t (step) * (pattern.size() + 4), 0.0f);
            struct Placed
            {
                int at;
                int cls;
                bool checked;
                std::string name;
            };
            std::vector<Placed> placed;
            size_t nextKick = 0, nextSnare = 0;
            for (size_t i = 0; i < pattern.size(); ++i)
            {
                const int at = step * int (i + 1);
                const bool checked = int (i) >= warmUpSteps;
                if (pattern[i] == 'K')
                {
                    const size_t k = nextKick++ % kicks.size();
                    corvelletest::placeHit (signal, kicks[k], at);
                    placed.push_back ({ at, HitDetector::kick, checked, kickFiles[k].getFileName().toStdString() });
                }
                else if (pattern[i] == 'S')
                {
                    const size_t k = nextSnare++ % snares.size();
                    corvelletest::placeHit (signal, snares[k], at);
                    placed.push_back ({ at, HitDetector::snare, checked, snareFiles[k].getFileName().toStdString() });
                }
            }
            normaliseTo (signal, rate, -20.0);
            auto bands = splitIntoBands (signal, rate);

            auto detector = prepared (rate);
            const auto found = detect (detector, bands);
            const int window = static_cast<int> (std::lround (0.01 * rate));

            size_t matched = 0;
            for (const auto& p : placed)
            {
                SCOPED_TRACE (testing::Message() << p.name << " at " << p.at);
                std::vector<const Found*> near;
                for (const auto& f : found)
                    if (f.hit.startSample >= p.at - window && f.hit.startSample < p.at + window)
                        near.push_back (&f);
                EXPECT_EQ (near.size(), 1u);
                if (near.size() != 1)
                    continue;
                ++matched;
                EXPECT_EQ (near[0]->decidedAt, near[0]->hit.startSample + window - 1);
                if (p.checked)
                {
                    EXPECT_EQ (near[0]->cls, p.cls) << (p.cls == HitDetector::kick ? "kick" : "snare")
                                                    << " taken for the other class";
                }
            }
            EXPECT_EQ (found.size(), matched);
        }
}

}  // namespace

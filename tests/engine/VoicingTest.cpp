#include "engine/Voicing.h"

#include "tools/voicing_tables/OrbitMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <vector>

namespace
{

using namespace kolt::voicing;

float hzAt (float drop, float finish, double rate)
{
    float hz = 0.0f, peak = 0.0f;
    orbitLookup (drop, finish, rate, hz, peak);
    return hz;
}

float peakAt (float drop, float finish, double rate)
{
    float hz = 0.0f, peak = 0.0f;
    orbitLookup (drop, finish, rate, hz, peak);
    return peak;
}

float dropOfRow (int r) { return orbitDropMin + orbitDropStep * float (r); }
float finishOfColumn (int k) { return orbitFinishStep * float (k); }

TEST (Voicing, LookupAtGridPointsReadsTheTables)
{
    // Row 0, column 10 at 44.1 kHz: 46.4 Hz within one FFT bin of the
    // measurement, peak 0.2941.
    EXPECT_LE (std::abs (hzAt (0.3f, 0.5f, 44100.0) - 46.4f), 44100.0 / 65536.0 + 0.1);
    EXPECT_NEAR (peakAt (0.3f, 0.5f, 44100.0), 0.2941f, 1.0e-4f);

    for (int r : { 0, 5, 13 })
        for (int k : { 0, 7, 20 })
        {
            SCOPED_TRACE (testing::Message() << "row " << r << " column " << k);
            EXPECT_FLOAT_EQ (hzAt (dropOfRow (r), finishOfColumn (k), 44100.0), orbitHz44100[r][k]);
            EXPECT_FLOAT_EQ (hzAt (dropOfRow (r), finishOfColumn (k), 48000.0), orbitHz48000[r][k]);
            EXPECT_FLOAT_EQ (peakAt (dropOfRow (r), finishOfColumn (k), 44100.0), orbitPeak44100[r][k]);
            EXPECT_FLOAT_EQ (peakAt (dropOfRow (r), finishOfColumn (k), 48000.0), orbitPeak48000[r][k]);
        }
}

TEST (Voicing, LookupIsBilinearBetweenGridPoints)
{
    const int r = 6, k = 9;
    const float drop = dropOfRow (r) + 0.5f * orbitDropStep;
    const float finish = finishOfColumn (k) + 0.25f * orbitFinishStep;
    auto expected = [&] (const float (&t)[orbitRows][orbitColumns]) {
        const float top = t[r][k] + (t[r][k + 1] - t[r][k]) * 0.25f;
        const float bottom = t[r + 1][k] + (t[r + 1][k + 1] - t[r + 1][k]) * 0.25f;
        return 0.5f * (top + bottom);
    };
    EXPECT_NEAR (hzAt (drop, finish, 44100.0), expected (orbitHz44100), 1.0e-3f);
    EXPECT_NEAR (peakAt (drop, finish, 48000.0), expected (orbitPeak48000), 1.0e-5f);
}

TEST (Voicing, LookupBlendsAndScalesByRate)
{
    const float drop = dropOfRow (8), finish = finishOfColumn (12);
    const float h44 = orbitHz44100[8][12], h48 = orbitHz48000[8][12];
    const float p44 = orbitPeak44100[8][12], p48 = orbitPeak48000[8][12];

    struct Case { double rate; float hz; float peak; };
    const Case cases[] = {
        { 46050.0, 0.5f * (h44 + h48), 0.5f * (p44 + p48) },  // halfway between the measured rates
        { 32000.0, h44 * 32000.0f / 44100.0f, p44 },          // under 44.1 kHz: scaled, peak not
        { 96000.0, h48 * 2.0f, p48 },                         // over 48 kHz: scaled, peak not
        { 44100.0, h44, p44 },
        { 48000.0, h48, p48 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        EXPECT_NEAR (hzAt (drop, finish, c.rate), c.hz, 1.0e-3f);
        EXPECT_NEAR (peakAt (drop, finish, c.rate), c.peak, 1.0e-6f);
    }
}

TEST (Voicing, LookupClampsToTheTableEdges)
{
    struct Case { float drop, finish; int row, column; };
    const Case cases[] = {
        { 0.1f, 0.5f, 0, 10 },  { -3.0f, 0.0f, 0, 0 },   { 1.2f, 0.5f, 13, 10 },
        { 0.95f, 1.0f, 13, 20 }, { 0.3f, 1.0f, 0, 20 },  { 0.3f, 7.0f, 0, 20 },
        { 0.7f, -0.5f, 8, 0 },
        { std::nanf (""), std::nanf (""), 0, 0 },  // never outside the table
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "drop " << c.drop << " finish " << c.finish);
        EXPECT_NEAR (hzAt (c.drop, c.finish, 44100.0), orbitHz44100[c.row][c.column], 1.0e-3f);
        EXPECT_NEAR (peakAt (c.drop, c.finish, 48000.0), orbitPeak48000[c.row][c.column], 1.0e-6f);
    }
}

TEST (Voicing, TrimsInterpolateBetweenColumns)
{
    struct Case { const float (&row)[numTrimColumns]; float amount; float db; };
    const Case cases[] = {
        { thumpTrimDb[typeHipHop], 1.0f, -1.71f },
        { thumpTrimDb[typeHipHop], 0.6f, -0.836f },
        { thumpTrimDb[typeHipHop], 0.0f, 0.0f },
        { snapTrimDb[typeAcoustic], 0.125f, -0.02f },
        { punchTrimDb, 0.25f, -0.77f },
        { punchTrimDb, 0.9f, -2.25f + (-3.68f + 2.25f) * 0.6f },
        { punchTrimDb, 1.5f, -3.68f },   // amounts clamp to 0..1
        { punchTrimDb, -1.0f, 0.0f },
        { punchTrimDb, std::nanf (""), 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (trimDb (c.row, c.amount), c.db, 1.0e-5f) << "amount " << c.amount;
}

// ---------------------------------------------------------------------------
// The generated response tables.

struct PrintedRow
{
    const float (&table)[orbitRows][orbitColumns];
    const char* name;
    int row;
    float values[orbitColumns];
};

// Reference measurements of the sub at the TYPE base rows.
const PrintedRow printedPitches[] = {
    { orbitHz44100, "orbitHz44100", 3, { 22.9f, 24.2f, 26.9f, 30.3f, 31.6f, 32.3f, 35.7f, 40.4f, 42.4f, 44.4f, 49.8f, 53.8f, 55.9f, 61.2f, 65.3f, 66.6f, 70.0f, 73.3f, 75.4f, 76.7f, 76.7f } },
    { orbitHz44100, "orbitHz44100", 8, { 25.6f, 27.6f, 30.3f, 33.6f, 35.7f, 35.7f, 36.3f, 40.4f, 45.8f, 51.1f, 53.2f, 53.8f, 58.5f, 65.3f, 69.3f, 70.7f, 71.3f, 74.0f, 76.7f, 78.1f, 78.7f } },
    { orbitHz44100, "orbitHz44100", 11, { 28.3f, 27.6f, 28.9f, 31.0f, 33.6f, 37.7f, 42.4f, 46.4f, 46.4f, 46.4f, 51.1f, 57.9f, 63.9f, 67.3f, 67.3f, 69.3f, 72.7f, 76.7f, 79.4f, 80.7f, 81.4f } },
    { orbitHz48000, "orbitHz48000", 3, { 24.9f, 27.8f, 29.3f, 29.3f, 32.2f, 35.9f, 39.6f, 40.3f, 45.4f, 50.5f, 51.3f, 57.1f, 62.3f, 63.7f, 69.6f, 73.2f, 74.7f, 77.6f, 80.6f, 82.0f, 82.8f } },
    { orbitHz48000, "orbitHz48000", 8, { 27.1f, 27.1f, 29.3f, 32.2f, 36.6f, 40.3f, 42.5f, 41.7f, 46.1f, 52.7f, 58.6f, 60.1f, 62.3f, 68.1f, 74.0f, 76.9f, 77.6f, 79.1f, 81.3f, 82.8f, 83.5f } },
    { orbitHz48000, "orbitHz48000", 11, { 30.8f, 31.5f, 31.5f, 31.5f, 34.4f, 38.1f, 43.2f, 49.1f, 51.3f, 50.5f, 54.2f, 61.5f, 68.1f, 72.5f, 72.5f, 74.0f, 78.4f, 82.0f, 85.7f, 87.2f, 87.9f } },
};

const PrintedRow printedPeaks[] = {
    { orbitPeak44100, "orbitPeak44100", 3, { 0.3159f, 0.4812f, 0.5282f, 0.3889f, 0.3159f, 0.3417f, 0.4076f, 0.3159f, 0.296f, 0.3031f, 0.2885f, 0.2524f, 0.2524f, 0.2517f, 0.2181f, 0.2181f, 0.218f, 0.2107f, 0.19f, 0.1878f, 0.1878f } },
    { orbitPeak44100, "orbitPeak44100", 8, { 0.5062f, 0.5411f, 0.493f, 0.3604f, 0.3008f, 0.2938f, 0.3202f, 0.3443f, 0.2864f, 0.2834f, 0.2402f, 0.2402f, 0.2402f, 0.2374f, 0.2046f, 0.1955f, 0.1955f, 0.1955f, 0.1953f, 0.1944f, 0.1938f } },
    { orbitPeak44100, "orbitPeak44100", 11, { 0.2929f, 0.2929f, 0.3392f, 0.4171f, 0.4333f, 0.374f, 0.2929f, 0.289f, 0.2533f, 0.2479f, 0.2479f, 0.2479f, 0.2381f, 0.1973f, 0.1961f, 0.1961f, 0.1961f, 0.1955f, 0.1918f, 0.187f, 0.1849f } },
    { orbitPeak48000, "orbitPeak48000", 3, { 0.5719f, 0.4138f, 0.3417f, 0.3525f, 0.477f, 0.3633f, 0.3386f, 0.3439f, 0.321f, 0.306f, 0.2842f, 0.2842f, 0.2467f, 0.2467f, 0.2434f, 0.2129f, 0.2129f, 0.2128f, 0.2084f, 0.1986f, 0.194f } },
    { orbitPeak48000, "orbitPeak48000", 8, { 0.3252f, 0.3321f, 0.4526f, 0.4906f, 0.4132f, 0.3252f, 0.3143f, 0.2936f, 0.307f, 0.2906f, 0.2755f, 0.2405f, 0.2405f, 0.2404f, 0.2217f, 0.1953f, 0.1953f, 0.1953f, 0.1952f, 0.1947f, 0.1943f } },
    { orbitPeak48000, "orbitPeak48000", 11, { 0.3077f, 0.3077f, 0.3077f, 0.3405f, 0.4049f, 0.3979f, 0.3077f, 0.3071f, 0.2739f, 0.2554f, 0.2554f, 0.2554f, 0.2439f, 0.2017f, 0.2017f, 0.2017f, 0.2016f, 0.1984f, 0.1899f, 0.1816f, 0.1784f } },
};

struct PrintedCorner
{
    const float (&table)[orbitRows][orbitColumns];
    const char* name;
    int row, column;
    float value;
    double rate;  // 0 for a peak
};

const PrintedCorner printedCorners[] = {
    { orbitHz44100, "orbitHz44100", 0, 0, 22.2f, 44100.0 },   { orbitHz44100, "orbitHz44100", 0, 20, 74.0f, 44100.0 },
    { orbitHz44100, "orbitHz44100", 13, 0, 26.9f, 44100.0 },  { orbitHz44100, "orbitHz44100", 13, 20, 83.4f, 44100.0 },
    { orbitHz48000, "orbitHz48000", 0, 0, 22.7f, 48000.0 },   { orbitHz48000, "orbitHz48000", 0, 20, 78.4f, 48000.0 },
    { orbitHz48000, "orbitHz48000", 13, 0, 27.8f, 48000.0 },  { orbitHz48000, "orbitHz48000", 13, 20, 89.4f, 48000.0 },
    { orbitPeak44100, "orbitPeak44100", 0, 0, 0.3815f, 0.0 }, { orbitPeak44100, "orbitPeak44100", 13, 20, 0.173f, 0.0 },
    { orbitPeak48000, "orbitPeak48000", 0, 0, 0.3529f, 0.0 }, { orbitPeak48000, "orbitPeak48000", 13, 20, 0.1578f, 0.0 },
};

// A pitch is the frequency of an FFT bin, given to 0.1 Hz: compare bin numbers.
int binOf (float hz, double rate)
{
    return static_cast<int> (std::lround (hz * corvelle::tools::orbitFftSize / rate));
}

TEST (VoicingTables, ReproduceTheReferenceRowsAndCorners)
{
    // Pitch within one bin, peak within 0.001.
    for (const auto& p : printedPitches)
        for (int k = 0; k < orbitColumns; ++k)
        {
            const double rate = &p.table == &orbitHz44100 ? 44100.0 : 48000.0;
            EXPECT_LE (std::abs (binOf (p.table[p.row][k], rate) - binOf (p.values[k], rate)), 1)
                << p.name << "[" << p.row << "][" << k << "] " << p.table[p.row][k] << " Hz for " << p.values[k];
        }
    for (const auto& p : printedPeaks)
        for (int k = 0; k < orbitColumns; ++k)
            EXPECT_NEAR (p.table[p.row][k], p.values[k], 0.001f) << p.name << "[" << p.row << "][" << k << "]";
    for (const auto& c : printedCorners)
    {
        const float v = c.table[c.row][c.column];
        if (c.rate > 0.0)
            EXPECT_LE (std::abs (binOf (v, c.rate) - binOf (c.value, c.rate)), 1) << c.name << "[" << c.row << "][" << c.column << "]";
        else
            EXPECT_NEAR (v, c.value, 0.001f) << c.name << "[" << c.row << "][" << c.column << "]";
    }
}

TEST (VoicingTables, MatchWhatTheSubEffectProducesNow)
{
    // A change to the sub effect or its measurement without regenerating the
    // table source (target corvelle_voicing_tables_update) shows up here.
    struct Table { double rate; const float (&hz)[orbitRows][orbitColumns]; const float (&peak)[orbitRows][orbitColumns]; };
    const Table tables[] = { { 44100.0, orbitHz44100, orbitPeak44100 }, { 48000.0, orbitHz48000, orbitPeak48000 } };
    for (const auto& t : tables)
        for (int r = 0; r < orbitRows; ++r)
            for (int k = 0; k < orbitColumns; ++k)
            {
                corvelle::tools::OrbitPoint point;
                ASSERT_TRUE (corvelle::tools::measureOrbit (t.rate, dropOfRow (r), finishOfColumn (k), point));
                EXPECT_NEAR (t.hz[r][k], point.hz, 0.051f) << t.rate << " row " << r << " column " << k;
                EXPECT_NEAR (t.peak[r][k], point.peak, 0.000051f) << t.rate << " row " << r << " column " << k;
            }
}

// The engine's solve for Finish: the pitch at TUNE by bisection on the table.
float solveFinish (float drop, float tune, double rate)
{
    if (hzAt (drop, 0.15f, rate) >= tune)
        return 0.15f;
    if (hzAt (drop, 1.0f, rate) <= tune)
        return 1.0f;
    float lo = 0.15f, hi = 1.0f;
    for (int i = 0; i < 24; ++i)
    {
        const float mid = 0.5f * (lo + hi);
        (hzAt (drop, mid, rate) < tune ? lo : hi) = mid;
    }
    return 0.5f * (lo + hi);
}

TEST (VoicingTables, BisectionLandsOnEveryReachableTune)
{
    const char* typeNames[] = { "Acoustic", "Hip-Hop", "Electronic" };
    std::ostringstream unreachable;
    for (const double rate : { 44100.0, 48000.0 })
        for (int type = 0; type < numTypes; ++type)
            for (const float thump : { 0.0f, defaultThump, 1.0f })
            {
                const float drop = std::clamp (orbitDrop[type] - 0.1f * (thump - 0.35f), 0.3f, 0.95f);
                const float lowest = hzAt (drop, 0.15f, rate), highest = hzAt (drop, 1.0f, rate);
                std::vector<int> missed;
                for (int tune = 40; tune <= 80; ++tune)
                {
                    const float f = solveFinish (drop, float (tune), rate);
                    const float hz = hzAt (drop, f, rate);
                    if (float (tune) > lowest && float (tune) < highest)
                        EXPECT_NEAR (hz, float (tune), 1.0f) << typeNames[type] << " THUMP " << thump << " at " << rate;
                    else
                        missed.push_back (tune);
                }
                if (! missed.empty())
                {
                    unreachable << rate << " Hz, " << typeNames[type] << ", THUMP " << thump << " (Drop " << drop
                                << ", sub " << lowest << ".." << highest << " Hz): TUNE";
                    for (int t : missed)
                        unreachable << " " << t;
                    unreachable << "\n";
                }
            }
    // Not a failure: the sub's range ends where the effect's does.
    std::cout << "TUNE values out of the sub's reach:\n" << unreachable.str();
}

} // namespace

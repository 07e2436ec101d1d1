/*
 * Checks a voicing library from two sides: the lookups that read its pitch and peak tables, and
 * the tables themselves. The Voicing tests drive orbitLookup through two thin wrappers and compare
 * results with table entries or hand-made blends of them, so they would still pass if the stored
 * numbers were wrong. The VoicingTables tests close that gap by measuring the sub effect afresh
 * and comparing it with the references and the stored entries. The last one works backwards, from
 * a wanted pitch to a Finish value and through the lookup again.
 */
#include "engine/Voicing.h"

#include "tools/voicing_tables/OrbitMeasure.h"
#include "tools/voicing_tables/ReferenceValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <vector>

namespace
{

using namespace kolt::voicing;

// The lookup returns both results through reference arguments. This wrapper keeps the pitch and
// drops the peak, so that a check fits in one expression.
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

// Turns a table index back into the control value it stands for. The edge cases below show the
// spacing: row 0 is Drop 0.3 and row 8 is 0.7, so a row is 0.05, and column 10 is Finish 0.5,
// which makes a column 0.05 too.
float dropOfRow (int r) { return orbitDropMin + orbitDropStep * float (r); }
float finishOfColumn (int k) { return orbitFinishStep * float (k); }

TEST (Voicing, LookupAtGridPointsReadsTheTables)
{
    // Row 0, column 10 at 44.1 kHz.
    EXPECT_FLOAT_EQ (hzAt (0.3f, 0.5f, 44100.0), 46.4f);
    EXPECT_FLOAT_EQ (peakAt (0.3f, 0.5f, 44100.0), 0.2941f);

    // The first and last index of each axis are included because a grid point on the far edge has
    // no neighbour beyond it to interpolate towards.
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
    // The point sits at Drop 0.625 and Finish 0.4625, half a row and a quarter of a column past
    // the grid point. The two fractions differ so that a lookup that swapped its axes would give
    // another result.
    const int r = 6, k = 9;
    const float drop = dropOfRow (r) + 0.5f * orbitDropStep;
    const float finish = finishOfColumn (k) + 0.25f * orbitFinishStep;
    // Taking the table as a reference to a two-dimensional array keeps its column count, which
    // t[r][k] needs to find a row.
    auto expected = [&] (const float (&t)[orbitRows][orbitColumns])
    {
        const float top = t[r][k] + (t[r][k + 1] - t[r][k]) * 0.25f;
        const float bottom = t[r + 1][k] + (t[r + 1][k + 1] - t[r + 1][k]) * 0.25f;
        return 0.5f * (top + bottom);
    };
    EXPECT_NEAR (hzAt (drop, finish, 44100.0), expected (orbitHz44100), 1.0e-3f);
    EXPECT_NEAR (peakAt (drop, finish, 48000.0), expected (orbitPeak48000), 1.0e-5f);
}

TEST (Voicing, LookupBlendsAndScalesByRate)
{
    // A grid point leaves nothing to interpolate in Drop or Finish, so only the sample rate can
    // move the result away from the entries.
    const float drop = dropOfRow (8), finish = finishOfColumn (12);
    const float h44 = orbitHz44100[8][12], h48 = orbitHz48000[8][12];
    const float p44 = orbitPeak44100[8][12], p48 = orbitPeak48000[8][12];

    struct Case
    {
        double rate;
        float hz;
        float peak;
    };
    // Between the measured rates both values are blended: 46050 is 1950 from either one, hence the
    // equal weights. Outside them the nearer table is used and its pitch is multiplied by the
    // ratio of the rates, 96000 / 48000 = 2 for the third case.
    const Case cases[] = {
        { 46050.0, 0.5f * (h44 + h48), 0.5f * (p44 + p48) },  // halfway between the measured rates
        { 32000.0, h44 * 32000.0f / 44100.0f, p44 },  // under 44.1 kHz: scaled, peak not
        { 96000.0, h48 * 2.0f, p48 },  // over 48 kHz: scaled, peak not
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
    struct Case
    {
        float drop, finish;
        int row, column;
    };
    // Each input is paired with the entry it must land on. Drop 0.1 lies below the first row and
    // gives row 0, 1.2 lies above the last and gives row 13, and Finish 7 gives column 20. NaN
    // must end at index 0 on both axes, since it compares false with every bound.
    const Case cases[] = {
        { 0.1f, 0.5f, 0, 10 },
        { -3.0f, 0.0f, 0, 0 },
        { 1.2f, 0.5f, 13, 10 },
        { 0.95f, 1.0f, 13, 20 },
        { 0.3f, 1.0f, 0, 20 },
        { 0.3f, 7.0f, 0, 20 },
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
    struct Case
    {
        // A reference to an array of fixed length, so the case points at the real table row and
        // carries its column count with it.
        const float (&row)[numTrimColumns];
        float amount;
        float db;
    };
    // The 0.9 case shows the arithmetic: it lies (0.9 - 0.75) / 0.25 = 0.6 of the way from the
    // fourth column to the last, which gives -2.25 - 1.43 * 0.6 = -3.108 dB. NaN counts as amount
    // 0.
    const Case cases[] = {
        { thumpTrimDb[typeHipHop], 1.0f, -1.71f },
        { thumpTrimDb[typeHipHop], 0.6f, -0.836f },
        { thumpTrimDb[typeHipHop], 0.0f, 0.0f },
        { snapTrimDb[typeAcoustic], 0.125f, -0.02f },
        { punchTrimDb, 0.25f, -0.77f },
        { punchTrimDb, 0.9f, -2.25f + (-3.68f + 2.25f) * 0.6f },
        { punchTrimDb, 1.5f, -3.68f },  // amounts clamp to 0..1
        { punchTrimDb, -1.0f, 0.0f },
        { punchTrimDb, std::nanf (""), 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (trimDb (c.row, c.amount), c.db, 1.0e-5f) << "amount " << c.amount;
}

// ---------------------------------------------------------------------------
// The generated response tables.

using corvelle::tools::OrbitTable;

// Returns the table itself, not a copy, with its dimensions intact. The last enumerator leaves the
// switch through break, so that the function ends in a return on every path.
const float (&tableOf (OrbitTable t))[orbitRows][orbitColumns]
{
    switch (t)
    {
        case OrbitTable::hz44100:
            return orbitHz44100;
        case OrbitTable::hz48000:
            return orbitHz48000;
        case OrbitTable::peak44100:
            return orbitPeak44100;
        case OrbitTable::peak48000:
            break;
    }
    return orbitPeak48000;
}

const char* nameOf (OrbitTable t)
{
    switch (t)
    {
        case OrbitTable::hz44100:
            return "orbitHz44100";
        case OrbitTable::hz48000:
            return "orbitHz48000";
        case OrbitTable::peak44100:
            return "orbitPeak44100";
        case OrbitTable::peak48000:
            break;
    }
    return "orbitPeak48000";
}

// A pitch is the frequency of an FFT bin, given to 0.1 Hz: compare bin numbers.
int binOf (float hz, double rate)
{
    return static_cast<int> (std::lround (hz * corvelle::tools::orbitFftSize / rate));
}

// Pitch within one FFT bin, peak within 0.001.
void expectMeasurementAgrees (OrbitTable t, int row, int column, float reference)
{
    // measureOrbit fills this in. When it reports failure, the ASSERT returns from this helper
    // only, so the loops that call it go on to the next point.
    corvelle::tools::OrbitPoint point;
    ASSERT_TRUE (corvelle::tools::measureOrbit (corvelle::tools::rateOf (t), dropOfRow (row), finishOfColumn (column), point));
    const auto where = testing::Message() << nameOf (t) << "[" << row << "][" << column << "]";
    // One measurement carries both pitch and peak, and the kind of table decides which of them is
    // compared.
    if (corvelle::tools::isPitch (t))
        EXPECT_LE (std::abs (binOf (point.hz, corvelle::tools::rateOf (t)) - binOf (reference, corvelle::tools::rateOf (t))), 1)
            << where << " measured " << point.hz << " Hz for " << reference;
    else
        EXPECT_NEAR (point.peak, reference, 0.001f) << where;
}

// Compares references with fresh measurements and leaves the stored tables out. A failure here
// therefore points at the effect or the way it is measured, not at the table source.
TEST (VoicingTables, MeasurementReproducesTheReferenceRowsAndCorners)
{
    for (const auto& r : corvelle::tools::referenceRows)
        for (int k = 0; k < orbitColumns; ++k)
            expectMeasurementAgrees (r.table, r.row, k, r.values[k]);
    for (const auto& p : corvelle::tools::referencePoints)
        expectMeasurementAgrees (p.table, p.row, p.column, p.value);
}

TEST (VoicingTables, HoldTheReferencesAndWhatTheSubEffectProducesNow)
{
    // The reference points stand as given; every other point is the current
    // measurement, so a change to the sub effect or its measurement without
    // regenerating the table source (target corvelle_voicing_tables_update)
    // shows up here.
    struct Pair
    {
        // The two tables of a pair share one sample rate, so a single measurement per grid point
        // serves both.
        OrbitTable hz, peak;
    };
    for (const Pair pair : { Pair { OrbitTable::hz44100, OrbitTable::peak44100 }, Pair { OrbitTable::hz48000, OrbitTable::peak48000 } })
        for (int r = 0; r < orbitRows; ++r)
            for (int k = 0; k < orbitColumns; ++k)
            {
                corvelle::tools::OrbitPoint point;
                ASSERT_TRUE (corvelle::tools::measureOrbit (corvelle::tools::rateOf (pair.hz), dropOfRow (r), finishOfColumn (k), point));
                for (const OrbitTable t : { pair.hz, pair.peak })
                {
                    float reference = 0.0f;
                    const float value = tableOf (t)[r][k];
                    // References must match exactly. Other entries are rounded, so they may be off
                    // by half of their last digit plus a little slack: an entry of 46.4 Hz accepts
                    // about 46.349 to 46.451, and peaks are held to half of 0.0001 in the same
                    // way.
                    if (corvelle::tools::referenceValue (t, r, k, reference))
                        EXPECT_EQ (value, reference) << nameOf (t) << " row " << r << " column " << k;
                    else if (corvelle::tools::isPitch (t))
                        EXPECT_NEAR (value, point.hz, 0.051f) << nameOf (t) << " row " << r << " column " << k;
                    else
                        EXPECT_NEAR (value, point.peak, 0.000051f) << nameOf (t) << " row " << r << " column " << k;
                }
            }
}

TEST (VoicingTables, BisectionLandsOnEveryReachableTune)
{
    // Indexed by the type number and used only in messages, so it needs one name for each type.
    const char* typeNames[] = { "Acoustic", "Hip-Hop", "Electronic" };
    std::ostringstream unreachable;
    for (const double rate : { 44100.0, 48000.0 })
        for (int type = 0; type < numTypes; ++type)
            for (const float thump : { 0.0f, defaultThump, 1.0f })
            {
                const float drop = subDrop (type, thump);
                // The pitches at both ends of the Finish range bound what can be reached. Calling
                // them lowest and highest relies on pitch rising with Finish.
                const float lowest = hzAt (drop, tuneFinishMin, rate), highest = hzAt (drop, tuneFinishMax, rate);
                std::vector<int> missed;
                for (int tune = 40; tune <= 80; ++tune)
                {
                    const auto where = testing::Message() << typeNames[type] << " THUMP " << thump << " TUNE " << tune << " at " << rate;
                    const float f = finishForTune (drop, float (tune), rate);
                    const float hz = hzAt (drop, f, rate);
                    // Both comparisons are strict: a TUNE equal to an end pitch takes the other
                    // branch, where the exact end of the Finish range is expected.
                    if (float (tune) > lowest && float (tune) < highest)
                    {
                        // The found Finish goes back through the lookup, so this checks the
                        // resulting pitch and not the Finish value itself.
                        EXPECT_NEAR (hz, float (tune), 0.01f) << where;
                    }
                    else
                    {
                        // Out of reach: the end of the range nearest to TUNE.
                        EXPECT_EQ (f, float (tune) <= lowest ? tuneFinishMin : tuneFinishMax) << where;
                        missed.push_back (tune);
                    }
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
    std::cout << "TUNE values out of the sub's reach:\n"
              << unreachable.str();
}

}  // namespace

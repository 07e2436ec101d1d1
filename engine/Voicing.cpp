/*
 * Turns voicing controls into numbers by interpolating fixed tables. A drop and a finish are
 * placed on a grid once, and that position reads the pitch and peak tables measured at 44.1 and 48
 * kHz, which are then blended or scaled to the actual rate. The inverse question, which finish
 * gives a wanted pitch, is answered by searching over that same lookup, so both directions agree.
 */
#include "engine/Voicing.h"

#include <algorithm>
#include <cmath>

namespace kolt::voicing
{

namespace
{
// Clamps to 0..1 and maps NaN to 0, so that no input can index outside a table.
float unit (float x) noexcept
{
    return x > 0.0f ? std::min (x, 1.0f) : 0.0f;
}
}  // namespace

float trimDb (const float (&row)[numTrimColumns], float amount) noexcept
{
    const float x = unit (amount) * 4.0f;
    // The cap at 3 keeps i + 1 inside the row: amount 0.6 gives x = 2.4 and a point 0.4 of the way
    // from row[2] to row[3], while amount 1 gives i = 3 with fraction 1, exactly row[4].
    const int i = std::min (3, static_cast<int> (std::floor (x)));
    return row[i] + (row[i + 1] - row[i]) * (x - static_cast<float> (i));
}

namespace
{
struct GridPoint
{
    int row, column;
    float fx, fy;
};

GridPoint gridPoint (float drop, float finish) noexcept
{
    GridPoint g;
    const float x = unit ((drop - orbitDropMin) / 0.65f) * 13.0f;
    // Stopping one row short of the last leaves a row + 1 for bilinear to read; the columns below
    // follow the same rule.
    g.row = std::min (static_cast<int> (std::floor (x)), orbitRows - 2);
    g.fx = x - static_cast<float> (g.row);
    const float y = unit (finish) * 20.0f;
    g.column = std::min (static_cast<int> (std::floor (y)), orbitColumns - 2);
    g.fy = y - static_cast<float> (g.column);
    return g;
}

float lerp (float a, float b, float u) noexcept
{
    return a + (b - a) * u;
}

float bilinear (const float (&table)[orbitRows][orbitColumns], const GridPoint& g) noexcept
{
    const float* r0 = table[g.row];
    const float* r1 = table[g.row + 1];
    return lerp (lerp (r0[g.column], r0[g.column + 1], g.fy), lerp (r1[g.column], r1[g.column + 1], g.fy), g.fx);
}
}  // namespace

void orbitLookup (float drop, float finish, double rate, float& hz, float& peak) noexcept
{
    const GridPoint g = gridPoint (drop, finish);
    // Zero up to 44.1 kHz and one from 48 kHz, so the peak holds its nearest table's value outside
    // that span, whereas the pitch goes on scaling with the rate: at 96 kHz it is twice h48.
    const float m = static_cast<float> (std::clamp ((rate - 44100.0) / 3900.0, 0.0, 1.0));

    const float h44 = bilinear (orbitHz44100, g);
    if (rate < 44100.0)
    {
        hz = static_cast<float> (h44 * rate / 44100.0);
    }
    else
    {
        const float h48 = bilinear (orbitHz48000, g);
        hz = rate > 48000.0 ? static_cast<float> (h48 * rate / 48000.0) : h44 + (h48 - h44) * m;
    }

    const float p44 = bilinear (orbitPeak44100, g);
    const float p48 = bilinear (orbitPeak48000, g);
    peak = p44 + (p48 - p44) * m;
}

float subDrop (int type, float thump) noexcept
{
    return std::clamp (orbitDrop[type] - orbitDropPerThump * (thump - defaultThump), orbitDropMin, orbitDropMax);
}

float finishForTune (float drop, float tuneHz, double rate) noexcept
{
    const auto pitchAt = [drop, rate] (float finish)
    {
        float hz = 0.0f, peak = 0.0f;
        orbitLookup (drop, finish, rate, hz, peak);
        return hz;
    };

    if (pitchAt (tuneFinishMin) >= tuneHz)
        return tuneFinishMin;
    if (pitchAt (tuneFinishMax) <= tuneHz)
        return tuneFinishMax;

    // From here the pitch at lo is below tuneHz and the pitch at hi is not, and each halving keeps
    // it so.
    float lo = tuneFinishMin, hi = tuneFinishMax;
    for (int i = 0; i < tuneBisectionSteps; ++i)
    {
        const float mid = (lo + hi) / 2.0f;
        if (pitchAt (mid) < tuneHz)
            lo = mid;
        else
            hi = mid;
    }
    return (lo + hi) / 2.0f;
}

}  // namespace kolt::voicing

#pragma once

// The reference measurements of the sub that the response tables carry as they
// stand: the rows of the three TYPE base Drops, the corners and the point the
// lookup is anchored on. The generator measures every other grid point; the
// tests check that its measurement agrees with these (pitch within one FFT bin,
// peak within 0.001), so a wrong measurement cannot fill the rest of the tables.

namespace corvelle::tools
{

enum class OrbitTable
{
    hz44100,
    hz48000,
    peak44100,
    peak48000
};

inline constexpr bool isPitch (OrbitTable t) { return t == OrbitTable::hz44100 || t == OrbitTable::hz48000; }
inline constexpr double rateOf (OrbitTable t)
{
    return t == OrbitTable::hz44100 || t == OrbitTable::peak44100 ? 44100.0 : 48000.0;
}

struct ReferenceRow
{
    OrbitTable table;
    int row;
    float values[21];
};

struct ReferencePoint
{
    OrbitTable table;
    int row, column;
    float value;
};

inline constexpr ReferenceRow referenceRows[] = {
    { OrbitTable::hz44100, 3, { 22.9f, 24.2f, 26.9f, 30.3f, 31.6f, 32.3f, 35.7f, 40.4f, 42.4f, 44.4f, 49.8f, 53.8f, 55.9f, 61.2f, 65.3f, 66.6f, 70.0f, 73.3f, 75.4f, 76.7f, 76.7f } },
    { OrbitTable::hz44100, 8, { 25.6f, 27.6f, 30.3f, 33.6f, 35.7f, 35.7f, 36.3f, 40.4f, 45.8f, 51.1f, 53.2f, 53.8f, 58.5f, 65.3f, 69.3f, 70.7f, 71.3f, 74.0f, 76.7f, 78.1f, 78.7f } },
    { OrbitTable::hz44100, 11, { 28.3f, 27.6f, 28.9f, 31.0f, 33.6f, 37.7f, 42.4f, 46.4f, 46.4f, 46.4f, 51.1f, 57.9f, 63.9f, 67.3f, 67.3f, 69.3f, 72.7f, 76.7f, 79.4f, 80.7f, 81.4f } },
    { OrbitTable::hz48000, 3, { 24.9f, 27.8f, 29.3f, 29.3f, 32.2f, 35.9f, 39.6f, 40.3f, 45.4f, 50.5f, 51.3f, 57.1f, 62.3f, 63.7f, 69.6f, 73.2f, 74.7f, 77.6f, 80.6f, 82.0f, 82.8f } },
    { OrbitTable::hz48000, 8, { 27.1f, 27.1f, 29.3f, 32.2f, 36.6f, 40.3f, 42.5f, 41.7f, 46.1f, 52.7f, 58.6f, 60.1f, 62.3f, 68.1f, 74.0f, 76.9f, 77.6f, 79.1f, 81.3f, 82.8f, 83.5f } },
    { OrbitTable::hz48000, 11, { 30.8f, 31.5f, 31.5f, 31.5f, 34.4f, 38.1f, 43.2f, 49.1f, 51.3f, 50.5f, 54.2f, 61.5f, 68.1f, 72.5f, 72.5f, 74.0f, 78.4f, 82.0f, 85.7f, 87.2f, 87.9f } },
    { OrbitTable::peak44100, 3, { 0.3159f, 0.4812f, 0.5282f, 0.3889f, 0.3159f, 0.3417f, 0.4076f, 0.3159f, 0.296f, 0.3031f, 0.2885f, 0.2524f, 0.2524f, 0.2517f, 0.2181f, 0.2181f, 0.218f, 0.2107f, 0.19f, 0.1878f, 0.1878f } },
    { OrbitTable::peak44100, 8, { 0.5062f, 0.5411f, 0.493f, 0.3604f, 0.3008f, 0.2938f, 0.3202f, 0.3443f, 0.2864f, 0.2834f, 0.2402f, 0.2402f, 0.2402f, 0.2374f, 0.2046f, 0.1955f, 0.1955f, 0.1955f, 0.1953f, 0.1944f, 0.1938f } },
    { OrbitTable::peak44100, 11, { 0.2929f, 0.2929f, 0.3392f, 0.4171f, 0.4333f, 0.374f, 0.2929f, 0.289f, 0.2533f, 0.2479f, 0.2479f, 0.2479f, 0.2381f, 0.1973f, 0.1961f, 0.1961f, 0.1961f, 0.1955f, 0.1918f, 0.187f, 0.1849f } },
    { OrbitTable::peak48000, 3, { 0.5719f, 0.4138f, 0.3417f, 0.3525f, 0.477f, 0.3633f, 0.3386f, 0.3439f, 0.321f, 0.306f, 0.2842f, 0.2842f, 0.2467f, 0.2467f, 0.2434f, 0.2129f, 0.2129f, 0.2128f, 0.2084f, 0.1986f, 0.194f } },
    { OrbitTable::peak48000, 8, { 0.3252f, 0.3321f, 0.4526f, 0.4906f, 0.4132f, 0.3252f, 0.3143f, 0.2936f, 0.307f, 0.2906f, 0.2755f, 0.2405f, 0.2405f, 0.2404f, 0.2217f, 0.1953f, 0.1953f, 0.1953f, 0.1952f, 0.1947f, 0.1943f } },
    { OrbitTable::peak48000, 11, { 0.3077f, 0.3077f, 0.3077f, 0.3405f, 0.4049f, 0.3979f, 0.3077f, 0.3071f, 0.2739f, 0.2554f, 0.2554f, 0.2554f, 0.2439f, 0.2017f, 0.2017f, 0.2017f, 0.2016f, 0.1984f, 0.1899f, 0.1816f, 0.1784f } },
};

inline constexpr ReferencePoint referencePoints[] = {
    { OrbitTable::hz44100, 0, 0, 22.2f },
    { OrbitTable::hz44100, 0, 20, 74.0f },
    { OrbitTable::hz44100, 13, 0, 26.9f },
    { OrbitTable::hz44100, 13, 20, 83.4f },
    { OrbitTable::hz48000, 0, 0, 22.7f },
    { OrbitTable::hz48000, 0, 20, 78.4f },
    { OrbitTable::hz48000, 13, 0, 27.8f },
    { OrbitTable::hz48000, 13, 20, 89.4f },
    { OrbitTable::peak44100, 0, 0, 0.3815f },
    { OrbitTable::peak44100, 13, 20, 0.173f },
    { OrbitTable::peak48000, 0, 0, 0.3529f },
    { OrbitTable::peak48000, 13, 20, 0.1578f },
    // The point the lookup is anchored on: Drop 0.3, Finish 0.5 at 44.1 kHz.
    { OrbitTable::hz44100, 0, 10, 46.4f },
    { OrbitTable::peak44100, 0, 10, 0.2941f },
};

// The reference value of a grid point, if it has one.
inline bool referenceValue (OrbitTable table, int row, int column, float& value)
{
    for (const auto& p : referencePoints)
        if (p.table == table && p.row == row && p.column == column)
        {
            value = p.value;
            return true;
        }
    for (const auto& r : referenceRows)
        if (r.table == table && r.row == row)
        {
            value = r.values[column];
            return true;
        }
    return false;
}

}  // namespace corvelle::tools

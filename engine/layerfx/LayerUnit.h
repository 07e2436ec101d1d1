#pragma once

// What the three effect units share: the members of the VST2-style interface
// that only differ in the unit's names and parameter list, and the dither that
// seeds, replaces near-silent input and decorrelates the float output of every
// unit the same way.

#include "engine/layerfx/AudioEffectX.h"
#include "engine/layerfx/LayerFx.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <type_traits>

namespace brennmark::layerfx::detail
{

class LayerUnit : public AudioEffectX
{
public:
    explicit LayerUnit (HostCallback hostCallback);

    int getPlugCategory() override { return 1; }
    bool getVendorString (char* text) override;
    int getVendorVersion() override { return 1000; }
    void getProgramName (char* text) override;
    void setProgramName (char* text) override;
    // A calloc'd block of the parameter values; the caller frees it.
    int getChunk (void** data, bool isPreset) override;
    // Values are clamped to 0..1. A block shorter than the parameter list, or
    // none, changes nothing.
    int setChunk (void* data, int byteSize, bool isPreset) override;
    int canDo (char* text) override;

    char programName[25] = {};
    std::set<std::string> capabilities;
};

// Copies at most `limit` characters, zero-fills the rest and puts a NUL at `limit`.
void copyText (char* text, const char* source, int limit);

// A parameter value formatted with "%.2f", cut to 8 characters.
void writeParameterValue (char* text, double value);

// A fresh dither state: the 32-bit negation of a non-zero draw.
std::uint32_t drawDitherState();

inline void stepDither (std::uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
}

// Input this close to zero is replaced by a tiny noise floor, which keeps the
// units' recursions out of subnormal numbers.
inline double replaceNearSilence (double sample, std::uint32_t state)
{
    return std::fabs (sample) < 1.18e-23 ? static_cast<double> (state) * 1.18e-17 : sample;
}

// The exponent frexpf gives for the sample as a float, read from its bits
// (library calls here cost more than the rest of a unit's frame): 0 for zero,
// infinities and NaN; subnormals are scaled into the normal range first.
inline int ditherExponent (double sample)
{
    auto x = static_cast<float> (sample);
    std::uint32_t bits = 0;
    std::memcpy (&bits, &x, sizeof bits);
    std::uint32_t magnitude = bits & 0x7fffffffu;
    if (magnitude >= 0x7f800000u || magnitude == 0)
        return 0;
    int exponent = 0;
    if (magnitude < 0x00800000u)
    {
        x *= 33554432.0f;  // 2^25
        std::memcpy (&bits, &x, sizeof bits);
        magnitude = bits & 0x7fffffffu;
        exponent = -25;
    }
    return exponent + static_cast<int> (magnitude >> 23) - 126;
}

// 2^n for n in -1022..1023, exactly, built from its bits.
inline double powerOfTwo (int n)
{
    const auto bits = static_cast<std::uint64_t> (n + 1023) << 52;
    double value = 0.0;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

// Adds noise at the size of the float's last bit, with a state already stepped.
inline double addDither (double sample, std::uint32_t state, int exponent)
{
    const long double noise = (static_cast<long double> (state) - 2147483647.0L) * 5.5e-36L
                              * static_cast<long double> (powerOfTwo (exponent + 62));
    return static_cast<double> (static_cast<long double> (sample) + noise);
}

// The last step of every frame: both dither states move on once, and float
// output also carries the dither of its stepped state.
template <typename Sample>
inline void writeDithered (Sample& outL, Sample& outR, double yL, double yR, std::uint32_t& stateL, std::uint32_t& stateR)
{
    if constexpr (std::is_same_v<Sample, float>)
    {
        const int exponentL = ditherExponent (yL);
        const int exponentR = ditherExponent (yR);
        stepDither (stateL);
        stepDither (stateR);
        yL = addDither (yL, stateL, exponentL);
        yR = addDither (yR, stateR, exponentR);
    }
    else
    {
        stepDither (stateL);
        stepDither (stateR);
    }

    outL = static_cast<Sample> (yL);
    outR = static_cast<Sample> (yR);
}

// The base of each unit, which names itself as Unit. Unit supplies effectName,
// productString, parameterCount, parameterNames, parameterLabels, the float
// array `parameters` and `template <typename Sample> void run (Sample** inputs,
// Sample** outputs, int frames)`; it hides displayValue where it shows a
// parameter other than as stored. Indices outside the list are ignored.
template <class Unit>
class LayerUnitOf : public LayerUnit
{
public:
    explicit LayerUnitOf (HostCallback hostCallback) : LayerUnit (hostCallback)
    {
        numParams = Unit::parameterCount;
        xorStateL = drawDitherState();
        xorStateR = drawDitherState();
    }

    void processReplacing (float** inputs, float** outputs, int frames) override
    {
        unit().run (inputs, outputs, frames);
    }

    void processDoubleReplacing (double** inputs, double** outputs, int frames) override
    {
        unit().run (inputs, outputs, frames);
    }

    void setParameter (int index, float value) override
    {
        if (known (index))
            unit().parameters[static_cast<std::size_t> (index)] = value;
    }

    float getParameter (int index) override
    {
        return known (index) ? unit().parameters[static_cast<std::size_t> (index)] : 0.0f;
    }

    void getParameterName (int index, char* text) override
    {
        if (known (index))
            copyText (text, Unit::parameterNames[index], 8);
    }

    void getParameterDisplay (int index, char* text) override
    {
        if (known (index))
            writeParameterValue (text, Unit::displayValue (index, unit().parameters[static_cast<std::size_t> (index)]));
    }

    void getParameterLabel (int index, char* text) override
    {
        if (known (index))
            copyText (text, Unit::parameterLabels[index], 8);
    }

    bool getEffectName (char* text) override
    {
        copyText (text, Unit::effectName, 64);
        return true;
    }

    bool getProductString (char* text) override
    {
        copyText (text, Unit::productString, 64);
        return true;
    }

    std::uint32_t xorStateL = 0;
    std::uint32_t xorStateR = 0;

protected:
    static double displayValue (int, double value) { return value; }

private:
    static bool known (int index) { return index >= 0 && index < Unit::parameterCount; }

    Unit& unit() { return static_cast<Unit&> (*this); }
};

}  // namespace brennmark::layerfx::detail

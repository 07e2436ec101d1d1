#pragma once

// What the three effect units share: the program name and capability texts of
// the VST2-style interface, and the dither that seeds, replaces near-silent
// input and decorrelates the float output of every unit the same way.

#include "engine/layerfx/AudioEffectX.h"
#include "engine/layerfx/LayerFx.h"

#include <cmath>
#include <cstdint>
#include <set>
#include <string>

namespace brennmark::layerfx::detail {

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

inline int ditherExponent (double sample)
{
    int exponent = 0;
    std::frexp (static_cast<float> (sample), &exponent);
    return exponent;
}

// Adds noise at the size of the float's last bit, with a state already stepped.
inline double addDither (double sample, std::uint32_t state, int exponent)
{
    const long double noise = (static_cast<long double> (state) - 2147483647.0L) * 5.5e-36L
                              * std::ldexp (1.0L, exponent + 62);
    return static_cast<double> (static_cast<long double> (sample) + noise);
}

} // namespace brennmark::layerfx::detail

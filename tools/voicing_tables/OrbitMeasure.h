#pragma once

// Measures the sub the engine's THUMP layer gets from its "ZivizOrid" effect
// for one Drop and Finish: the effect configured and triggered as the engine
// does it, its output through the engine's sub filters, the peak of that and
// the pitch of the strongest FFT bin.

namespace corvelle::tools
{

struct OrbitPoint
{
    float hz = 0.0f;  // frequency of the strongest bin of the Hann-windowed FFT
    float peak = 0.0f;  // largest absolute output sample
};

inline constexpr int orbitFftOrder = 16;
inline constexpr int orbitFftSize = 1 << orbitFftOrder;

// False when the effect is not registered.
bool measureOrbit (double rate, float drop, float finish, OrbitPoint& result);

}  // namespace corvelle::tools

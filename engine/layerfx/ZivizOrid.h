#pragma once

// A trigger-driven low oscillator: an input sample well above the current rate
// sets a new rate, the phase runs at that rate while it decays, and a leaking
// sum of the phase's cosine forms a falling sub tone mixed over the input.

#include "engine/layerfx/LayerUnit.h"

#include <array>

namespace brennmark::layerfx::fx_ZivizOrid
{

class ZivizOrid : public detail::LayerUnitOf<ZivizOrid>
{
public:
    static constexpr const char* effectName = "ZivizOrid";
    static constexpr const char* productString = "Brennmark ZivizOrid";
    static constexpr int parameterCount = 6;
    enum Parameter
    {
        drop,
        shape,
        start,
        finish,
        thresh,
        dryWet
    };
    static constexpr const char* parameterNames[parameterCount] = { "Drop", "Shape", "Start", "Finish", "Thresh", "Dry/Wet" };
    static constexpr const char* parameterLabels[parameterCount] = { "", "", "", "", "", "" };

    explicit ZivizOrid (HostCallback hostCallback);

    double tone = 0.0;
    double phase = 0.0;  // radians, kept below 10000 pi
    double rate = 0.0;  // phase advance per frame
    std::array<float, parameterCount> parameters { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f };

private:
    friend LayerUnitOf;

    template <typename Sample>
    void run (Sample** inputs, Sample** outputs, int frames);
};

AudioEffect* createEffectInstance (HostCallback hostCallback);

}  // namespace brennmark::layerfx::fx_ZivizOrid

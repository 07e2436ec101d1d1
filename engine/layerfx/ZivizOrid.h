#pragma once

// A trigger-driven low oscillator: an input sample well above the current rate
// sets a new rate, the phase runs at that rate while it decays, and a leaking
// sum of the phase's cosine forms a falling sub tone mixed over the input.

#include "engine/layerfx/LayerUnit.h"

#include <array>
#include <cstdint>

namespace brennmark::layerfx::fx_ZivizOrid {

class ZivizOrid : public detail::LayerUnit
{
public:
    static constexpr const char* effectName = "ZivizOrid";
    static constexpr int parameterCount = 6;
    enum Parameter { drop, shape, start, finish, thresh, dryWet };

    explicit ZivizOrid (HostCallback hostCallback);

    void processReplacing (float** inputs, float** outputs, int frames) override;
    void processDoubleReplacing (double** inputs, double** outputs, int frames) override;
    void setParameter (int index, float value) override;
    float getParameter (int index) override;
    void getParameterName (int index, char* text) override;
    void getParameterDisplay (int index, char* text) override;
    void getParameterLabel (int index, char* text) override;
    bool getEffectName (char* text) override;
    bool getProductString (char* text) override;

    std::uint32_t xorStateL = 0;
    std::uint32_t xorStateR = 0;
    double tone = 0.0;
    double phase = 0.0; // radians, kept below 10000 pi
    double rate = 0.0;  // phase advance per frame
    std::array<float, parameterCount> parameters { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f };

private:
    template <typename Sample>
    void run (Sample** inputs, Sample** outputs, int frames);
};

AudioEffect* createEffectInstance (HostCallback hostCallback);

} // namespace brennmark::layerfx::fx_ZivizOrid

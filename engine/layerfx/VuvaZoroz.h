#pragma once

// A random-walk noise source: every frame one randomly chosen cell of a table
// is replaced by the previous draw and a running sum follows; a larger table
// moves the sum more slowly and so gives darker noise. A cascade of short
// averaging stages darkens it further.

#include "engine/layerfx/LayerUnit.h"

#include <array>

namespace brennmark::layerfx::fx_VuvaZoroz
{

class VuvaZoroz : public detail::LayerUnitOf<VuvaZoroz>
{
public:
    static constexpr const char* effectName = "VuvaZoroz";
    static constexpr const char* productString = "Brennmark VuvaZoroz";
    static constexpr int parameterCount = 4;
    static constexpr int maxCells = 8192;
    static constexpr int stages = 11;
    enum Parameter
    {
        freq,
        dark,
        output,
        dryWet
    };
    static constexpr const char* parameterNames[parameterCount] = { "Freq", "Dark", "Output", "Dry/Wet" };
    static constexpr const char* parameterLabels[parameterCount] = { "", "", "", "" };

    explicit VuvaZoroz (HostCallback hostCallback);

    using History = std::array<std::array<double, stages>, stages>;  // [tap][stage]

    std::array<double, maxCells + 1> cellsL;
    History historyL {};
    double lastDrawL = 0.0;
    double walkL = 0.5;
    std::array<double, maxCells + 1> cellsR;
    History historyR {};
    double lastDrawR = 0.0;
    double walkR = 0.5;
    int cellCount = 1;
    std::array<double, stages> tapWeight {};
    std::array<float, parameterCount> parameters { 0.5f, 1.0f, 1.0f, 1.0f };

private:
    friend LayerUnitOf;

    template <typename Sample>
    void run (Sample** inputs, Sample** outputs, int frames);
};

AudioEffect* createEffectInstance (HostCallback hostCallback);

}  // namespace brennmark::layerfx::fx_VuvaZoroz

#pragma once

// A random-walk noise source: every frame one randomly chosen cell of a table
// is replaced by the previous draw and a running sum follows; a larger table
// moves the sum more slowly and so gives darker noise. A cascade of short
// averaging stages darkens it further.

#include "engine/layerfx/LayerUnit.h"

#include <array>
#include <cstdint>

namespace brennmark::layerfx::fx_VuvaZoroz {

class VuvaZoroz : public detail::LayerUnit
{
public:
    static constexpr const char* effectName = "VuvaZoroz";
    static constexpr int parameterCount = 4;
    static constexpr int maxCells = 8192;
    static constexpr int stages = 11;
    enum Parameter { freq, dark, output, dryWet };

    explicit VuvaZoroz (HostCallback hostCallback);

    void processReplacing (float** inputs, float** outputs, int frames) override;
    void processDoubleReplacing (double** inputs, double** outputs, int frames) override;
    void setParameter (int index, float value) override;
    float getParameter (int index) override;
    void getParameterName (int index, char* text) override;
    void getParameterDisplay (int index, char* text) override;
    void getParameterLabel (int index, char* text) override;
    bool getEffectName (char* text) override;
    bool getProductString (char* text) override;

    using History = std::array<std::array<double, stages>, stages>; // [tap][stage]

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
    std::uint32_t xorStateL = 0;
    std::uint32_t xorStateR = 0;
    std::array<float, parameterCount> parameters { 0.5f, 1.0f, 1.0f, 1.0f };

private:
    template <typename Sample>
    void run (Sample** inputs, Sample** outputs, int frames);
};

AudioEffect* createEffectInstance (HostCallback hostCallback);

} // namespace brennmark::layerfx::fx_VuvaZoroz

#pragma once

// A transient shaper: two one-pole averages of the trimmed input's level, one
// fast and one slow, and the signal multiplied by their ratio. When the fast
// one leads, as at the front of a hit, the front is lifted; with Point below
// its middle the roles turn and fronts are softened.

#include "engine/layerfx/LayerUnit.h"

#include <array>

namespace brennmark::layerfx::fx_Point
{

class Point : public detail::LayerUnitOf<Point>
{
public:
    static constexpr const char* effectName = "Point";
    static constexpr const char* productString = "Brennmark Point";
    static constexpr int parameterCount = 3;
    enum Parameter
    {
        inputTrim,
        point,
        reaction
    };
    static constexpr const char* parameterNames[parameterCount] = { "Input Tr", "Point", "Reaction" };
    static constexpr const char* parameterLabels[parameterCount] = { "dB", " ", " " };

    explicit Point (HostCallback hostCallback);

    struct Followers
    {
        double reactionAvg = 0.0;
        double pointAvg = 0.0;
    };

    bool flip = true;  // true: this frame updates set A
    Followers setAL, setBL, setAR, setBR;
    std::array<float, parameterCount> parameters { 0.5f, 0.5f, 0.5f };

private:
    friend LayerUnitOf;

    // Input Trim shows in dB and Point from -1 to 1; Reaction as stored.
    static double displayValue (int index, double value);

    template <typename Sample>
    void run (Sample** inputs, Sample** outputs, int frames);
};

AudioEffect* createEffectInstance (HostCallback hostCallback);

}  // namespace brennmark::layerfx::fx_Point

#pragma once

// A transient shaper: two one-pole averages of the trimmed input's level, one
// fast and one slow, and the signal multiplied by their ratio. When the fast
// one leads, as at the front of a hit, the front is lifted; with Point below
// its middle the roles turn and fronts are softened.

#include "engine/layerfx/LayerUnit.h"

#include <array>
#include <cstdint>

namespace brennmark::layerfx::fx_Point {

class Point : public detail::LayerUnit
{
public:
    static constexpr const char* effectName = "Point";
    static constexpr int parameterCount = 3;
    enum Parameter { inputTrim, point, reaction };

    explicit Point (HostCallback hostCallback);

    void processReplacing (float** inputs, float** outputs, int frames) override;
    void processDoubleReplacing (double** inputs, double** outputs, int frames) override;
    void setParameter (int index, float value) override;
    float getParameter (int index) override;
    void getParameterName (int index, char* text) override;
    void getParameterDisplay (int index, char* text) override;
    void getParameterLabel (int index, char* text) override;
    bool getEffectName (char* text) override;
    bool getProductString (char* text) override;

    struct Followers
    {
        double reactionAvg = 0.0;
        double pointAvg = 0.0;
    };

    std::uint32_t xorStateL = 0;
    std::uint32_t xorStateR = 0;
    bool flip = true; // true: this frame updates set A
    Followers setAL, setBL, setAR, setBR;
    std::array<float, parameterCount> parameters { 0.5f, 0.5f, 0.5f };

private:
    template <typename Sample>
    void run (Sample** inputs, Sample** outputs, int frames);
};

AudioEffect* createEffectInstance (HostCallback hostCallback);

} // namespace brennmark::layerfx::fx_Point

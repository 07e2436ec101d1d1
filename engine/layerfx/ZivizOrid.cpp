#include "engine/layerfx/ZivizOrid.h"

#include "engine/layerfx/Hosted.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace brennmark::layerfx::fx_ZivizOrid {
namespace {

constexpr const char* parameterNames[ZivizOrid::parameterCount] = {
    "Drop", "Shape", "Start", "Finish", "Thresh", "Dry/Wet"
};

constexpr double phaseWrap = 31415.92653589793; // 10000 pi

// Below this the rate no longer moves the phase nor reaches the float output,
// so it is cleared before its decay would run into subnormal arithmetic.
constexpr double rateFloor = 1.0e-200;

bool known (int index) { return index >= 0 && index < ZivizOrid::parameterCount; }

} // namespace

ZivizOrid::ZivizOrid (HostCallback hostCallback) : LayerUnit (hostCallback)
{
    numParams = parameterCount;
    xorStateL = detail::drawDitherState();
    xorStateR = detail::drawDitherState();
}

void ZivizOrid::setParameter (int index, float value)
{
    if (known (index))
        parameters[static_cast<std::size_t> (index)] = value;
}

float ZivizOrid::getParameter (int index)
{
    return known (index) ? parameters[static_cast<std::size_t> (index)] : 0.0f;
}

void ZivizOrid::getParameterName (int index, char* text)
{
    if (known (index))
        detail::copyText (text, parameterNames[index], 8);
}

void ZivizOrid::getParameterDisplay (int index, char* text)
{
    if (known (index))
        detail::writeParameterValue (text, parameters[static_cast<std::size_t> (index)]);
}

void ZivizOrid::getParameterLabel (int index, char* text)
{
    if (known (index))
        detail::copyText (text, "", 8);
}

bool ZivizOrid::getEffectName (char* text)
{
    detail::copyText (text, effectName, 64);
    return true;
}

bool ZivizOrid::getProductString (char* text)
{
    detail::copyText (text, "Brennmark ZivizOrid", 64);
    return true;
}

void ZivizOrid::processReplacing (float** inputs, float** outputs, int frames)
{
    run (inputs, outputs, frames);
}

void ZivizOrid::processDoubleReplacing (double** inputs, double** outputs, int frames)
{
    run (inputs, outputs, frames);
}

template <typename Sample>
void ZivizOrid::run (Sample** inputs, Sample** outputs, int frames)
{
    if (frames < 1)
        return;

    const double overallScale = static_cast<double> (sampleRate) * 2.2675736961451248e-05;
    const double dropFactor = 1.0 + parameters[drop] * 0.001 / overallScale;
    const double zone = parameters[shape] * 0.01;
    const double startValue = parameters[start];
    const double finishValue = parameters[finish];
    const double envelope = (9.0 - 4.0 * (1.0 - (1.0 - finishValue) * (1.0 - finishValue)))
                            * (0.4 * startValue + 0.6);
    const double threshValue = parameters[thresh];
    const double threshold = threshValue * threshValue * threshValue;
    const double wet = std::min (1.0, 2.0 * parameters[dryWet]);
    const double dry = std::min (1.0, 2.0 - 2.0 * parameters[dryWet]);

    const Sample* inL = inputs[0];
    const Sample* inR = inputs[1];
    Sample* outL = outputs[0];
    Sample* outR = outputs[1];

    for (int i = 0; i < frames; ++i)
    {
        const double left = detail::replaceNearSilence (static_cast<double> (inL[i]), xorStateL);
        const double right = detail::replaceNearSilence (static_cast<double> (inR[i]), xorStateR);

        if (left > rate * startValue * 2.0 && left > threshold)
            rate = left * startValue;
        if (right > rate * startValue * 2.0 && right > threshold)
            rate = right * startValue;

        phase += rate * startValue;
        rate = rate / (dropFactor + rate * zone * startValue);
        if (rate < rateFloor)
            rate = 0.0;
        if (phase > phaseWrap)
            phase -= phaseWrap;

        tone = (tone + std::cos (phase) * 0.001) * 0.998272;
        const double fade = std::cbrt (rate) * envelope;
        if (fade < 1.0)
            tone *= fade;

        const double sub = (tone + tone) * wet;
        double yL = left * dry + sub;
        double yR = right * dry + sub;

        if constexpr (std::is_same_v<Sample, float>)
        {
            const int exponentL = detail::ditherExponent (yL);
            const int exponentR = detail::ditherExponent (yR);
            detail::stepDither (xorStateL);
            detail::stepDither (xorStateR);
            yL = detail::addDither (yL, xorStateL, exponentL);
            yR = detail::addDither (yR, xorStateR, exponentR);
        }
        else
        {
            detail::stepDither (xorStateL);
            detail::stepDither (xorStateR);
        }

        outL[i] = static_cast<Sample> (yL);
        outR[i] = static_cast<Sample> (yR);
    }
}

AudioEffect* createEffectInstance (HostCallback hostCallback)
{
    return new ZivizOrid (hostCallback);
}

} // namespace brennmark::layerfx::fx_ZivizOrid

namespace brennmark::layerfx::detail {

void register_ZivizOrid()
{
    registerEffect (fx_ZivizOrid::ZivizOrid::effectName,
                    &makeHosted<fx_ZivizOrid::ZivizOrid>);
}

} // namespace brennmark::layerfx::detail

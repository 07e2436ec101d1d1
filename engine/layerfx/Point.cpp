#include "engine/layerfx/Point.h"

#include "engine/layerfx/Hosted.h"

#include <cmath>
#include <type_traits>

namespace brennmark::layerfx::fx_Point {
namespace {

constexpr const char* parameterNames[Point::parameterCount] = { "Input Tr", "Point", "Reaction" };
constexpr const char* parameterLabels[Point::parameterCount] = { "dB", " ", " " };

bool known (int index) { return index >= 0 && index < Point::parameterCount; }

} // namespace

Point::Point (HostCallback hostCallback) : LayerUnit (hostCallback)
{
    numParams = parameterCount;
    xorStateL = detail::drawDitherState();
    xorStateR = detail::drawDitherState();
}

void Point::setParameter (int index, float value)
{
    if (known (index))
        parameters[static_cast<std::size_t> (index)] = value;
}

float Point::getParameter (int index)
{
    return known (index) ? parameters[static_cast<std::size_t> (index)] : 0.0f;
}

void Point::getParameterName (int index, char* text)
{
    if (known (index))
        detail::copyText (text, parameterNames[index], 8);
}

void Point::getParameterDisplay (int index, char* text)
{
    if (! known (index))
        return;

    const double value = parameters[static_cast<std::size_t> (index)];
    switch (index)
    {
        case inputTrim: detail::writeParameterValue (text, value * 24.0 - 12.0); break;
        case point: detail::writeParameterValue (text, value * 2.0 - 1.0); break;
        default: detail::writeParameterValue (text, value); break;
    }
}

void Point::getParameterLabel (int index, char* text)
{
    if (known (index))
        detail::copyText (text, parameterLabels[index], 8);
}

bool Point::getEffectName (char* text)
{
    detail::copyText (text, effectName, 64);
    return true;
}

bool Point::getProductString (char* text)
{
    detail::copyText (text, "Brennmark Point", 64);
    return true;
}

void Point::processReplacing (float** inputs, float** outputs, int frames)
{
    run (inputs, outputs, frames);
}

void Point::processDoubleReplacing (double** inputs, double** outputs, int frames)
{
    run (inputs, outputs, frames);
}

template <typename Sample>
void Point::run (Sample** inputs, Sample** outputs, int frames)
{
    // Both divisors shrink as the rate rises, so the averages move further per
    // frame at higher rates; the engine's PUNCH voicing is set up around that.
    const double overallScale = static_cast<double> (sampleRate) * 2.2675736961451248e-05;
    const double gain = std::pow (10.0, (parameters[inputTrim] * 24.0 - 12.0) / 20.0);
    const double reactionDiv = (1.0 / std::pow (parameters[reaction] + 0.2, 7.0)) / overallScale;
    const double pointValue = parameters[point] + parameters[point] - 1.0;
    const double pointDiv = pointValue > 0.0
                                ? reactionDiv / (1.001 - pointValue)
                                : (1.001 - (pointValue * 0.75) * (pointValue * 0.75)) * reactionDiv;
    const double reactionDen = 1.0 / reactionDiv + 1.0;
    const double pointDen = 1.0 / pointDiv + 1.0;
    double factor = 0.0;

    if (frames < 1)
        return;

    const Sample* inL = inputs[0];
    const Sample* inR = inputs[1];
    Sample* outL = outputs[0];
    Sample* outR = outputs[1];

    const auto follow = [&] (Followers& f, double level) {
        f.reactionAvg = (f.reactionAvg + level / reactionDiv) / reactionDen;
        f.pointAvg = (f.pointAvg + level / pointDiv) / pointDen;
        if (f.pointAvg > 0.0)
            factor = f.reactionAvg / f.pointAvg;
    };

    for (int i = 0; i < frames; ++i)
    {
        const double gL = detail::replaceNearSilence (static_cast<double> (inL[i]), xorStateL) * gain;
        const double gR = detail::replaceNearSilence (static_cast<double> (inR[i]), xorStateR) * gain;

        follow (flip ? setAL : setBL, std::fabs (gL));
        double yL = gL * factor;
        follow (flip ? setAR : setBR, std::fabs (gR));
        double yR = gR * factor;
        flip = ! flip;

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
    return new Point (hostCallback);
}

} // namespace brennmark::layerfx::fx_Point

namespace brennmark::layerfx::detail {

void register_Point()
{
    registerEffect (fx_Point::Point::effectName, &makeHosted<fx_Point::Point>);
}

} // namespace brennmark::layerfx::detail

#include "engine/layerfx/Point.h"

#include <cmath>

namespace brennmark::layerfx::fx_Point
{

Point::Point (HostCallback hostCallback) : LayerUnitOf (hostCallback) {}

AudioEffect* createEffectInstance (HostCallback hostCallback)
{
    return new Point (hostCallback);
}

double Point::displayValue (int index, double value)
{
    switch (index)
    {
        case inputTrim:
            return value * 24.0 - 12.0;
        case point:
            return value * 2.0 - 1.0;
        default:
            return value;
    }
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

    const auto follow = [&] (Followers& f, double level)
    {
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
        const double yL = gL * factor;
        follow (flip ? setAR : setBR, std::fabs (gR));
        const double yR = gR * factor;
        flip = ! flip;

        detail::writeDithered (outL[i], outR[i], yL, yR, xorStateL, xorStateR);
    }
}

// The members in LayerUnitOf call run wherever they are instantiated; these
// are the definitions they all link to.
template void Point::run (float**, float**, int);
template void Point::run (double**, double**, int);

}  // namespace brennmark::layerfx::fx_Point

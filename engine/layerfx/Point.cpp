#include "engine/layerfx/Point.h"

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
#endif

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

    for (int i = 0; i < frames; ++i)
    {
        const double gL = detail::replaceNearSilence (static_cast<double> (inL[i]), xorStateL) * gain;
        const double gR = detail::replaceNearSilence (static_cast<double> (inR[i]), xorStateR) * gain;
        Followers& fL = flip ? setAL : setBL;
        Followers& fR = flip ? setAR : setBR;

        // Each channel's followers move on, and the factor follows the left
        // set, then the right one (it keeps its value while a point average
        // is not above 0). Both channels' divisions run in the two lanes of
        // one vector, each lane the scalar arithmetic.
        double ratioL, ratioR;
#if defined(__SSE2__) || defined(_M_X64)
        const __m128d level = _mm_set_pd (std::fabs (gR), std::fabs (gL));
        const __m128d reactionAvg = _mm_div_pd (_mm_add_pd (_mm_set_pd (fR.reactionAvg, fL.reactionAvg), _mm_div_pd (level, _mm_set1_pd (reactionDiv))),
                                                _mm_set1_pd (reactionDen));
        const __m128d pointAvg = _mm_div_pd (_mm_add_pd (_mm_set_pd (fR.pointAvg, fL.pointAvg), _mm_div_pd (level, _mm_set1_pd (pointDiv))),
                                             _mm_set1_pd (pointDen));
        const __m128d ratio = _mm_div_pd (reactionAvg, pointAvg);
        _mm_storel_pd (&fL.reactionAvg, reactionAvg);
        _mm_storeh_pd (&fR.reactionAvg, reactionAvg);
        _mm_storel_pd (&fL.pointAvg, pointAvg);
        _mm_storeh_pd (&fR.pointAvg, pointAvg);
        _mm_storel_pd (&ratioL, ratio);
        _mm_storeh_pd (&ratioR, ratio);
#else
        fL.reactionAvg = (fL.reactionAvg + std::fabs (gL) / reactionDiv) / reactionDen;
        fL.pointAvg = (fL.pointAvg + std::fabs (gL) / pointDiv) / pointDen;
        fR.reactionAvg = (fR.reactionAvg + std::fabs (gR) / reactionDiv) / reactionDen;
        fR.pointAvg = (fR.pointAvg + std::fabs (gR) / pointDiv) / pointDen;
        ratioL = fL.reactionAvg / fL.pointAvg;
        ratioR = fR.reactionAvg / fR.pointAvg;
#endif
        if (fL.pointAvg > 0.0)
            factor = ratioL;
        const double yL = gL * factor;
        if (fR.pointAvg > 0.0)
            factor = ratioR;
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

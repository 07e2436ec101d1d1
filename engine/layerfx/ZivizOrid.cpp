#include "engine/layerfx/ZivizOrid.h"

#include "engine/layerfx/FastMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brennmark::layerfx::fx_ZivizOrid
{
namespace
{

constexpr double phaseWrap = 31415.92653589793;  // 10000 pi

// Below this the rate no longer moves the phase nor reaches the float output,
// so it is cleared before its decay would run into subnormal arithmetic.
constexpr double rateFloor = 1.0e-200;

}  // namespace

ZivizOrid::ZivizOrid (HostCallback hostCallback) : LayerUnitOf (hostCallback) {}

AudioEffect* createEffectInstance (HostCallback hostCallback)
{
    return new ZivizOrid (hostCallback);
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

    // The cosine and the cube root are the frame's costly calls; they are
    // skipped only where their result is known exactly: the cosine of a phase
    // that has not moved (no rate, between hits), the cube root of a zero rate,
    // and a rate whose fade is surely 1 or more and so leaves the tone alone.
    double cosinePhase = std::numeric_limits<double>::quiet_NaN(), cosine = 0.0;
    const double surelyUnfaded = envelope > 0.0 ? (1.0 / envelope) * (1.0 / envelope) * (1.0 / envelope) * (1.0 + 1.0e-9)
                                                : std::numeric_limits<double>::infinity();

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

        if (! (phase == cosinePhase))
        {
            cosinePhase = phase;
            cosine = detail::cosine (phase);
        }
        tone = (tone + cosine * 0.001) * 0.998272;
        if (! (rate > surelyUnfaded))
        {
            const double fade = (rate == 0.0 ? rate : detail::cubeRoot (rate)) * envelope;
            if (fade < 1.0)
                tone *= fade;
        }

        const double sub = (tone + tone) * wet;
        const double yL = left * dry + sub;
        const double yR = right * dry + sub;

        detail::writeDithered (outL[i], outR[i], yL, yR, xorStateL, xorStateR);
    }
}

// The members in LayerUnitOf call run wherever they are instantiated; these
// are the definitions they all link to.
template void ZivizOrid::run (float**, float**, int);
template void ZivizOrid::run (double**, double**, int);

}  // namespace brennmark::layerfx::fx_ZivizOrid

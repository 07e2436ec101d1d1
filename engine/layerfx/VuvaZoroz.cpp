#include "engine/layerfx/VuvaZoroz.h"

#include <algorithm>
#include <cmath>

namespace brennmark::layerfx::fx_VuvaZoroz
{
namespace
{

// Freq sizes the table and the cascade; outside 0..1 it would index past them.
double tableControl (float freqValue)
{
    if (! (freqValue > 0.0f))
        return 0.0;
    return freqValue < 1.0f ? static_cast<double> (freqValue) : 1.0;
}

struct Channel
{
    std::array<double, VuvaZoroz::maxCells + 1>& cells;
    VuvaZoroz::History& history;
    double& lastDraw;
    double& walk;
};

}  // namespace

VuvaZoroz::VuvaZoroz (HostCallback hostCallback) : LayerUnitOf (hostCallback)
{
    cellsL.fill (0.5);
    cellsR.fill (0.5);
}

AudioEffect* createEffectInstance (HostCallback hostCallback)
{
    return new VuvaZoroz (hostCallback);
}

template <typename Sample>
void VuvaZoroz::run (Sample** inputs, Sample** outputs, int frames)
{
    const double f = tableControl (parameters[freq]);

    int target = static_cast<int> (f * f * f * static_cast<double> (maxCells));
    if (target < 3)
        target = 2;

    // Spread the taps over the weights: whole ones first, then the remainder.
    double taps = f * f * 8.0 + 2.0;
    double left = taps;
    int used = stages + 1;
    for (int t = 0; t < stages; ++t)
    {
        if (left > 1.0)
        {
            tapWeight[static_cast<std::size_t> (t)] = 1.0;
            left -= 1.0;
        }
        else
        {
            tapWeight[static_cast<std::size_t> (t)] = left;
            for (int rest = t + 1; rest < stages; ++rest)
                tapWeight[static_cast<std::size_t> (rest)] = 0.0;
            used = t + 1;
            break;
        }
    }
    const int tapCount = std::min (used, 9);
    for (int t = 0; t < tapCount; ++t)
        tapWeight[static_cast<std::size_t> (t)] /= std::max (1.0, taps);

    if (frames < 1)
        return;

    const double stagesPoint = f * 9.0 + 1.0;
    const int stageCount = static_cast<int> (std::floor (stagesPoint)) + 1;
    const double frac = stagesPoint - std::floor (stagesPoint);
    const double scale = (1.0 / target) * std::sqrt (static_cast<double> (target));
    const double darkValue = parameters[dark];
    const double outputGain = parameters[output] * 0.5;
    const double wet = parameters[dryWet];
    const bool fullyDark = parameters[dark] == 1.0f;
    const bool fullyWet = parameters[dryWet] == 1.0f;

    Channel channels[2] = { { cellsL, historyL, lastDrawL, walkL }, { cellsR, historyR, lastDrawR, walkR } };

    const Sample* inL = inputs[0];
    const Sample* inR = inputs[1];
    Sample* outL = outputs[0];
    Sample* outR = outputs[1];

    for (int i = 0; i < frames; ++i)
    {
        const double in[2] = { detail::replaceNearSilence (static_cast<double> (inL[i]), xorStateL),
                               detail::replaceNearSilence (static_cast<double> (inR[i]), xorStateR) };

        if (target < cellCount)
        {
            // Shrinking: fade both walks toward the middle and release the top cell.
            const double g = 1.0 - 1.0 / cellCount;
            walkL = (walkL - 0.5) * g + 0.5;
            walkR = (walkR - 0.5) * g + 0.5;
            cellsL[static_cast<std::size_t> (cellCount)] = 0.5;
            cellsR[static_cast<std::size_t> (cellCount)] = 0.5;
            --cellCount;
        }
        if (target > cellCount)
            ++cellCount;

        const double draws[2] = { xorStateL / 4294967295.0, xorStateR / 4294967295.0 };
        double result[2];

        for (int c = 0; c < 2; ++c)
        {
            Channel& ch = channels[c];
            const auto cell = static_cast<std::size_t> (static_cast<int> (draws[c] * cellCount));
            ch.walk -= ch.cells[cell];
            ch.cells[cell] = ch.lastDraw;
            ch.walk = ch.lastDraw + ch.walk;
            ch.lastDraw = draws[c];

            const double noise = (ch.walk - 0.5) * scale;

            double x = noise;
            double y = noise;
            double lastIn = noise;
            for (int s = 0; s < stageCount; ++s)
            {
                const auto column = static_cast<std::size_t> (s);
                for (int t = tapCount + 1; t >= 1; --t)
                    ch.history[static_cast<std::size_t> (t)][column] = ch.history[static_cast<std::size_t> (t - 1)][column];
                ch.history[0][column] = x;
                y = 0.0;
                for (int t = 0; t < tapCount; ++t)
                    y += ch.history[static_cast<std::size_t> (t)][column] * tapWeight[static_cast<std::size_t> (t)];
                lastIn = x;
                x = y;
            }
            const double darkened = lastIn * (1.0 - frac) + y * frac;

            double signal = fullyDark ? darkened : noise * (1.0 - darkValue) + darkened * darkValue;
            if (outputGain != 1.0)
                signal *= outputGain;
            result[c] = fullyWet ? signal : in[c] * (1.0 - wet) + signal * wet;
        }

        detail::writeDithered (outL[i], outR[i], result[0], result[1], xorStateL, xorStateR);
    }
}

// The members in LayerUnitOf call run wherever they are instantiated; these
// are the definitions they all link to.
template void VuvaZoroz::run (float**, float**, int);
template void VuvaZoroz::run (double**, double**, int);

}  // namespace brennmark::layerfx::fx_VuvaZoroz

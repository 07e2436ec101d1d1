#include "engine/layerfx/VuvaZoroz.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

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

constexpr int stages = VuvaZoroz::stages;

// The averaging cascade for a fixed tap count, so that the loops over the taps
// unroll: each stage's column of the history moves down one tap and takes the
// stage's input on top; the stage's output is the weighted sum of its first
// taps. Returns the last output; lastIn gets the last stage's input.
template <int taps>
double cascadeOf (double* history, int stageCount, const double* weights, double x, double& lastIn) noexcept
{
    double y = x;
    for (int st = 0; st < stageCount; ++st)
    {
        double* column = history + st;  // history[tap][st] at column[tap * stages]
        for (int t = taps + 1; t >= 1; --t)
            column[t * stages] = column[(t - 1) * stages];
        column[0] = x;
        y = 0.0;
        for (int t = 0; t < taps; ++t)
            y += column[t * stages] * weights[t];
        lastIn = x;
        x = y;
    }
    return y;
}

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

    // The frame loop works on local copies of the walks, draws, cell count and
    // tap weights, written back at the end: held in members, every store into
    // the cells or the history would make the compiler reload them all.
    double weights[stages] = {};
    std::copy (tapWeight.begin(), tapWeight.begin() + tapCount, weights);
    double walks[2] = { walkL, walkR };
    double lastDraws[2] = { lastDrawL, lastDrawR };
    double* cells[2] = { cellsL.data(), cellsR.data() };
    double* histories[2] = { &historyL[0][0], &historyR[0][0] };
    int count = cellCount;

    const Sample* inL = inputs[0];
    const Sample* inR = inputs[1];
    Sample* outL = outputs[0];
    Sample* outR = outputs[1];

    // The frame loop, compiled once per tap count so that the cascade's loops
    // over the taps unroll.
    const auto runFrames = [&] (auto tapsConstant)
    {
        for (int i = 0; i < frames; ++i)
        {
            const double in[2] = { detail::replaceNearSilence (static_cast<double> (inL[i]), xorStateL),
                                   detail::replaceNearSilence (static_cast<double> (inR[i]), xorStateR) };

            if (target < count)
            {
                // Shrinking: fade both walks toward the middle and release the top cell.
                const double g = 1.0 - 1.0 / count;
                walks[0] = (walks[0] - 0.5) * g + 0.5;
                walks[1] = (walks[1] - 0.5) * g + 0.5;
                cells[0][count] = 0.5;
                cells[1][count] = 0.5;
                --count;
            }
            if (target > count)
                ++count;

            const double draws[2] = { xorStateL / 4294967295.0, xorStateR / 4294967295.0 };
            double result[2];

            for (int c = 0; c < 2; ++c)
            {
                const auto cell = static_cast<std::size_t> (static_cast<int> (draws[c] * count));
                double walk = walks[c];
                walk -= cells[c][cell];
                cells[c][cell] = lastDraws[c];
                walk = lastDraws[c] + walk;
                walks[c] = walk;
                lastDraws[c] = draws[c];

                const double noise = (walk - 0.5) * scale;

                double lastIn = noise;
                const double y = cascadeOf<decltype (tapsConstant)::value> (histories[c], stageCount, weights, noise, lastIn);
                const double darkened = lastIn * (1.0 - frac) + y * frac;

                double signal = fullyDark ? darkened : noise * (1.0 - darkValue) + darkened * darkValue;
                if (outputGain != 1.0)
                    signal *= outputGain;
                result[c] = fullyWet ? signal : in[c] * (1.0 - wet) + signal * wet;
            }

            detail::writeDithered (outL[i], outR[i], result[0], result[1], xorStateL, xorStateR);
        }
    };
    switch (tapCount)
    {
        case 1:
            runFrames (std::integral_constant<int, 1>());
            break;
        case 2:
            runFrames (std::integral_constant<int, 2>());
            break;
        case 3:
            runFrames (std::integral_constant<int, 3>());
            break;
        case 4:
            runFrames (std::integral_constant<int, 4>());
            break;
        case 5:
            runFrames (std::integral_constant<int, 5>());
            break;
        case 6:
            runFrames (std::integral_constant<int, 6>());
            break;
        case 7:
            runFrames (std::integral_constant<int, 7>());
            break;
        case 8:
            runFrames (std::integral_constant<int, 8>());
            break;
        default:
            runFrames (std::integral_constant<int, 9>());
            break;
    }

    walkL = walks[0];
    walkR = walks[1];
    lastDrawL = lastDraws[0];
    lastDrawR = lastDraws[1];
    cellCount = count;
}

// The members in LayerUnitOf call run wherever they are instantiated; these
// are the definitions they all link to.
template void VuvaZoroz::run (float**, float**, int);
template void VuvaZoroz::run (double**, double**, int);

}  // namespace brennmark::layerfx::fx_VuvaZoroz

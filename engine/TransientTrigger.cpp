#include "engine/TransientTrigger.h"

#include <algorithm>
#include <cmath>

namespace
{
QUOREngine::OnePole onePole (double rate, double speed) noexcept
{
    QUOREngine::OnePole c;
    c.pole = std::exp (-speed / rate);
    c.gain = 1.0 - c.pole;
    return c;
}
}  // namespace

void QUOREngine::prepareToPlay (double newSampleRate, int /*blockSize*/)
{
    setRate (newSampleRate);
    bodyEnv = fastEnv = tailEnv = 0.0;
    denormalOffset = 1.0e-15;
}

void QUOREngine::setRate (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    bodyCoef = onePole (sampleRate, 30.0);
    fastCoef = onePole (sampleRate, 1250.0);
    tailCoef = onePole (sampleRate, 3.0);
}

void QUOREngine::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int n = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    if (bypassed || n <= 0 || numChannels <= 0)
        return;

    float* left = buffer.getWritePointer (0);
    float* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;
    const double attackExp = attack / 100.0;
    const double sustainExp = sustain / 50.0;

    for (int j = 0; j < n; ++j)
    {
        // The offset keeps the followers out of the denormal range on silence.
        const double d = denormalOffset;
        denormalOffset = -d;

        const double xL = static_cast<double> (left[j]) - d;
        const double xR = right != nullptr ? static_cast<double> (right[j]) - d : xL;
        const double aL = std::abs (xL), aR = std::abs (xR);
        const double level = std::isnan (aL) ? aR : std::max (aL, aR);

        bodyEnv = bodyCoef.gain * level + bodyCoef.pole * bodyEnv;
        fastEnv = fastCoef.gain * level + fastCoef.pole * fastEnv;
        tailEnv = tailCoef.gain * level + tailCoef.pole * tailEnv;

        const double b = std::sqrt (bodyEnv);
        const double f = std::sqrt (fastEnv);
        const double t = std::sqrt (tailEnv);
        const double g = std::exp (std::log (std::max (f / b, 1.0)) * attackExp)
                         * std::exp (std::log (std::max (t / b, 1.0)) * sustainExp);

        left[j] = static_cast<float> ((xL * g + d) * outputGain);
        if (right != nullptr)
            right[j] = static_cast<float> ((xR * g + d) * outputGain);
    }
}

namespace kolt
{

void TransientTrigger::prepare (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate;
    const int m = std::max (1, blockSize);
    capacity = m;

    if (shaperPrepared)
    {
        shaper.setRate (sampleRate);
    }
    else
    {
        shaper.bypassed = false;
        shaper.attack = 100.0;
        shaper.sustain = 0.0;
        shaper.outputGain = 1.0;
        shaper.prepareToPlay (sampleRate, m);
        shaperPrepared = true;
    }

    armed = true;
}

void TransientTrigger::restart() noexcept
{
    shaper.bodyEnv = shaper.fastEnv = shaper.tailEnv = 0.0;
    shaper.denormalOffset = 1.0e-15;
    armed = true;
}

double TransientTrigger::thresholdDb (float sensitivity) noexcept
{
    const double s = sensitivity / 100.0;
    return s < 0.0 ? 12.0 : 12.0 - 10.0 * std::min (s, 1.0);
}

int TransientTrigger::process (const juce::AudioBuffer<float>& input, int numSamples, float sensitivity, int* offsets, int maxOffsets) noexcept
{
    const int inChannels = input.getNumChannels();
    const int n = std::min ({ numSamples, capacity, input.getNumSamples() });
    if (n <= 0 || inChannels <= 0)
        return 0;

    const bool cleared = input.hasBeenCleared();
    const float* in0 = input.getReadPointer (0);
    const float* in1 = input.getReadPointer (inChannels > 1 ? 1 : 0);

    shaper.bypassed = false;
    shaper.attack = 100.0;
    shaper.sustain = 0.0;
    shaper.outputGain = 1.0;

    const double h = std::pow (10.0, thresholdDb (sensitivity) / 20.0);
    const double rearm = (h - 1.0) / 2.0 + 1.0;

    // The shaper of QUOREngine::process, step for step, on both channels. Its
    // gain with attack 100, sustain 0 and output 1 is exp (log (y)) times 1,
    // y = max (fast / body, 1), or NaN when tail / body is not finite. The
    // shaped sample over the input, r, lies within 1e-7 of that gain (float
    // rounding of the shaped sample, the 1e-15 offset against inputs of at
    // least 0.001), so a gain further than 1e-6 from the threshold in question
    // decides as the shaped sample would; only closer ones, and y = 1, are
    // worked out exactly.
    int count = 0;
    for (int k = 0; k < n; ++k)
    {
        const double d = shaper.denormalOffset;
        shaper.denormalOffset = -d;

        const float v0 = cleared ? 0.0f : in0[k];
        const float v1 = cleared ? 0.0f : in1[k];
        const double xL = static_cast<double> (v0) - d;
        const double xR = static_cast<double> (v1) - d;
        const double aL = std::abs (xL), aR = std::abs (xR);
        const double level = std::isnan (aL) ? aR : std::max (aL, aR);
        shaper.bodyEnv = shaper.bodyCoef.gain * level + shaper.bodyCoef.pole * shaper.bodyEnv;
        shaper.fastEnv = shaper.fastCoef.gain * level + shaper.fastCoef.pole * shaper.fastEnv;
        shaper.tailEnv = shaper.tailCoef.gain * level + shaper.tailCoef.pole * shaper.tailEnv;

        const bool useSecond = std::abs (v1) > std::abs (v0);
        const double x = useSecond ? v1 : v0;
        if (! (std::abs (x) >= 0.001))
            continue;  // too quiet to judge: never fires, never re-arms

        // With the followers in the plain range the square roots are only
        // needed while the fast one leads (sqrt (f) / sqrt (b) is at most 1
        // whenever f <= b, and the tail's ratio is finite).
        const bool plain = shaper.bodyEnv >= 1.0e-150 && shaper.tailEnv <= 1.0e150 && shaper.fastEnv <= 1.0e150;
        double y = 1.0;
        if (! (plain && shaper.fastEnv <= shaper.bodyEnv))
        {
            const double b = std::sqrt (shaper.bodyEnv);
            y = std::max (std::sqrt (shaper.fastEnv) / b, 1.0);
            if (! plain && ! std::isfinite (std::sqrt (shaper.tailEnv) / b))
                continue;  // a NaN gain neither fires nor re-arms
        }

        const double limit = armed ? h : rearm;
        double r = y;
        if (! (std::abs (y - limit) > limit * 1.0e-6))
        {
            const double g = std::exp (std::log (y));
            const double shaped = static_cast<float> (((useSecond ? xR : xL) * g + d) * 1.0);
            r = shaped / x;
        }

        if (armed && r >= h)
        {
            if (count < maxOffsets)
                offsets[count++] = k;
            armed = false;
        }
        else if (! armed && r < rearm)
        {
            armed = true;
        }
    }
    return count;
}

}  // namespace kolt

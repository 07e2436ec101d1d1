/*
 * Finds the strongest frequency and the peak level that the layer effect gives for one trigger at
 * a given drop and finish. A single impulse passes through the effect and the two sub filters, and
 * the filtered output fills one FFT frame. The peak is taken from that output before windowing,
 * the frequency from its Hann-windowed spectrum. Effect and filters are built anew on each call,
 * so no state carries over between measurements. When the effect cannot be created, the result is
 * left unchanged.
 */
#include "tools/voicing_tables/OrbitMeasure.h"

#include "engine/Voicing.h"
#include "engine/layerfx/LayerFx.h"
#include "engine/layerfx/ZivizOrid.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvelle::tools
{

bool measureOrbit (double rate, float drop, float finish, OrbitPoint& result)
{
    auto fx = brennmark::layerfx::create ("ZivizOrid", { "Corvelle", "layer.kick" });
    if (fx == nullptr)
        return false;

    // The engine's settings: Shape, Start, Thresh and Dry/Wet once when
    // prepared, Drop and Finish from the voicing.
    fx->setSampleRate (rate);
    using Sub = brennmark::layerfx::fx_ZivizOrid::ZivizOrid;
    namespace voicing = kolt::voicing;
    fx->setParameter (Sub::shape, voicing::subShape);
    fx->setParameter (Sub::start, voicing::subStart);
    fx->setParameter (Sub::thresh, voicing::subThresh);
    fx->setParameter (Sub::dryWet, voicing::subDryWet);
    fx->reset();
    fx->setParameter (Sub::drop, drop);
    fx->setParameter (Sub::finish, finish);

    // The engine's sub filters after the effect.
    const juce::dsp::ProcessSpec spec { rate, 32, 1 };
    juce::dsp::LinkwitzRileyFilter<float> lowPass;
    lowPass.prepare (spec);
    lowPass.setType (juce::dsp::LinkwitzRileyFilterType::lowpass);
    lowPass.setCutoffFrequency (voicing::subLowPassHz);
    lowPass.reset();
    juce::dsp::IIR::Filter<float> highPass;
    // Set before prepare and reset, because the filter sizes its state by the order of its
    // coefficients.
    highPass.coefficients = juce::dsp::IIR::Coefficients<float>::makeHighPass (rate, voicing::subHighPassHz);
    highPass.prepare (spec);
    highPass.reset();

    // One trigger sample, then silence, fed in pieces of 32 with both inputs on
    // the same buffer as in the engine.
    constexpr int piece = 32;
    std::vector<float> out (orbitFftSize, 0.0f);
    float in[piece], left[piece], right[piece];
    float peak = 0.0f;
    // Whole pieces are written, so orbitFftSize must be a multiple of 32 or the last one would run
    // past the end of out.
    for (int start = 0; start < orbitFftSize; start += piece)
    {
        std::fill (in, in + piece, 0.0f);
        if (start == 0)
            in[0] = voicing::subTriggerLevel;
        float* inputs[2] = { in, in };
        float* outputs[2] = { left, right };
        fx->process (inputs, outputs, piece);
        for (int i = 0; i < piece; ++i)
        {
            const float y = highPass.processSample (lowPass.processSample (0, left[i]));
            out[size_t (start + i)] = y;
            peak = std::max (peak, std::abs (y));
        }
    }

    juce::dsp::WindowingFunction<float> window (orbitFftSize, juce::dsp::WindowingFunction<float>::hann, false);
    // The transform works in place and needs twice the FFT size as room, though only the first
    // half holds samples.
    std::vector<float> spectrum (2 * orbitFftSize, 0.0f);
    std::copy (out.begin(), out.end(), spectrum.begin());
    window.multiplyWithWindowingTable (spectrum.data(), orbitFftSize);
    juce::dsp::FFT fft (orbitFftOrder);
    fft.performFrequencyOnlyForwardTransform (spectrum.data(), true);

    // Bin 0 is left out so that a constant offset cannot win. Of equal bins the lowest is kept,
    // and silence gives bin 1.
    int best = 1;
    for (int bin = 1; bin <= orbitFftSize / 2; ++bin)
        if (spectrum[size_t (bin)] > spectrum[size_t (best)])
            best = bin;

    // A bin is rate / orbitFftSize wide, which is also the resolution of the result.
    result.hz = static_cast<float> (best * rate / orbitFftSize);
    result.peak = peak;
    return true;
}

}  // namespace corvelle::tools

#pragma once

#include <juce_dsp/juce_dsp.h>

namespace kolt
{

// The cutoff and rate handling of the engine's inline filters. `Filter` supplies
// update(), which works out its coefficients from `cutoff` and `sampleRate`, and
// reset(), which clears its state.
template <typename Filter>
class InlineFilter
{
public:
    void setCutoffFrequency (float hz) noexcept
    {
        cutoff = hz;
        self().update();
    }

    void prepare (const juce::dsp::ProcessSpec& spec) noexcept
    {
        jassert (spec.numChannels >= 1 && spec.numChannels <= 2);
        sampleRate = spec.sampleRate;
        self().update();
        self().reset();
    }

protected:
    explicit InlineFilter (float initialCutoff) noexcept : cutoff (initialCutoff) {}

    float cutoff;
    double sampleRate = 44100.0;

private:
    Filter& self() noexcept { return static_cast<Filter&> (*this); }
};

// Clears filter state arrays.
template <typename... States>
void clearStates (States&... states) noexcept
{
    (states.fill (0.0f), ...);
}

// Flushes values too small to matter in filter state arrays to zero, as the
// framework's filters do.
template <typename... States>
void snapStatesToZero (States&... states) noexcept
{
    const auto snap = [] (auto& state)
    {
        for (auto& element : state)
            juce::dsp::util::snapToZero (element);
    };
    (snap (states), ...);
}

}  // namespace kolt

#pragma once

// Adapter between the Effect interface and one effect unit. It owns the unit
// inline together with the generator the unit draws from, and makes that
// generator current around every call that may draw, so the unit's random
// numbers depend on the seed alone.

#include "engine/layerfx/AudioEffectX.h"
#include "engine/layerfx/LayerFx.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace brennmark::layerfx::detail
{

// Unit provides `effectName` and `parameterCount` and is built from a HostCallback.
template <class Unit>
class Hosted final : public Effect
{
public:
    explicit Hosted (unsigned long long seed) : seedValue (seed),
                                                random (seed)
    {
        RandomScope scope (random);
        unit.emplace (nullptr);
    }

    const char* name() const override { return Unit::effectName; }
    unsigned long long seed() const override { return seedValue; }

    // Units read the rate again on every processing call.
    void setSampleRate (double sampleRate) override { unit->sampleRate = static_cast<float> (sampleRate); }

    int numParameters() const override { return unit->numParams; }

    void setParameter (int index, float value) override
    {
        RandomScope scope (random);
        unit->setParameter (index, value);
    }

    float getParameter (int index) override { return unit->getParameter (index); }

    std::string parameterName (int index) override
    {
        char text[64] = {};
        unit->getParameterName (index, text);
        return text;
    }

    std::string parameterDisplay (int index) override
    {
        char text[64] = {};
        unit->getParameterDisplay (index, text);
        return text;
    }

    void process (float** inputs, float** outputs, int frames) override
    {
        RandomScope scope (random);
        unit->processReplacing (inputs, outputs, frames);
    }

    void process (double** inputs, double** outputs, int frames) override
    {
        RandomScope scope (random);
        unit->processDoubleReplacing (inputs, outputs, frames);
    }

    void reset() override
    {
        const float sampleRate = unit->sampleRate;
        std::array<float, Unit::parameterCount> values {};
        for (int i = 0; i < Unit::parameterCount; ++i)
            values[static_cast<std::size_t> (i)] = unit->getParameter (i);

        unit.reset();
        random.reseed (seedValue);
        {
            RandomScope scope (random);
            unit.emplace (nullptr);
        }
        unit->sampleRate = sampleRate;
        for (int i = 0; i < Unit::parameterCount; ++i)
        {
            RandomScope scope (random);
            unit->setParameter (i, values[static_cast<std::size_t> (i)]);
        }
    }

private:
    unsigned long long seedValue;
    Random random;
    std::optional<Unit> unit;
};

template <class Unit>
std::unique_ptr<Effect> makeHosted (unsigned long long seed)
{
    return std::make_unique<Hosted<Unit>> (seed);
}

// Stores the unit's factory under its effect name.
template <class Unit>
void registerUnit()
{
    registerEffect (Unit::effectName, &makeHosted<Unit>);
}

}  // namespace brennmark::layerfx::detail

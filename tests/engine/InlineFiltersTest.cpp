// The engine's inlined filters against the framework's classes they stand in
// for: the same settings and input must give the same bits.

#include "engine/Biquad.h"
#include "engine/FirstOrderTpt.h"
#include "engine/LinkwitzRiley.h"
#include "engine/LinkwitzRileyBank.h"
#include "engine/StateVariableBank.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace
{
// Compares the stored bytes, which is stricter than == for zeros and looser for NaN: 0.0f and
// -0.0f compare equal with == but fail here, while two NaNs with the same bits pass here although
// == would reject them.
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

// Noise bursts with silent gaps, so that the state also decays towards the
// snapping threshold.
float sampleAt (std::mt19937& generator, int i)
{
    // Built anew on each call, so a second value the distribution may hold back is dropped and a
    // sample depends only on the generator's state and i.
    std::normal_distribution<float> noise (0.0f, 0.3f);
    // With 20000 samples, 0 to 5999 are noise, 6000 to 8999 silence, 9000 to 14999 noise, 15000 to
    // 17999 silence, and the rest noise again. A silent sample draws nothing, so the generator
    // stands still during a gap.
    return (i / 3000) % 3 == 2 ? 0.0f : noise (generator);
}
}  // namespace

TEST (InlineFilters, LinkwitzRileyGivesTheFrameworksBits)
{
    using Type = juce::dsp::LinkwitzRileyFilterType;
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto type : { Type::lowpass, Type::highpass })
            for (const float hz : { 100.0f, 160.0f, 2000.0f, 5000.0f })
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz, cutoff " << hz << (type == Type::lowpass ? " low" : " high"));
                const juce::dsp::ProcessSpec spec { rate, 512, 2 };
                juce::dsp::LinkwitzRileyFilter<float> reference;
                kolt::LinkwitzRiley filter;
                // Both filters get the same calls in the same order, with prepare last so that the
                // coefficients end up computed for this rate.
                reference.setType (type);
                filter.setType (type);
                reference.setCutoffFrequency (hz);
                filter.setCutoffFrequency (hz);
                reference.prepare (spec);
                filter.prepare (spec);

                std::mt19937 generator (1);
                for (int i = 0; i < 20000; ++i)
                {
                    const float x = sampleAt (generator, i);
                    // A mismatch ends the test at once. The state carries over from sample to
                    // sample, so later differences would only be the consequences of the first.
                    ASSERT_TRUE (sameBits (filter.processSample (0, x), reference.processSample (0, x))) << i;
                    // Channel 1 runs the overload that returns both bands, fed with -x so that its
                    // state differs from channel 0's. Mixing up the channels' states would
                    // therefore show in the output. This runs in the lowpass pass only, once for
                    // each rate and cutoff.
                    if (type == Type::lowpass)
                    {
                        float low = 0, high = 0, refLow = 0, refHigh = 0;
                        filter.processSample (1, -x, low, high);
                        reference.processSample (1, -x, refLow, refHigh);
                        ASSERT_TRUE (sameBits (low, refLow) && sameBits (high, refHigh)) << i;
                    }
                    // Snapping can change the state, so both filters must do it after the same
                    // sample: 0, 32, 64 and so on.
                    if (i % 32 == 0)
                    {
                        filter.snapToZero();
                        reference.snapToZero();
                    }
                }
                // After 20000 samples the state is full of history. Anything that one reset left
                // behind and the other cleared would show in this next output of channel 0.
                filter.reset();
                reference.reset();
                ASSERT_TRUE (sameBits (filter.processSample (0, 0.5f), reference.processSample (0, 0.5f)));
            }
}

TEST (InlineFilters, BiquadGivesTheFrameworksBits)
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    // The shelf's last argument is a linear gain, not decibels: 20 * log10 (1.1220185) is about 1
    // dB.
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& coefficients : { Coefficients::makeHighPass (rate, 25.0f),
                                          Coefficients::makeHighShelf (rate, 10000.0f, 0.707f, 1.1220185f),
                                          Coefficients::makeLowPass (rate, 300.0f, 2.0f) })
        {
            // The trace names only the rate, so a failure message does not tell which of the three
            // coefficient sets was running.
            SCOPED_TRACE (rate);
            const juce::dsp::ProcessSpec spec { rate, 512, 1 };
            juce::dsp::IIR::Filter<float> reference;
            kolt::Biquad filter;
            // Assigned before prepare, which resets the framework's filter and sizes its state by
            // the order of these coefficients.
            reference.coefficients = coefficients;
            filter.coefficients = coefficients;
            reference.prepare (spec);
            filter.prepare (spec);

            std::mt19937 generator (2);
            for (int i = 0; i < 20000; ++i)
            {
                const float x = sampleAt (generator, i);
                ASSERT_TRUE (sameBits (filter.processSample (x), reference.processSample (x))) << i;
                if (i % 32 == 0)
                {
                    filter.snapToZero();
                    reference.snapToZero();
                }
            }
        }
}

namespace
{
// The same noise through a four-lane bank and the framework's filter for each
// lane, both snapped to zero every 32 samples: every lane gives its filter's bits.
template <typename Bank, typename Reference>
void expectEveryLaneGivesTheFrameworksBits (Bank& bank, std::array<Reference, 4>& reference, unsigned seed)
{
    // The bank and the filters must arrive freshly prepared with matching settings, as their state
    // is used from the first sample on.
    std::mt19937 generator (seed);
    for (int n = 0; n < 20000; ++n)
    {
        const float x = sampleAt (generator, n);
        float out[4] = {};
        bank.process (x, out);
        // Each reference is a mono filter, so it is always asked for channel 0; the lane number
        // picks the filter instead.
        for (size_t i = 0; i < reference.size(); ++i)
            ASSERT_TRUE (sameBits (out[i], reference[i].processSample (0, x))) << "lane " << i << ", sample " << n;
        if (n % 32 == 0)
        {
            bank.snapToZero();
            for (auto& f : reference)
                f.snapToZero();
        }
    }
}
}  // namespace

TEST (InlineFilters, EveryLaneOfAStateVariableBankGivesTheFrameworksBits)
{
    using Type = juce::dsp::StateVariableTPTFilterType;
    // Index i in the three arrays describes lane i: lane 3 is a lowpass at 300 Hz with resonance
    // 3. The two bandpass lanes differ in cutoff and resonance, so swapping them would not go
    // unnoticed.
    const std::array<Type, 4> types { Type::bandpass, Type::bandpass, Type::highpass, Type::lowpass };
    const std::array<float, 4> cutoffs { 5000.0f, 2200.0f, 1000.0f, 300.0f };
    const std::array<float, 4> resonances { 0.7f, 0.8f, 0.707f, 3.0f };
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        kolt::StateVariableBank bank;
        bank.prepare (rate, types, cutoffs, resonances);
        std::array<juce::dsp::StateVariableTPTFilter<float>, 4> reference;
        for (size_t i = 0; i < reference.size(); ++i)
        {
            reference[i].setType (types[i]);
            reference[i].setCutoffFrequency (cutoffs[i]);
            reference[i].setResonance (resonances[i]);
            reference[i].prepare ({ rate, 512, 1 });
        }

        // A failed ASSERT inside the helper returns only from the helper. This wrapper ends the
        // test as well, instead of going on to the next rate.
        ASSERT_NO_FATAL_FAILURE (expectEveryLaneGivesTheFrameworksBits (bank, reference, 3));
    }
}

TEST (InlineFilters, FirstOrderGivesTheFrameworksBits)
{
    using Type = juce::dsp::FirstOrderTPTFilterType;
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto type : { Type::lowpass, Type::highpass, Type::allpass })
        {
            SCOPED_TRACE (rate);
            const juce::dsp::ProcessSpec spec { rate, 512, 2 };
            juce::dsp::FirstOrderTPTFilter<float> reference;
            // Two instances with equal settings, because each call advances the state: one filter
            // driven through both interfaces would see every sample twice.
            kolt::FirstOrderTpt filter, pairs;
            reference.setType (type);
            reference.setCutoffFrequency (5.0f);
            reference.prepare (spec);
            for (auto* f : { &filter, &pairs })
            {
                f->setType (type);
                f->setCutoffFrequency (5.0f);
                f->prepare (spec);
            }

            // One instance channel by channel, one both channels at once.
            std::mt19937 generator (4);
            for (int i = 0; i < 20000; ++i)
            {
                // The offsets stay on during the gaps, leaving a constant 0.01 on the left and
                // -0.01 on the right. The right channel takes its own draw from the generator, and
                // i + 5 starts its gaps five samples early, at 5995 instead of 6000.
                const float left = sampleAt (generator, i) + 0.01f, right = sampleAt (generator, i + 5) - 0.01f;
                // Kept in variables since both instances are compared with them; asking the
                // reference again would advance its state a second time.
                const float refL = reference.processSample (0, left), refR = reference.processSample (1, right);
                ASSERT_TRUE (sameBits (filter.processSample (0, left), refL)) << i;
                ASSERT_TRUE (sameBits (filter.processSample (1, right), refR)) << i;
                float pairL = 0, pairR = 0;
                pairs.processPair (left, right, pairL, pairR);
                ASSERT_TRUE (sameBits (pairL, refL) && sameBits (pairR, refR)) << i;
                if (i % 32 == 0)
                {
                    filter.snapToZero();
                    pairs.snapToZero();
                    reference.snapToZero();
                }
            }
        }
}

TEST (InlineFilters, EveryLaneOfALinkwitzRileyBankGivesTheFrameworksBits)
{
    using Type = juce::dsp::LinkwitzRileyFilterType;
    // Lanes of the same type have different cutoffs, 160 and 2000 Hz for the lowpasses, 250 and
    // 5000 Hz for the highpasses, so no two lanes share their settings.
    const std::array<Type, 4> types { Type::lowpass, Type::highpass, Type::highpass, Type::lowpass };
    const std::array<float, 4> cutoffs { 160.0f, 250.0f, 5000.0f, 2000.0f };
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        kolt::LinkwitzRileyBank bank;
        bank.prepare (rate, types, cutoffs);
        std::array<juce::dsp::LinkwitzRileyFilter<float>, 4> reference;
        for (size_t i = 0; i < reference.size(); ++i)
        {
            reference[i].setType (types[i]);
            reference[i].setCutoffFrequency (cutoffs[i]);
            reference[i].prepare ({ rate, 512, 1 });
        }

        ASSERT_NO_FATAL_FAILURE (expectEveryLaneGivesTheFrameworksBits (bank, reference, 5));
    }
}

TEST (InlineFilters, StereoHighOfTheSplitGivesTheFrameworksBits)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        const juce::dsp::ProcessSpec spec { rate, 512, 2 };
        // No type is set on either filter: the comparison uses the high band of the split, which
        // the framework's two-output overload gives whatever the type.
        juce::dsp::LinkwitzRileyFilter<float> reference;
        kolt::LinkwitzRiley filter;
        reference.setCutoffFrequency (100.0f);
        filter.setCutoffFrequency (100.0f);
        reference.prepare (spec);
        filter.prepare (spec);

        std::mt19937 generator (6);
        for (int n = 0; n < 20000; ++n)
        {
            // The right channel falls silent seven samples before the left, so from 5993 to 5999
            // one channel is at zero while the other still carries noise.
            const float left = sampleAt (generator, n), right = sampleAt (generator, n + 7);
            float highL = 0, highR = 0, low = 0, refL = 0, refR = 0;
            filter.highOfSplit (left, right, highL, highR);
            // The framework always returns both bands, so low is overwritten by each call and
            // ignored; highOfSplit has only the two high outputs to compare.
            reference.processSample (0, left, low, refL);
            reference.processSample (1, right, low, refR);
            ASSERT_TRUE (sameBits (highL, refL) && sameBits (highR, refR)) << n;
            if (n % 32 == 0)
            {
                filter.snapToZero();
                reference.snapToZero();
            }
        }
    }
}

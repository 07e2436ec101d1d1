/*
 * Adds a synthesised sub under kick hits and a noise burst over snare hits, sharpens the attack,
 * and matches the result's loudness to the input. prepare sets up filters, effects and ramps and
 * ends in reset; until then process returns without touching the buffer. process cuts each host
 * block into pieces that never cross a multiple of pieceSize, and onGrid updates the slow
 * parameters at those multiples. runPiece then passes each piece through input, detection, the two
 * layers, punch, output and limiter, which hand signals on through member arrays, so their order
 * is fixed. The detector hears the input undelayed while the audible path is delayed by
 * latencySamples.
 */
#include "engine/CorvelleEngine.h"

#include "engine/layerfx/LayerFx.h"
#include "engine/layerfx/Point.h"
#include "engine/layerfx/VuvaZoroz.h"
#include "engine/layerfx/ZivizOrid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace
{
using brennmark::layerfx::Effect;
using Sub = brennmark::layerfx::fx_ZivizOrid::ZivizOrid;
using Noise = brennmark::layerfx::fx_VuvaZoroz::VuvaZoroz;
using Shaper = brennmark::layerfx::fx_Point::Point;
namespace voicing = kolt::voicing;

constexpr float clampLevel = 0.8912509f;  // -1 dBFS

std::unique_ptr<Effect> make (const char* name, const char* role)
{
    return brennmark::layerfx::create (name, { "Corvelle", role });
}

// Replaces NaN and infinity with silence, so one bad sample cannot spread into the filters that
// follow.
float sanitised (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}

// Floored at -100 dB, which also covers zero and negative input: 0.5 gives about -6.02 and 0 gives
// -100.
float decibelsOf (float linear) noexcept
{
    return linear > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (linear)) : -100.0f;
}

// Mean-square power to LUFS, with the -0.691 offset of the BS.1770 loudness formula. The floor of
// 1e-12 keeps the logarithm finite, so zero power reads as -120.691.
double loudnessOf (double power) noexcept
{
    return 10.0 * std::log10 (std::max (power, 1.0e-12)) - 0.691;
}

// Raises a meter to a larger value. Not a read-modify-write: the editor may take
// the meter in between, which costs at most one meter frame.
void raise (std::atomic<float>& meter, float value) noexcept
{
    if (value > meter.load (std::memory_order_relaxed))
        meter.store (value, std::memory_order_relaxed);
}

// 10^(dB / 20), recomputed only when the dB value changes: a ramp at rest
// costs nothing per sample. A moving ramp takes the exponential, which costs
// half the general power function and differs from it by about a float's
// last bit (below -130 dB of the signal).
struct GainOfDb
{
    // NaN equals nothing, so the first call computes a gain whatever dB value it is given.
    float db = std::numeric_limits<float>::quiet_NaN();
    float gain = 1.0f;

    float operator() (float newDb) noexcept
    {
        // Written as a negated equality so that NaN on either side counts as a change. For
        // example, 6 dB gives exp (0.6908), about 1.995.
        if (! (newDb == db))
        {
            db = newDb;
            gain = std::exp (newDb * 0.11512925464970229f);  // ln (10) / 20
        }
        return gain;
    }
};

}  // namespace

// The rest of the engine tests each effect for null before use, so one that could not be made
// leaves its own layer out and the others still play.
CorvelleEngine::CorvelleEngine()
{
    kickFx = make ("ZivizOrid", "layer.kick");
    snareFx = make ("VuvaZoroz", "layer.snare");
    punchFx = make ("Point", "punch");
}

// Releases the effects in the reverse of the order they were made, before any other member is
// destroyed.
CorvelleEngine::~CorvelleEngine()
{
    punchFx.reset();
    snareFx.reset();
    kickFx.reset();
}

// Everything that depends on the sample rate is derived here, so a change of rate needs a new
// prepare and not just a reset. It allocates memory and plays a second of noise through an effect,
// which is too much work for the audio callback.
void CorvelleEngine::prepare (double newSampleRate, int maximumBlockSize, int numChannels)
{
    using LR = juce::dsp::LinkwitzRileyFilterType;
    using SV = juce::dsp::StateVariableTPTFilterType;
    using IIRCoefficients = juce::dsp::IIR::Coefficients<float>;

    // Unusable values from the host fall back to 48 kHz, one channel and a block of one sample.
    // More than two channels are treated as two.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    channels = numChannels <= 0 ? 1 : std::min (numChannels, 2);
    maxBlock = maximumBlockSize >= 2 ? maximumBlockSize : 1;
    // The lookahead rounded to whole samples: 5 ms at 48 kHz would give 240. The same number
    // delays the dry signal and dates the arrival of an input jump at the output.
    latencySamples = static_cast<int> (std::lround (tuning.lookaheadMs * 0.001 * sampleRate));

    // Pieces can be longer than the host's block size suggests, so the filters are told the larger
    // of the two.
    const auto specBlock = static_cast<juce::uint32> (std::max (pieceSize, maximumBlockSize));
    const juce::dsp::ProcessSpec stereo { sampleRate, specBlock, 2 };
    const juce::dsp::ProcessSpec mono { sampleRate, specBlock, 1 };
    const auto rate = static_cast<float> (sampleRate);

    // The reset below creates the followers' loudness states for the rate.
    inFollower.resetOnJump = true;
    // The output follower does not restart on jumps it finds itself. runOutputAndLevelMatch
    // restarts it when an input jump has travelled through the delay, so both averages start over
    // on the same material.
    outFollower.resetOnJump = false;

    detector.prepare (sampleRate, pieceSize, tuning);

    dryDelay.prepare (std::max (1, latencySamples + 1));
    dryDelay.setDelay (latencySamples);

    const auto setUp = [] (LRFilter& filter, LR type, float hz, const juce::dsp::ProcessSpec& spec)
    {
        filter.setType (type);
        filter.setCutoffFrequency (hz);
        filter.prepare (spec);
    };
    // The bank takes four lanes but only bands[0] to bands[2] are read; the last lane is filler.
    // The minimum keeps the cutoff below half the sample rate when the rate is low.
    inputBands.prepare (sampleRate,
                        { LR::lowpass, LR::highpass, LR::highpass, LR::lowpass },
                        { tuning.lowBandHz, tuning.snareBandLowHz, std::min (0.4f * rate, tuning.highBandHz), 0.25f * rate });
    // Fed from the high-passed lane of inputBands, so lanes 0 and 1 are the mid and snare bands
    // above a common lower edge. Lanes 2 and 3 are not read.
    snareBands.prepare (sampleRate,
                        { LR::lowpass, LR::lowpass, LR::lowpass, LR::lowpass },
                        { std::min (0.45f * rate, tuning.midBandHighHz), std::min (0.4f * rate, tuning.snareBandHighHz), 0.25f * rate, 0.25f * rate });
    setUp (punchSplit, LR::lowpass, 100.0f, stereo);
    setUp (subLowPass, LR::lowpass, voicing::subLowPassHz, mono);

    subHighPass.coefficients = IIRCoefficients::makeHighPass (sampleRate, voicing::subHighPassHz);
    subHighPass.prepare (mono);
    // The gain factor 1.1220185 is a lift of 1 dB. Both channels share one coefficient object, but
    // each filter keeps its own state.
    const auto shelfCoefficients = IIRCoefficients::makeHighShelf (sampleRate, std::min (0.4f * rate, 10000.0f), 0.707f, 1.1220185f);
    for (auto& filter : shelf)
    {
        filter.coefficients = shelfCoefficients;
        filter.prepare (mono);
    }

    const struct
    {
        SV type;
        float hz;
        // One colour per TYPE value, in the same order as typeWeight and noiseNorm. The caps
        // matter only at low rates: at 8 kHz the 5000 Hz band would move down to 3600 Hz.
        float resonance;
    } bands[3] = {
        { SV::bandpass, std::min (0.45f * rate, 5000.0f), 0.7f },
        { SV::bandpass, std::min (0.45f * rate, 2200.0f), 0.8f },
        { SV::highpass, std::min (0.45f * rate, 1000.0f), 0.707f },
    };
    noiseBands.prepare (sampleRate,
                        { bands[0].type, bands[1].type, bands[2].type, SV::lowpass },
                        { bands[0].hz, bands[1].hz, bands[2].hz, 0.25f * rate },
                        { bands[0].resonance, bands[1].resonance, bands[2].resonance, 0.707f });

    dcBlock.setType (juce::dsp::FirstOrderTPTFilterType::highpass);
    dcBlock.setCutoffFrequency (5.0f);
    dcBlock.prepare (stereo);

    // The threshold sits half a decibel under clampLevel, so the hard clamp after the limiter has
    // to catch only what overshoots it.
    limiter.setThreshold (-1.5f);
    limiter.setRatio (1000.0f);
    limiter.setAttack (0.001f);
    limiter.setRelease (60.0f);
    limiter.prepare (mono);

    // The sub runs near 44.1 or 48 kHz whatever the host rate: 96000 gives a decimation of 2 and a
    // kickRate of 48000, and 44100 gives 1. The small addend keeps exact multiples from rounding
    // down.
    decimation = std::max (1, static_cast<int> (std::floor (sampleRate / 44100.0 + 0.000001)));
    kickRate = sampleRate / decimation;

    if (kickFx != nullptr)
    {
        kickFx->setSampleRate (kickRate);
        kickFx->setParameter (Sub::shape, voicing::subShape);
        kickFx->setParameter (Sub::start, voicing::subStart);
        kickFx->setParameter (Sub::thresh, voicing::subThresh);
        kickFx->setParameter (Sub::dryWet, voicing::subDryWet);
    }
    if (snareFx != nullptr)
    {
        snareFx->setSampleRate (sampleRate);
        snareFx->setParameter (Noise::freq, voicing::noiseFreq);
        snareFx->setParameter (Noise::dark, voicing::noiseDark);
        snareFx->setParameter (Noise::output, voicing::noiseOutput);
        snareFx->setParameter (Noise::dryWet, voicing::noiseDryWet);
    }
    if (punchFx != nullptr)
    {
        punchFx->setSampleRate (sampleRate);
        punchFx->setParameter (Shaper::inputTrim, voicing::pointInputTrim);
        punchFx->setParameter (Shaper::reaction, voicing::pointReaction);
    }

    // Needs noiseBands prepared and the noise effect configured, so it comes after both. The state
    // it leaves behind is cleared by the reset at the end.
    measureNoiseBands();

    // Loudness corrections glide over 100 ms, the user's controls over 50 ms and the switches over
    // 20 ms. The kick gain takes 2 ms, short enough for a hit and long enough to avoid a click.
    domainDb.reset (sampleRate, 0.1);
    matchDb.reset (sampleRate, 0.1);
    for (auto* ramp : { &mixRamp, &inputRamp, &outputRamp, &trimRamp, &punchRamp })
        ramp->reset (sampleRate, 0.05);
    for (auto* ramp : { &engagedRamp, &dryRamp, &typeWeight[0], &typeWeight[1], &typeWeight[2] })
        ramp->reset (sampleRate, 0.02);
    kickGain.reset (sampleRate, 0.002);

    // reset returns at once while this is false, so it has to be set first.
    prepared = true;
    reset();
}

// Unit-RMS gain of each noise colour, measured on one second of the noise the
// engine will play (the reset that ends prepare rebuilds the noise from its seed).
void CorvelleEngine::measureNoiseBands()
{
    if (snareFx == nullptr)
        return;

    // From the noise's start, whatever the unit played before this prepare.
    snareFx->reset();

    const int n = static_cast<int> (sampleRate);
    // The first quarter second is left out of the sum, so the filters' settling does not colour
    // the measurement. At 48 kHz, samples 12000 to 47999 count.
    const int q = n / 4;
    std::vector<float> zeros (static_cast<size_t> (n)), noiseL (static_cast<size_t> (n)),
        noiseR (static_cast<size_t> (n));
    float* inputs[2] = { zeros.data(), zeros.data() };
    float* outputs[2] = { noiseL.data(), noiseR.data() };
    snareFx->process (inputs, outputs, n);

    // The three colours side by side, each from its own cleared state.
    noiseBands.reset();
    double sums[3] = {};
    for (int i = 0; i < n; ++i)
    {
        float y[kolt::StateVariableBank::lanes];
        noiseBands.process (noiseL[static_cast<size_t> (i)], y);
        if (i >= q)
            for (size_t k = 0; k < 3; ++k)
                sums[k] += static_cast<double> (y[k]) * static_cast<double> (y[k]);
    }
    for (size_t k = 0; k < 3; ++k)
    {
        const double rms = n > q ? std::sqrt (sums[k] / (n - q)) : 0.0;
        // An RMS of 0.1 gives a gain of 10. A silent band gets 0 instead of a huge gain, which
        // mutes that colour.
        noiseNorm[k] = rms > 1.0e-9 ? static_cast<float> (1.0 / rms) : 0.0f;
    }
}

// Puts the engine back to the start of playback without recomputing coefficients. Effect
// parameters are sent again at the next grid point.
void CorvelleEngine::reset()
{
    if (! prepared)
        return;

    // New loudness states: a cleared follower would still carry its meter's
    // filter state and buffer position from what was played before.
    inFollower.configure (sampleRate);
    outFollower.configure (sampleRate);
    pendingMatchSample = -1;

    // The triggers too: followers still full of the last hit, or a trigger left
    // disarmed, would move or drop the first hits after the reset.
    detector.restart();

    dryDelay.reset();
    for (auto* bank : { &inputBands, &snareBands })
        bank->reset();
    for (auto* filter : { &punchSplit, &subLowPass })
        filter->reset();
    subHighPass.reset();
    for (auto& filter : shelf)
        filter.reset();
    noiseBands.reset();
    dcBlock.reset();
    limiter.reset();
    for (auto* fx : { kickFx.get(), snareFx.get(), punchFx.get() })
        if (fx != nullptr)
            fx->reset();

    // Values no real setting takes, such as a tune that is never below 40, so the first onGrid
    // sends all effect parameters again.
    lastPointDrive = lastFinish = lastDrop = lastTuneHz = -1.0f;

    // The 100 ms ramp is the rising one, so it has to go together with domainFalling being false;
    // setDomainTarget changes the ramp length only when that flag flips.
    domainDb.reset (sampleRate, 0.1);
    domainDb.setCurrentAndTargetValue (0.0f);
    domainFalling = false;
    matchDb.setCurrentAndTargetValue (0.0f);
    kickGain.setCurrentAndTargetValue (0.0f);
    snapFade.reset (sampleRate, voicing::snapFadeSeconds);
    snapFade.setCurrentAndTargetValue (0.0f);
    snapEnvelope.setCurrentAndTargetValue (1.0f);

    snapBurstGain = 0.0f;
    heldKick = 0.0f;
    burstRunning = false;
    kickTriggerCarried = false;
    std::fill (std::begin (silence), std::end (silence), 0.0f);

    meterInL.store (0.0f);
    meterInR.store (0.0f);
    meterOutL.store (0.0f);
    meterOutR.store (0.0f);
    meterThumpDb.store (-100.0f);
    meterSnapDb.store (-100.0f);
    meterPunchDb.store (0.0f);

    // Position 0 lies on the grid, so onGrid is certain to run before the first piece, and
    // runThump finds valid lastDrop and lastFinish values.
    samplePos = 0;
    // Makes the next setTargets jump to the settings instead of gliding from stale ramp values.
    // onGrid clears it once the first piece is about to run.
    jumpRamps = true;
}

// Works in place. Settings are taken once per call, and a block longer than maxBlock is handled in
// several parts. Channels beyond those prepared are left untouched.
void CorvelleEngine::process (juce::AudioBuffer<float>& buffer, const CorvelleSettings& newSettings)
{
    if (! prepared || buffer.getNumChannels() < 1 || buffer.getNumSamples() < 1)
        return;

    setTargets (newSettings);

    const int numChannels = std::min (buffer.getNumChannels(), channels);
    const int total = buffer.getNumSamples();
    std::atomic<float>* inMeters[2] = { &meterInL, &meterInR };
    std::atomic<float>* outMeters[2] = { &meterOutL, &meterOutR };

    for (int start = 0; start < total; start += maxBlock)
    {
        const int length = std::min (maxBlock, total - start);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* data = buffer.getWritePointer (ch, start);
            float peak = 0.0f;
            for (int i = 0; i < length; ++i)
            {
                // Cleaned before anything reads the sample, since the recursive filters and the
                // loudness averages would hold on to a NaN. The input meter therefore shows the
                // cleaned signal.
                if (! std::isfinite (data[i]))
                    data[i] = 0.0f;
                peak = std::max (peak, std::abs (data[i]));
            }
            raise (*inMeters[ch], peak);
        }

        blockThumpPeak = blockSnapPeak = blockPunchDb = 0.0f;

        float* left = buffer.getWritePointer (0, start);
        float* right = numChannels == 2 ? buffer.getWritePointer (1, start) : nullptr;

        for (int offset = 0; offset < length;)
        {
            // Grid points follow the running sample count and not the host's block, so parameter
            // steps fall at the same samples whatever the block size. A piece that starts at phase
            // 5 is at most pieceSize - 5 samples long.
            const int phase = static_cast<int> (samplePos % pieceSize);
            const int pieceLength = std::min (pieceSize - phase, length - offset);
            if (phase == 0)
                onGrid();
            runPiece (left + offset, right != nullptr ? right + offset : nullptr, pieceLength);
            samplePos += pieceLength;
            offset += pieceLength;
        }

        raise (meterThumpDb, decibelsOf (blockThumpPeak));
        raise (meterSnapDb, decibelsOf (blockSnapPeak));
        raise (meterPunchDb, blockPunchDb);

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const float* data = buffer.getReadPointer (ch, start);
            float peak = 0.0f;
            for (int i = 0; i < length; ++i)
                peak = std::max (peak, std::abs (data[i]));
            raise (*outMeters[ch], peak);
        }
    }
}

// Cleans and limits the settings and aims the ramps at them. It runs before any piece of the
// block, because onGrid and the layers read the settings member directly.
void CorvelleEngine::setTargets (const CorvelleSettings& incoming)
{
    // One NaN reaching a ramp would pass on into every filter and follower behind
    // it and keep them silent for good, so a setting that is not finite keeps the
    // value of the block before.
    CorvelleSettings s = incoming;
    // Each pair holds the new field's address and the value in use so far, which is already
    // limited where a limit applies.
    for (auto [field, previous] : { std::pair { &s.thump, settings.thump },
                                    std::pair { &s.snap, settings.snap },
                                    std::pair { &s.punch, settings.punch },
                                    std::pair { &s.tuneHz, settings.tuneHz },
                                    std::pair { &s.mix, settings.mix },
                                    std::pair { &s.inputDb, settings.inputDb },
                                    std::pair { &s.outputDb, settings.outputDb } })
        if (! std::isfinite (*field))
            *field = previous;

    settings = s;
    settings.thump = std::clamp (s.thump, 0.0f, 1.0f);
    settings.snap = std::clamp (s.snap, 0.0f, 1.0f);
    settings.punch = std::clamp (s.punch, 0.0f, 1.0f);
    settings.tuneHz = std::clamp (s.tuneHz, 40.0f, 80.0f);

    const int t = s.type;
    // Each layer contributes its own compensation in dB for its present amount, and the sum is
    // applied as a single gain after the layers are added.
    const float trim = voicing::trimDb (voicing::thumpTrimDb[t], settings.thump)
                       + voicing::trimDb (voicing::snapTrimDb[t], settings.snap)
                       + voicing::trimDb (voicing::punchTrimDb, settings.punch);

    // Switches are ramps as well: bypass, layer solo and TYPE become crossfades. On a change of
    // TYPE one weight falls from 1 to 0 while another rises, so the colours blend instead of
    // clicking.
    const std::pair<LinearRamp*, float> targets[] = {
        { &mixRamp, std::clamp (s.mix, 0.0f, 1.0f) },
        { &inputRamp, s.inputDb },
        { &outputRamp, s.outputDb },
        { &engagedRamp, s.bypass ? 0.0f : 1.0f },
        { &dryRamp, s.layerSolo ? 0.0f : 1.0f },
        { &punchRamp, settings.punch },
        { &trimRamp, trim },
        { &typeWeight[0], t == 0 ? 1.0f : 0.0f },
        { &typeWeight[1], t == 1 ? 1.0f : 0.0f },
        { &typeWeight[2], t == 2 ? 1.0f : 0.0f },
    };
    for (const auto& [ramp, target] : targets)
    {
        if (jumpRamps)
            ramp->setCurrentAndTargetValue (target);
        else
            ramp->setTargetValue (target);
    }
    detector.forcedLayers = s.layers;
}

// Moves the detector's gain with a fast fall and a slow rise: at 48 kHz a ramp takes 960 samples
// down and 4800 up. Loud material is thus tamed quickly, and the gain creeps back.
void CorvelleEngine::setDomainTarget (float targetDb)
{
    // Compared with the present gain and not with the old target, so a target that moves but stays
    // on the same side keeps the ramp length.
    const bool falling = domainDb.getCurrentValue() > targetDb;
    if (falling != domainFalling)
    {
        // A change of direction starts a fresh ramp from where the gain stands.
        domainDb.setCurrentAndTargetValue (domainDb.getCurrentValue());
        domainDb.reset (static_cast<int> (std::floor ((falling ? 0.02 : 0.1) * sampleRate)));
        domainFalling = falling;
    }
    domainDb.setTargetValue (targetDb);
}

// Runs at multiples of pieceSize, before the piece that starts there. Slow parameters change only
// here, which spares the effects a parameter update on each sample.
void CorvelleEngine::onGrid()
{
    if (punchFx != nullptr)
    {
        const float p = std::clamp (punchRamp.getCurrentValue(), 0.0f, 1.0f);
        // Two straight lines that meet at punchKnee. v then raises the drive from its neutral
        // value: 0 leaves it neutral, 0.5 gives one and a half times neutral and 1 gives twice.
        const float v = p <= voicing::punchKnee ? voicing::punchKneeSlope * p
                                                : voicing::punchKneeDrive + (p - voicing::punchKnee) * voicing::punchUpperSlope;
        const float drive = voicing::pointNeutralDrive + voicing::pointNeutralDrive * v;
        if (drive != lastPointDrive)
        {
            punchFx->setParameter (Shaper::point, drive);
            lastPointDrive = drive;
        }
    }

    if (kickFx != nullptr)
    {
        const float tune = settings.tuneHz;
        const float drop = voicing::subDrop (settings.type, settings.thump);
        // finishForTune is worked out only when the drop or the tune has changed. Both results are
        // kept, since runThump looks up the expected peak from them.
        if (drop != lastDrop || tune != lastTuneHz)
        {
            // Finish sets the sub's pitch; take the one whose measured pitch is TUNE.
            const float finish = voicing::finishForTune (drop, tune, kickRate);
            lastTuneHz = tune;
            kickFx->setParameter (Sub::drop, drop);
            kickFx->setParameter (Sub::finish, finish);
            lastDrop = drop;
            lastFinish = finish;
        }
    }

    // Filter states decaying after the sound stops would end in denormal numbers, which are slow
    // to compute. Flushing them once per grid step is enough.
    for (auto* bank : { &inputBands, &snareBands })
        bank->snapToZero();
    for (auto* filter : { &punchSplit, &subLowPass })
        filter->snapToZero();
    noiseBands.snapToZero();
    dcBlock.snapToZero();
    // Clears every IIR state value whose magnitude is not above 1e-8.
    subHighPass.snapToZero();
    for (auto& filter : shelf)
        filter.snapToZero();

    jumpRamps = false;
}

// Runs one piece through all stages. The order matters: the detector needs the bands, the layers
// need the hits and domainGain, and the output stage needs both layers and the punch signal.
void CorvelleEngine::runPiece (float* left, float* right, int n)
{
    // Without a right channel the piece is mono, whatever the engine was prepared for.
    const bool mono = right == nullptr;

    // Control: PUNCH's ramp is read at the next grid point.
    punchRamp.skip (n);

    runInputAndBands (left, right, n, mono);

    kolt::HitDetector::Hits kicks, snares;
    detector.process (lowBand, midBand, snareBand, highBand, n, samplePos, (samplePos + n) % pieceSize == 0, kicks, snares);

    runThump (kicks, n);
    runSnap (snares, n);
    runPunch (n);
    runOutputAndLevelMatch (n);
    runLimiterAndBypass (left, right, n, mono);
}

// Input gain, loudness following, the detector bands and the dry delay.
void CorvelleEngine::runInputAndBands (const float* left, const float* right, int n, bool mono)
{
    GainOfDb inputGain, domainGainOf;
    for (int k = 0; k < n; ++k)
    {
        const float gIn = inputGain (inputRamp.getNextValue());
        const float xL = left[k];
        const float xR = mono ? xL : right[k];
        const float aL = xL * gIn, aR = xR * gIn;

        if (inFollower.push (aL, aR))
        {
            // The jump is heard only after the delay, so the output side is told the sample at
            // which it will arrive.
            if (inFollower.jumped)
                pendingMatchSample = samplePos + k + latencySamples;

            if (inFollower.avgFrames > 0.0)
            {
                const double average = loudnessOf (inFollower.avgPower);
                const double recent = inFollower.shortPower > 0.0 ? loudnessOf (inFollower.shortPower) : -100.0;
                // The smaller gain wins, so whichever of the long average and the recent loudness
                // stands further above its own aim decides. With no recent power the -100 makes
                // its term large and leaves the choice to the average.
                const double target = std::min (voicing::detectorAverageLufs - average, voicing::detectorRecentLufs - recent);
                setDomainTarget (static_cast<float> (std::clamp (target, -voicing::detectorGainLimitDb, voicing::detectorGainLimitDb)));
            }
            else if (inFollower.configured() && inFollower.totalFrames > 0)
            {
                // Before an average exists, pull loud material down at once.
                const auto window = std::max (1, static_cast<int> (inFollower.totalFrames * 1000.0 / sampleRate));
                const double power = inFollower.windowPower (window);
                const double loudness = loudnessOf (power);
                // Quiet openings below the gate leave the gain as it is. The upper limit of 0
                // means this early step can only turn the detector's signal down.
                if (power > 0.0 && loudness > voicing::detectorGateLufs)
                    domainDb.setCurrentAndTargetValue (static_cast<float> (std::clamp (voicing::detectorAverageLufs - loudness, -voicing::detectorGainLimitDb, 0.0)));
            }
        }

        const float gD = domainGainOf (domainDb.getNextValue());
        domainGain[k] = gD;

        // The detector works on mono at an evened loudness, so its thresholds see similar levels
        // from quiet and loud material.
        const float m = (aL + aR) * 0.5f * gD;
        float bands[kolt::LinkwitzRileyBank::lanes], snare[kolt::LinkwitzRileyBank::lanes];
        inputBands.process (m, bands);
        snareBands.process (bands[1], snare);
        lowBand[k] = bands[0];
        highBand[k] = bands[2];
        midBand[k] = snare[0];
        snareBand[k] = snare[1];

        dryDelay.process (xL, xR, dryL[k], dryR[k]);
        wetL[k] = dryL[k] * gIn;
        wetR[k] = dryR[k] * gIn;
    }
}

// THUMP: the sub, run at the decimated rate and held in between.
void CorvelleEngine::runThump (const kolt::HitDetector::Hits& kicks, int n)
{
    const float thump = settings.thump;
    if (kickFx != nullptr && (thump > 0.0f || kickGain.isSmoothing() || kickGain.getCurrentValue() > 0.0f))
    {
        int positions[pieceSize];
        int c = 0;
        for (int p = 0; p < n; ++p)
            if ((samplePos + p) % decimation == 0)
                positions[c++] = p;
        std::fill (kickIn, kickIn + std::max (c, 1), 0.0f);
        float targets[pieceSize];
        // -1 marks a sample without a hit; the loop below takes over only values of 0 or more.
        std::fill (targets, targets + n, -1.0f);

        if (thump > 0.0f)
        {
            // A trigger from a piece that had no decimated sample is delivered at the first one
            // that comes, so short host blocks do not lose hits.
            if (kickTriggerCarried && c > 0)
            {
                kickIn[0] = voicing::subTriggerLevel;
                kickTriggerCarried = false;
            }

            float expectedHz = 0.0f, expectedPeak = 0.0f, typeGain = 0.0f;
            if (kicks.count > 0)
            {
                voicing::orbitLookup (lastDrop, lastFinish, kickRate, expectedHz, expectedPeak);
                // The ratio makes the amount exactly 1 at the default THUMP, whatever the
                // exponent.
                typeGain = std::pow (thump / voicing::defaultThump, voicing::thumpAmountExponent)
                           * voicing::thumpTypeGain[settings.type] * voicing::thumpGainScale;
            }

            for (int i = 0; i < kicks.count; ++i)
            {
                const auto& hit = kicks.hit[i];
                if (c > 0)
                {
                    // Picks the last decimated sample not after the hit: with positions 0, 2, 4
                    // and 6, a hit at offset 5 triggers at 4. A hit before the first position uses
                    // the first.
                    int idx = 0;
                    for (int j = 0; j < c && positions[j] <= hit.offset; ++j)
                        idx = j;
                    kickIn[idx] = voicing::subTriggerLevel;
                }
                else
                {
                    kickTriggerCarried = true;
                }

                // Once the input has an average, the hit counts relative to it; before that its
                // plain level has to do.
                const float strength = inFollower.avgFrames > 0.0 ? hit.relative * voicing::thumpRelativeScale : hit.level;
                // The hit was measured on the normalised signal, so dividing by domainGain returns
                // it to the level of the audible input: a detector gain of 2 halves the sub. The
                // floor prevents a division by zero.
                float g = typeGain * strength / std::max (domainGain[hit.offset], 1.0e-6f);
                // Divides by the peak the sub is expected to reach at this drop and finish, so
                // retuning it does not change its loudness. The floor limits the boost for a very
                // small peak.
                g = g / std::max (expectedPeak, voicing::thumpPeakFloor);
                targets[hit.offset] = g;
            }
        }
        else
        {
            kickTriggerCarried = false;
        }

        if (c > 0)
        {
            float* inputs[2] = { kickIn, kickIn };
            float* outputs[2] = { kickOutL, kickOutR };
            kickFx->process (inputs, outputs, c);
        }

        if (thump == 0.0f)
            kickGain.setTargetValue (0.0f);

        int next = 0;
        for (int k = 0; k < n; ++k)
        {
            // The last output is held until the next decimated sample, also across pieces, which
            // is why heldKick is a member. The low-pass after it smooths the steps.
            if (next < c && positions[next] == k)
                heldKick = kickOutL[next++];
            if (targets[k] >= 0.0f)
                kickGain.setTargetValue (targets[k]);
            const float y = subHighPass.processSample (subLowPass.processSample (0, heldKick));
            const float value = sanitised (y * kickGain.getNextValue());
            thumpLayer[k] = value;
            blockThumpPeak = std::max (blockThumpPeak, std::abs (value));
        }
    }
    else
    {
        std::fill (thumpLayer, thumpLayer + n, 0.0f);
        // Keeps the ramp's clock in step with the audio although the layer is silent.
        kickGain.skip (n);
    }
}

// SNAP: the noise, coloured by TYPE, shaped into a burst per snare hit.
void CorvelleEngine::runSnap (const kolt::HitDetector::Hits& snares, int n)
{
    const float snap = settings.snap;
    if (snareFx != nullptr && (snap > 0.0f || burstRunning))
    {
        float* inputs[2] = { silence, silence };
        // The noise effect is fed silence and only its left output is used. kickOutR serves as a
        // scratch buffer for the right one, as nothing reads it.
        float* outputs[2] = { snapLayer, kickOutR };
        snareFx->process (inputs, outputs, n);

        int nextHit = 0;
        for (int k = 0; k < n; ++k)
        {
            // Takes the hits in order, one per sample, so they must arrive sorted by offset.
            if (snap > 0.0f && nextHit < snares.count && snares.hit[nextHit].offset == k)
            {
                const auto& hit = snares.hit[nextHit];
                const float strength = inFollower.avgFrames > 0.0 ? hit.relative * voicing::snapRelativeScale : hit.level * voicing::snapLevelScale;
                const float g = snap * voicing::snapAmountScale * strength / std::max (domainGain[k], 1.0e-6f);
                // The old burst's gain with its fade and envelope at this moment, or 0 when none
                // is playing.
                const float previous = burstRunning
                                           ? snapBurstGain * snapFade.getCurrentValue() * snapEnvelope.getCurrentValue()
                                           : 0.0f;
                snapBurstGain = g;

                // The new burst starts at the old one's present level and reaches its own quickly.
                snapFade.reset (static_cast<int> (std::floor (voicing::snapFadeSeconds * sampleRate)));
                // With the old burst at 0.3 and a new gain of 0.6 the fade starts at 0.5, so the
                // level continues from 0.3. It never starts above 1, and a gain near 0 avoids the
                // division.
                snapFade.setCurrentAndTargetValue (g > 1.0e-9f ? std::min (previous / g, 1.0f) : 0.0f);
                snapFade.setTargetValue (1.0f);

                // SNAP lengthens the burst as well as raising it. A total of 100 ms at 48 kHz
                // comes to 4800 samples.
                const int burstLength = static_cast<int> (std::floor (sampleRate * (snap * voicing::snapBurstMsPerSnap + voicing::snapBurstMinMs) * 0.001));
                snapEnvelope.reset (burstLength);
                snapEnvelope.setCurrentAndTargetValue (1.0f);
                snapEnvelope.setTargetValue (voicing::snapBurstEndLevel);

                burstRunning = true;
                ++nextHit;
            }

            const float x = snapLayer[k];
            float colour = 0.0f;
            float bands[kolt::StateVariableBank::lanes];
            noiseBands.process (x, bands);
            // All three colours are filtered all the time and only the weights choose, so a change
            // of TYPE meets filters that are already settled. noiseNorm brings each colour to the
            // same RMS first.
            for (size_t i = 0; i < 3; ++i)
                colour += typeWeight[i].getNextValue() * bands[i] * noiseNorm[i];

            float e = 0.0f;
            if (burstRunning)
            {
                const float f = snapFade.getNextValue();
                if (snapEnvelope.isSmoothing())
                {
                    const float level = snapEnvelope.getNextValue();
                    // The envelope's last step ends the burst with a level of 0, so the end level
                    // itself is not played.
                    if (snapEnvelope.isSmoothing())
                        e = f * level;
                    else
                        burstRunning = false;
                }
                else
                {
                    burstRunning = false;
                }
            }

            const float value = sanitised (colour * e * snapBurstGain);
            snapLayer[k] = value;
            blockSnapPeak = std::max (blockSnapPeak, std::abs (value));
        }
    }
    else
    {
        std::fill (snapLayer, snapLayer + n, 0.0f);
        // The weights normally advance in the loop above; here they move on without it, so a
        // change of TYPE completes while SNAP is silent.
        for (auto& weight : typeWeight)
            weight.skip (n);
    }
}

// PUNCH: Point works on the normalised input above 100 Hz.
void CorvelleEngine::runPunch (int n)
{
    for (int k = 0; k < n; ++k)
    {
        // The input is normalised so that the effect reacts alike to quiet and loud material. A
        // copy from before the effect is kept, because the output stage needs only the difference
        // it makes.
        punchSplit.highOfSplit (wetL[k] * domainGain[k], wetR[k] * domainGain[k], pointL[k], pointR[k]);
        pointInL[k] = pointL[k];
        pointInR[k] = pointR[k];
    }
    if (punchFx != nullptr)
    {
        float* io[2] = { pointL, pointR };
        punchFx->process (io, io, n);
    }
}

// Output chain and level match: PUNCH lift, shelf, layer solo and layer sum, trim, level match, MIX, OUTPUT, DC block.
void CorvelleEngine::runOutputAndLevelMatch (int n)
{
    // At PUNCH 0 the drive is exactly neutral, so the signal is passed on without the detour.
    // Without the effect lastPointDrive stays at -1 and this is true, but both copies are then
    // equal and the difference is 0.
    const bool punchActive = lastPointDrive != voicing::pointNeutralDrive;
    float peakWith = 0.0f, peakWithout = 0.0f;
    GainOfDb trimGain, matchGain, outputGain;

    for (int k = 0; k < n; ++k)
    {
        float pL = wetL[k], pR = wetR[k];
        if (punchActive)
        {
            // Adds only what the effect changed, with the normalising gain divided out again. The
            // part below the split at 100 Hz is left as it was.
            pL = wetL[k] + (pointL[k] - pointInL[k]) / domainGain[k];
            pR = wetR[k] + (pointR[k] - pointInR[k]) / domainGain[k];
            peakWith = std::max ({ peakWith, std::abs (pL), std::abs (pR) });
            peakWithout = std::max ({ peakWithout, std::abs (wetL[k]), std::abs (wetR[k]) });
        }

        const float sL = shelf[0].processSample (pL);
        const float sR = shelf[1].processSample (pR);

        const float d = dryRamp.getNextValue();
        const float add = thumpLayer[k] + snapLayer[k];
        const float trim = trimGain (trimRamp.getNextValue());
        // LAYER SOLO fades the dry part only; the layers are added equally to both channels and
        // stay in the centre.
        const float yL = (sL * d + add) * trim;
        const float yR = (sR * d + add) * trim;

        // While LAYER SOLO is on the output follower is not fed: it would
        // measure the layers alone and leave the match too loud afterwards.
        if (! settings.layerSolo && outFollower.push (yL, yR))
        {
            if (pendingMatchSample >= 0 && samplePos + k >= pendingMatchSample)
            {
                // An input jump has reached the output: restart the measured side there.
                if (outFollower.lastPower > 1.0e-6)
                {
                    // Replaces the long average by the latest chunk alone, so material from before
                    // the jump no longer weighs on the match. A nearly silent chunk is not used
                    // for this.
                    outFollower.avgFrames = outFollower.lastChunk;
                    outFollower.avgPower = outFollower.lastPower;
                }
                pendingMatchSample = -1;
            }
            if (inFollower.avgFrames > 0.0 && outFollower.avgFrames > 0.0)
            {
                // Measured before the match gain is applied, so the correction does not feed back
                // into itself. Input at -20 and output at -17 give -3 dB, within the limit.
                const double difference = loudnessOf (inFollower.avgPower) - loudnessOf (outFollower.avgPower);
                matchDb.setTargetValue (static_cast<float> (std::clamp (difference, -voicing::levelMatchLimitDb, voicing::levelMatchLimitDb)));
            }
        }

        const float gm = matchGain (matchDb.getNextValue());
        const float mx = mixRamp.getNextValue();
        const float go = outputGain (outputRamp.getNextValue());

        // MIX blends against the delayed input with the input gain, so at 0 the layers and punch
        // vanish while input and output gain still apply.
        const float mL = wetL[k] + (yL * gm - wetL[k]) * mx;
        const float mR = wetR[k] + (yR * gm - wetR[k]) * mx;
        dcBlock.processPair (mL * go, mR * go, wetL[k], wetR[k]);
    }

    // The meter shows how much PUNCH raised the peak of the piece: 0.5 against 0.25 reads as about
    // 6 dB. Near silence, at 0.001 or less, it is left alone.
    if (peakWithout > 0.001f && peakWith > peakWithout)
        blockPunchDb = std::max (blockPunchDb, std::max (20.0f * std::log10 (peakWith / peakWithout), -100.0f));
}

// Limiter on the louder channel, -1 dBFS clamp, bypass crossfade against the raw delayed input.
void CorvelleEngine::runLimiterAndBypass (float* left, float* right, int n, bool mono)
{
    for (int k = 0; k < n; ++k)
    {
        const float a = std::max (std::abs (wetL[k]), std::abs (wetR[k]));
        // The limiter sees the louder channel's magnitude and its gain goes to both, which keeps
        // the stereo balance. For a magnitude near 0 the gain is 1 to avoid the division.
        const float limited = limiter.processSample (0, a);
        const float gain = a > 1.0e-9f ? limited / a : 1.0f;
        const float lL = wetL[k] * gain, lR = wetR[k] * gain;
        // Finiteness is tested first, because std::clamp would let a NaN through.
        const float cL = std::isfinite (lL) ? std::clamp (lL, -clampLevel, clampLevel) : 0.0f;
        const float cR = std::isfinite (lR) ? std::clamp (lR, -clampLevel, clampLevel) : 0.0f;

        // The stages before this run during bypass as well, so followers and filters are current
        // when the engine is switched back in. The dry signal has the same delay, which keeps the
        // timing unchanged in the crossfade.
        const float e = engagedRamp.getNextValue();
        if (e >= 1.0f)
        {
            left[k] = cL;
            if (! mono)
                right[k] = cR;
        }
        else
        {
            // With the ramp at 0 the delayed input is copied as it is, without the input gain, the
            // limiter or the clamp.
            left[k] = sanitised (e > 0.0f ? dryL[k] + (cL - dryL[k]) * e : dryL[k]);
            if (! mono)
                right[k] = sanitised (e > 0.0f ? dryR[k] + (cR - dryR[k]) * e : dryR[k]);
        }
    }
}

#pragma once

#include "engine/Biquad.h"
#include "engine/CorvelleSettings.h"
#include "engine/FirstOrderTpt.h"
#include "engine/HitDetector.h"
#include "engine/LevelFollower.h"
#include "engine/LinkwitzRiley.h"
#include "engine/LinkwitzRileyBank.h"
#include "engine/SampleDelay.h"
#include "engine/StateVariableBank.h"
#include "engine/Voicing.h"
#include "engine/layerfx/LayerFx.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

// The whole signal path: loudness following, kick and snare detection, the
// THUMP sub, the SNAP noise burst and the PUNCH lift played through three layer
// effects, level matching, the limiter and the bypass crossfade. The dry path
// is delayed by the detector's look-ahead so layers started at a decision line
// up with the delayed transient.
//
// prepare, reset and process run on the audio thread (prepare and reset may
// also run on the host's preparation thread), never at the same time. After
// prepare, process allocates nothing and takes no lock.
class CorvelleEngine
{
public:
    CorvelleEngine();
    ~CorvelleEngine();

    CorvelleEngine (const CorvelleEngine&) = delete;
    CorvelleEngine& operator= (const CorvelleEngine&) = delete;

    // Configures everything for the rate and block size and ends with reset().
    // A rate of 0 or below counts as 48 kHz; channels are clamped to 1..2.
    void prepare (double newSampleRate, int maximumBlockSize, int numChannels);

    // Returns all signal state to that of a freshly prepared engine (new
    // loudness states, effects rebuilt from their seeds, the detector's
    // triggers restarted), so that the same input gives the same output
    // whatever was played or prepared before. Allocates, like prepare. Does
    // nothing before the first prepare.
    void reset();

    // Processes the buffer in place; does nothing before the first prepare or
    // with an empty buffer.
    void process (juce::AudioBuffer<float>& buffer, const CorvelleSettings& newSettings);

    // Meters, raised by process and taken by the editor with an exchange against
    // their rest values (0 for the peaks and PUNCH, -100 for THUMP and SNAP).
    std::atomic<float> meterInL { 0.0f }, meterInR { 0.0f };
    std::atomic<float> meterOutL { 0.0f }, meterOutR { 0.0f };
    std::atomic<float> meterThumpDb { -100.0f }, meterSnapDb { -100.0f };
    std::atomic<float> meterPunchDb { 0.0f };

    // Latency reported to the host: the detector's look-ahead at the prepared rate.
    int latencySamples = 480;

private:
    friend struct CorvelleEngineTestAccess;

    using Effect = brennmark::layerfx::Effect;
    using LinearRamp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    using LRFilter = kolt::LinkwitzRiley;
    static constexpr int pieceSize = 32;

    void setTargets (const CorvelleSettings& s);
    void setDomainTarget (float targetDb);
    void onGrid();
    void measureNoiseBands();

    // One piece of at most pieceSize samples, in place, in the stages below;
    // right is null for a mono piece.
    void runPiece (float* left, float* right, int numSamples);
    void runInputAndBands (const float* left, const float* right, int numSamples, bool mono);
    void runThump (const kolt::HitDetector::Hits& kicks, int numSamples);
    void runSnap (const kolt::HitDetector::Hits& snares, int numSamples);
    void runPunch (int numSamples);
    void runOutputAndLevelMatch (int numSamples);
    void runLimiterAndBypass (float* left, float* right, int numSamples, bool mono);

    kolt::voicing::TriggerTuning tuning;

    double sampleRate = 48000.0;
    double kickRate = 48000.0;
    int channels = 2;
    int maxBlock = 1;
    int decimation = 1;
    bool prepared = false;
    bool jumpRamps = true;
    std::int64_t samplePos = 0;

    CorvelleSettings settings;

    kolt::LevelFollower inFollower, outFollower;
    std::int64_t pendingMatchSample = -1;

    kolt::HitDetector detector;

    kolt::SampleDelay dryDelay;
    // The detector's band split: low-pass (low band), high-pass (into the mid
    // and snare bands) and high-pass (high band) on the normalised input;
    // low-passes for the mid and snare bands on the high-passed signal.
    kolt::LinkwitzRileyBank inputBands, snareBands;
    LRFilter punchSplit, subLowPass;
    kolt::Biquad subHighPass;
    std::array<kolt::Biquad, 2> shelf;
    kolt::StateVariableBank noiseBands;  // lanes 0..2: the colours of TYPE 0..2
    float noiseNorm[3] = { 0.0f, 0.0f, 0.0f };
    kolt::FirstOrderTpt dcBlock;
    juce::dsp::Compressor<float> limiter;

    std::unique_ptr<Effect> kickFx, snareFx, punchFx;

    LinearRamp domainDb, matchDb, mixRamp, inputRamp, outputRamp, engagedRamp, dryRamp,
        trimRamp, punchRamp;
    std::array<LinearRamp, 3> typeWeight;
    LinearRamp kickGain, snapFade;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> snapEnvelope;

    bool domainFalling = false;
    float lastPointDrive = -1.0f, lastDrop = -1.0f, lastFinish = -1.0f, lastTuneHz = -1.0f;
    float snapBurstGain = 0.0f;
    float heldKick = 0.0f;
    bool burstRunning = false;
    // A kick decided in a piece without a decimated sample fires the sub at the
    // first decimated sample of a later piece.
    bool kickTriggerCarried = false;

    float wetL[pieceSize] {}, wetR[pieceSize] {}, dryL[pieceSize] {}, dryR[pieceSize] {};
    float lowBand[pieceSize] {}, midBand[pieceSize] {}, snareBand[pieceSize] {}, highBand[pieceSize] {};
    float domainGain[pieceSize] {};
    float pointInL[pieceSize] {}, pointInR[pieceSize] {}, pointL[pieceSize] {}, pointR[pieceSize] {};
    float thumpLayer[pieceSize] {}, snapLayer[pieceSize] {}, silence[pieceSize] {};
    float kickIn[pieceSize] {}, kickOutL[pieceSize] {}, kickOutR[pieceSize] {};

    float blockThumpPeak = 0.0f, blockSnapPeak = 0.0f, blockPunchDb = 0.0f;
};

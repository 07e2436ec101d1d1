#pragma once

#include "engine/TransientTrigger.h"
#include "engine/Voicing.h"

#include <cstdint>

namespace kolt
{

// Finds drum hits in four detector bands and tells kicks from snares. An onset
// in the low or mid band opens a decision window as long as the engine's
// look-ahead; when it closes the hit is classified by the level difference of
// the low and snare bands against two centroids that adapt to the track.
class HitDetector
{
public:
    static constexpr int maxHits = 8;

    struct Hit
    {
        int offset = 0;  // sample offset in the piece where it was decided
        float level = 0.0f;  // linear band peak of the hit
        float relative = 0.0f;  // level / recent peak of its class, at most 1
        std::int64_t startSample = 0;  // absolute sample of the onset
    };

    struct Hits
    {
        Hit hit[maxHits];
        int count = 0;
    };

    struct Pending
    {
        int countdown = 0;
        float maxLow = 0.0f, maxMid = 0.0f, maxHigh = 0.0f, maxSnare = 0.0f;
        float preLow = 0.0f;  // low band level just before the onset
        std::int64_t startSample = 0;
        bool lowFired = false, midFired = false;
    };

    enum Class
    {
        kick = 0,
        snare = 1
    };
    enum Layers
    {
        layersAuto = 0,
        layersKickOnly = 1,
        layersSnareOnly = 2
    };

    void prepare (double newSampleRate, int blockSize, const voicing::TriggerTuning& newTuning);

    // Returns the detection state to that after prepare; the triggers keep their
    // followers and arming.
    void reset() noexcept;

    // reset() and the triggers restarted too: the state of a freshly prepared
    // detector, whatever it heard before.
    void restart() noexcept;

    // One piece of at most blockSize samples. startSample: absolute position of
    // the piece; gridEnd: the piece ends on a multiple of 32.
    void process (float* low, float* mid, const float* snare, const float* high, int numSamples, long long startSample, bool gridEnd, Hits& kicks, Hits& snares) noexcept;

    TransientTrigger lowTrigger, midTrigger;
    Pending pending;
    int pendingCount = 0;  // 0 or 1
    voicing::TriggerTuning tuning;
    int forcedLayers = layersAuto;  // LAYERS, written by the engine every block
    double sampleRate = 48000.0;
    int windowSamples = 480;
    int spacingSamples = 1440;
    float peakDecay = 1.0f;
    float peakWindowRatio = 0.0f;
    float snareMidRatio = 0.0f;
    float kickRiseRatio = 0.0f;
    float bgCoef = 0.0f;
    float bgLevel = 0.0f;
    int silenceSamples = 960;
    int lowSilence = 0, midSilence = 0;
    int learnCount[2] = {};
    float recentPeak[2] = {};
    float floor[4] = {};  // kick, snare (Auto); kick, snare (forced)
    float centroid[2] = {};  // dB: kick, snare
    std::int64_t lastPendingStart = 0;

private:
    void decide (const Pending& window, int offset, Hits& kicks, Hits& snares) noexcept;
};

}  // namespace kolt

/*
 * Turns the onsets of two band triggers into kick and snare hits. process runs both triggers over
 * the whole piece first, then walks the samples in order, keeping at most one window open,
 * collecting its band peaks and handing it to decide when it closes. decide picks the class,
 * applies the level and class tests, adds to the output list and may move the centroids that later
 * decisions use. The open window, peaks and counters are members, so a hit can start in one piece
 * and be decided in a later one.
 */
#include "engine/HitDetector.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kolt
{

namespace
{
// At or below -100 dB the result is exactly 0, so a floor or ratio set that low lets any level
// through; -20 dB gives 0.1.
float linearOf (double db) noexcept
{
    return db <= -100.0 ? 0.0f : static_cast<float> (std::pow (10.0, db / 20.0));
}

// Silence reads as -200 dB instead of minus infinity, so the difference of two silent bands is 0
// rather than NaN.
float dbOf (float level) noexcept
{
    return level > 0.0f ? std::max (-200.0f, 20.0f * std::log10 (level)) : -200.0f;
}

// Quiet-sample counters saturate instead of overflowing on endless silence.
int countQuiet (int counter, const float* band, int n) noexcept
{
    for (int j = 0; j < n; ++j)
        counter = std::abs (band[j]) < 0.001f ? std::min (counter + 1, std::numeric_limits<int>::max() - 1) : 0;
    return counter;
}
}  // namespace

void HitDetector::prepare (double newSampleRate, int blockSize, const voicing::TriggerTuning& newTuning)
{
    sampleRate = newSampleRate;
    tuning = newTuning;

    lowTrigger.prepare (sampleRate, blockSize);
    midTrigger.prepare (sampleRate, blockSize);

    windowSamples = std::max (1, static_cast<int> (std::lround (tuning.lookaheadMs * 0.001 * sampleRate)));
    spacingSamples = std::max (1, static_cast<int> (std::lround (0.03 * sampleRate)));

    // The release becomes a factor per sample: 48 dB per second at 48 kHz is -0.001 dB a sample,
    // about 0.99988.
    const double release = -static_cast<double> (tuning.peakReleaseDbPerSecond) / sampleRate;
    peakDecay = release <= -100.0 ? 0.0f : static_cast<float> (std::pow (10.0, release / 20.0));
    peakWindowRatio = tuning.peakWindowDb < 100.0f ? static_cast<float> (std::pow (10.0, -tuning.peakWindowDb / 20.0)) : 0.0f;

    floor[0] = linearOf (tuning.kickFloorDb);
    floor[1] = linearOf (tuning.snareFloorDb);
    floor[2] = linearOf (tuning.kickFloorDb + tuning.forcedFloorOffsetDb);
    floor[3] = linearOf (tuning.snareFloorDb + tuning.forcedFloorOffsetDb);
    snareMidRatio = linearOf (tuning.snareMidDb);
    kickRiseRatio = linearOf (tuning.kickRiseDb);

    silenceSamples = std::max (1, static_cast<int> (std::lround (0.02 * sampleRate)));
    bgCoef = static_cast<float> (std::exp (-1.0 / (0.04 * sampleRate)));

    // Comes last because the centroids start from values in the new tuning.
    reset();
}

void HitDetector::reset() noexcept
{
    pending = Pending {};
    pendingCount = 0;
    recentPeak[kick] = recentPeak[snare] = 0.0f;
    centroid[kick] = tuning.kickCentroidStartDb;
    centroid[snare] = tuning.snareCentroidStartDb;
    bgLevel = 0.0f;
    lowSilence = midSilence = 0;
    learnCount[kick] = learnCount[snare] = 0;
    // Far enough back that the first onset passes the spacing test, yet small enough that
    // subtracting it cannot overflow.
    lastPendingStart = -(std::int64_t (1) << 40);
}

void HitDetector::restart() noexcept
{
    reset();
    lowTrigger.restart();
    midTrigger.restart();
}

void HitDetector::process (float* low, float* mid, const float* snareBand, const float* high, int numSamples, long long startSample, bool gridEnd, Hits& kicks, Hits& snares) noexcept
{
    kicks.count = 0;
    snares.count = 0;
    const int n = std::max (0, numSamples);

    int lowOnsets[maxHits], midOnsets[maxHits];
    int numLow = 0, numMid = 0;
    if (n > 0)
    {
        float* lowChannel[1] = { low };
        float* midChannel[1] = { mid };
        const juce::AudioBuffer<float> lowView (lowChannel, 1, n);
        const juce::AudioBuffer<float> midView (midChannel, 1, n);
        numLow = lowTrigger.process (lowView, n, tuning.lowSensitivity, lowOnsets, maxHits);
        numMid = midTrigger.process (midView, n, tuning.midSensitivity, midOnsets, maxHits);
    }

    // A band that has been quiet long enough may fire again even if the
    // shaper's gain never fell back under the re-arm level.
    lowSilence = countQuiet (lowSilence, low, n);
    midSilence = countQuiet (midSilence, mid, n);
    if (gridEnd)
    {
        // Both triggers have already run on this piece, so arming here can only let them fire from
        // the next one.
        if (lowSilence >= silenceSamples)
            lowTrigger.armed = true;
        if (midSilence >= silenceSamples)
            midTrigger.armed = true;
    }

    int nextLow = 0, nextMid = 0;
    for (int j = 0; j < n; ++j)
    {
        recentPeak[kick] *= peakDecay;
        recentPeak[snare] *= peakDecay;

        const std::int64_t now = startSample + j;
        auto onset = [&] (bool fromLow)
        {
            // An onset in the other band joins the open window instead of starting its own, so one
            // drum heard in both bands gives one decision with both flags set.
            if (pendingCount > 0)
            {
                (fromLow ? pending.lowFired : pending.midFired) = true;
                return;
            }
            if (now - lastPendingStart < spacingSamples)
                return;  // too close to the last window: the same hit ringing on

            pending = Pending {};
            pending.countdown = windowSamples;
            pending.preLow = bgLevel;
            pending.startSample = now;
            pending.lowFired = fromLow;
            pending.midFired = ! fromLow;
            pendingCount = 1;
            lastPendingStart = now;
        };

        // The cursors step only on a match, so the offsets must be ascending and distinct; a
        // repeated one would block those after it.
        if (nextLow < numLow && lowOnsets[nextLow] == j)
        {
            ++nextLow;
            onset (true);
        }
        if (nextMid < numMid && midOnsets[nextMid] == j)
        {
            ++nextMid;
            onset (false);
        }

        // Updated after the onset checks, so preLow holds the level before the onset's own sample.
        // Rises are instant; the fall has a 40 ms time constant.
        bgLevel = std::max (bgLevel * bgCoef, std::abs (low[j]));

        if (pendingCount > 0)
        {
            pending.maxLow = std::max (pending.maxLow, std::abs (low[j]));
            pending.maxMid = std::max (pending.maxMid, std::abs (mid[j]));
            pending.maxHigh = std::max (pending.maxHigh, std::abs (high[j]));
            pending.maxSnare = std::max (pending.maxSnare, std::abs (snareBand[j]));
            // The onset's own sample counts: with 480 window samples, an onset at sample 1000 is
            // decided at 1479.
            if (--pending.countdown <= 0)
            {
                pendingCount = 0;
                decide (pending, j, kicks, snares);
            }
        }
    }
}

void HitDetector::decide (const Pending& p, int offset, Hits& kicks, Hits& snares) noexcept
{
    const float d = dbOf (p.maxLow) - dbOf (p.maxSnare);
    // With centroids of 10 and -6 dB and a margin of 4, the boundary is max(6, 2) = 6 dB.
    const float boundary = std::max (centroid[kick] - tuning.kickMarginDb, 0.5f * (centroid[kick] + centroid[snare]));
    const bool rose = p.maxLow >= kickRiseRatio * p.preLow;

    int cls = kick;
    // A window opened by the low band alone stays a kick whatever d is; once the mid band fired, a
    // kick needs d at the boundary and a low band that rose or fired.
    if (p.midFired)
        cls = (d >= boundary && (rose || p.lowFired)) ? kick : snare;
    if (forcedLayers == layersKickOnly)
        cls = kick;
    else if (forcedLayers == layersSnareOnly)
        cls = snare;

    const float w = cls == kick ? p.maxLow : std::max (p.maxHigh, p.maxMid);
    const float classFloor = floor[(forcedLayers != layersAuto ? 2 : 0) + cls];
    const bool levelOk = w >= classFloor && w >= recentPeak[cls] * peakWindowRatio;

    bool classOk = true;
    if (cls == snare)
        classOk = forcedLayers == layersSnareOnly || p.maxMid >= snareMidRatio * p.maxHigh;
    else if (forcedLayers == layersKickOnly)
        classOk = rose || p.lowFired;

    if (! levelOk || ! classOk)
        return;

    recentPeak[cls] = std::max (recentPeak[cls], w);

    Hits& list = cls == kick ? kicks : snares;
    if (list.count < maxHits)
    {
        Hit& h = list.hit[list.count++];
        h.offset = offset;
        h.level = w;
        // The peak already includes this hit, so a new loudest one gives 1, while 0.2 against a
        // remembered 0.4 gives 0.5.
        h.relative = w / std::max (recentPeak[cls], 1.0e-9f);
        h.startSample = p.startSample;
    }

    // Only accepted Auto hits that were classified by d, and not too near the boundary, teach the
    // centroids.
    if (forcedLayers != layersAuto || ! p.midFired || std::abs (d - boundary) < tuning.learnDeadZoneDb)
        return;

    const int k = learnCount[cls]++;
    // The start value counts as one earlier reading: the first hit moves the centroid halfway, the
    // second a third, down to the minimum rate.
    const float rate = std::max (1.0f / static_cast<float> (k + 2), tuning.learnRateMin);
    centroid[cls] += (d - centroid[cls]) * rate;
    centroid[kick] = std::clamp (centroid[kick], tuning.kickCentroidMinDb, tuning.kickCentroidMaxDb);
    centroid[snare] = std::clamp (centroid[snare], tuning.snareCentroidMinDb, tuning.snareCentroidMaxDb);
    // Runs after the clamps, so the gap takes precedence over the ranges: with a gap of 6,
    // centroids of 4 and 2 become 6 and 0.
    const float shortfall = tuning.centroidGapDb - (centroid[kick] - centroid[snare]);
    if (shortfall > 0.0f)
    {
        centroid[kick] += 0.5f * shortfall;
        centroid[snare] -= 0.5f * shortfall;
    }
}

}  // namespace kolt

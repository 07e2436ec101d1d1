// The window's heartbeat: meters, followers, the light and the logo glow, at a
// rate that follows the window size, the signal and the window's visibility.

#include "editor/GlimraEditor.h"

#include <cmath>

namespace
{
constexpr float quietThreshold = 0.000316f;  // about -70 dBFS
constexpr double quietHoldSeconds = 1.0;
// Limits the time counted for one tick. After a long stall the fast followers drop by at most 15
// dB (60 dB per second for 0.25 s) instead of collapsing at once.
constexpr double maxTickSeconds = 0.25;
// Stands in for the elapsed time on the first tick, which has no earlier one to measure from.
constexpr double firstTickSeconds = 1.0 / 30.0;
constexpr double outputDecaySeconds = 0.3;
constexpr float fastFallDbPerSecond = 60.0f;
constexpr float slowFallDbPerSecond = 4.0f;
constexpr float followerFloorDb = -100.0f;
// More than half a frame, so a level hovering between two frames does not flicker: frame 3 stays
// until the target goes above 3.75 or below 2.25.
constexpr float motionHysteresis = 0.75f;
}  // namespace

// Picks 33 ms normally, 66 ms when the window covers many physical pixels and 250 ms when idle. A
// window that is not showing stops the timer, so this must be called again when it reappears.
void GlimraEditor::updateTimer()
{
    if (! isShowing())
    {
        stopTimer();
        return;
    }

    int rate = 30;
    if (idle)
        rate = 4;
    else if ((float) getWidth() / (float) canvasWidth * juce::Component::getApproximateScaleFactorForComponent (this) > 1.5f)
        rate = 15;

    const int interval = 1000 / rate;
    // Starting a running timer begins its countdown again, so it is left alone unless the interval
    // changes.
    if (! isTimerRunning() || getTimerInterval() != interval)
        startTimer (interval);
}

void GlimraEditor::timerCallback()
{
    // A fixedClockMs of zero or more replaces the real clock, which makes the ticks repeatable.
    const double now = fixedClockMs >= 0.0 ? fixedClockMs : juce::Time::getMillisecondCounterHiRes();
    const double dt = lastTickMs > 0.0 ? juce::jlimit (0.0, maxTickSeconds, (now - lastTickMs) / 1000.0) : firstTickSeconds;
    lastTickMs = now;

    const int n = tickCount++;
    const int interval = getTimerInterval();
    bool feedMeters = true, moveMotion = true;
    // At the 33 ms interval the work is split: odd ticks feed the meters and even ticks move the
    // lights. At slower rates both happen on every tick.
    if (! idle && interval > 0 && interval <= 49)
    {
        feedMeters = (n % 2) == 1;
        moveMotion = ! feedMeters;
    }

    // Collects time over the ticks that skip the meters, so the next push gets the whole span,
    // about 66 ms for two ticks of 33 ms.
    pendingMeterSeconds += dt;
    const bool isEngaged = engaged();
    auto& engine = processor.engine;

    float outL = 0.0f, outR = 0.0f;
    if (feedMeters)
    {
        // Reading and clearing in one atomic step means a value written by the audio side in
        // between is not lost.
        const float inL = engine.meterInL.exchange (0.0f);
        const float inR = engine.meterInR.exchange (0.0f);
        outL = engine.meterOutL.exchange (0.0f);
        outR = engine.meterOutR.exchange (0.0f);
        inMeter.push (inL, inR, pendingMeterSeconds);
        outMeter.push (outL, outR, pendingMeterSeconds);

        thumpHeld = engine.meterThumpDb.exchange (-100.0f);
        snapHeld = engine.meterSnapDb.exchange (-100.0f);
        float punch = engine.meterPunchDb.exchange (0.0f);
        if (! isEngaged)
        {
            thumpHeld = snapHeld = -100.0f;
            punch = 0.0f;
        }
        gainMeters.push (0, thumpHeld, pendingMeterSeconds);
        gainMeters.push (1, snapHeld, pendingMeterSeconds);
        gainMeters.push (2, punch, pendingMeterSeconds);
        pendingMeterSeconds = 0.0;
    }
    else
    {
        // Only looks at the output values without clearing them, so the next meter tick still
        // receives them.
        outL = engine.meterOutL.load();
        outR = engine.meterOutR.load();
        if (isEngaged)
        {
            thumpHeld = juce::jmax (thumpHeld, engine.meterThumpDb.load());
            snapHeld = juce::jmax (snapHeld, engine.meterSnapDb.load());
        }
    }

    // Written as a negated "all quiet" test, so a NaN reading counts as active and keeps the
    // window from going idle.
    const bool layerActive = ! (gainMeters.strips[0].shownDb <= -40.0f && gainMeters.strips[1].shownDb <= -40.0f
                                && gainMeters.strips[2].shownDb <= 0.0f);
    const float peak = juce::jmax (outL, outR);

    const auto fdt = (float) dt;
    // Jumps up to a new peak at once and falls to about 37 % of its value every 0.3 s.
    outPeakFollower = juce::jmax (outPeakFollower * (float) std::exp (-dt / outputDecaySeconds), peak);
    thumpFast = juce::jmax (thumpFast - fastFallDbPerSecond * fdt, followerFloorDb, thumpHeld);
    snapFast = juce::jmax (snapFast - fastFallDbPerSecond * fdt, followerFloorDb, snapHeld);
    // The slow follower is never set below the fast one, so the gap that layerLight measures does
    // not go negative.
    thumpSlow = juce::jmax (thumpSlow - slowFallDbPerSecond * fdt, followerFloorDb, thumpFast);
    snapSlow = juce::jmax (snapSlow - slowFallDbPerSecond * fdt, followerFloorDb, snapFast);

    bool newIdle = false;
    if (peak > quietThreshold)
    {
        quietSeconds = 0.0;
    }
    else
    {
        quietSeconds += dt;
        // Idling needs a full second of quiet and a faded follower as well. From a peak of 1.0 the
        // follower takes about 2.4 s to sink below the threshold, so the lights can finish fading
        // first.
        newIdle = quietSeconds > quietHoldSeconds && outPeakFollower < quietThreshold && ! layerActive;
    }
    if (newIdle != idle)
    {
        // Has to be set before updateTimer, which reads it to choose the rate.
        idle = newIdle;
        updateTimer();
    }

    if (moveMotion)
        updateMotion (isEngaged);

    // The flag is cleared before the repaint, so a parameter change that arrives meanwhile raises
    // it again for the next tick.
    if (knobsDirty.exchange (false))
        repaintKnobs();

    refreshKeys();
    updateLearnMarks();
}

void GlimraEditor::stepLeaf (motion::LightLeaf& leaf, float level)
{
    // Maps level 0 to frame 0 and level 1 to the last frame. A dark leaf has frame -1 and skips
    // the hysteresis, so it lights up on the next call.
    const float target = juce::jlimit (0.0f, 1.0f, level) * (float) (leaf.frames - 1);
    if (leaf.frame < 0 || std::abs ((float) leaf.frame - target) > motionHysteresis)
    {
        const int step = juce::roundToInt (target);
        if (step != leaf.frame)
        {
            leaf.frame = step;
            leaf.repaint();
        }
    }
}

void GlimraEditor::stepLogo (float level)
{
    auto& logo = content.logo;
    // The logo has steps 0 to 8, so a level of 0.5 aims at step 4.
    const float target = 8.0f * juce::jlimit (0.0f, 1.0f, level);
    if (std::abs ((float) logo.frame - target) > motionHysteresis)
    {
        const int step = juce::roundToInt (target);
        if (step != logo.frame)
        {
            logo.frame = step;
            logo.repaint();
        }
    }
}

namespace
{
void darken (motion::LightLeaf& leaf)
{
    if (leaf.frame != -1)
    {
        leaf.frame = -1;
        leaf.repaint();
    }
}

// A layer's light: full right after a loud hit, fading as the fast follower
// drops 12 dB below the slow one, nothing below -40 dB.
float layerLight (float slowDb, float fastDb)
{
    // Loudness times freshness. With slow at -26 dB and fast at -32 dB, a is 14 / 28 = 0.5 and b
    // is 1 - 6 / 12 = 0.5, which gives a light of 0.25.
    const float a = juce::jlimit (0.0f, 1.0f, (slowDb + 40.0f) / 28.0f);
    const float b = juce::jlimit (0.0f, 1.0f, 1.0f - (slowDb - fastDb) / 12.0f);
    return juce::jlimit (0.0f, 1.0f, a * b);
}
}  // namespace

void GlimraEditor::updateMotion (bool isEngaged)
{
    if (motionPinned)
        return;

    // The output peak in dB, moved up by 42, so level runs from 0 at -42 dB to 1 at -6 dB; -24 dB
    // gives 0.5. A zero peak has no logarithm and gets the value of the -100 dB floor directly.
    const float d = outPeakFollower > 0.0f ? juce::jmax (20.0f * std::log10 (outPeakFollower), -100.0f) + 42.0f : -58.0f;
    const float level = juce::jlimit (0.0f, 1.0f, d / 36.0f);

    // Sheen and logo follow the output even when bypassed; the two layer lights go dark instead.
    stepLeaf (*sheenLeaf, level);
    if (isEngaged)
    {
        stepLeaf (*pulseLeaf, layerLight (thumpSlow, thumpFast));
        stepLeaf (*glimrasLeaf, layerLight (snapSlow, snapFast));
    }
    else
    {
        darken (*pulseLeaf);
        darken (*glimrasLeaf);
    }
    stepLogo (level);
}

void GlimraEditor::pinMotion (float sheen, float pulse, float glimras, float logo, bool isEngaged)
{
    // From here on updateMotion returns early, so timer ticks leave the pinned frames in place.
    motionPinned = true;
    stepLeaf (*sheenLeaf, sheen);
    if (isEngaged)
    {
        stepLeaf (*pulseLeaf, pulse);
        stepLeaf (*glimrasLeaf, glimras);
    }
    else
    {
        darken (*pulseLeaf);
        darken (*glimrasLeaf);
    }
    stepLogo (logo);
}

void GlimraEditor::repaintKnobs()
{
    for (auto* knob : knobs())
        knob->repaint();
}

void GlimraEditor::updateLearnMarks()
{
    const bool waiting = learnTarget.isNotEmpty() && processor.midiLearn.state != MidiLearnManager::Done;
    // Matched to knobs() by position: both must keep the same order, and knobs() must not return
    // more entries than this list has.
    const char* ids[] = { KOLTParams::ID::thump, KOLTParams::ID::snap, KOLTParams::ID::punch, KOLTParams::ID::tune, KOLTParams::ID::mix };
    const auto all = knobs();
    for (size_t i = 0; i < all.size(); ++i)
    {
        const bool wanted = waiting && learnTarget == ids[i];
        if (all[i]->learning != wanted)
        {
            all[i]->learning = wanted;
            all[i]->repaint();
        }
    }
}

// Listeners can be called from the audio thread, where repainting is not allowed, so this only
// raises a flag that the next timer tick picks up.
void GlimraEditor::parameterValueChanged (int, float) { knobsDirty.store (true); }

void GlimraEditor::parameterGestureChanged (int, bool) {}

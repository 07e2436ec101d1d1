#pragma once

// An input or output level meter: two rows of 16 round LEDs (left above
// right) over -48..0 dB and a readout of the higher row. It falls at a fixed
// rate, rises at once and repaints only what changed.

#include "kit/Fonts.h"
#include "kit/Records.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace glimra
{
class LedMeter : public juce::Component
{
public:
    LedMeter (const Fonts& fonts, juce::String label);
    ~LedMeter() override;

    // Linear peaks of the two channels and the seconds since the last push.
    void push (float peakL, float peakR, double elapsedSeconds);

    // Title, readout, the L and R marks, and the box around both rows.
    Layout layout() const;

    void paint (juce::Graphics&) override;

    // LEDs lit for a fraction of the range: 16 x f, halves to even.
    static int litCount (float fraction);

    static constexpr int ledCount = 16;
    static constexpr float fallDbPerSecond = 26.0f;

    const Fonts* fonts;
    juce::String label;
    float levelL = -100.0f;
    float levelR = -100.0f;
    float readoutDb = -100.0f;

    juce::String readout() const;
    int litLeft() const { return litCount ((levelL + 48.0f) / 48.0f); }
    int litRight() const { return litCount ((levelR + 48.0f) / 48.0f); }

    // Centre of LED i of a row at rowY.
    static juce::Point<float> ledCentre (int i, float rowY) { return { 14.0f + 6.6f * (float) i, rowY }; }
    float leftRowY() const { return (float) getHeight() * 0.5f - 5.0f; }
    float rightRowY() const { return (float) getHeight() * 0.5f + 4.0f; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LedMeter)
};
}  // namespace glimra

/*
 * Turns linear peaks into decibel levels that rise at once and fall steadily, and draws them as
 * two rows of LEDs with a text readout. push() stores the new levels, then compares the lit counts
 * and readout text from before and after to invalidate just the strips that differ. paint() works
 * from the stored levels and takes its texts from layout(), so reported and painted boxes agree.
 * The repaint helpers repeat the positions in ledCentre() and layout() as plain numbers, so the
 * two must change together.
 */
#include "kit/LedMeter.h"

#include "kit/Palette.h"

#include <cmath>

namespace
{
// The span of LEDs from..to-1 of a row, grown by 3 around the LED centres.
void repaintLeds (juce::Component& c, int a, int b, float top, float bottom)
{
    // The counts come in either order, as a row grows or shrinks. Between 4 and 7 lit, LEDs 4 to 6
    // change, giving x from floor (37.4) = 37 to ceil (56.6) = 57.
    const int lo = juce::jmin (a, b), hi = juce::jmax (a, b);
    const int x0 = (int) std::floor (14.0f + 6.6f * (float) lo - 3.0f);
    const int x1 = (int) std::ceil (14.0f + 6.6f * (float) (hi - 1) + 3.0f);
    const int y0 = (int) std::floor (top), y1 = (int) std::ceil (bottom);
    c.repaint (x0, y0, x1 - x0, y1 - y0);
}

void repaintReadoutBand (juce::Component& c)
{
    const auto b = c.getLocalBounds();
    const int y0 = (int) std::floor ((float) b.getBottom() - 15.0f), y1 = (int) std::ceil ((float) b.getBottom() - 2.0f);
    c.repaint (b.getX(), y0, b.getWidth(), y1 - y0);
}
}  // namespace

glimra::LedMeter::LedMeter (const Fonts& f, juce::String l)
    : fonts (&f),
      label (std::move (l))
{
}

glimra::LedMeter::~LedMeter() = default;

// One LED stands for 3 dB: -6 dB gives 42 / 48 = 0.875, so 14 LEDs. -1.5 dB gives 15.5, which
// rounds to 16 and lights the last one.
int glimra::LedMeter::litCount (float fraction)
{
    // Also catches NaN, which must never reach the rounding below.
    if (! (fraction >= 0.0f))
        return 0;
    if (fraction > 1.0f)
        return ledCount;
    return (int) std::nearbyint ((float) ledCount * fraction);
}

juce::String glimra::LedMeter::readout() const
{
    return readoutDb <= -48.5f ? juce::String ("-INF DB") : juce::String (readoutDb, 1) + " DB";
}

void glimra::LedMeter::push (float peakL, float peakR, double elapsedSeconds)
{
    // Taken before the levels change, because counts and text are computed from the levels on
    // demand.
    const int oldL = litLeft(), oldR = litRight();
    const auto oldReadout = readout();
    const float fall = (float) (elapsedSeconds * fallDbPerSecond);

    for (auto [peak, level] : { std::pair<float, float*> { peakL, &levelL }, { peakR, &levelR } })
    {
        // Zero, negative and NaN peaks fail the comparison and become -100, so log10 never sees
        // them. A fall stops at the new value; over 0.1 s it is at most 2.6 dB.
        const float db = peak > 0.0f ? juce::jmax (20.0f * std::log10 (peak), -100.0f) : -100.0f;
        *level = db < *level ? juce::jmax (*level - fall, db) : db;
    }
    readoutDb = juce::jmax (levelL, levelR);

    const float h = (float) getHeight();
    // These bands reach 3 either side of the row centres, the same reach paint() tests against the
    // clip.
    if (litLeft() != oldL)
        repaintLeds (*this, oldL, litLeft(), h * 0.5f - 8.0f, h * 0.5f - 2.0f);
    if (litRight() != oldR)
        repaintLeds (*this, oldR, litRight(), h * 0.5f + 1.0f, h * 0.5f + 7.0f);
    if (readout() != oldReadout)
        repaintReadoutBand (*this);
}

glimra::Layout glimra::LedMeter::layout() const
{
    const auto& p = palette();
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto mark = fonts->get (true, 7.5f, 0.0f);

    Layout result;
    result.texts.push_back ({ label, fonts->get (true, 11.0f, 0.16f), { 0.0f, 2.0f, w, 14.0f }, juce::Justification::centred, p.text, true });
    result.texts.push_back ({ readout(), fonts->get (false, 10.0f, 0.1f), { 0.0f, h - 15.0f, w, 13.0f }, juce::Justification::centred, p.textDim, true });
    result.texts.push_back ({ "L", mark, { 0.0f, h * 0.5f - 10.0f, 8.0f, 10.0f }, juce::Justification::centredLeft, p.textDim, false });
    result.texts.push_back ({ "R", mark, { 0.0f, h * 0.5f - 1.0f, 8.0f, 10.0f }, juce::Justification::centredLeft, p.textDim, false });
    // The LEDs cover 12 to 115 across, and the box leaves 0.5 around them.
    result.shapes.push_back ({ { 11.5f, h * 0.5f - 7.5f, 104.0f, 14.0f }, 0 });
    return result;
}

void glimra::LedMeter::paint (juce::Graphics& g)
{
    const auto& p = palette();
    g.fillAll (p.black);

    // A row whose band lies outside the clip is skipped: a readout-only repaint
    // costs no ellipses.
    const auto clip = g.getClipBounds();
    const std::pair<float, int> rows[] = { { leftRowY(), litLeft() }, { rightRowY(), litRight() } };
    for (const auto& [y, lit] : rows)
    {
        if (y + 3.0f <= (float) clip.getY() || y - 3.0f >= (float) clip.getBottom())
            continue;
        for (int i = 0; i < ledCount; ++i)
        {
            if (i < lit)
                g.setColour (i == ledCount - 1 ? p.accent : p.text);
            else
                g.setColour (p.text.withAlpha (0.22f));
            const auto c = ledCentre (i, y);
            g.fillEllipse (c.x - 2.0f, c.y - 2.0f, 4.0f, 4.0f);
        }
    }

    for (const auto& t : layout().texts)
    {
        g.setColour (t.colour);
        g.setFont (t.font);
        g.drawText (t.text, t.box, t.justification, false);
    }
}

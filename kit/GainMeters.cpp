/*
 * Turns pushed levels into a row of LEDs and a text per strip. push moves shownDb, from which lit
 * and readout are both derived; repaintSince compares them with their values from before the
 * change and marks just the areas that differ. paint copies the dark picture, copies the lit one
 * over the first LEDs through a clip, and writes the readout live. Both pictures are remade by
 * build once the size or pixel scale has changed.
 */
#include "kit/GainMeters.h"

#include "kit/LedMeter.h"
#include "kit/Palette.h"

#include <cmath>

GainMeters::Strip::Strip (const glimra::Fonts& f, int i, const char* n)
    : fonts (&f),
      index (i),
      name (n)
{
}

GainMeters::Strip::~Strip() = default;

float GainMeters::Strip::floorDb() const { return index == 2 ? 0.0f : -40.0f; }
float GainMeters::Strip::ceilingDb() const { return index == 2 ? 6.0f : 0.0f; }

int GainMeters::Strip::lit() const
{
    // The level as a fraction of the strip's range: -10 dB on THUMP gives 30 / 40 = 0.75, and 3 dB
    // on PUNCH gives 0.5.
    return glimra::LedMeter::litCount (index == 2 ? shownDb / 6.0f : (shownDb + 40.0f) / 40.0f);
}

juce::String GainMeters::Strip::readout() const
{
    // Both limits lie half a display step from the end of the range, so a value that would round
    // to +0.0 or -40.0 gets the fixed text instead.
    if (index == 2)
        return shownDb < 0.05f ? juce::String ("0.0 DB") : "+" + juce::String (shownDb, 1) + " DB";
    return shownDb <= -39.95f ? juce::String ("-INF DB") : juce::String (shownDb, 1) + " DB";
}

glimra::Layout GainMeters::Strip::layout() const
{
    const auto& p = glimra::palette();
    const float w = (float) getWidth(), h = (float) getHeight();

    glimra::Layout result;
    result.texts.push_back ({ name, fonts->get (true, 11.0f, 0.16f), { 0.0f, 2.0f, w, 14.0f }, juce::Justification::centred, p.text, true });
    result.texts.push_back ({ readout(), fonts->get (false, 10.0f, 0.1f), { 0.0f, h - 15.0f, w, 13.0f }, juce::Justification::centred, p.textDim, true });
    result.shapes.push_back ({ { firstLedX() - 2.5f, h * 0.5f - 2.5f, 104.0f, 5.0f }, 0 });
    return result;
}

void GainMeters::Strip::repaintSince (int oldLit, const juce::String& oldReadout)
{
    const float h = (float) getHeight();
    if (const int now = lit(); now != oldLit)
    {
        const int lo = juce::jmin (now, oldLit), hi = juce::jmax (now, oldLit);
        // Between 4 and 7 lit, LEDs 4, 5 and 6 change, whether rising or falling: the area runs
        // from 3 left of LED 4's centre to 3 right of LED 6's, then widens to whole pixels.
        const int x0 = (int) std::floor (firstLedX() + 6.6f * (float) lo - 3.0f);
        const int x1 = (int) std::ceil (firstLedX() + 6.6f * (float) (hi - 1) + 3.0f);
        const int y0 = (int) std::floor (h * 0.5f - 3.0f), y1 = (int) std::ceil (h * 0.5f + 3.0f);
        repaint (x0, y0, x1 - x0, y1 - y0);
    }
    if (readout() != oldReadout)
    {
        const int y0 = (int) std::floor (h - 15.0f), y1 = (int) std::ceil (h - 2.0f);
        repaint (0, y0, getWidth(), y1 - y0);
    }
}

void GainMeters::Strip::build (float scale)
{
    const auto& p = glimra::palette();
    cachedScale = scale;
    cachedSize = { getWidth(), getHeight() };
    const int w = juce::jmax (1, juce::roundToInt ((float) getWidth() * scale));
    const int h = juce::jmax (1, juce::roundToInt ((float) getHeight() * scale));
    const auto title = layout().texts.front();
    const float rowY = (float) getHeight() * 0.5f;

    auto draw = [&] (juce::Colour led)
    {
        // The image starts uncleared because fillAll covers it before anything else is drawn.
        juce::Image image (juce::Image::RGB, w, h, false);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.fillAll (p.black);
        g.setColour (led);
        for (int i = 0; i < glimra::LedMeter::ledCount; ++i)
            g.fillEllipse (firstLedX() + 6.6f * (float) i - 2.0f, rowY - 2.0f, 4.0f, 4.0f);
        g.setColour (title.colour);
        g.setFont (title.font);
        g.drawText (title.text, title.box, title.justification, false);
        return image;
    };
    unlitImage = draw (p.text.withAlpha (0.22f));
    litImage = draw (p.accent);
}

void GainMeters::Strip::paint (juce::Graphics& g)
{
    const float scale = juce::jmax (0.25f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // cachedScale starts at -1, below the smallest scale used here, so the first paint builds the
    // pictures.
    if (std::abs (scale - cachedScale) > 0.001f || cachedSize != juce::Point<int> (getWidth(), getHeight()))
        build (scale);

    const auto toUnits = juce::AffineTransform::scale (1.0f / scale);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (unlitImage, toUnits);

    const float h = (float) getHeight();
    if (const int n = lit(); n > 0)
    {
        juce::Graphics::ScopedSaveState state (g);
        const int x0 = (int) std::floor (firstLedX() - 3.0f);
        // The next LED begins 4.6 after the last lit centre, so a margin of 3 shows none of it
        // even when rounded up.
        const int x1 = (int) std::ceil (firstLedX() + 6.6f * (float) (n - 1) + 3.0f);
        const int y0 = (int) std::floor (h * 0.5f - 3.0f), y1 = (int) std::ceil (h * 0.5f + 3.0f);
        g.reduceClipRegion (x0, y0, x1 - x0, y1 - y0);
        g.drawImageTransformed (litImage, toUnits);
    }

    const juce::Rectangle<float> readoutBox (0.0f, h - 15.0f, (float) getWidth(), 13.0f);
    if (g.getClipBounds().toFloat().intersects (readoutBox))
    {
        const auto text = layout().texts[1];
        g.setColour (text.colour);
        g.setFont (text.font);
        g.drawText (text.text, text.box, text.justification, false);
    }
}

GainMeters::GainMeters (const glimra::Fonts& fonts)
    : strips { { { fonts, 0, "THUMP" }, { fonts, 1, "SNAP" }, { fonts, 2, "PUNCH" } } }
{
}

void GainMeters::push (int index, float levelDb, double elapsedSeconds)
{
    if (index < 0 || index >= (int) strips.size())
        return;

    auto& s = strips[(size_t) index];
    // Taken before shownDb moves, since repaintSince compares against the old values.
    const int oldLit = s.lit();
    const auto oldReadout = s.readout();

    const float floor = s.floorDb(), ceiling = s.ceilingDb();
    // A level that is not a number counts as silence.
    const float target = levelDb >= floor ? juce::jmin (levelDb, ceiling) : floor;
    // From -10 dB, 0.1 s later, the fall reaches -13: a target of -20 then shows -13, while a
    // target of -5 shows -5 at once.
    s.shownDb = juce::jmax (s.shownDb - (float) (elapsedSeconds * fallDbPerSecond), floor, target);
    s.repaintSince (oldLit, oldReadout);
}

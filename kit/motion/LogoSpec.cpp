/*
 * Parses the logo's outlines and paints them in layers, from the shadow up to the ring. The
 * outlines stay in logo units, and draw moves them by the origin it is given, so any pixel scaling
 * must already be set on the graphics context. The slit is cut out of the lettering only, since
 * its clip is dropped before the ring is drawn.
 */
#include "kit/motion/LogoSpec.h"

#include "kit/motion/LogoPathData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

motion::LogoSpec motion::LogoSpec::fromHeader()
{
    LogoSpec spec;
    spec.letters = juce::Drawable::parseSVGPath (logopaths::letters);
    spec.ring = juce::Drawable::parseSVGPath (logopaths::ring);
    // Even-odd filling leaves the inner ellipse open whichever way the two outlines run.
    spec.ring.setUsingNonZeroWinding (false);
    spec.slit = juce::Drawable::parseSVGPath (logopaths::slit).getBounds();
    spec.capHeight = 36.0f;
    spec.baseline = 50.0f;
    return spec;
}

void motion::LogoSpec::draw (juce::Graphics& g, juce::Point<float> o, juce::Colour accent, float glow) const
{
    const auto t = juce::AffineTransform::translation (o);
    const float yB = o.y + baseline, yT = yB - capHeight;

    {
        juce::Graphics::ScopedSaveState state (g);
        // The clip takes whole units, so the left edge is floored and the width gets one extra: x
        // = 10.6 and width 20.3 give 10 to 32, which covers 10.6 to 30.9. A height of at least 1
        // keeps a thin slit from rounding away.
        if (slit.getWidth() > 0.0f && slit.getHeight() > 0.0f)
            g.excludeClipRegion ({ (int) std::floor (slit.getX() + o.x), juce::roundToInt (slit.getY() + o.y), (int) std::ceil (slit.getWidth()) + 1, juce::jmax (1, juce::roundToInt (slit.getHeight())) });

        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.fillPath (letters, t.translated (0.9f, 1.9f));

        juce::ColourGradient body (juce::Colour (0xfffbfcff), 0.0f, yT, juce::Colour (0xffc3cad6), 0.0f, yB, false);
        body.addColour (0.5, juce::Colour (0xffeef1f7));
        g.setGradientFill (body);
        g.fillPath (letters, t);

        // The lowest 0.3 of the capitals take an accent tint rising to the foot.
        g.reduceClipRegion (letters, t);
        // With capitals 36 high the band is 10.8, from 39.2 down to the baseline at 50. The clip
        // to the letters keeps the wide rectangle from tinting the ground.
        const float band = 0.3f * capHeight;
        g.setGradientFill (juce::ColourGradient (accent.withAlpha (0.0f), 0.0f, yB - band, accent.withAlpha (0.22f), 0.0f, yB, false));
        g.fillRect (juce::Rectangle<float> (o.x, yB - band, 360.0f, band + 1.0f));
    }

    if (! ring.isEmpty())
    {
        // The pale share runs from 0.1 at glow 0 to 0.45 at glow 1, and stays there above it.
        const float mix = glow < 0.0f ? 0.1f : 0.1f + 0.35f * juce::jmin (glow, 1.0f);
        g.setColour (accent.interpolatedWith (juce::Colour (0xffd8e4ff), mix));
        g.fillPath (ring, t);
    }
}

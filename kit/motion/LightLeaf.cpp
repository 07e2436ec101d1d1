/*
 * Adds a light picture to a copy of the scene behind it and keeps the result for each brightness
 * step. The paint method drives it all: a changed pixel scale makes build renew both source
 * pictures and empty the cache, then compose fills the slot of the current step if it is still
 * empty. Later paints of that step just draw the slot.
 */
#include "kit/motion/LightLeaf.h"

#include "kit/motion/LogoView.h"

// At least 2 frames keep the division by frames - 1 in brightnessOf valid. The cache has one entry
// more, for the unlit picture, and its size relies on frames being declared before it.
motion::LightLeaf::LightLeaf (SceneArt& a, SceneArt::Scaled& b, juce::Rectangle<float> r, int n, float low, float high, const juce::String& name)
    : juce::Component (name),
      art (a),
      bitmap (b),
      area (r),
      frames (juce::jmax (2, n)),
      lo (low),
      hi (high),
      frameCache ((size_t) frames + 1)
{
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
    setBounds (area.getSmallestIntegerContainer());
}

motion::LightLeaf::~LightLeaf() = default;

float motion::LightLeaf::brightnessOf (int step) const
{
    // Steps run evenly from lo to hi: with 0.2, 1.0 and 5 frames, step 2 gives 0.2 + 2 * 0.8 / 4 =
    // 0.6.
    return step >= 0 ? lo + (float) step * (hi - lo) / (float) (frames - 1) : 0.0f;
}

void motion::LightLeaf::paint (juce::Graphics& g)
{
    const float s = SceneArt::pixelScaleOf (g);
    if (std::abs (s - cachedScale) > 0.001f)
        build (s);

    // A step outside the range would index past the cache.
    const int step = juce::jlimit (-1, frames - 1, frame);
    auto& slot = frameCache[(size_t) (step + 1)];
    if (slot.isNull())
        slot = compose (brightnessOf (step));

    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (slot, juce::AffineTransform::scale (1.0f / s));
}

void motion::LightLeaf::build (float s)
{
    cachedScale = s;
    for (auto& f : frameCache)
        f = {};

    base = LogoView::sceneWithSlot (*this, art, s);

    // Has the size and format of base, so compose can add the two byte by byte; black adds
    // nothing.
    light = juce::Image (juce::Image::RGB, base.getWidth(), base.getHeight(), true);
    {
        juce::Graphics g (light);
        g.fillAll (juce::Colours::black);
        g.addTransform (juce::AffineTransform::scale (s));
        bitmap.draw (g, getPosition().toFloat(), 1.0f);
    }
}

juce::Image motion::LightLeaf::compose (float v) const
{
    auto out = base.createCopy();
    // Fixed point with 256 as full brightness: 0.5 gives 128, so a light byte of 200 adds 100.
    const int m = juce::roundToInt (v * 256.0f);
    if (m < 1 || out.isNull() || light.isNull())
        return out;

    const int w = out.getWidth(), h = out.getHeight();
    const int o = juce::jmax (1, juce::roundToInt (cachedScale));
    // A picture with no pixels inside the border stays unlit, and no pixel pointer is taken
    // outside it.
    if (! (o < h - o && o < w - o))
        return out;

    const juce::Image::BitmapData src (light, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (out, juce::Image::BitmapData::readWrite);
    for (int y = o; y < h - o; ++y)
    {
        const auto* l = src.getPixelPointer (o, y);
        auto* d = dst.getPixelPointer (o, y);
        for (int x = o; x < w - o; ++x, l += src.pixelStride, d += dst.pixelStride)
            for (int c = 0; c < 3; ++c)
                // Saturates at white: a wrapping add would show dark speckles.
                d[c] = (juce::uint8) juce::jmin (255, (int) d[c] + ((int) l[c] * m) / 256);
    }
    return out;
}

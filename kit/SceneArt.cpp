#include "kit/SceneArt.h"

#include "kit/Palette.h"

#include <BinaryData.h>

namespace
{
bool near (float a, float b, float tolerance = 0.001f) { return std::abs (a - b) < tolerance; }

// The framework's own rescale leaves an opaque target uncleared, and its last
// column is not quite covered: start from black so the same bitmap always
// gives the same pixels.
juce::Image rescaled (const juce::Image& source, int width, int height)
{
    if (source.isNull())
        return {};
    juce::Image out (source.getFormat(), width, height, true);
    juce::Graphics g (out);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (source, juce::AffineTransform::scale ((float) width / (float) source.getWidth(), (float) height / (float) source.getHeight()));
    return out;
}
}  // namespace

float SceneArt::pixelScaleOf (juce::Graphics& g)
{
    return juce::jmax (0.25f, g.getInternalContext().getPhysicalPixelScaleFactor());
}

SceneArt::SceneArt()
{
    load (scene, "scene", { 0.0f, 40.0f, 960.0f, 504.0f });
    load (pulse, "pulse", { 286.0f, 326.0f, 388.0f, 54.0f });
    load (glimras, "glimras", { 396.0f, 158.0f, 244.0f, 94.0f });
    load (sheen, "sheen", { 396.0f, 252.0f, 172.0f, 74.0f });
}

void SceneArt::load (Scaled& target, const juce::String& baseName, juce::Rectangle<float> area)
{
    target.x1 = image (baseName + "@1x.jpg");
    target.x2 = image (baseName + "@2x.jpg");
    target.area = area;
}

juce::Image SceneArt::image (const juce::String& fileName)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        if (fileName != BinaryData::originalFilenames[i])
            continue;
        int size = 0;
        const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
        if (data == nullptr || size <= 0)
            return {};
        // Not through the framework's shared image cache: its purge timer would
        // still run when a Linux host unloads the plug-in on another thread.
        return juce::ImageFileFormat::loadFrom (data, (size_t) size);
    }
    return {};
}

juce::Image& SceneArt::Scaled::imageFor (float s)
{
    if (x1.isValid() && near (s, 1.0f))
        return x1;
    if (x2.isValid() && near (s, 2.0f))
        return x2;
    if (cached.isValid() && std::abs (s - cachedScale) <= 0.001f)
        return cached;

    const auto& source = (s > 1.0f && x2.isValid()) ? x2 : (x1.isValid() ? x1 : x2);
    cached = rescaled (source, juce::jmax (1, juce::roundToInt (area.getWidth() * s)), juce::jmax (1, juce::roundToInt (area.getHeight() * s)));
    cachedScale = s;
    return cached;
}

void SceneArt::Scaled::draw (juce::Graphics& g, juce::Point<float> origin, float alpha)
{
    if (alpha <= 0.0f || ! (x1.isValid() || x2.isValid()))
        return;

    const float s = pixelScaleOf (g);
    const auto& img = imageFor (s);
    const float k = (float) img.getWidth() / area.getWidth();

    // At device resolution pixels are copied one to one.
    g.setImageResamplingQuality (near (k, s) ? juce::Graphics::lowResamplingQuality : juce::Graphics::mediumResamplingQuality);
    g.setOpacity (juce::jlimit (0.0f, 1.0f, alpha));
    g.drawImageTransformed (img, juce::AffineTransform::scale (1.0f / k).translated (area.getX() - origin.x, area.getY() - origin.y));
    g.setOpacity (1.0f);
}

void SceneArt::draw (juce::Graphics& g, juce::Point<float> origin)
{
    if (scene.x1.isValid() || scene.x2.isValid())
    {
        scene.draw (g, origin, 1.0f);
        return;
    }

    // No scene bitmap: a dim accent glow fading to near black, reaching the
    // scene's bottom-left corner.
    const auto accent = glimra::palette().accent;
    juce::ColourGradient gradient (accent.withMultipliedBrightness (0.3f).withMultipliedSaturation (0.8f), 480.0f - origin.x, 230.0f - origin.y, juce::Colour (0xff050807), -origin.x, 544.0f - origin.y, true);
    gradient.addColour (0.55, accent.withMultipliedBrightness (0.11f));
    g.setGradientFill (gradient);
    g.fillRect (juce::Rectangle<float> (-origin.x, 40.0f - origin.y, 960.0f, 504.0f));
}

juce::Image SceneArt::crop (juce::Rectangle<int> r, float scale)
{
    // Cleared, so that a crop reaching past the scene shows black rather than
    // whatever the memory held.
    juce::Image out (juce::Image::RGB, juce::jmax (1, juce::roundToInt ((float) r.getWidth() * scale)), juce::jmax (1, juce::roundToInt ((float) r.getHeight() * scale)), true);
    juce::Graphics g (out);
    g.addTransform (juce::AffineTransform::scale (scale));
    draw (g, r.getPosition().toFloat());
    return out;
}

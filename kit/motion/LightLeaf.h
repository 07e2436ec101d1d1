#pragma once

// One light bitmap shown over its piece of the scene at one of a fixed number
// of brightness steps. Every step is rendered once per pixel scale and
// cached, so the animation costs one image copy per repaint.

#include "kit/SceneArt.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace motion
{
class LightLeaf : public juce::Component
{
public:
    LightLeaf (SceneArt& art, SceneArt::Scaled& bitmap, juce::Rectangle<float> area, int frames, float lo, float hi, const juce::String& name);
    ~LightLeaf() override;

    void paint (juce::Graphics&) override;

    // The scene under the leaf and the light over black, at `pixelScale`.
    void build (float pixelScale);
    // The scene with the light added at `brightness` (1 = as drawn),
    // saturating at white, a border of about one device pixel left unlit.
    juce::Image compose (float brightness) const;

    // The brightness of step k, or 0 for the unlit picture (-1).
    float brightnessOf (int step) const;

    SceneArt& art;
    SceneArt::Scaled& bitmap;
    juce::Rectangle<float> area;
    int frames;
    float lo, hi;
    juce::Image base;
    juce::Image light;
    float cachedScale = -1.0f;
    // -1 unlit, 0 .. frames - 1 lit; the owner sets it and repaints.
    int frame = -1;
    // Entry 0 the unlit picture, entry k + 1 step k.
    std::vector<juce::Image> frameCache;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LightLeaf)
};
}  // namespace motion

#pragma once

// The product's logo at the top of the canvas: the lettering and its ring
// over a soft accent glow in 9 steps, with the descriptor line below. It
// paints its own piece of the scene, darkens the ground under the descriptor
// until the text reads, and caches each glow step per pixel scale.

#include "kit/Fonts.h"
#include "kit/Records.h"
#include "kit/SceneArt.h"
#include "kit/motion/LogoSpec.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace motion
{
class LogoView : public juce::Component
{
public:
    LogoView (SceneArt& art, const glimra::Fonts& fonts, juce::String descriptor);
    ~LogoView() override;

    void paint (juce::Graphics&) override;

    // The descriptor text and the box around the lettering and ring.
    glimra::Layout layout() const;

    // Scene, slot and descriptor darkening, and the glow, at `pixelScale`.
    void build (float pixelScale);
    // The finished picture of glow step 0..8.
    juce::Image compose (int step);
    void darkenUnderDescriptor (float pixelScale);
    juce::Image silhouetteGlow (float pixelScale, juce::Point<float> logoOrigin, int width, int height) const;
    // Mean Rec. 709 luma (0..1) of a pixel rectangle of `base`.
    float meanLuma (juce::Rectangle<int> pixels);

    // The darkened ellipse behind the logo block, with canvas point `origin`
    // at g's (0, 0). The canvas, the light layers and this view all draw it.
    static void darkenSlot (juce::Graphics& g, juce::Point<float> origin);
    // The scene under `view` with the slot darkened, `pixelScale` device pixels a
    // point: the ground the logo and the light layers build on.
    static juce::Image sceneWithSlot (const juce::Component& view, SceneArt& art, float pixelScale);

    // Where the logo's origin and the descriptor box lie on the canvas.
    static constexpr float logoX = 300.0f, logoY = 52.0f;
    static juce::Rectangle<float> descriptorBoxOnCanvas() { return { 300.0f, 128.0f, 360.0f, 20.0f }; }
    juce::Point<float> logoOrigin() const { return juce::Point<float> (logoX, logoY) - getPosition().toFloat(); }

    static constexpr float descriptorGround = 0.04f;
    static constexpr float descriptorSize = 15.0f;
    static constexpr float descriptorTracking = 0.12f;
    static constexpr float descriptorAlpha = 0.9f;

    SceneArt& art;
    const glimra::Fonts& fonts;
    juce::String descriptor;
    LogoSpec spec;
    juce::Image base;
    juce::Image glow;
    std::array<juce::Image, 9> frameCache;
    float cachedScale = -1.0f;
    float descriptorLuma = 0.0f;
    // The glow step to show, 0..8; the owner sets it and repaints.
    int frame = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogoView)
};
}  // namespace motion

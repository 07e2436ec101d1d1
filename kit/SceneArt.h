#pragma once

// The background scene and its three light bitmaps, each at one and two pixels
// per canvas unit, drawn sharp at any pixel density; a drawn gradient stands
// in when the scene bitmap is missing. Crops of it back the knobs.

#include <juce_graphics/juce_graphics.h>

class SceneArt
{
public:
    // One bitmap in two resolutions, and the canvas rectangle it covers.
    struct Scaled
    {
        juce::Image x1;
        juce::Image x2;
        juce::Rectangle<float> area;
        // One rescaled copy for a pixel scale other than 1 and 2.
        juce::Image cached;
        float cachedScale = -1.0f;

        // Draws the bitmap at its area, shifted by -origin, at `alpha`.
        void draw (juce::Graphics& g, juce::Point<float> origin, float alpha);
        // The bitmap with `pixelScale` pixels per canvas unit.
        juce::Image& imageFor (float pixelScale);
    };

    SceneArt();

    static void load (Scaled& target, const juce::String& baseName, juce::Rectangle<float> area);
    // An embedded picture by its file name; null when there is none.
    static juce::Image image (const juce::String& fileName);

    // The scene with canvas point `origin` at g's (0, 0).
    void draw (juce::Graphics& g, juce::Point<float> origin);
    // Canvas rectangle r of the scene at `scale` pixels per unit.
    juce::Image crop (juce::Rectangle<int> r, float scale);

    // Device pixels per unit of g's current coordinates, never below 0.25.
    static float pixelScaleOf (juce::Graphics& g);

    Scaled scene;
    Scaled pulse;
    Scaled glimras;
    Scaled sheen;
};

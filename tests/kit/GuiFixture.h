#pragma once

// Headless GUI testing: a message manager without a display, the embedded DM
// Sans faces, components and paint routines rendered into images at any
// scale, and a graphics context that records every glyph it draws.

#include "kit/Fonts.h"
#include "kit/Records.h"

#include <BinaryData.h>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace testkit
{
// A typeface from the embedded table, found by file name as the editor does.
inline juce::Typeface::Ptr embeddedTypeface (const char* fileName)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        if (juce::String (BinaryData::originalFilenames[i]) != fileName)
            continue;
        int size = 0;
        if (const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size))
            return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }
    return {};
}

// A w x h RGB picture of one plain colour, to stand in for a bitmap.
inline juce::Image filled (int w, int h, juce::Colour c)
{
    juce::Image image (juce::Image::RGB, w, h, false);
    image.clear (image.getBounds(), c);
    return image;
}

// One glyph as drawn: which, where (in the context's coordinates before its
// transform), in what font and colour.
struct DrawnGlyph
{
    int glyph;
    juce::Point<float> position;
    juce::Font font;
    juce::Colour colour;
};

// A software renderer that also writes down every glyph.
class RecordingContext : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit RecordingContext (const juce::Image& target) : LowLevelGraphicsSoftwareRenderer (target) {}

    std::vector<DrawnGlyph> glyphs;

    void setFill (const juce::FillType& fill) override
    {
        colour = fill.isColour() ? fill.colour : juce::Colour();
        LowLevelGraphicsSoftwareRenderer::setFill (fill);
    }

    void drawGlyph (int glyph, const juce::AffineTransform& t) override
    {
        glyphs.push_back ({ glyph, { t.getTranslationX(), t.getTranslationY() }, getFont(), colour });
        LowLevelGraphicsSoftwareRenderer::drawGlyph (glyph, t);
    }

private:
    juce::Colour colour;
};

class GuiFixture : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    glimra::Fonts fonts { embeddedTypeface ("DMSans-Regular.ttf"), embeddedTypeface ("DMSans-Bold.ttf") };
    glimrakit::KitFonts kitFonts { fonts.regular, fonts.bold };

    void SetUp() override
    {
        addHeadlessScreen();
        ASSERT_NE (fonts.regular, nullptr) << "DMSans-Regular.ttf missing from the resource table";
        ASSERT_NE (fonts.bold, nullptr) << "DMSans-Bold.ttf missing from the resource table";
    }

    // Without a display the framework knows no screen, and components that
    // place themselves on one (alert windows, tooltips) would crash: give it
    // one. A top-level window still gets no real peer, so Debug builds log
    // X11 assertions while one exists; they do not fail the test.
    static void addHeadlessScreen()
    {
        auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
        if (! displays.displays.isEmpty())
            return;
        juce::Displays::Display screen;
        screen.isMain = true;
        screen.totalArea = screen.userArea = { 0, 0, 1920, 1080 };
        screen.scale = 1.0;
        screen.dpi = 96.0;
        displays.displays.add (screen);
    }

    // The component with its children as painted, `scale` image pixels per unit.
    static juce::Image render (juce::Component& component, float scale = 1.0f)
    {
        return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
    }

    // A paint routine in a width x height unit area, over `background`.
    static juce::Image render (int width, int height, float scale, const std::function<void (juce::Graphics&)>& paint, juce::Colour background = juce::Colours::black)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale), juce::roundToInt ((float) height * scale), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (background);
        g.addTransform (juce::AffineTransform::scale (scale));
        paint (g);
        return image;
    }

    // The glyphs a paint routine draws (positions in unscaled units).
    static std::vector<DrawnGlyph> glyphsOf (int width, int height, const std::function<void (juce::Graphics&)>& paint)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true, juce::SoftwareImageType());
        RecordingContext context (image);
        {
            juce::Graphics g (context);
            paint (g);
        }
        return context.glyphs;
    }

    // Pixels within `tolerance` (per channel) of `colour` inside `area`.
    static int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 8)
    {
        area = area.getIntersection (image.getBounds());
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (near (image.getPixelAt (x, y), colour, tolerance))
                    ++n;
        return n;
    }

    static bool near (juce::Colour a, juce::Colour b, int tolerance = 8)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
               && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    // Checks a placement record against a picture of the widget: every text
    // item has ink of its colour inside its glyph bounds.
    static void expectTextsPainted (const juce::Image& image, const glimra::Layout& layout, float scale = 1.0f, int tolerance = 24)
    {
        for (const auto& t : layout.texts)
        {
            if (t.text.trim().isEmpty())
                continue;
            const auto box = (t.ink() * scale).getSmallestIntegerContainer();
            EXPECT_GT (countPixels (image, box, t.colour, tolerance), 0)
                << "no " << t.colour.toDisplayString (true) << " ink for \"" << t.text << "\" in " << box.toString();
        }
    }

    static juce::String describe (const glimra::Layout& layout)
    {
        juce::String s;
        for (const auto& t : layout.texts)
            s << "text \"" << t.text << "\" " << t.box.toString() << " h" << t.font.getHeight() << " "
              << t.colour.toDisplayString (true) << (t.flag ? " flag" : "") << "\n";
        for (const auto& sh : layout.shapes)
            s << (sh.kind == 1 ? "ellipse " : "rect ") << sh.box.toString() << "\n";
        return s;
    }
};
}  // namespace testkit

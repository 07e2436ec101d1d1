// Pictures of the header row, the meters, and the scene with its light layers
// and the logo, at scales 1 and 2, written to <build>/kit-pictures for a
// person to look at; the checks here are the ones only a whole picture shows.

#include "kit/DarkKey.h"
#include "kit/EngageKey.h"
#include "kit/GainMeters.h"
#include "kit/LedMeter.h"
#include "kit/Palette.h"
#include "kit/PresetField.h"
#include "kit/SceneArt.h"
#include "kit/motion/LightLeaf.h"
#include "kit/motion/LogoView.h"
#include "tests/kit/GuiFixture.h"

#include <cmath>
#include <iterator>

namespace
{
// Turns decibels into a linear peak: 0 dB gives 1.0, -20 dB gives 0.1 and -100 dB gives 0.00001,
// so the rows meant as silence still push a tiny positive number.
float peakOf (float db) { return std::pow (10.0f, db / 20.0f); }

class KitPictures : public testkit::GuiFixture
{
protected:
    static juce::File folder()
    {
        // The folder is created on each call, which does nothing once it exists. A failed creation
        // is not reported here; it shows up in save() when the file cannot be opened.
        auto f = juce::File (CORVELLE_BINARY_DIR).getChildFile ("kit-pictures");
        f.createDirectory();
        return f;
    }

    // The fatal assertion needs a function returning void and leaves only this one, so after a
    // file that cannot be opened the calling test goes on to its next picture.
    static void save (const juce::Image& image, const juce::String& name)
    {
        const auto file = folder().getChildFile (name);
        // juce::FileOutputStream opens an existing file at its end, so without this a second run
        // would append the new PNG behind the old one.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
        juce::PNGImageFormat png;
        EXPECT_TRUE (png.writeImageToStream (image, out));
    }
};

// The canvas under the widgets: the header and footer bars and the scene with
// the logo slot darkened, as the editor paints it.
class Canvas : public juce::Component
{
public:
    // Being opaque obliges paint() to cover every pixel. It does so in three bands: the header
    // takes y 0 to 40, the scene 40 to 544 and the footer 544 to 600.
    explicit Canvas (SceneArt& a) : art (a) { setOpaque (true); }
    void paint (juce::Graphics& g) override
    {
        // The slot is blended over whatever is already there, so the scene has to be drawn before
        // it. The empty origin puts canvas point (0, 0) at this component's top left.
        art.draw (g, {});
        motion::LogoView::darkenSlot (g, {});
        g.setColour (glimra::palette().black);
        g.fillRect (0, 0, 960, 40);
        g.fillRect (0, 544, 960, 56);
    }
    // Held by reference, so the art has to outlive the canvas.
    SceneArt& art;
};

struct Header
{
    explicit Header (const glimra::Fonts& fonts)
    {
        // The order of this table becomes the index into darkKeys, which code below uses directly:
        // 1 is Save, 2 Previous preset, 4 A and 8 Redo. A key inserted in the middle shifts those
        // numbers.
        const struct
        {
            const char* name;
            glimra::Icon icon;
            const char* text;
            juce::Rectangle<int> bounds;
        } keys[] = {
            { "Menu", glimra::Icon::Menu, "", { 240, 6, 28, 28 } },
            { "Save", glimra::Icon::Save, "", { 272, 6, 28, 28 } },
            { "Previous preset", glimra::Icon::Previous, "", { 524, 6, 28, 28 } },
            { "Next preset", glimra::Icon::Next, "", { 556, 6, 28, 28 } },
            { "A", glimra::Icon::None, "A", { 684, 6, 28, 28 } },
            { "B", glimra::Icon::None, "B", { 716, 6, 28, 28 } },
            { "A>B", glimra::Icon::None, "A>B", { 748, 6, 44, 28 } },
            { "Undo", glimra::Icon::Undo, "", { 804, 6, 28, 28 } },
            { "Redo", glimra::Icon::Redo, "", { 836, 6, 28, 28 } },
            { "Settings", glimra::Icon::Settings, "", { 876, 6, 28, 28 } },
            { "Help", glimra::Icon::Help, "", { 908, 6, 28, 28 } },
        };
        for (const auto& k : keys)
        {
            auto key = std::make_unique<glimra::DarkKey> (fonts, k.name, k.icon, k.text);
            key->setBounds (k.bounds);
            darkKeys.push_back (std::move (key));
        }
        darkKeys[4]->lit = true;  // slot A is active
        darkKeys[8]->setEnabled (false);  // nothing to redo
        preset = std::make_unique<glimra::PresetField> (fonts);
        // Fills the gap between two keys: Save ends at x 300 and Previous preset starts at 524, so
        // 304 to 520 leaves 4 pixels on either side.
        preset->setBounds (304, 6, 216, 28);
        preset->name = "Big Room Thump";
        preset->badge = "factory";
    }

    void addTo (juce::Component& parent)
    {
        for (auto& k : darkKeys)
            parent.addAndMakeVisible (*k);
        parent.addAndMakeVisible (*preset);
    }

    // The header owns its keys while the parent component holds plain pointers to them, so the
    // header must stay alive for as long as the parent is painted.
    std::vector<std::unique_ptr<glimra::DarkKey>> darkKeys;
    std::unique_ptr<glimra::PresetField> preset;
};

struct Footer
{
    explicit Footer (const glimra::Fonts& fonts) : in (fonts, "IN"),
                                                   out (fonts, "OUT"),
                                                   gains (fonts),
                                                   engage (fonts)
    {
        in.setBounds (24, 544, 120, 56);
        out.setBounds (212, 544, 120, 56);
        // The strips are 120 wide and 132 apart, which leaves 12 pixels between them; the last one
        // ends at 752, before the switch at 800.
        const int x[] = { 368, 500, 632 };
        for (size_t i = 0; i < 3; ++i)
        {
            gains.strips[i].setBounds (x[i], 544, 120, 56);
            // Each strip is asked for its own floor, so the starting value follows the strip and
            // not a constant shared by all three.
            gains.strips[i].shownDb = gains.strips[i].floorDb();
        }
        engage.setBounds (800, 552, 136, 40);
    }

    // The levels `seconds` after the previous ones: the meters rise at once and
    // fall at their rate, as in the window.
    void set (float inL, float inR, float outL, float outR, float thump, float snap, float punch, double seconds)
    {
        in.push (peakOf (inL), peakOf (inR), seconds);
        out.push (peakOf (outL), peakOf (outR), seconds);
        gains.push (0, thump, seconds);
        gains.push (1, snap, seconds);
        gains.push (2, punch, seconds);
    }

    // LEDs lit over all the meters.
    int lit() const
    {
        int n = in.litLeft() + in.litRight() + out.litLeft() + out.litRight();
        for (const auto& s : gains.strips)
            n += s.lit();
        return n;
    }

    void addTo (juce::Component& parent)
    {
        // An initializer list needs one element type, so the addresses of the different widgets
        // are cast to their common base.
        for (juce::Component* c : { (juce::Component*) &in, (juce::Component*) &out, (juce::Component*) &gains.strips[0], (juce::Component*) &gains.strips[1], (juce::Component*) &gains.strips[2], (juce::Component*) &engage })
            parent.addAndMakeVisible (*c);
    }

    glimra::LedMeter in, out;
    GainMeters gains;
    glimra::EngageKey engage;
};

// Bright lettering pixels, which must all lie inside the logo's box.
int brightOutside (const juce::Image& image, juce::Rectangle<float> box, float scale)
{
    // The box is scaled to device pixels and then rounded outwards, so edge pixels that it only
    // partly covers count as inside. For example, 10.3 to 20.6 at scale 2 becomes 20 to 42.
    const auto inside = (box * scale).getSmallestIntegerContainer();
    // Brightness is the largest of red, green and blue, so a pixel counts when one channel is
    // above 204 (0.8 of 255), whatever its hue.
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (! inside.contains (x, y) && image.getPixelAt (x, y).getBrightness() > 0.8f)
                ++n;
    return n;
}

TEST_F (KitPictures, HeaderMetersSceneAndLogoAtBothScales)
{
    SceneArt art;
    Canvas canvas (art);
    canvas.setBounds (0, 0, 960, 600);

    motion::LogoView logo (art, fonts, "CORVELLE EFFECT");
    logo.setBounds (284, 44, 392, 110);
    motion::LightLeaf sheen (art, art.sheen, art.sheen.area, 9, 0.5f, 1.5f, "kit sheen");
    motion::LightLeaf pulse (art, art.pulse, art.pulse.area, 13, 0.0f, 1.25f, "pulse");
    motion::LightLeaf glimras (art, art.glimras, art.glimras.area, 13, 0.0f, 1.25f, "glimras");
    for (juce::Component* c : { (juce::Component*) &logo, (juce::Component*) &sheen, (juce::Component*) &pulse, (juce::Component*) &glimras })
        canvas.addAndMakeVisible (*c);

    Header header (fonts);
    header.addTo (canvas);
    Footer footer (fonts);
    footer.addTo (canvas);

    // The header row with every key state: A lit, Save under the mouse,
    // Previous pressed, Redo disabled.
    header.darkKeys[1]->setState (juce::Button::buttonOver);
    header.darkKeys[2]->setState (juce::Button::buttonDown);
    for (int scale : { 1, 2 })
    {
        const auto row = canvas.createComponentSnapshot ({ 0, 0, 960, 40 }, true, (float) scale);
        EXPECT_EQ (row.getWidth(), 960 * scale);
        save (row, "header@" + juce::String (scale) + "x.png");
    }

    // The footer at several levels, from silence to over the top, then falling
    // back to silence once the sound stops, the switch off on every other row.
    // Two seconds are time enough for every meter to reach a lower level.
    constexpr float none = -100.0f;
    const struct
    {
        float in, out, thump, snap, punch;
        double seconds;  // since the row above
    } levels[] = {
        { none, none, none, none, 0.0f, 2.0 },
        { -36.0f, -30.0f, -30.0f, -34.0f, 0.5f, 2.0 },
        { -24.0f, -22.5f, -20.0f, -12.5f, 2.5f, 2.0 },
        { -9.0f, -6.0f, -6.0f, -3.0f, 4.5f, 2.0 },
        { 0.0f, 3.0f, 5.0f, 0.0f, 9.0f, 2.0 },
        { none, none, none, none, 0.0f, 0.25 },
        { none, none, none, none, 0.0f, 0.5 },
        { none, none, none, none, 0.0f, 2.0 },
    };
    for (int scale : { 1, 2 })
    {
        juce::Image sheet (juce::Image::RGB, 960 * scale, 56 * (int) std::size (levels) * scale, true);
        int litBefore = 0;
        for (size_t i = 0; i < std::size (levels); ++i)
        {
            const auto& l = levels[i];
            footer.set (l.in, l.in - 3.0f, l.out, l.out - 1.5f, l.thump, l.snap, l.punch, l.seconds);
            footer.engage.on = i % 2 == 0;
            const bool silent = l.in == none && l.thump == none;
            if (silent && l.seconds >= 2.0)
            {
                EXPECT_EQ (footer.lit(), 0) << "row " << i << ": fallen to silence";
            }
            else if (silent)
            {
                EXPECT_TRUE (footer.lit() > 0 && footer.lit() < litBefore) << "row " << i << ": falling, " << footer.lit() << " lit";
            }
            litBefore = footer.lit();
            const auto strip = canvas.createComponentSnapshot ({ 0, 544, 960, 56 }, true, (float) scale);
            juce::Graphics g (sheet);
            g.drawImageAt (strip, 0, (int) i * 56 * scale);
        }
        save (sheet, "meters@" + juce::String (scale) + "x.png");
    }

    // The whole canvas with the lights and the logo at three glow steps, and
    // the logo alone.
    const struct
    {
        int glow, sheen, pulse, glimras;
        float in, out, thump, snap, punch;
    } steps[] = {
        { 0, -1, -1, -1, -100.0f, -100.0f, -100.0f, -100.0f, 0.0f },
        { 4, 4, 6, 6, -18.0f, -14.0f, -20.0f, -26.0f, 2.5f },
        { 8, 8, 12, 12, 0.0f, 3.0f, 0.0f, -3.0f, 6.0f },
    };
    footer.engage.on = true;
    for (const auto& s : steps)
    {
        logo.frame = s.glow;
        sheen.frame = s.sheen;
        pulse.frame = s.pulse;
        glimras.frame = s.glimras;
        footer.set (s.in, s.in - 2.0f, s.out, s.out - 1.5f, s.thump, s.snap, s.punch, 2.0);
        if (s.glow == 0)
        {
            EXPECT_EQ (footer.lit(), 0) << "silence shows no level";
        }
        for (int scale : { 1, 2 })
        {
            const juce::String suffix = "-glow" + juce::String (s.glow) + "@" + juce::String (scale) + "x.png";
            const auto whole = render (canvas, (float) scale);
            EXPECT_EQ (whole.getWidth(), 960 * scale);
            save (whole, "canvas" + suffix);

            const auto alone = render (logo, (float) scale);
            EXPECT_EQ (alone.getWidth(), 392 * scale);
            EXPECT_EQ (alone.getHeight(), 110 * scale);
            // Nothing of the lettering falls outside its box or off the view.
            EXPECT_EQ (brightOutside (alone, logo.layout().shapes[0].box.getUnion (logo.layout().texts[0].ink()), (float) scale), 0);
            save (alone, "logo" + suffix);
        }
    }
}
}  // namespace

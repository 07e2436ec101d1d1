// Every widget of the kit's controls in its states, on the scene, at 1x and
// 2x in one picture: <build>/kit-preview/kit-widgets.png, for a person to
// look at (1x on top, 2x below).

#include "core/Parameters.h"
#include "kit/ChoiceKeys.h"
#include "kit/Draw.h"
#include "kit/FootKey.h"
#include "kit/KnobLayout.h"
#include "kit/Palette.h"
#include "kit/RoomKnob.h"
#include "tests/kit/GuiFixture.h"

namespace
{
using glimrakit::Finish;
using glimrakit::Icon;
using glimrakit::KnobSize;
using glimrakit::State;
using testkit::GuiFixture;

const juce::Colour accent (0xff3d7bff);
// Size in sheet units, where one unit is one pixel in the 1x picture. The positions in paintSheet
// are fixed numbers that assume this size, so a new row at the bottom needs a larger sheetHeight.
constexpr int sheetWidth = 1240;
constexpr int sheetHeight = 2010;

// Finds a resource by its original file name, then loads it through the resource name at the same
// index. When nothing matches, or the data can't be decoded, the result is an invalid image, which
// the test checks before it draws.
juce::Image embedded (const juce::String& fileName)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        if (fileName == BinaryData::originalFilenames[i])
        {
            int size = 0;
            const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
            return juce::ImageFileFormat::loadFrom (data, (size_t) size);
        }
    return {};
}

// paintSheet draws the whole sheet in unscaled units, and the test runs it once per scale. Each
// widget is built on the spot, put into its state, painted at its place and dropped, so no state
// carries over from one cell to the next.
class KitContactSheet : public GuiFixture
{
protected:
    // The base class is constructed first, so the framework is already initialised when this image
    // is decoded.
    juce::Image scene = embedded ("scene@2x.jpg");

    // The scene, stretched across the sheet width and repeated downwards.
    void drawBackdrop (juce::Graphics& g) const
    {
        g.setColour (juce::Colours::black);
        g.fillRect (0, 0, sheetWidth, sheetHeight);
        // The tile height keeps the 960 x 504 proportions at full sheet width: 504 * 1240 / 960 =
        // 651. Tiles therefore start at 0, 651, 1302 and 1953, and the last one runs past the
        // sheet's bottom edge at 2010.
        const int tile = juce::roundToInt (504.0f * (float) sheetWidth / 960.0f);
        for (int y = 0; y < sheetHeight; y += tile)
            g.drawImage (scene, { 0.0f, (float) y, (float) sheetWidth, (float) tile }, juce::RectanglePlacement::stretchToFit);
    }

    // The scene under an area, at 2x, as the editor gives its knobs.
    juce::Image backdropUnder (juce::Rectangle<float> area) const
    {
        juce::Image image (juce::Image::RGB, juce::roundToInt (area.getWidth() * 2), juce::roundToInt (area.getHeight() * 2), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        // Move first, then scale: with the area at (100, 50), sheet point (110, 60) becomes (10,
        // 10) and then pixel (20, 20). In the other order the offset would not be doubled and the
        // wrong part of the scene would be cut out.
        g.addTransform (juce::AffineTransform::translation (-area.getX(), -area.getY()).scaled (2.0f));
        drawBackdrop (g);
        return image;
    }

    void caption (juce::Graphics& g, const juce::String& text, juce::Point<int> at, int width = 200) const
    {
        g.setFont (kitFonts.get (false, 10.0f, 0.08f));
        g.setColour (glimra::palette().textDim.withAlpha (0.8f));
        g.drawText (text.toUpperCase(), juce::Rectangle<int> (at.x, at.y, width, 12), juce::Justification::centredLeft, false);
    }

    void heading (juce::Graphics& g, const juce::String& text, int y) const
    {
        g.setFont (kitFonts.get (true, 12.0f, 0.16f));
        g.setColour (glimra::palette().text);
        g.drawText (text.toUpperCase(), juce::Rectangle<int> (16, y, 600, 16), juce::Justification::centredLeft, false);
    }

    // Paints a component and its children without adding it to a window. The component's own
    // position is not applied by paintEntireComponent, so the origin is moved to `at` and restored
    // on return.
    static void place (juce::Graphics& g, juce::Component& c, juce::Point<int> at)
    {
        juce::Graphics::ScopedSaveState save (g);
        g.setOrigin (at);
        c.paintEntireComponent (g, false);
    }

    // A knob placed with its top-left at `at`, drawn as its paint would be in `state`.
    void knob (juce::Graphics& g, KnobSize size, float diameter, const juce::String& label, double value, bool State::*flag, bool enabled, juce::Point<int> at, Finish finish = Finish::PearlWindow, bool withBackdrop = true) const
    {
        const juce::Point<float> centre (1000, 1000);
        koltkit::RoomKnob k (kitFonts, finish, size, label, accent, centre, diameter);
        k.setRange (0.0, 1.0);
        k.setValue (value, juce::dontSendNotification);
        k.setEnabled (enabled);
        // A null flag compares unequal here, so the plain and disabled cells are not learning.
        k.learning = flag == &State::learning;
        // The label picks the text format. "Tune" maps 0..1 to 30..90 before naming the note, so
        // 0.5 gives noteName (60); other labels show a percentage.
        if (label == "Tune")
            k.formatValue = [] (double v)
            { return KOLTParams::noteName ((float) (30.0 + 60.0 * v)); };
        else
            k.formatValue = [] (double v)
            { return KOLTParams::percentText ((float) v); };
        if (size == KnobSize::Big)
        {
            k.formatMeaning = [] (double v)
            { return KOLTParams::thumpMeaning ((float) v); };
            k.texts.lowEnd = "OFF";
            k.texts.highEnd = "HUGE";
        }

        // The disc in sheet coordinates, not the knob's own: the backdrop has to be cut from the
        // spot where the knob will land, or the scene seen in it would not line up with the scene
        // around it.
        const auto disc = juce::Rectangle<float> (diameter, diameter).withCentre (k.offset + at.toFloat());
        if (withBackdrop && size != KnobSize::Small)
            k.painter.backdrop = backdropUnder (disc);

        // These states can be set on the component itself, so its real paint is used. A disabled
        // knob takes this path whatever its flag.
        if (flag == nullptr || flag == &State::learning || ! enabled)
        {
            place (g, k, at);
            return;
        }

        // Hover, press and focus need a pointer or a focus owner: draw what paint draws in that state.
        juce::Graphics::ScopedSaveState save (g);
        g.setOrigin (at);
        // Starts from the knob's own state and switches on the one wanted flag. A press also
        // counts as a hover, since the pointer must be over a knob to press it.
        auto state = k.state();
        state.*flag = true;
        if (flag == &State::pressed)
            state.hover = true;
        const auto p = (float) k.valueToProportionOfLength (k.getValue());
        if (size == KnobSize::Small)
        {
            k.painter.draw (g, k.offset, diameter, p, state);
            for (const auto& t : k.kitLayout().texts)
                t.draw (g);
            return;
        }
        k.painter.draw (g, k.offset, diameter, p, state);
        // Works on a copy of the texts and fills in the value and meaning strings by hand. The
        // forced state goes to the layout as well as to the painter, so dial and texts show the
        // same state.
        glimrakit::KnobTexts texts = k.texts;
        texts.value = k.formatValue (value);
        if (k.formatMeaning)
            texts.meaning = k.formatMeaning (value);
        for (const auto& t : glimrakit::knobLayout (kitFonts, finish, size, k.offset, diameter, texts, state, accent, k.painter.insideInk()).texts)
            t.draw (g);
    }

    void paintSheet (juce::Graphics& g) const
    {
        drawBackdrop (g);

        struct Variant
        {
            const char* name;
            double value;
            bool State::*flag;
            bool enabled;
        };
        // Shared by the big, medium and small rows. A null flag means no forced state. Those loops
        // count to 8 by hand, so a new row here also needs new bounds and room on the sheet.
        const Variant states[] = {
            { "value 0", 0.0, nullptr, true },
            { "value 0.5", 0.5, nullptr, true },
            { "value 1", 1.0, nullptr, true },
            { "hover", 0.62, &State::hover, true },
            { "pressed", 0.62, &State::pressed, true },
            { "disabled", 0.62, nullptr, false },
            { "learning", 0.62, &State::learning, true },
            { "focus", 0.62, &State::focus, true },
        };

        // Big knobs: 230 x 224 each.
        heading (g, "Big knob, pearl window", 12);
        for (int i = 0; i < 8; ++i)
        {
            // Five to a row: i = 7 lands in column 2 of row 1, at (500, 286). The caption covers y
            // - 4 to y + 8 and the knob starts at y + 10, so the two don't overlap.
            const juce::Point<int> at (10 + (i % 5) * 245, 36 + (i / 5) * 250);
            caption (g, states[i].name, at.translated (8, -4));
            knob (g, KnobSize::Big, 150, "Thump", states[i].value, states[i].flag, states[i].enabled, at.translated (0, 10));
        }

        // The order matters: loops index this table directly, and the big-knob row below relies on
        // pearl window being last.
        const struct
        {
            const char* name;
            Finish finish;
        } finishes[] = { { "metal", Finish::Metal }, { "soft", Finish::Soft }, { "flat", Finish::Flat }, { "glass", Finish::Glass }, { "pearl", Finish::Pearl }, { "pearl window", Finish::PearlWindow } };

        heading (g, "Finishes", 548);
        // Stops before pearl window, which the big knobs above already show.
        for (int i = 0; i < 5; ++i)
        {
            const juce::Point<int> at (10 + i * 245, 572);
            caption (g, finishes[i].name, at.translated (8, -4));
            knob (g, KnobSize::Big, 150, "Snap", 0.62, nullptr, true, at.translated (0, 10), finishes[i].finish);
        }

        heading (g, "Medium and small knobs", 820);
        for (int i = 0; i < 8; ++i)
        {
            const juce::Point<int> at (10 + i * 152, 846);
            caption (g, states[i].name, at.translated (8, -4));
            // Labels alternate so that both text formats appear: value 0.5, hover, disabled and
            // focus show a note name, the others a percentage.
            knob (g, KnobSize::Medium, 56, i % 2 == 0 ? "Punch" : "Tune", states[i].value, states[i].flag, states[i].enabled, at.translated (0, 10));
        }
        for (int i = 0; i < 8; ++i)
        {
            const juce::Point<int> at (30 + i * 152, 976);
            caption (g, states[i].name, at.translated (-10, -4));
            knob (g, KnobSize::Small, 22, "Mix", states[i].value, states[i].flag, states[i].enabled, at.translated (0, 10));
        }
        for (int i = 0; i < 6; ++i)
        {
            const juce::Point<int> at (10 + i * 152, 1070);
            caption (g, finishes[i].name, at.translated (8, -4));
            knob (g, KnobSize::Medium, 56, "Punch", 0.62, nullptr, true, at.translated (0, 10), finishes[i].finish);
        }

        // Keys.
        heading (g, "Layer solo key", 1196);
        const struct
        {
            const char* name;
            bool on;
            juce::Button::ButtonState state;
            bool enabled;
        } keyStates[] = {
            { "off", false, juce::Button::buttonNormal, true },
            { "off, hover", false, juce::Button::buttonOver, true },
            { "off, pressed", false, juce::Button::buttonDown, true },
            { "on", true, juce::Button::buttonNormal, true },
            { "on, hover", true, juce::Button::buttonOver, true },
            { "off, disabled", false, juce::Button::buttonNormal, false },
            { "on, disabled", true, juce::Button::buttonNormal, false },
        };
        for (int i = 0; i < 7; ++i)
        {
            koltkit::FootKey key (kitFonts, Finish::PearlWindow, "Layer Solo", "LAYER SOLO", accent, true, Icon::None);
            key.setBounds (0, 0, 170, 36);
            key.setVisible (true);
            key.setToggleState (keyStates[i].on, juce::dontSendNotification);
            key.setEnabled (keyStates[i].enabled);
            // Set last, because a JUCE button works out its hover and press state again from the
            // real pointer when its visibility or enablement changes, which would undo a state set
            // earlier.
            key.setState (keyStates[i].state);
            const juce::Point<int> at (16 + i * 174, 1232);
            caption (g, keyStates[i].name, at.translated (0, -16));
            place (g, key, at);
        }

        heading (g, "Keys in every finish, off and on", 1290);
        // Two keys per finish, off then on, while the label changes with each finish. For example,
        // i = 7 is glass, two lines, on, at column 1 of row 1: (218, 1388).
        for (int i = 0; i < 12; ++i)
        {
            koltkit::FootKey key (kitFonts, finishes[i / 2].finish, "Key", i % 4 < 2 ? "Freeze" : "Lamp\ntwo lines", accent, i % 4 < 2, Icon::None);
            key.setBounds (0, 0, 186, 36);
            key.setVisible (true);
            key.setToggleState (i % 2 == 1, juce::dontSendNotification);
            const juce::Point<int> at (16 + (i % 6) * 202, 1326 + (i / 6) * 62);
            // The String wrapper is needed: two plain character pointers can't be joined with +.
            caption (g, juce::String (finishes[i / 2].name) + (i % 2 == 1 ? ", on" : ", off"), at.translated (0, -16));
            place (g, key, at);
        }

        heading (g, "Icons", 1440);
        // Casts 1 to 14 straight to Icon, so the row follows the enum's numeric order, and an icon
        // numbered 15 or more needs a higher bound. Every third key is lit. The row ends at 16 +
        // 13 * 44 + 36 = 624, short of the keys that start at 650.
        for (int i = 1; i <= 14; ++i)
        {
            glimrakit::Key key (kitFonts, Finish::Flat, {}, accent, (Icon) i, false);
            key.setBounds (0, 0, 36, 36);
            key.setVisible (true);
            key.setToggleState (i % 3 == 0, juce::dontSendNotification);
            place (g, key, { 16 + (i - 1) * 44, 1462 });
        }
        {
            glimrakit::Key beside (kitFonts, Finish::Glass, "Download", accent, Icon::Download, false);
            beside.setBounds (0, 0, 150, 36);
            place (g, beside, { 650, 1462 });
            glimrakit::Key stacked (kitFonts, Finish::Metal, "Power", accent, Icon::Power, false);
            stacked.setBounds (0, 0, 70, 56);
            // Ten units higher than its neighbours because it is 56 tall instead of 36, which puts
            // all three centres at y = 1480.
            place (g, stacked, { 816, 1452 });
            glimrakit::Key lit (kitFonts, Finish::Soft, "Sine", accent, Icon::Sine, true);
            lit.setBounds (0, 0, 150, 36);
            lit.setToggleState (true, juce::dontSendNotification);
            place (g, lit, { 902, 1462 });
        }

        // Selectors.
        heading (g, "Type and layers selectors", 1530);
        // Indices count from 0, and a hovered index of -1 matches no choice. Hover is written
        // straight into the selector, as there is no pointer to cause it.
        const struct
        {
            const char* name;
            int selected, hovered;
            bool enabled;
        } selectorStates[] = { { "first chosen", 0, -1, true }, { "hover on the last", 0, 2, true }, { "disabled", 1, -1, false } };
        for (int i = 0; i < 3; ++i)
        {
            koltkit::ChoiceKeys type (kitFonts, Finish::PearlWindow, "Type", { "ACOUSTIC", "HIP-HOP", "ELECTRONIC" }, accent);
            type.setBounds (0, 0, 264, 36);
            type.selected = selectorStates[i].selected;
            type.hovered = selectorStates[i].hovered;
            type.setEnabled (selectorStates[i].enabled);
            const juce::Point<int> at (16 + i * 310, 1566);
            caption (g, selectorStates[i].name, at.translated (0, -16));
            place (g, type, at);

            koltkit::ChoiceKeys layers (kitFonts, Finish::PearlWindow, "Layers", { "AUTO", "KICK ONLY", "SNARE ONLY" }, accent);
            layers.setBounds (0, 0, 300, 32);
            // One choice further on than the type selector above: 0 becomes 1 and 1 becomes 2. The
            // remainder keeps the index within the three choices.
            layers.selected = (selectorStates[i].selected + 1) % 3;
            layers.hovered = selectorStates[i].hovered;
            layers.setEnabled (selectorStates[i].enabled);
            place (g, layers, at.translated (0, 50));
        }

        heading (g, "Selectors in every finish", 1680);
        for (int i = 0; i < 6; ++i)
        {
            glimrakit::Segmented s (kitFonts, finishes[i].finish, { "Acoustic", "Hip-hop", "Electronic" }, accent);
            s.setBounds (0, 0, 264, 36);
            s.selected = 1;
            s.hovered = 2;
            // Four to a row, so the second row holds two selectors and ends at x = 580, which
            // leaves space for the two placed by hand at 616 and 816.
            const juce::Point<int> at (16 + (i % 4) * 300, 1716 + (i / 4) * 64);
            caption (g, finishes[i].name, at.translated (0, -16));
            place (g, s, at);
        }
        {
            glimrakit::Segmented waves (kitFonts, Finish::Metal, { "Sine", "Triangle", "Square" }, accent);
            // Listed in the same order as the labels, so each segment gets its own wave.
            waves.icons = { Icon::Sine, Icon::TriangleWave, Icon::SquareWave };
            waves.setBounds (0, 0, 150, 30);
            waves.selected = 0;
            place (g, waves, { 616, 1783 });
        }
        {
            koltkit::ChoiceKeys two (kitFonts, Finish::PearlWindow, "Two", { "ONE", "TWO\nLINES" }, accent);
            two.setBounds (0, 0, 200, 40);
            two.selected = 1;
            place (g, two, { 816, 1780 });
        }
    }
};

// Passes once the picture is written; no pixels are compared, so a change in looks has to be
// spotted by eye.
TEST_F (KitContactSheet, EveryWidgetInItsStatesAtBothScales)
{
    ASSERT_TRUE (scene.isValid());
    const auto folder = juce::File (CORVELLE_BINARY_DIR).getChildFile ("kit-preview");
    ASSERT_TRUE (folder.createDirectory());

    // Twice the width for the 2x copy, and three heights: one for the 1x copy plus two for the 2x
    // copy, 2480 x 6030 pixels in all. The area right of the 1x copy stays black.
    juce::Image sheet (juce::Image::RGB, sheetWidth * 2, sheetHeight * 3, true, juce::SoftwareImageType());
    {
        // The 1x copy must come first. Its last backdrop tile spills below 2010, to 2604, and the
        // 2x pass then paints over that strip.
        juce::Graphics g (sheet);
        paintSheet (g);
    }
    {
        juce::Graphics g (sheet);
        // Scale first, then move down by one unscaled height: (x, y) goes to (2x, 2y + 2010), so
        // the corner (1240, 2010) lands exactly on the image's corner (2480, 6030).
        g.addTransform (juce::AffineTransform::scale (2.0f).translated (0.0f, (float) sheetHeight));
        // Given in sheet units because the transform is already in place. It keeps this pass off
        // the 1x copy above.
        g.reduceClipRegion (0, 0, sheetWidth, sheetHeight);
        paintSheet (g);
    }

    const auto file = folder.getChildFile ("kit-widgets.png");
    // FileOutputStream appends to an existing file, so without this a second run would add its
    // picture after the old one and viewers would go on showing the old one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, out));
}
}  // namespace

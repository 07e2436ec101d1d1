// The segmented selector and the product's choice keys: choosing with the
// mouse and the arrow keys, context clicks, tooltips, drawing and placement.

#include "kit/ChoiceKeys.h"
#include "kit/Draw.h"
#include "kit/FootKey.h"
#include "kit/Palette.h"
#include "kit/RoomKnob.h"
#include "tests/kit/GuiFixture.h"
#include "tests/kit/MouseEvents.h"

namespace
{
using glimrakit::Finish;
using testkit::GuiFixture;
using testkit::Pointer;

const juce::Colour accent (0xff3d7bff);
const juce::StringArray typeOptions { "ACOUSTIC", "HIP-HOP", "ELECTRONIC" };
const juce::StringArray layerOptions { "AUTO", "KICK ONLY", "SNARE ONLY" };

// The fixture records callbacks: chosen keeps the indexes in the order they came, and rightClicks
// counts context clicks. Tests with several steps clear chosen in between, so an empty list means
// that the last step called nothing.
class KitSelector : public GuiFixture
{
protected:
    koltkit::ChoiceKeys keys { kitFonts, Finish::PearlWindow, "Type", typeOptions, accent };
    std::vector<int> chosen;
    int rightClicks = 0;

    void SetUp() override
    {
        GuiFixture::SetUp();
        // Mouse positions divide the full width: 150 px over three options makes 50 px a segment,
        // so x = 49 is still segment 0 and x = 50 is segment 1.
        keys.setBounds (0, 0, 150, 36);
        keys.setVisible (true);
        keys.onChoose = [this] (int i)
        { chosen.push_back (i); };
        keys.onRightClick = [this]
        { ++rightClicks; };
    }
};

TEST_F (KitSelector, AReleaseChoosesTheSegmentUnderIt)
{
    EXPECT_EQ (keys.getName(), "Type");
    EXPECT_EQ (keys.getTitle(), "Type");
    EXPECT_EQ (keys.selected, 0);
    EXPECT_EQ (keys.hovered, -1);

    // The rows run in order on one selector, so each starts from the selection the row before
    // left. The click at 160 therefore expects 1, chosen at x = 50, and no call.
    struct Case
    {
        float x;
        int selected;
        std::vector<int> calls;
    } cases[] = {
        { 110.0f, 2, { 2 } },
        { 49.0f, 0, { 0 } },
        { 50.0f, 1, { 1 } },
        { 160.0f, 1, {} },  // outside
        { -1.0f, 1, {} },
        { 60.0f, 1, {} },  // already selected
        { 149.5f, 2, { 2 } },
    };

    Pointer mouse (keys);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.x);
        chosen.clear();
        mouse.click ({ c.x, 18.0f });
        EXPECT_EQ (keys.selected, c.selected);
        EXPECT_EQ (chosen, c.calls);
    }

    // The editor sets the selection from its parameter without a callback.
    chosen.clear();
    // Segment 0 is selected again, so the click at x = 10 lands on the current choice. A call here
    // would mean that the selector compares with its own last choice and not with this field.
    keys.selected = 0;
    mouse.click ({ 10.0f, 18.0f });
    EXPECT_TRUE (chosen.empty());

    keys.setEnabled (false);
    mouse.click ({ 110.0f, 18.0f });
    EXPECT_EQ (keys.selected, 0) << "a disabled selector ignores the mouse";
    EXPECT_TRUE (chosen.empty());
    EXPECT_EQ (rightClicks, 0);
}

TEST_F (KitSelector, AContextPressReleasedElsewhereChangesNothing)
{
    Pointer mouse (keys);
    // The press is over segment 0 and the release over segment 2. Taken as a plain release it
    // would choose 2, so the selector has to remember that the gesture began as a context press.
    mouse.down ({ 10.0f, 18.0f }, Pointer::right());
    mouse.up ({ 120.0f, 18.0f });
    EXPECT_EQ (rightClicks, 1);
    EXPECT_EQ (keys.selected, 0);
    EXPECT_TRUE (chosen.empty());
    // The flag must be down again after the release; left set, it would make the next plain click
    // look like the end of a context press.
    EXPECT_FALSE (keys.rightPress);

    // The next plain click chooses again.
    mouse.click ({ 120.0f, 18.0f });
    EXPECT_EQ (keys.selected, 2);
    EXPECT_EQ (chosen, std::vector<int> { 2 });
}

TEST_F (KitSelector, HoverFollowsThePointer)
{
    Pointer mouse (keys);
    mouse.move ({ 75.0f, 10.0f });
    EXPECT_EQ (keys.hovered, 1);
    mouse.move ({ 149.0f, 10.0f });
    EXPECT_EQ (keys.hovered, 2);
    keys.mouseExit (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, &keys, &keys, juce::Time(), {}, juce::Time(), 0, false));
    EXPECT_EQ (keys.hovered, -1);
}

TEST_F (KitSelector, ArrowKeysStepInsideTheRange)
{
    // The keys need names that outlive the table below, because its rows hold references to them.
    const juce::KeyPress right (juce::KeyPress::rightKey), left (juce::KeyPress::leftKey), up (juce::KeyPress::upKey);

    // Rows build on each other: the second right arrow goes from 1 to 2, and the third stays at 2
    // without a call. An arrow at the end of the range is still consumed, while up is not, which
    // leaves it to other key handlers.
    struct Case
    {
        const juce::KeyPress& key;
        bool consumed;
        int selected;
        std::vector<int> calls;
    } cases[] = {
        { left, true, 0, {} },  // already the first
        { right, true, 1, { 1 } },
        { right, true, 2, { 2 } },
        { right, true, 2, {} },  // already the last
        { up, false, 2, {} },
        { left, true, 1, { 1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key.getTextDescription());
        chosen.clear();
        EXPECT_EQ (keys.keyPressed (c.key), c.consumed);
        EXPECT_EQ (keys.selected, c.selected);
        EXPECT_EQ (chosen, c.calls);
    }
}

TEST_F (KitSelector, TypeAndLayersPlaceTheirTextsInTheirSegments)
{
    // The text boxes share the width left after 3 px at each side: (264 - 6) / 3 = 86 and (300 -
    // 6) / 3 = 98. Their height is the selector's less 7: 36 - 7 = 29 and 32 - 7 = 25.
    struct Case
    {
        const char* title;
        juce::StringArray options;
        juce::Rectangle<int> bounds;
        float segment, textBox;
    } cases[] = {
        { "Type", typeOptions, { 36, 470, 264, 36 }, 86.0f, 29.0f },
        { "Layers", layerOptions, { 330, 386, 300, 32 }, 98.0f, 25.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        koltkit::ChoiceKeys selector (kitFonts, Finish::PearlWindow, c.title, c.options, accent);
        selector.setBounds (c.bounds);
        const auto layout = selector.checkLayout();

        ASSERT_EQ (layout.texts.size(), 3u) << describe (layout);
        ASSERT_EQ (layout.shapes.size(), 1u);
        EXPECT_EQ (layout.shapes[0].kind, 0);
        EXPECT_EQ (layout.shapes[0].box, selector.getLocalBounds().toFloat());

        const auto glyphs = glyphsOf (c.bounds.getWidth(), c.bounds.getHeight(), [&] (juce::Graphics& g)
                                      { selector.paintEntireComponent (g, false); });
        for (int j = 0; j < 3; ++j)
        {
            const auto& t = layout.texts[(size_t) j];
            EXPECT_EQ (t.text, c.options[j]);
            // For Type the boxes start at 3, 89 and 175 and the last one ends at 261, 3 px before
            // the right edge.
            EXPECT_EQ (t.box, juce::Rectangle<float> (3.0f + (float) j * c.segment, 3.5f, c.segment, c.textBox));
            EXPECT_LE (t.font.getHeight(), 11.5f);
            EXPECT_GE (t.font.getHeight(), 0.72f * 11.5f);
            EXPECT_TRUE (t.box.contains (t.ink())) << t.text << " " << t.ink().toString();
            if (j > 0)
            {
                EXPECT_FALSE (t.ink().intersects (layout.texts[(size_t) j - 1].ink()));
            }

            // Drawn where it is placed, in the same font.
            int inBox = 0;
            // A glyph counts when its origin lies in the box and its font height matches within
            // 0.001, which ties checkLayout to what painting really does.
            for (const auto& glyph : glyphs)
                if (t.box.contains (glyph.position) && std::abs (glyph.font.getHeight() - t.font.getHeight()) < 1e-3f)
                    ++inBox;
            // Spaces are left out of the count as they need not yield a glyph: KICK ONLY must show
            // at least 8.
            EXPECT_GE (inBox, t.text.removeCharacters (" ").length()) << t.text;
        }
    }
}

TEST_F (KitSelector, DividersKeepAwayFromTheSelectedAndHoveredSegments)
{
    // A 200 x 30 selector drawn at 4x: dividers at the segment edges, half the inner height.
    struct Case
    {
        int options, selected, hovered;
        // Edge i lies between segments i - 1 and i. With four options, 0 selected and 3 hovered,
        // edge 1 touches the selection and edge 3 the hovered segment, which leaves a divider at
        // edge 2.
        std::vector<int> dividers;
    } cases[] = {
        { 4, 0, 3, { 2 } },
        { 3, 1, -1, {} },
        { 4, 3, -1, { 1, 2 } },
        { 4, 1, 2, { 3 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.options) + " options, " + juce::String (c.selected) + " selected, " + juce::String (c.hovered) + " hovered");
        juce::StringArray options;
        for (int i = 0; i < c.options; ++i)
            options.add ({});
        const auto image = render (200, 30, 4.0f, [&] (juce::Graphics& g)
                                   { glimrakit::Draw::segmented (g, kitFonts, Finish::PearlWindow, { 0, 0, 200, 30 }, options, c.selected, c.hovered, {}, accent, {}); });

        const float width = 195.0f / (float) c.options;
        for (int i = 1; i < c.options; ++i)
        {
            // Edge 1 of four is at 2.5 + 48.75 = 51.25 px; half a pixel less, times 4, plus 2
            // gives x = 205. Row 60 is half of the 120 px height, and the comparison point is 2
            // unscaled pixels to the right.
            const int x = juce::roundToInt ((2.5f + (float) i * width - 0.5f) * 4.0f + 2.0f);
            const auto line = image.getPixelAt (x, 60);
            const auto beside = image.getPixelAt (x + 8, 60);
            const bool drawn = std::find (c.dividers.begin(), c.dividers.end(), i) != c.dividers.end();
            if (i == c.selected || i - 1 == c.selected)
                continue;  // the raised key itself is light
            EXPECT_EQ (line.getBrightness() > beside.getBrightness() + 0.1f, drawn) << "edge " << i << ": " << line.toDisplayString (false) << " beside " << beside.toDisplayString (false);
        }
    }
}

TEST_F (KitSelector, DisabledTextsAreMutedButTheSelectedKeepsItsInk)
{
    keys.setEnabled (false);
    keys.selected = 1;
    const auto glyphs = glyphsOf (150, 36, [&] (juce::Graphics& g)
                                  { keys.paintEntireComponent (g, false); });
    const auto layout = keys.checkLayout();
    // Without this the loop would pass when nothing had been drawn.
    ASSERT_FALSE (glyphs.empty());
    for (const auto& glyph : glyphs)
    {
        const bool inSelected = layout.texts[1].box.contains (glyph.position);
        EXPECT_EQ (glyph.colour, inSelected ? glimrakit::Draw::accentOnWhite (accent) : glimrakit::inks().muted) << glyph.position.toString();
    }
}

TEST_F (KitSelector, OptionTooltipsFallBackToTheGeneralOne)
{
    keys.setTooltip ("TYPE\nThe sub's length and the snap's colour.");
    // getTooltip takes no position, so its text depends on where the real pointer is. The test
    // moves the selector instead of the pointer.
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();

    struct Case
    {
        int segment;
        juce::StringArray tips;
        juce::String shown;
    } cases[] = {
        { 1, { "A", "B", "C" }, "B" },
        { 2, { "A", "B" }, "TYPE\nThe sub's length and the snap's colour." },
        { 0, {}, "TYPE\nThe sub's length and the snap's colour." },
    };

    // 25 + 50 x segment is a segment's centre, 125 for segment 2, and 18 is half the height. Two
    // tips for three options leave segment 2 without one, so the general text shows.
    for (const auto& c : cases)
    {
        // Put the segment under wherever the pointer is.
        keys.setTopLeftPosition (mouse.x - (25 + 50 * c.segment), mouse.y - 18);
        keys.optionTooltips = c.tips;
        EXPECT_EQ (keys.getTooltip(), c.shown) << c.segment;
    }
}

// A control-click counts as a context click only where the platform says so,
// and then on every control alike.
TEST_F (KitSelector, ControlClickMeansTheSameOnEveryControl)
{
    const auto ctrl = Pointer::ctrlLeft();
    // isPopupMenu is the framework's own answer, true for a control-click on macOS and false on
    // Windows and Linux. The expectations below branch on it, so the test holds on either kind.
    const bool context = ctrl.isPopupMenu();

    Pointer onKeys (keys);
    onKeys.click ({ 120.0f, 18.0f }, ctrl);
    EXPECT_EQ (rightClicks, context ? 1 : 0);
    EXPECT_EQ (keys.selected, context ? 0 : 2);

    koltkit::FootKey solo (kitFonts, Finish::PearlWindow, "Layer Solo", "LAYER SOLO", accent, true, glimrakit::Icon::None);
    solo.setBounds (0, 0, 170, 36);
    solo.setVisible (true);
    int soloRight = 0, soloClicks = 0;
    solo.onRightClick = [&]
    { ++soloRight; };
    solo.onClick = [&]
    { ++soloClicks; };
    Pointer onSolo (solo);
    onSolo.click ({ 80.0f, 18.0f }, ctrl);
    EXPECT_EQ (soloRight, context ? 1 : 0);
    EXPECT_EQ (soloClicks, context ? 0 : 1);

    koltkit::RoomKnob knob (kitFonts, Finish::PearlWindow, glimrakit::KnobSize::Big, "Thump", accent, { 168, 318 }, 150);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.2, juce::dontSendNotification);
    int knobRight = 0;
    knob.onRightClick = [&]
    { ++knobRight; };
    Pointer onKnob (knob);
    // The drag goes up by 130 px. As a plain drag that adds 0.5 to the 0.2 set before; as a
    // context press it must leave the value alone although the pointer moves just the same.
    onKnob.down (knob.offset, ctrl);
    onKnob.drag (knob.offset + juce::Point<float> (0, -130));
    onKnob.up (knob.offset + juce::Point<float> (0, -130));
    EXPECT_EQ (knobRight, context ? 1 : 0);
    EXPECT_NEAR (knob.getValue(), context ? 0.2 : 0.7, 1e-9);
}
}  // namespace

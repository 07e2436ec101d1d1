// The knob: drag, context clicks, reset, wheel grouping into undo steps, its
// geometry and the placement of its texts.

#include "core/Parameters.h"
#include "kit/KnobGeometry.h"
#include "kit/KnobLayout.h"
#include "kit/Palette.h"
#include "kit/RoomKnob.h"
#include "tests/core/ParameterHost.h"
#include "tests/kit/GuiFixture.h"
#include "tests/kit/MouseEvents.h"

#include <stdexcept>

namespace
{
using glimrakit::Finish;
using glimrakit::KnobSize;
using testkit::GuiFixture;
using testkit::Pointer;

const juce::Colour accent (0xff3d7bff);

// One row per knob. The centre and diameter go into the constructor, while the bounds are what the
// knob must work out from them. The centre less the bounds' corner is the disc's place inside the
// component: (168, 318) - (53, 215) = (115, 103) for Thump.
struct EditorKnob
{
    const char* label;
    KnobSize size;
    float diameter;
    juce::Point<float> centre;
    juce::Rectangle<int> bounds;  // on the canvas
};

// The editor's five knobs.
const EditorKnob editorKnobs[] = {
    { "Thump", KnobSize::Big, 150, { 168, 318 }, { 53, 215, 230, 224 } },
    { "Snap", KnobSize::Big, 150, { 792, 318 }, { 677, 215, 230, 224 } },
    { "Punch", KnobSize::Medium, 56, { 420, 486 }, { 352, 435, 136, 101 } },
    { "Tune", KnobSize::Medium, 56, { 540, 486 }, { 472, 435, 136, 101 } },
    { "Mix", KnobSize::Small, 22, { 178, 572 }, { 147, 545, 62, 55 } },
};

class KitKnob : public GuiFixture
{
protected:
    // Builds a knob from the table without setting its bounds, since the constructor places it.
    // Every test that uses the knob as made starts from the value 0.2.
    std::unique_ptr<koltkit::RoomKnob> make (const EditorKnob& k)
    {
        auto knob = std::make_unique<koltkit::RoomKnob> (kitFonts, Finish::PearlWindow, k.size, k.label, accent, k.centre, k.diameter);
        // The range comes before the value because a slider clamps each value to the range it has
        // at that moment.
        knob->setRange (0.0, 1.0);
        knob->setValue (0.2, juce::dontSendNotification);
        // A JUCE component starts out hidden.
        knob->setVisible (true);
        return knob;
    }
};

// The travel is the move to the right plus the move up. The cases give 260 pixels for the full
// range of a big knob, 220 for a medium one and 160 for a small one: 130 pixels up on Thump adds
// 130 / 260 = 0.5 to the starting 0.2.
TEST_F (KitKnob, DragMovesByTheSizesSensitivity)
{
    struct Case
    {
        // A reference is enough, as the table it points into lives as long as the program.
        const EditorKnob& knob;
        juce::Point<float> move;
        double value;
    } cases[] = {
        { editorKnobs[0], { 0, -130 }, 0.7 },
        { editorKnobs[0], { 65, -65 }, 0.7 },
        { editorKnobs[0], { -130, 0 }, 0.0 },  // stops at the end
        { editorKnobs[0], { 0, 400 }, 0.0 },
        { editorKnobs[0], { 0, -400 }, 1.0 },
        { editorKnobs[2], { 0, -110 }, 0.7 },
        { editorKnobs[4], { 0, -80 }, 0.7 },
        { editorKnobs[4], { 40, -40 }, 0.7 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.knob.label) + " " + c.move.toString());
        auto knob = make (c.knob);
        Pointer mouse (*knob);
        mouse.down (knob->offset);
        // The move comes in two halves to show that the second is not added on top of the first:
        // Thump passes 0.45 on its way to 0.7, and counting the first half twice would give 0.95.
        mouse.drag (knob->offset + c.move / 2);
        mouse.drag (knob->offset + c.move);
        mouse.up (knob->offset + c.move);
        EXPECT_NEAR (knob->getValue(), c.value, 1e-9);
    }
}

TEST_F (KitKnob, AContextClickNeverMovesOrResetsTheValue)
{
    auto knob = make (editorKnobs[0]);
    // Turns on both ways to reset, the double-click and the alt-click, with a target that differs
    // from the starting 0.2. Otherwise an unwanted reset could not be seen.
    knob->setDoubleClickReturnValue (true, 0.5, juce::ModifierKeys::altModifier);
    int rightClicks = 0;
    knob->onRightClick = [&]
    { ++rightClicks; };
    Pointer mouse (*knob);
    const auto at = knob->offset;

    mouse.down (at, Pointer::right());
    // The flag is set on the press and holds until the release, so that the drag in between knows
    // it belongs to a context click.
    EXPECT_TRUE (knob->contextClick);
    // With the left button this same drag would raise the value by 0.5.
    mouse.drag (at + juce::Point<float> (0, -130));
    mouse.up (at + juce::Point<float> (0, -130));
    EXPECT_EQ (rightClicks, 1);
    EXPECT_FALSE (knob->contextClick);
    EXPECT_DOUBLE_EQ (knob->getValue(), 0.2);

    // The framework sends a double-click straight to the slider, past mouseDown.
    mouse.doubleClick (at, Pointer::right());
    EXPECT_DOUBLE_EQ (knob->getValue(), 0.2);
    // A double-click contains two presses and each one counts, which takes the total from 1 to 3.
    EXPECT_EQ (rightClicks, 3);

    mouse.doubleClick (at);
    // The left button does reset, so the unchanged value after the right double-click was not due
    // to resetting being switched off.
    EXPECT_DOUBLE_EQ (knob->getValue(), 0.5);

    // Moves the value off 0.5 first, or the alt-click would have nothing to show.
    knob->setValue (0.9, juce::dontSendNotification);
    mouse.click (at, Pointer::altLeft());
    EXPECT_DOUBLE_EQ (knob->getValue(), 0.5);
}

TEST_F (KitKnob, OnlyTheDiscTakesClicks)
{
    for (const auto& k : editorKnobs)
    {
        SCOPED_TRACE (k.label);
        auto knob = make (k);
        const auto o = knob->offset;
        // The clickable circle goes 4 beyond the disc's edge: 79 for the big knobs, 32 for the
        // medium ones and 15 for the small one.
        const float reach = k.diameter / 2.0f + 4.0f;
        EXPECT_TRUE (knob->hitTest ((int) o.x, (int) o.y));
        // The hit test takes whole pixels, so the edge is rounded towards the centre here and away
        // from it in the next check. For Thump, row 103 - 79 = 24 is inside and row 23 outside.
        EXPECT_TRUE (knob->hitTest ((int) o.x, (int) std::ceil (o.y - reach)));
        EXPECT_FALSE (knob->hitTest ((int) o.x, (int) std::floor (o.y - reach - 1.0f)));
        EXPECT_FALSE (knob->hitTest (0, 0)) << "the texts around the disc take no clicks";
    }
}

// Connects a big knob to a real parameter, an undo history and a clock set by hand. The order of
// the members matters: the history holds on to the host, so the host comes first, and the
// attachment comes after the knob it listens to. The knob is made before SetUp runs, so it can use
// only what the base classes have built by then.
class KitKnobWheel : public KitKnob
{
protected:
    ParameterHost host;
    kolt::UndoHistory history { host, 128 };
    std::unique_ptr<koltkit::RoomKnob> knob = make (editorKnobs[0]);
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    // The time in milliseconds as the knob sees it. Tests advance it themselves, so the pauses
    // cost no real waiting.
    double now = 5000.0;

    void SetUp() override
    {
        KitKnob::SetUp();
        // The attachment takes over the parameter's range and current value, replacing those set
        // by make(). The null argument means no JUCE undo manager, as the steps go to the history
        // below.
        attachment = std::make_unique<juce::SliderParameterAttachment> (host.param (KOLTParams::ID::thump), *knob, nullptr);
        knob->undoHistory = &history;
        // Captures the fixture and not the number, so each call sees the latest time.
        knob->clock = [this]
        { return now; };
        // Comes last, so that nothing recorded while connecting counts as a step in the tests.
        history.clear();
    }

    // The attachment refers to both the knob and the parameter, so it goes while both still exist.
    void TearDown() override { attachment.reset(); }
};

TEST_F (KitKnobWheel, ABurstOfWheelMovesIsOneUndoStep)
{
    Pointer mouse (*knob);
    const double start = knob->getValue();

    // The clock moves on after each wheel move: the five fall at 5000 to 5400, and the loop leaves
    // it at 5500, already 100 past the last one.
    for (int i = 0; i < 5; ++i, now += 100.0)
        mouse.wheel (knob->offset);
    EXPECT_GT (knob->getValue(), start);
    EXPECT_EQ (history.stacks.undo.size(), 1u);
    // The count has to return to zero between moves, even in the middle of a burst.
    EXPECT_EQ (history.suppress.load(), 0);

    // 5500 + 549 = 6049, which is 649 after the move at 5400. The gap is measured from the latest
    // move and not from the start of the burst.
    now += 549.0;  // 649 ms after the last move: the same burst
    mouse.wheel (knob->offset);
    EXPECT_EQ (history.stacks.undo.size(), 1u);

    // Exactly 650 already starts a new step, so the limit itself lies outside the burst.
    now += 650.0;  // a pause of 650 ms starts a new step
    mouse.wheel (knob->offset);
    EXPECT_EQ (history.stacks.undo.size(), 2u);
    EXPECT_EQ (history.suppress.load(), 0);

    history.undo();
    history.undo();
    // The tolerance allows for the parameter's float storage.
    EXPECT_NEAR (knob->getValue(), start, 1e-6) << "two undo steps take back all seven moves";
}

TEST_F (KitKnobWheel, WithoutAHistoryTheWheelStillWorks)
{
    // The attachment stays, so only the grouping into steps falls away.
    knob->undoHistory = nullptr;
    Pointer mouse (*knob);
    const double start = knob->getValue();
    for (int i = 0; i < 3; ++i, now += 100.0)
        mouse.wheel (knob->offset);
    EXPECT_GT (knob->getValue(), start);
    EXPECT_EQ (history.suppress.load(), 0);
    // The time of the last move is kept even without a history. The loop ends 100 past the third
    // move, hence the subtraction.
    EXPECT_EQ (knob->lastWheelMs, now - 100.0);
}

TEST_F (KitKnobWheel, TheSuppressionEndsWhenTheSliderThrows)
{
    Pointer mouse (*knob);
    // This first move succeeds and opens a burst, so the failing one 100 ms later falls inside it.
    mouse.wheel (knob->offset);
    now += 100.0;
    // The slider calls this from within its own wheel handling, just before it changes the value,
    // so the exception passes through the knob's code on its way out.
    knob->onDragStart = []
    { throw std::runtime_error ("listener failed"); };
    EXPECT_THROW (mouse.wheel (knob->offset), std::runtime_error);
    // The count must come down while the exception unwinds and not only on a normal return.
    EXPECT_EQ (history.suppress.load(), 0);
}

// Big knobs scale with the diameter: the pearl window's arc radius of 72.3 at 160 becomes 72.3 *
// 150 / 160 = 67.78125 at 150. The small size has figures of its own, as the same ratio would give
// 9.94 at 22 where the table wants 8.2.
TEST (KitKnobGeometry, ProportionsPerFinishAndSize)
{
    struct Case
    {
        Finish finish;
        float d;
        KnobSize size;
        float arcRadius, trackWidth, arcWidth, glowWidth, bodyRadius, dotRadius, shadowMargin, windowRadius;
    } cases[] = {
        { Finish::Metal, 160, KnobSize::Big, 74.5f, 7.0f, 3.0f, 7.8f, 62.0f, 0.0f, 10.0f, 0.0f },
        { Finish::Soft, 160, KnobSize::Big, 71.5f, 7.0f, 7.0f, 16.8f, 60.0f, 4.2f, 16.0f, 0.0f },
        { Finish::Flat, 160, KnobSize::Big, 74.0f, 1.4f, 2.6f, 7.8f, 68.0f, 5.5f, 0.0f, 0.0f },
        { Finish::Glass, 160, KnobSize::Big, 75.4f, 3.2f, 3.2f, 7.68f, 66.8f, 0.0f, 12.0f, 0.0f },
        { Finish::Pearl, 160, KnobSize::Big, 75.0f, 4.0f, 4.0f, 8.0f, 65.0f, 0.0f, 16.0f, 0.0f },
        { Finish::PearlWindow, 160, KnobSize::Big, 72.3f, 3.4f, 3.4f, 0.0f, 78.0f, 0.0f, 14.0f, 54.6f },
        // The editor's THUMP and SNAP, and MIX.
        { Finish::PearlWindow, 150, KnobSize::Big, 67.78125f, 3.1875f, 3.1875f, 0.0f, 73.125f, 0.0f, 13.125f, 51.1875f },
        { Finish::PearlWindow, 22, KnobSize::Small, 8.2f, 1.6f, 1.6f, 0.0f, 10.5f, 0.0f, 3.0f, 5.775f },
        { Finish::Flat, 22, KnobSize::Small, 9.5f, 1.0f, 1.5f, 0.0f, 8.0f, 2.0f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.finish);
        const auto g = glimrakit::KnobGeometry::make (c.finish, c.d, c.size);
        EXPECT_FLOAT_EQ (g.diameter, c.d);
        // The derived sizes are float products, so they get a small margin; the diameter above is
        // simply handed through.
        EXPECT_NEAR (g.arcRadius, c.arcRadius, 1e-4);
        EXPECT_NEAR (g.trackWidth, c.trackWidth, 1e-4);
        EXPECT_NEAR (g.arcWidth, c.arcWidth, 1e-4);
        EXPECT_NEAR (g.glowWidth, c.glowWidth, 1e-4);
        EXPECT_NEAR (g.bodyRadius, c.bodyRadius, 1e-4);
        EXPECT_NEAR (g.dotRadius, c.dotRadius, 1e-4);
        EXPECT_NEAR (g.shadowMargin, c.shadowMargin, 1e-4);
        EXPECT_NEAR (g.windowRadius, c.windowRadius, 1e-4);
    }
}

TEST_F (KitKnob, EditorKnobsPlaceTheirTextsInsideTheirBounds)
{
    for (const auto& k : editorKnobs)
    {
        SCOPED_TRACE (k.label);
        auto knob = make (k);
        knob->setValue (0.35, juce::dontSendNotification);
        knob->formatValue = [] (double v)
        { return KOLTParams::percentText ((float) v); };
        // Only the big knobs carry the meaning and the two end texts. These three, with label,
        // number and unit, make up the six counted below.
        if (k.size == KnobSize::Big)
        {
            knob->formatMeaning = [] (double v)
            { return KOLTParams::thumpMeaning ((float) v); };
            knob->texts.lowEnd = "OFF";
            knob->texts.highEnd = "HUGE";
        }

        // Neither value was given to the knob: make() passes only the centre and diameter.
        EXPECT_EQ (knob->getBounds(), k.bounds);
        EXPECT_EQ (knob->offset, k.centre - k.bounds.getPosition().toFloat());
        const auto layout = knob->checkLayout();

        ASSERT_EQ (layout.shapes.size(), 1u);
        EXPECT_EQ (layout.shapes[0].kind, 1);
        EXPECT_EQ (layout.shapes[0].box, juce::Rectangle<float> (k.diameter, k.diameter).withCentre (knob->offset));

        const size_t texts = k.size == KnobSize::Big ? 6u : (k.size == KnobSize::Medium ? 3u : 2u);
        // Ends the test on a wrong count, before the first text is read.
        ASSERT_EQ (layout.texts.size(), texts) << describe (layout);
        EXPECT_EQ (layout.texts[0].text, juce::String (k.label).toUpperCase());

        const auto local = knob->getLocalBounds().toFloat();
        for (size_t i = 0; i < layout.texts.size(); ++i)
        {
            const auto& t = layout.texts[i];
            const auto ink = t.ink();
            // The box is the space set aside for a text and the ink is what its glyphs cover, so
            // this catches a text too wide or too tall for its place.
            EXPECT_TRUE (t.box.contains (ink)) << t.text << " " << ink.toString() << " in " << t.box.toString();
            // A component's drawing is cut off at its bounds, so ink outside them would be lost.
            EXPECT_TRUE (local.contains (ink)) << t.text << " clipped at " << local.toString();
            // Looking only at earlier texts takes each pair once and never compares a text with
            // itself.
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE (ink.intersects (layout.texts[j].ink())) << t.text << " over " << layout.texts[j].text;
        }

        // Translucent texts (the unit) blend with the window: only opaque inks compare exactly.
        auto opaque = layout;
        opaque.texts.erase (std::remove_if (opaque.texts.begin(), opaque.texts.end(), [] (const glimra::TextItem& t)
                                            { return ! t.colour.isOpaque(); }),
                            opaque.texts.end());
        expectTextsPainted (render (*knob), opaque);
    }
}

TEST_F (KitKnob, BigPearlWindowFigures)
{
    auto knob = make (editorKnobs[0]);
    knob->formatValue = [] (double v)
    { return KOLTParams::percentText ((float) v); };
    knob->setValue (0.35, juce::dontSendNotification);
    const auto l = knob->kitLayout();
    const juce::Point<float> c (115, 103);
    // r is the window's radius at diameter 150 and f the height of the number, 0.4 * 51.1875 =
    // 20.475. The boxes below are all derived from these two.
    const float r = 51.1875f, f = 0.4f * r;

    // Label, number, unit, then the disc.
    ASSERT_EQ (l.texts.size(), 3u);
    // The label spans the full width and starts at y = 2, which is 26 above the top edge of the
    // disc.
    EXPECT_EQ (l.texts[0].box, juce::Rectangle<float> (0, 103 - 75 - 26, 230, 16.5f));
    EXPECT_FLOAT_EQ (l.texts[0].font.getHeight(), 12.5f);
    EXPECT_TRUE (l.texts[0].halo);
    EXPECT_EQ (l.texts[1].text, "35");
    EXPECT_FLOAT_EQ (l.texts[1].font.getHeight(), f);
    // About (68.93, 87.64), 92.14 wide and 24.57 high. Its middle lies near y = 99.9, some 3 above
    // the disc's centre, which leaves room for the unit.
    EXPECT_EQ (l.texts[1].box, juce::Rectangle<float> (c.x - 0.9f * r, c.y - 0.75f * f, 1.8f * r, 1.2f * f));
    EXPECT_EQ (l.texts[2].text, "%");
    EXPECT_EQ (l.texts[2].box, juce::Rectangle<float> (c.x - 0.8f * r, c.y + 0.45f * f, 1.6f * r, 12));
    // The check layout can report the ink of each text, which the next two lines need; the boxes
    // alone do not show where the glyphs end.
    const auto check = knob->checkLayout();
    EXPECT_LT (check.texts[1].ink().getCentreY(), c.y) << "the number sits above the centre";
    EXPECT_GT (check.texts[2].ink().getY(), check.texts[1].ink().getBottom()) << "the unit beneath it";
    // The disc's box starts at 115 - 75 = 40 and 103 - 75 = 28.
    EXPECT_EQ (l.shapes[0], juce::Rectangle<float> (40, 28, 150, 150));
}

TEST_F (KitKnob, InsideNumberCentresWithoutUnitAndShrinksToAtMost55Percent)
{
    const juce::Point<float> at (100, 100);
    const float r = glimrakit::KnobGeometry::make (Finish::PearlWindow, 150, KnobSize::Big).windowRadius;
    // The full height of the number, 20.475. A value too wide for the window is set smaller, but
    // not below 0.55 of this, about 11.26.
    const float f = 0.4f * r;
    glimrakit::State plain, disabled;
    disabled.disabled = true;

    struct Case
    {
        // "C#1" fits at full height and has no unit to split off, while the fourteen digits are
        // long enough to reach the lower limit.
        const char* value;
        glimrakit::State state;
        float height;
        juce::Colour ink;
    } cases[] = {
        { "C#1", plain, f, glimrakit::inks().light },
        { "88888888888888", plain, 0.55f * f, glimrakit::inks().light },
        { "C#1", disabled, f, glimrakit::inks().muted },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        glimrakit::KnobTexts texts { "Tune", c.value, {}, {}, {} };
        // The last argument is the ink for text inside the disc. The disabled case passes the
        // light ink as well and still expects the muted one, so the state wins over the argument.
        const auto l = glimrakit::knobLayout (kitFonts, Finish::PearlWindow, KnobSize::Big, at, 150, texts, c.state, accent, glimrakit::inks().light);
        ASSERT_EQ (l.texts.size(), 2u);
        EXPECT_NEAR (l.texts[1].font.getHeight(), c.height, 1e-3);
        // With a unit the number moves up to make room; without one it has to stay in the middle.
        EXPECT_NEAR (l.texts[1].box.getCentreY(), at.y, 1e-3) << "no unit: centred on the disc";
        EXPECT_EQ (l.texts[1].colour, c.ink);
        EXPECT_EQ (l.texts[0].colour, c.state.disabled ? glimrakit::inks().muted : glimrakit::inks().light);
    }
}
}  // namespace

/*
 * Paints the kit's keys and segmented selectors in several finishes, and records key text for
 * layout checks. A button is built from back to front: keyBody paints the body, keyInk picks the
 * colour that reads on it, then lamp, icon and text follow. The selector paints one well, then its
 * segments from left to right, with the same ink and text helpers. Painted and recorded text share
 * textFont and lineBoxes, so both get the same fonts and line boxes. Nothing is remembered between
 * calls; selection, hover and the rest arrive as arguments.
 */
#include "kit/Draw.h"

#include "kit/Palette.h"

#include <cmath>

namespace
{
using glimrakit::Finish;

const juce::Colour white = juce::Colours::white;
const juce::Colour black = juce::Colours::black;

// Multiplied into the alpha of body paint. Ink is not scaled by it, since keyInk has its own
// disabled colours.
float disabledFactor (const glimrakit::State& state) { return state.disabled ? 0.45f : 1.0f; }

// A one-unit stroke is centred on its path, so half a unit inwards puts it on one pixel row
// instead of across two. The clamp keeps a tiny rectangle from getting a negative size.
juce::Rectangle<float> inset (juce::Rectangle<float> r)
{
    return { r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (0.0f, r.getWidth() - 1.0f), juce::jmax (0.0f, r.getHeight() - 1.0f) };
}

// Both ends share the same x, so the blend runs straight down. It spans r, which should be the
// shape about to be filled.
juce::ColourGradient vertical (juce::Colour top, juce::Colour bottom, juce::Rectangle<float> r)
{
    return juce::ColourGradient (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false);
}

// Radii grow with the height up to a cap, except for Soft, which stays a full pill. At height 20
// Metal gets 4.4, Flat 5.6, Glass 6 and Soft 10; at height 40 they get 5, 6, 7 and 20.
float cornerRadius (Finish finish, float h)
{
    switch (finish)
    {
        case Finish::Glass:
        case Finish::Pearl:
        case Finish::PearlWindow:
            return juce::jmin (0.3f * h, 7.0f);
        case Finish::Soft:
            return 0.5f * h;
        case Finish::Metal:
            return juce::jmin (0.22f * h, 5.0f);
        case Finish::Flat:
        default:
            return juce::jmin (0.28f * h, 6.0f);
    }
}

// A one-pixel line on a whole pixel row, from x + r to x + w - r.
void pixelRow (juce::Graphics& g, juce::Rectangle<float> b, float r, float row, juce::Colour colour)
{
    g.setColour (colour);
    g.fillRect (juce::Rectangle<float> (b.getX() + r, row, juce::jmax (0.0f, b.getWidth() - 2.0f * r), 1.0f));
}

// Held between 9 and 12: height 20 would give 8.4 and gets 9, height 25 gives 10.5, and height 40
// gets 12.
float textHeightFor (float h) { return 0.42f * h < 9.0f ? 9.0f : juce::jmin (0.42f * h, 12.0f); }
}  // namespace

// Darkens an accent until it reads as text on a white body. Each step divides the channels by
// 1.25, so even pure white falls from 1 to about 0.51 in three steps; the count of six is only a
// bound on the loop.
juce::Colour glimrakit::Draw::accentOnWhite (juce::Colour c)
{
    for (int i = 0; i < 6 && c.getPerceivedBrightness() > 0.55f; ++i)
        c = c.darker (0.25f);
    return c;
}

// Picks the text and icon colour for the body that keyBody paints, so the two must change
// together. Disabled is tested first and wins over engaged, which in turn wins over hover.
juce::Colour glimrakit::Draw::keyInk (Finish finish, bool on, const State& state, juce::Colour accent)
{
    const auto& k = inks();
    if (state.disabled)
        return finish == Finish::Pearl ? juce::Colour (0xff24262c).withAlpha (0.45f) : k.muted;

    if (on)
    {
        switch (finish)
        {
            case Finish::Metal:
                return k.darkInk;
            case Finish::Soft:
                // The engaged body is filled with the accent itself, so a bright accent needs dark
                // ink and a darker one white.
                return accent.getPerceivedBrightness() > 0.62f ? k.darkInk : white;
            case Finish::Glass:
                return white;
            case Finish::Pearl:
                return accent.getPerceivedBrightness() > 0.62f ? juce::Colour (0xff15171b) : white;
            case Finish::PearlWindow:
                // The engaged body is white pearl here, so the accent moves into the text and has
                // to be darkened to stay legible.
                return accentOnWhite (accent);
            case Finish::Flat:
            default:
                return accent.interpolatedWith (white, 0.25f);
        }
    }

    if (finish == Finish::Pearl)
        return juce::Colour (0xff24262c);
    if (state.hover)
        return k.light;
    return k.light.withAlpha (finish == Finish::Glass || finish == Finish::PearlWindow ? 0.92f : 0.86f);
}

// Stacks translucent layers, so whatever lies behind the key shows through and the order of the
// fills matters: glow, black, white, accent tint, then the two outlines. The caller passes the
// disabled dimming in as a.
void glimrakit::Draw::glassBody (juce::Graphics& g, juce::Rectangle<float> b, float r, bool on, const State& state, juce::Colour accent, float a)
{
    if (on)
    {
        g.setColour (accent.withAlpha (0.22f * a));
        g.fillRoundedRectangle (b.expanded (2.0f), r + 2.0f);
    }

    // Hover takes black from 0.22 to 0.16 and lifts white from 0.12 to 0.18, which brightens the
    // glass without an extra layer.
    g.setColour (black.withAlpha ((state.hover ? 0.16f : 0.22f) * a));
    g.fillRoundedRectangle (b, r);
    g.setColour (white.withAlpha ((state.hover ? 0.18f : 0.12f) * a));
    g.fillRoundedRectangle (b, r);

    if (on)
    {
        g.setColour (accent.withAlpha (0.42f * a));
        g.fillRoundedRectangle (b, r);
    }

    // The inset of 0.6 is half the stroke width of 1.2, so the light rim stays within the body.
    const juce::Rectangle<float> rim (b.getX() + 0.6f, b.getY() + 0.6f, juce::jmax (0.0f, b.getWidth() - 1.2f), juce::jmax (0.0f, b.getHeight() - 1.2f));
    g.setGradientFill (vertical (white.withAlpha ((on ? 0.85f : 0.55f) * a), white.withAlpha ((on ? 0.4f : 0.16f) * a), rim));
    g.drawRoundedRectangle (rim, r, 1.2f);

    // This line falls just outside the body and separates the glass from a light background. Like
    // the glow, it needs some room around b, or the clip cuts it off.
    g.setColour (black.withAlpha (0.3f * a));
    g.drawRoundedRectangle (b.expanded (0.5f), r + 0.5f, 1.0f);
}

void glimrakit::Draw::pearlBody (juce::Graphics& g, juce::Rectangle<float> b, float r, bool on, const State& state, juce::Colour accent, float a)
{
    // The shadow reaches half a unit past both sides and two units below the body; the opaque fill
    // painted later hides the rest.
    g.setColour (black.withAlpha (0.35f * a));
    g.fillRoundedRectangle ({ b.getX() - 0.5f, b.getY() + 1.0f, b.getWidth() + 1.0f, b.getHeight() + 1.0f }, r);

    float highlight;
    if (on)
    {
        g.setColour (accent.withAlpha (0.3f * a));
        g.fillRoundedRectangle (b.expanded (2.5f), r + 2.5f);
        // Sets the fill for the shared fillRoundedRectangle after the branches. The glow has to be
        // painted before this, as its setColour would replace the gradient.
        g.setGradientFill (vertical (accent.brighter (0.15f).withMultipliedAlpha (a), accent.darker (0.12f).withMultipliedAlpha (a), b));
        highlight = 0.45f;
    }
    else
    {
        g.setGradientFill (vertical (juce::Colour (state.hover ? 0xffffffff : 0xfffbfbfc).withMultipliedAlpha (a),
                                     juce::Colour (state.hover ? 0xffe9ebef : 0xffdfe2e7).withMultipliedAlpha (a),
                                     b));
        highlight = 0.95f;
    }
    g.fillRoundedRectangle (b, r);

    // Rounded down to a full row because a pressed key sits half a unit lower: with the top at
    // 10.5 the highlight goes on row 11 instead of blurring over two.
    pixelRow (g, b, r, std::floor (b.getY() + 1.0f), white.withAlpha (highlight * a));

    g.setColour ((on ? accent.darker (0.3f) : juce::Colour (0xffaeb2bb)).withMultipliedAlpha (a));
    g.drawRoundedRectangle (inset (b), r, 1.0f);
}

// Paints the body alone, without ink, lamp or text. The disabled factor and corner radius are
// worked out once here and handed to the finish helpers.
void glimrakit::Draw::keyBody (juce::Graphics& g, Finish finish, juce::Rectangle<float> bounds, bool on, const State& state, juce::Colour accent)
{
    const float a = disabledFactor (state);
    const float r = cornerRadius (finish, bounds.getHeight());

    // Whole device pixels, so the edges stay crisp at every scale.
    const float p = juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.25f);
    // Rounds in device pixels and converts back: at scale 2, 10.3 becomes 20.6, then 21, then
    // 10.5. The lower limit on the scale keeps the division from meeting zero.
    const auto snap = [p] (float v)
    { return std::round (v * p) / p; };
    auto b = juce::Rectangle<float> (snap (bounds.getX()), snap (bounds.getY()), snap (bounds.getWidth()), snap (bounds.getHeight()));
    // The shift comes after the snapping, which at scale 1 would turn the half unit into a whole
    // one or none.
    if (state.pressed)
        b = b.translated (0.0f, 0.5f);

    switch (finish)
    {
        case Finish::Metal:
            g.setColour (black.withAlpha (0.5f * a));
            // A full copy one unit lower; the body covers all of it but a dark lower edge.
            g.fillRoundedRectangle (b.translated (0.0f, 1.0f), r);
            if (on)
                g.setGradientFill (vertical (juce::Colour (0xfff2f3f5).withMultipliedAlpha (a), juce::Colour (0xffc9cbd0).withMultipliedAlpha (a), b));
            else if (state.hover)
                g.setGradientFill (vertical (juce::Colour (0xff34363c).withMultipliedAlpha (a), juce::Colour (0xff1f2024).withMultipliedAlpha (a), b));
            else
                g.setGradientFill (vertical (juce::Colour (0xff2b2d32).withMultipliedAlpha (a), juce::Colour (0xff18191c).withMultipliedAlpha (a), b));
            g.fillRoundedRectangle (b, r);
            pixelRow (g, b, r, std::floor (b.getY() + 1.0f), white.withAlpha ((on ? 1.0f : 0.13f) * a));
            g.setColour (black.withAlpha (0.6f * a));
            g.drawRoundedRectangle (inset (b), r, 1.0f);
            break;

        case Finish::Soft:
            g.setColour (black.withAlpha (0.35f * a));
            g.fillRoundedRectangle ({ b.getX() - 0.5f, b.getY() + 1.0f, b.getWidth() + 1.0f, b.getHeight() + 1.0f }, r);
            g.setColour ((on ? accent : juce::Colour (state.hover ? 0xff2b2c31 : 0xff202125)).withMultipliedAlpha (a));
            g.fillRoundedRectangle (b, r);
            // The accent fill stands out by itself, while the dark disengaged body needs a faint
            // outline to show its edge.
            if (! on)
            {
                g.setColour (white.withAlpha (0.06f * a));
                g.drawRoundedRectangle (inset (b), r, 1.0f);
            }
            break;

        case Finish::Glass:
            glassBody (g, b, r, on, state, accent, a);
            break;

        case Finish::Pearl:
            pearlBody (g, b, r, on, state, accent, a);
            break;

        // Both helpers are told the key is off, so the accent does not colour the body; keyInk and
        // the lamp show it instead.
        case Finish::PearlWindow:
            // Engaged: a white pearl key; disengaged: frosted glass.
            if (on)
                pearlBody (g, b, r, false, state, accent, a);
            else
                glassBody (g, b, r, false, state, accent, a);
            break;

        case Finish::Flat:
        default:
            g.setColour (black.withAlpha ((state.hover ? 0.55f : 0.45f) * a));
            g.fillRoundedRectangle (b, r);
            // The base stays translucent black in both states. Engaging adds a thin accent wash
            // and a thicker accent outline, so the accent is still legible as ink on top.
            if (on)
            {
                g.setColour (accent.withAlpha (0.16f * a));
                g.fillRoundedRectangle (b, r);
                g.setColour (accent.withMultipliedAlpha (a));
                g.drawRoundedRectangle (inset (b), r, 1.5f);
            }
            else
            {
                g.setColour (white.withAlpha ((state.hover ? 0.34f : 0.22f) * a));
                g.drawRoundedRectangle (inset (b), r, 1.0f);
            }
            break;
    }
}

// Lays out lamp, icon and text within the unsnapped bounds. The lamp narrows area, which the plain
// text and the icon beside text then use; an icon alone and the stacked form keep to the full
// bounds.
void glimrakit::Draw::button (juce::Graphics& g, const KitFonts& fonts, Finish finish, juce::Rectangle<float> bounds, const juce::String& s, bool on, const State& state, juce::Colour accent, Icon icon, bool lamp)
{
    keyBody (g, finish, bounds, on, state, accent);
    const auto ink = keyInk (finish, on, state, accent);

    const float x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    auto area = bounds;

    if (lamp)
    {
        // The lamp gets a column at the left. For a key of 100 by 20 the column is 18 wide, the
        // centre lies at 5 + 13 / 2 = 11.5 and the dot measures 4.4.
        const float column = juce::jmin (w, 0.9f * h);
        const juce::Point<float> c (x + 0.25f * h + juce::jmax (0.0f, column - 0.25f * h) / 2.0f, y + h / 2.0f);
        const float ls = juce::jmax (0.22f * h, 4.0f);
        // A disabled key shows its lamp as off even while it is engaged.
        const bool lit = on && ! state.disabled;

        if (lit)
        {
            g.setColour (accent.withAlpha (0.35f));
            g.fillEllipse (juce::Rectangle<float> (2.2f * ls, 2.2f * ls).withCentre (c));
        }

        // The dot must contrast with the body: an engaged Pearl or Soft key is already
        // accent-coloured, so its lit lamp is dark or white, whereas the other finishes can show
        // the accent.
        juce::Colour dot;
        if (! lit)
            dot = finish == Finish::Pearl ? black.withAlpha (0.22f)
                                          : white.withAlpha (finish == Finish::Glass || finish == Finish::PearlWindow ? 0.35f : 0.18f);
        else if (finish == Finish::Pearl || finish == Finish::Soft)
            dot = accent.getPerceivedBrightness() > 0.62f ? juce::Colour (0xff15171b) : white;
        else if (finish == Finish::Metal)
            dot = accent.darker (0.1f);
        else
            dot = accent;

        g.setColour (dot);
        g.fillEllipse (juce::Rectangle<float> (ls, ls).withCentre (c));

        // Also trims the right side. In the 100 by 20 example the text starts at 18 and loses 7 at
        // the end, leaving 75; the inner minimum stops a narrow key from getting a negative width.
        area = { x + column, y, w - column - juce::jmin (w - column, 0.35f * h), h };
    }

    const float th = textHeightFor (h);

    if (icon == Icon::None)
    {
        text (g, fonts, s, area, ink, th);
        return;
    }

    g.setColour (ink);
    if (s.isEmpty())
    {
        // Sized by the shorter side, so the icon also fits a key that is taller than wide.
        const float side = 0.62f * juce::jmin (w, h);
        g.fillPath (iconPath (icon, juce::Rectangle<float> (side, side).withCentre (bounds.getCentre())));
    }
    else if (h >= 40.0f)
    {
        // Tall keys stack the icon over the text. At height 50 the icon is 17 high and spans 10.5
        // to 27.5, and the text box runs from 29 to 45, so the two do not meet.
        const float side = 0.34f * h;
        g.fillPath (iconPath (icon, juce::Rectangle<float> (side, side).withCentre ({ x + w / 2.0f, y + 0.38f * h })));
        text (g, fonts, s, { x, y + 0.58f * h, w, juce::jmax (0.0f, 0.32f * h) }, ink, 10.5f);
    }
    else
    {
        // Low keys put the icon in a column before the text. At height 20 without a lamp the
        // column is 18 wide and the icon's centre sits at 9 + 2.4 = 11.4, slightly right of the
        // middle and so nearer the text.
        const float column = juce::jmin (area.getWidth(), 0.9f * h);
        const float side = 0.42f * h;
        g.fillPath (iconPath (icon, juce::Rectangle<float> (side, side).withCentre ({ area.getX() + column / 2.0f + 0.12f * h, area.getCentreY() })));
        text (g, fonts, s, { area.getX() + column, area.getY(), area.getWidth() - column, area.getHeight() }, ink, th);
    }
}

// Measures at full size first and, if the text is too wide, makes one smaller font with a lower
// third argument. A text of 65 in a box of 60 has room for 52, so its height is scaled by 0.8. The
// scale stops at 0.72, so a very long text can still be wider than the box. Pass the upper-cased
// string, since that is what gets drawn.
juce::Font glimrakit::Draw::textFont (const KitFonts& fonts, const juce::String& upper, float boxWidth, float height)
{
    auto font = fonts.get (true, height, 0.14f);
    const float width = font.getStringWidthFloat (upper);
    const float room = boxWidth - 8.0f;
    if (width > 0.0f && width > room)
        font = fonts.get (true, height * juce::jmax (room / width, 0.72f), 0.1f);
    return font;
}

namespace
{
// The two boxes a two-line key text is split into, around the box centre.
std::pair<juce::Rectangle<float>, juce::Rectangle<float>> lineBoxes (juce::Rectangle<float> box, float height)
{
    // At height 10 each line gets 11.2, and the boxes meet at the centre. They are not limited to
    // the box passed in, so in a low key they can extend above and below it.
    const float lh = 2.0f + 0.92f * height;
    return { { box.getX(), box.getCentreY() - lh, box.getWidth(), lh }, { box.getX(), box.getCentreY(), box.getWidth(), lh } };
}
}  // namespace

// A text with a line break is split at the first one and both parts go through this method again,
// at 0.92 of the height; a part without a break is drawn centred.
void glimrakit::Draw::text (juce::Graphics& g, const KitFonts& fonts, const juce::String& s, juce::Rectangle<float> box, juce::Colour colour, float height)
{
    if (s.containsChar ('\n'))
    {
        const auto boxes = lineBoxes (box, height);
        text (g, fonts, s.upToFirstOccurrenceOf ("\n", false, false), boxes.first, colour, 0.92f * height);
        text (g, fonts, s.fromFirstOccurrenceOf ("\n", false, false), boxes.second, colour, 0.92f * height);
        return;
    }

    const auto upper = s.toUpperCase();
    g.setFont (textFont (fonts, upper, box.getWidth(), height));
    g.setColour (colour);
    g.drawText (upper, box, juce::Justification::centred, false);
}

// Records what text would draw, without needing a graphics context. The split, the factor 0.92 and
// the upper-casing have to stay the same in both, or the record no longer matches the screen.
void koltkit::keyText (glimra::Layout& layout, const glimrakit::KitFonts& fonts, const juce::String& s, juce::Rectangle<float> box, float height)
{
    if (s.containsChar ('\n'))
    {
        const auto boxes = lineBoxes (box, height);
        keyText (layout, fonts, s.upToFirstOccurrenceOf ("\n", false, false), boxes.first, 0.92f * height);
        keyText (layout, fonts, s.fromFirstOccurrenceOf ("\n", false, false), boxes.second, 0.92f * height);
        return;
    }

    const auto upper = s.toUpperCase();
    // The colour is the palette's plain text colour, not the ink for a finish or state, so the
    // record is good for placement and fonts but not for contrast.
    layout.texts.push_back ({ upper, glimrakit::Draw::textFont (fonts, upper, box.getWidth(), height), box, juce::Justification::centred, glimra::palette().text, true });
}

// Draws the well over the full bounds, then equal segments inside it. An index for selected or
// hovered that matches no segment, such as -1, simply highlights nothing.
void glimrakit::Draw::segmented (juce::Graphics& g, const KitFonts& fonts, Finish finish, juce::Rectangle<float> bounds, const juce::StringArray& options, int selected, int hovered, const State& state, juce::Colour accent, const std::vector<Icon>& icons)
{
    const float x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    // At least one, to avoid dividing by zero below; an empty list gives a single blank segment.
    const int n = juce::jmax (1, options.size());
    const float a = disabledFactor (state);
    const float r = cornerRadius (finish, h);

    switch (finish)
    {
        case Finish::Pearl:
            g.setGradientFill (vertical (juce::Colour (0xffe6e8ec).withMultipliedAlpha (a), juce::Colour (0xfff6f7f9).withMultipliedAlpha (a), bounds));
            g.fillRoundedRectangle (bounds, r);
            g.setColour (juce::Colour (0xffaeb2bb).withMultipliedAlpha (a));
            g.drawRoundedRectangle (inset (bounds), r, 1.0f);
            break;

        case Finish::Glass:
        case Finish::PearlWindow:
            // A fresh State is passed because hover belongs to single segments, not to the well,
            // and a already carries the dimming.
            glassBody (g, bounds, r, false, State {}, accent, a);
            break;

        case Finish::Metal:
            g.setColour (inks().deep.withMultipliedAlpha (a));
            g.fillRoundedRectangle (bounds, r);
            g.setColour (black.withAlpha (0.8f * a));
            g.drawRoundedRectangle (inset (bounds), r, 1.0f);
            // A faint light line on the lowest row makes the dark well look sunken.
            pixelRow (g, bounds, r, std::floor (y + h - 1.0f), white.withAlpha (0.06f * a));
            break;

        case Finish::Soft:
            g.setColour (juce::Colour (0xff141518).withMultipliedAlpha (a));
            g.fillRoundedRectangle (bounds, r);
            g.setColour (white.withAlpha (0.05f * a));
            g.drawRoundedRectangle (inset (bounds), r, 1.0f);
            break;

        case Finish::Flat:
        default:
            g.setColour (black.withAlpha (0.45f * a));
            g.fillRoundedRectangle (bounds, r);
            g.setColour (white.withAlpha (0.18f * a));
            g.drawRoundedRectangle (inset (bounds), r, 1.0f);
            break;
    }

    // Padding between well and segments. A width of 125 with 2.5 at both sides and four options
    // gives segments of 30.
    const float d = finish == Finish::Flat ? 2.0f : 2.5f;
    const juce::Rectangle<float> inner (x + d, y + d, juce::jmax (0.0f, w - 2.0f * d), juce::jmax (0.0f, h - 2.0f * d));
    const float sw = inner.getWidth() / (float) n;
    // Taking the padding off the outer radius keeps both curves concentric: 7 becomes 4.5. The
    // minimum of 2 holds for low selectors, where Metal at height 20 would get 1.9.
    const float sr = juce::jmax (r - d, 2.0f);
    const float th = 0.4f * h < 9.0f ? 9.0f : juce::jmin (0.4f * h, 11.5f);

    for (int i = 0; i < n; ++i)
    {
        // Hover is narrowed to one segment; with the caller's state unchanged, keyInk could
        // brighten all of them at once.
        auto segmentState = state;
        segmentState.hover = i == hovered;
        const juce::Rectangle<float> box (inner.getX() + (float) i * sw, inner.getY(), sw, inner.getHeight());
        const bool isSelected = i == selected;

        // Selection wins over hover, and dividers are considered only for segments with neither.
        if (isSelected)
        {
            switch (finish)
            {
                case Finish::Pearl:
                    g.setColour (black.withAlpha (0.25f * a));
                    g.fillRoundedRectangle (box.translated (0.0f, 1.0f), sr);
                    g.setGradientFill (vertical (accent.brighter (0.15f).withMultipliedAlpha (a), accent.darker (0.1f).withMultipliedAlpha (a), box));
                    g.fillRoundedRectangle (box, sr);
                    break;
                case Finish::Metal:
                    g.setColour (black.withAlpha (0.55f * a));
                    g.fillRoundedRectangle (box.translated (0.0f, 1.0f), sr);
                    g.setGradientFill (vertical (juce::Colour (0xfff2f3f5).withMultipliedAlpha (a), juce::Colour (0xffc6c8cd).withMultipliedAlpha (a), box));
                    g.fillRoundedRectangle (box, sr);
                    break;
                case Finish::Soft:
                    g.setColour (accent.withMultipliedAlpha (a));
                    g.fillRoundedRectangle (box, sr);
                    break;
                case Finish::Glass:
                case Finish::PearlWindow:
                    g.setColour (black.withAlpha (0.3f * a));
                    g.fillRoundedRectangle (box.translated (0.0f, 1.0f), sr);
                    g.setGradientFill (vertical (white.withAlpha (a), juce::Colour (0xffe3e5ea).withMultipliedAlpha (a), box));
                    g.fillRoundedRectangle (box, sr);
                    break;
                case Finish::Flat:
                default:
                    g.setColour (accent.withAlpha (0.18f * a));
                    g.fillRoundedRectangle (box, sr);
                    g.setColour (accent.withMultipliedAlpha (a));
                    // Pulled in by half the stroke width, so the outline does not spill into the
                    // neighbouring segments.
                    g.drawRoundedRectangle (box.reduced (0.75f), sr, 1.5f);
                    break;
            }
        }
        else if (i == hovered)
        {
            g.setColour (white.withAlpha (0.06f));
            g.fillRoundedRectangle (box, sr);
        }
        else if (i > 0 && finish != Finish::Soft && i != selected + 1)
        {
            // The line sits on the segment's left edge, so the first segment has none, and neither
            // has the one after the selection. With four segments and the second selected, only
            // the line between the third and fourth remains.
            juce::Colour divider;
            if (finish == Finish::Pearl)
                divider = black.withAlpha (0.12f * a);
            else if (finish == Finish::Glass || finish == Finish::PearlWindow)
                divider = white.withAlpha (0.22f * a);
            else
                divider = white.withAlpha (0.07f * a);
            g.setColour (divider);
            g.fillRect (juce::Rectangle<float> (box.getX() - 0.5f, inner.getCentreY() - inner.getHeight() / 4.0f, 1.0f, inner.getHeight() / 2.0f));
        }

        // keyInk answers for whole keys, and the selector differs in places. A selected Glass
        // segment is nearly white, unlike an engaged Glass key, so white ink would vanish on it;
        // unselected Pearl text is made a softer grey.
        auto ink = keyInk (finish, isSelected, segmentState, accent);
        if (isSelected && finish == Finish::Glass)
            ink = juce::Colour (0xff15171b);
        else if (isSelected && finish == Finish::PearlWindow)
            ink = accentOnWhite (accent);
        else if (! isSelected && finish == Finish::Pearl)
            ink = juce::Colour (0xff3a3d45);

        // The icon list may be shorter than the options or empty; segments without an icon show
        // their text.
        const auto icon = (size_t) i < icons.size() ? icons[(size_t) i] : Icon::None;
        if (icon != Icon::None)
        {
            const float side = 0.62f * inner.getHeight();
            g.setColour (ink);
            g.fillPath (iconPath (icon, juce::Rectangle<float> (side, side).withCentre (box.getCentre())));
        }
        else
        {
            text (g, fonts, options[i], box, ink, th);
        }
    }
}

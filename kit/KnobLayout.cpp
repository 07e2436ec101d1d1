/*
 * Computes the text boxes, fonts and inks for a knob and returns them with the disc's square;
 * nothing is drawn here. Small knobs take an early exit with a label and a value beside the disc.
 * Larger ones put the label above, then follow the finish: metal and soft show the value below,
 * the others fit it inside, split into number and unit. Every text goes through add(), and the
 * radii come from KnobGeometry where the text must fit a painted area.
 */
#include "kit/KnobLayout.h"

#include "kit/KnobGeometry.h"
#include "kit/Palette.h"

glimrakit::Layout glimrakit::knobLayout (const KitFonts& fonts, Finish finish, KnobSize size, juce::Point<float> centre, float d, const KnobTexts& texts, const State& state, juce::Colour accent, juce::Colour insideInk)
{
    const auto& k = inks();
    const float h = d / 2.0f;
    const float cx = centre.x, cy = centre.y;
    const auto haloBlack = juce::Colours::black.withAlpha (0.42f);

    Layout layout;
    // Empty texts are dropped here, so callers need no checks of their own. Texts are stored in
    // upper case, so any width measured beforehand must use upper case too.
    const auto add = [&] (const juce::String& s, juce::Font font, juce::Rectangle<float> box, juce::Justification j, juce::Colour colour, bool halo, juce::Colour haloColour)
    {
        if (s.isEmpty())
            return;
        layout.texts.push_back ({ s.toUpperCase(), font, box, j, colour, halo, haloColour });
    };

    // Disabled wins over pressed, and a press recolours just the value, not the label.
    juce::Colour labelInk = k.light, valueInk = k.light;
    if (state.disabled)
        labelInk = valueInk = k.muted;
    else if (state.pressed)
        valueInk = accent.interpolatedWith (juce::Colours::white, 0.35f);

    if (size == KnobSize::Small)
    {
        // The label box ends 6 left of the disc and the value box starts 6 right of it. Meaning
        // and end labels are not placed at this size.
        add (texts.label, fonts.get (true, 10.5f, 0.16f), { cx - h - 52.0f, cy - 7.0f, 46.0f, 14.0f }, juce::Justification::centredRight, k.dim, false, haloBlack);
        add (texts.value, fonts.get (false, 10.5f, 0.06f), { cx + h + 6.0f, cy - 7.0f, 52.0f, 14.0f }, juce::Justification::centredLeft, valueInk, false, haloBlack);
        layout.shapes.push_back ({ cx - h, cy - h, d, d });
        return layout;
    }

    const bool medium = size == KnobSize::Medium;
    const auto pick = [medium] (float forMedium, float forBig)
    { return medium ? forMedium : forBig; };

    const float labelHeight = pick (11.0f, 12.5f);
    add (texts.label, fonts.get (true, labelHeight, 0.18f), { cx - h - 40.0f, cy - h - pick (21.0f, 26.0f), d + 80.0f, labelHeight + 4.0f }, juce::Justification::centred, labelInk, true, haloBlack);

    if (finish == Finish::Metal || finish == Finish::Soft)
    {
        const float valueHeight = pick (12.5f, 17.0f);
        const auto valueFont = fonts.get (true, valueHeight, 0.04f);
        const juce::Rectangle<float> valueBox (cx - h - 40.0f, cy + h + pick (2.0f, 3.0f), d + 80.0f, valueHeight + 3.0f);
        add (texts.value, valueFont, valueBox, juce::Justification::centred, valueInk, true, haloBlack);
        add (texts.meaning, fonts.get (false, pick (9.5f, 10.5f), 0.14f), { valueBox.getX(), valueBox.getY() + valueFont.getHeight() + 2.0f, valueBox.getWidth(), pick (12.0f, 14.0f) }, juce::Justification::centred, k.dim, true, haloBlack);
    }
    else
    {
        const auto value = texts.value;
        // The first space separates number from unit: "440 Hz" becomes "440" and "Hz". A value
        // without a space is all number.
        const bool hasSpace = value.containsChar (' ');
        const auto number = hasSpace ? value.upToFirstOccurrenceOf (" ", false, false) : value;
        const auto unit = hasSpace ? value.fromFirstOccurrenceOf (" ", false, false) : juce::String();

        float r, f;
        if (finish == Finish::Flat)
        {
            r = 0.96f * h;
            f = pick (0.24f, 0.17f) * d;
        }
        else
        {
            const auto geometry = KnobGeometry::make (finish, d, size);
            r = finish == Finish::PearlWindow ? geometry.windowRadius : geometry.bodyRadius;
            f = pick (0.56f, 0.4f) * r;
        }

        const float limit = pick (1.4f, 1.3f) * r;
        const float w = fonts.get (true, f, 0.0f).getStringWidthFloat (number.toUpperCase());
        // Shrinks a number that is too wide, but to no less than 0.55 of its size, so a very long
        // one may still pass the limit. With a limit of 86.8 and a width of 120 the factor is
        // 0.72.
        if (w > limit && w > 0.0f)
            f *= juce::jmax (limit / w, 0.55f);

        const bool insideFinish = finish == Finish::Glass || finish == Finish::Pearl || finish == Finish::PearlWindow;
        juce::Colour numberInk = valueInk;
        bool dark = false;
        // The ink inside must stand out from the painted surface, so it comes from the painter
        // instead of the general value ink. Pressing darkens the accent for dark ink and lightens
        // it for light ink, which keeps that contrast.
        if (insideFinish && ! insideInk.isTransparent())
        {
            dark = insideInk.getPerceivedBrightness() < 0.5f;
            if (state.disabled)
                numberInk = k.muted;
            else if (state.pressed)
                numberInk = dark ? accent.darker (0.45f) : accent.interpolatedWith (juce::Colours::white, 0.35f);
            else
                numberInk = insideInk;
        }

        const bool halo = insideFinish;
        const auto haloColour = dark ? juce::Colours::white.withAlpha (0.35f) : haloBlack;
        // With a unit, the number's box runs from cy - 0.75 * f to cy + 0.45 * f, exactly where
        // the unit's box starts. Without one it runs from -0.6 to +0.6 and is centred on the disc.
        const float q = unit.isNotEmpty() ? 0.75f : 0.6f;

        add (number, fonts.get (true, f, 0.0f), { cx - 0.9f * r, cy - q * f, 1.8f * r, 1.2f * f }, juce::Justification::centred, numberInk, halo, haloColour);
        add (unit, fonts.get (true, pick (8.0f, 10.0f), 0.16f), { cx - 0.8f * r, cy + 0.45f * f, 1.6f * r, 12.0f }, juce::Justification::centred, numberInk.withAlpha (dark ? 0.75f : 0.7f), halo, haloColour);
        add (texts.meaning, fonts.get (false, pick (9.5f, 10.5f), 0.14f), { cx - h - 40.0f, cy + h + pick (3.0f, 6.0f), d + 80.0f, pick (12.0f, 14.0f) }, juce::Justification::centred, k.dim, true, haloBlack);
    }

    if (texts.lowEnd.isNotEmpty() || texts.highEnd.isNotEmpty())
    {
        const auto endFont = fonts.get (false, pick (8.5f, 9.5f), 0.1f);
        // The sweep ends 45 degrees either side of straight down, where the sine is about 0.7. The
        // labels start 6 outside those points and mirror each other.
        add (texts.lowEnd, endFont, { cx - 0.7f * h - 62.0f, cy + 0.86f * h - 6.0f, 56.0f, 12.0f }, juce::Justification::centredRight, k.dim, true, haloBlack);
        add (texts.highEnd, endFont, { cx + 0.7f * h + 6.0f, cy + 0.86f * h - 6.0f, 56.0f, 12.0f }, juce::Justification::centredLeft, k.dim, true, haloBlack);
    }

    layout.shapes.push_back ({ cx - h, cy - h, d, d });
    return layout;
}

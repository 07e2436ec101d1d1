/*
 * Computes where the upper-cased name and badge go, then paints the rounded body with those texts
 * on top. layout() reads the public name and badge afresh on each call, so nothing is cached, but
 * assigning them does not repaint the field. The fonts are held by pointer and must outlive it.
 */
#include "kit/PresetField.h"

#include "kit/Palette.h"

glimra::PresetField::PresetField (const Fonts& f)
    : juce::Button ("Preset"),
      fonts (&f)
{
    setTitle ("Preset");
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

glimra::PresetField::~PresetField() = default;

glimra::Layout glimra::PresetField::layout() const
{
    const auto& p = palette();
    const auto b = getLocalBounds().toFloat();

    const auto badgeText = badge.toUpperCase();
    const auto badgeFont = fonts->get (true, 9.0f, 0.18f);
    // An empty badge still keeps its few pixels, so names line up.
    const float bw = badgeFont.getStringWidthFloat (badgeText) + 4.0f;
    // At width 200 with badge text 20 wide, bw is 24 and inner 188: the badge spans 164 to 188 and
    // the name 12 to 150, leaving a gap of 14. The clamps keep widths from going negative in a
    // narrow field.
    const float inner = juce::jmax (b.getWidth() - 12.0f, 0.0f);
    const float badgeX = b.getX() + b.getWidth() - 12.0f - bw;

    Layout result;
    result.texts.push_back ({ name.toUpperCase(), fonts->get (true, 13.0f, 0.06f), { b.getX() + 12.0f, b.getY(), juce::jmax (inner - 26.0f - bw, 0.0f), b.getHeight() }, juce::Justification::centredLeft, p.text, false });
    result.texts.push_back ({ badgeText, badgeFont, { badgeX, b.getY(), juce::jmax (b.getX() + inner - badgeX, 0.0f), b.getHeight() }, juce::Justification::centredRight, p.textDim, false });
    result.shapes.push_back ({ b, 0 });
    return result;
}

void glimra::PresetField::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& p = palette();
    const auto bounds = getLocalBounds().toFloat();
    // Half a unit of inset keeps the one-unit outline inside the bounds, where it would otherwise
    // be half clipped.
    const juce::Rectangle<float> box (bounds.getX() + 0.5f, bounds.getY() + 0.5f, juce::jmax (bounds.getWidth() - 1.0f, 0.0f), juce::jmax (bounds.getHeight() - 1.0f, 0.0f));

    g.setColour (down ? p.surface.darker (0.15f) : (highlighted ? p.surfaceHover : p.surface));
    g.fillRoundedRectangle (box, 6.0f);
    g.setColour (p.edge);
    g.drawRoundedRectangle (box, 6.0f, 1.0f);

    // A long name is squeezed down to 80 % of its width before it is cut.
    for (const auto& t : layout().texts)
    {
        g.setColour (t.colour);
        g.setFont (t.font);
        const juce::Rectangle<int> area (juce::roundToInt (t.box.getX()), juce::roundToInt (t.box.getY()), juce::roundToInt (t.box.getWidth()), juce::roundToInt (t.box.getHeight()));
        g.drawFittedText (t.text, area, t.justification, 1, 0.8f);
    }
}

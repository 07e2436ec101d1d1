/*
 * Builds a header key and both describes and paints it. The layout method records the text and
 * outline for the key's current size, and paintButton draws its text from that same record, so the
 * two agree on font and box. Colours come from the shared palette, chosen by the lit, hover,
 * pressed and enabled states.
 */
#include "kit/DarkKey.h"

#include "kit/Palette.h"

glimra::DarkKey::DarkKey (const Fonts& f, juce::String name, Icon i, juce::String t)
    : ContextPressFilter (name),
      fonts (&f),
      icon (i),
      text (std::move (t))
{
    setTitle (name);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

glimra::DarkKey::~DarkKey() = default;

glimra::Layout glimra::DarkKey::layout() const
{
    const auto& p = palette();
    const auto bounds = getLocalBounds().toFloat();

    Layout result;
    if (text.isNotEmpty())
        result.texts.push_back ({ text, fonts->get (true, 12.0f, 0.06f), bounds, juce::Justification::centred, lit ? p.textOnLight : p.text, true });
    result.shapes.push_back ({ bounds, 0 });
    return result;
}

void glimra::DarkKey::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& p = palette();
    const auto bounds = getLocalBounds().toFloat();
    // The half-pixel inset keeps the one-pixel outline inside the key: at width 30 the box runs
    // from 0.5 to 29.5. The clamps stop an empty key from giving a negative size.
    const juce::Rectangle<float> box (bounds.getX() + 0.5f, bounds.getY() + 0.5f, juce::jmax (bounds.getWidth() - 1.0f, 0.0f), juce::jmax (bounds.getHeight() - 1.0f, 0.0f));
    const bool disabled = ! isEnabled();

    auto fill = lit ? p.text : (highlighted ? p.surfaceHover : p.surface);
    if (down)
        fill = fill.darker (0.15f);
    // Tested last so that a disabled key shows neither hover nor press.
    if (disabled)
        fill = p.surface.withAlpha (0.6f);
    g.setColour (fill);
    g.fillRoundedRectangle (box, 6.0f);

    if (! lit)
    {
        g.setColour (p.edge);
        g.drawRoundedRectangle (box, 6.0f, 1.0f);
    }

    const auto ink = lit ? p.textOnLight : (disabled ? p.text.withAlpha (0.35f) : p.text);

    if (icon != Icon::None)
        drawIcon (g, icon, juce::Rectangle<float> (18.0f, 18.0f).withCentre (box.getCentre()), ink);

    for (const auto& t : layout().texts)
    {
        g.setColour (ink);
        g.setFont (t.font);
        g.drawText (t.text, t.box, t.justification, false);
    }
}

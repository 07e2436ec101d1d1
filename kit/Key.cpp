/*
 * Connects JUCE's button behaviour to the kit's drawing: each paint collects the current hover,
 * press, enabled and toggle states and hands them to Draw::button with the key's own settings.
 */
#include "kit/Key.h"

#include "kit/Draw.h"

glimrakit::Key::Key (const KitFonts& f, Finish fin, juce::String text, juce::Colour acc, Icon ic, bool hasLamp)
    : juce::Button (text),
      fonts (&f),
      finish (fin),
      accent (acc),
      icon (ic),
      lamp (hasLamp)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle (text);
}

glimrakit::Key::~Key() = default;

juce::Rectangle<float> glimrakit::Key::bodyBounds (juce::Rectangle<float> local)
{
    // A 100 x 30 key gives a 99 x 28 body at (0.5, 1). The floors keep width and height from going
    // negative in a tiny component.
    return { local.getX() + 0.5f, local.getY() + 1.0f, juce::jmax (0.0f, local.getWidth() - 1.0f), juce::jmax (0.0f, local.getHeight() - 2.0f) };
}

void glimrakit::Key::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    State state;
    state.hover = highlighted;
    state.pressed = down;
    state.disabled = ! isEnabled();
    Draw::button (g, *fonts, finish, bodyBounds (getLocalBounds().toFloat()), getButtonText(), getToggleState(), state, accent, icon, lamp);
}

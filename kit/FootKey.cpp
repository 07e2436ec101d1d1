/*
 * Extends the kit key with a context-click callback and a record of where its text falls, worked
 * out from the body bounds, lamp and icon.
 */
#include "kit/FootKey.h"

#include "kit/Draw.h"

koltkit::FootKey::FootKey (const glimrakit::KitFonts& f, glimrakit::Finish finish, juce::String name, juce::String text, juce::Colour accent, bool hasLamp, glimrakit::Icon icon)
    : ContextPressFilter (f, finish, text, accent, icon, hasLamp),
      fonts (&f),
      lamp (hasLamp),
      hasIcon (icon != glimrakit::Icon::None)
{
    setName (name);
    setTitle (name);
}

koltkit::FootKey::~FootKey() = default;

void koltkit::FootKey::contextPressed()
{
    if (onRightClick)
        onRightClick();
}

glimra::Layout koltkit::FootKey::checkLayout() const
{
    glimra::Layout layout;
    const auto inner = bodyBounds (getLocalBounds().toFloat());
    const float w = inner.getWidth(), h = inner.getHeight();
    auto box = inner;

    if (lamp)
    {
        // The lamp takes room on the left and a smaller margin on the right. With a body of 100 by
        // 20 the text starts 18 in and is 75 wide, or 55 with an icon. Each jmin keeps the width
        // from going negative.
        const float m = juce::jmin (w, 0.9f * h);
        box.setX (box.getX() + m);
        box.setWidth ((w - m) - juce::jmin (w - m, 0.35f * h));
    }
    if (hasIcon)
        box.setWidth (box.getWidth() - juce::jmin (box.getWidth(), h));

    const float th = 0.42f * h < 9.0f ? 9.0f : juce::jmin (0.42f * h, 12.0f);
    keyText (layout, *fonts, getButtonText(), box, th);
    layout.shapes.push_back ({ getLocalBounds().toFloat(), 0 });
    return layout;
}

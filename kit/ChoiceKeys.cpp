/*
 * Adds context clicks, tooltips per option and a text placement record to the segmented selector
 * it derives from. A press is classified once in mouseDown, and rightPress carries that answer to
 * mouseUp, so a context click does not reach the base class as a selection.
 */
#include "kit/ChoiceKeys.h"

#include "kit/Draw.h"

koltkit::ChoiceKeys::ChoiceKeys (const glimrakit::KitFonts& f, glimrakit::Finish finish, juce::String title, juce::StringArray opts, juce::Colour accent)
    : glimrakit::Segmented (f, finish, opts, accent),
      fonts (&f),
      options (opts)
{
    setName (title);
    setTitle (title);
}

koltkit::ChoiceKeys::~ChoiceKeys() = default;

void koltkit::ChoiceKeys::mouseDown (const juce::MouseEvent& e)
{
    // The same context-click rule as the knobs and keys.
    rightPress = e.mods.isPopupMenu();
    if (rightPress && onRightClick)
        onRightClick();
}

void koltkit::ChoiceKeys::mouseUp (const juce::MouseEvent& e)
{
    if (! rightPress)
        glimrakit::Segmented::mouseUp (e);
    rightPress = false;
}

juce::String koltkit::ChoiceKeys::getTooltip()
{
    // Looks up the segment under the mouse at the time of the call; a segment without an entry of
    // its own falls back to the general tooltip.
    const int index = segmentAt ((float) getMouseXYRelative().x);
    if (index >= 0 && index < optionTooltips.size())
        return optionTooltips[index];
    return juce::SettableTooltipClient::getTooltip();
}

glimra::Layout koltkit::ChoiceKeys::checkLayout() const
{
    glimra::Layout layout;
    const auto b = getLocalBounds().toFloat();
    const int n = juce::jmax (1, options.size());
    // Leaves 3 units at either side: a width of 126 with four options gives segments of 30,
    // starting at 3, 33, 63 and 93.
    const float sw = juce::jmax (0.0f, juce::jmax (0.0f, b.getWidth() - 1.0f) - 5.0f) / (float) n;
    const float inner = juce::jmax (0.0f, b.getHeight() - 2.0f);
    const float tb = juce::jmax (0.0f, inner - 5.0f);
    const float th = 0.4f * inner < 9.0f ? 9.0f : juce::jmin (0.4f * inner, 11.5f);

    for (int j = 0; j < n; ++j)
        keyText (layout, *fonts, options[j], { b.getX() + 3.0f + (float) j * sw, b.getY() + 3.5f, sw, tb }, th);
    layout.shapes.push_back ({ b, 0 });
    return layout;
}

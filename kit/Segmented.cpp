/*
 * Turns pointer and key input into an option index and reports new choices to a callback. Moves
 * and releases both go through segmentAt, so the hovered segment is the one a release picks.
 * Releases and arrow keys end in choose, which updates selected before it calls onChoose. Painting
 * hands the current state to Draw::segmented.
 */
#include "kit/Segmented.h"

#include "kit/Draw.h"

glimrakit::Segmented::Segmented (const KitFonts& f, Finish fin, juce::StringArray opts, juce::Colour acc)
    : fonts (&f),
      finish (fin),
      options (std::move (opts)),
      accent (acc)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
}

glimrakit::Segmented::~Segmented() = default;

int glimrakit::Segmented::segmentAt (float x) const
{
    const int n = options.size();
    const float width = (float) getWidth() / (float) juce::jmax (1, n);
    int index = width > 0.0f ? (int) (x / width) : 0;
    if (index < 0)
        index = 0;
    // The right edge gives one index too many: 300 wide with 3 options, x = 300 is 300 / 100 = 3,
    // cut to 2. Without options n - 1 is -1, so this test must follow the one for negatives.
    if (index > n - 1)
        index = n - 1;
    return index;
}

void glimrakit::Segmented::mouseMove (const juce::MouseEvent& e)
{
    const int index = segmentAt (e.position.x);
    if (index != hovered)
    {
        hovered = index;
        repaint();
    }
}

void glimrakit::Segmented::mouseExit (const juce::MouseEvent&)
{
    hovered = -1;
    repaint();
}

void glimrakit::Segmented::choose (int index)
{
    // An arrow key at either end arrives here with the current index, so the callback isn't
    // repeated.
    if (index == selected)
        return;
    selected = index;
    repaint();
    if (onChoose)
        onChoose (index);
}

void glimrakit::Segmented::mouseUp (const juce::MouseEvent& e)
{
    if (! isEnabled() || ! getLocalBounds().toFloat().contains (e.position))
        return;
    choose (segmentAt (e.position.x));
}

bool glimrakit::Segmented::keyPressed (const juce::KeyPress& key)
{
    int step = 0;
    if (key.getKeyCode() == juce::KeyPress::rightKey)
        step = 1;
    else if (key.getKeyCode() == juce::KeyPress::leftKey)
        step = -1;
    else
        return false;

    // With no options the upper limit below would be -1, under the lower one. The key still counts
    // as handled.
    if (options.isEmpty())
        return true;
    choose (juce::jlimit (0, options.size() - 1, selected + step));
    return true;
}

void glimrakit::Segmented::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    State state;
    state.disabled = ! isEnabled();
    Draw::segmented (g, *fonts, finish, { b.getX() + 0.5f, b.getY() + 1.0f, juce::jmax (0.0f, b.getWidth() - 1.0f), juce::jmax (0.0f, b.getHeight() - 2.0f) }, options, selected, hovered, state, accent, icons);
}

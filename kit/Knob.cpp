/*
 * Adapts juce::Slider to a knob whose look comes from the painter and the text layout. Both are
 * fed from the same state(), so disc and texts agree on hover, press, focus and learning. Popup
 * clicks are held back from the slider: mouseDown() sets contextClick, drag and release respect
 * it, and mouseUp() clears it. The disc's centre and diameter are plain fields in component
 * coordinates, used alike for painting, layout and hit testing.
 */
#include "kit/Knob.h"

#include "kit/KnobLayout.h"

#include <cmath>
#include <limits>

glimrakit::Knob::Knob (const KitFonts& f, Finish finish, KnobSize s, juce::String label, juce::Colour accent)
    : painter (finish, s, accent),
      fonts (&f),
      size (s)
{
    texts.label = label;

    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // The slider takes its sweep from the painter, so a rotary position and the drawn arc use the
    // same angles.
    setRotaryParameters (painter.startAngle, painter.endAngle, true);
    // The distance in pixels that covers the full range: 260 for a big knob, 220 for a medium one,
    // 160 otherwise. A smaller number makes the knob react faster.
    setMouseDragSensitivity (s == KnobSize::Big ? 260 : (s == KnobSize::Medium ? 220 : 160));
    // Drags stay absolute: no key switches them into velocity mode.
    setVelocityModeParameters (1.0, 1, 0.0, false);
    setPopupDisplayEnabled (false, false, nullptr, 2000);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setName (label);
    setTitle (label);
    setWantsKeyboardFocus (true);
}

glimrakit::Knob::~Knob() = default;

glimrakit::State glimrakit::Knob::state() const
{
    State s;
    // A held popup click counts as neither hover nor press, so the knob does not light up for a
    // gesture that cannot turn it.
    s.hover = isMouseOverOrDragging() && ! contextClick;
    s.pressed = isMouseButtonDown() && ! contextClick;
    s.disabled = ! isEnabled();
    s.focus = hasKeyboardFocus (false) && ! isMouseOverOrDragging();
    s.learning = learning;
    return s;
}

glimrakit::KnobTexts glimrakit::Knob::currentTexts() const
{
    // Works on a copy: the formatters replace value and meaning here while the stored texts stay
    // as they were set. Without a formatter the stored text is shown.
    auto t = texts;
    if (formatValue)
        t.value = formatValue (getValue());
    if (formatMeaning)
        t.meaning = formatMeaning (getValue());
    return t;
}

glimrakit::Layout glimrakit::Knob::layout() const
{
    return knobLayout (*fonts, painter.finish, size, centre, diameter, currentTexts(), state(), painter.accent, painter.insideInk());
}

juce::Rectangle<int> glimrakit::Knob::boundsFor (KnobSize s, juce::Point<float> c, float d)
{
    juce::Rectangle<float> r;
    switch (s)
    {
        case KnobSize::Big:
            r = { c.x - d / 2.0f - 40.0f, c.y - d / 2.0f - 28.0f, d + 80.0f, d + 74.0f };
            break;
        case KnobSize::Medium:
            r = { c.x - d / 2.0f - 40.0f, c.y - d / 2.0f - 23.0f, d + 80.0f, d + 45.0f };
            break;
        case KnobSize::Small:
        default:
            r = { c.x - d / 2.0f - 54.0f, c.y - d / 2.0f - 1.0f, d + 116.0f, d + 2.0f };
            break;
    }

    // Converting a NaN or an out-of-range double to int is undefined, so NaN becomes 0 and the
    // rest is clamped first.
    const auto toInt = [] (double v)
    {
        if (std::isnan (v))
            return 0;
        return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), v);
    };
    // Rounding outwards keeps fractional edges inside. A small knob of diameter 40 at (100, 100)
    // gets x from 26 to 182 and y from 79 to 121.
    const int left = toInt (std::floor ((double) r.getX()));
    const int top = toInt (std::floor ((double) r.getY()));
    const int right = toInt (std::ceil ((double) r.getRight()));
    const int bottom = toInt (std::ceil ((double) r.getBottom()));
    return juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom);
}

void glimrakit::Knob::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    repaint();
}

void glimrakit::Knob::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);
    repaint();
}

void glimrakit::Knob::mouseDown (const juce::MouseEvent& e)
{
    contextClick = e.mods.isPopupMenu();
    if (contextClick)
    {
        if (onRightClick)
            onRightClick();
        // The slider never sees this press, so mouseDrag() and mouseUp() must not forward the rest
        // of the gesture either.
        return;
    }
    juce::Slider::mouseDown (e);
}

void glimrakit::Knob::mouseDrag (const juce::MouseEvent& e)
{
    if (! contextClick)
        juce::Slider::mouseDrag (e);
}

void glimrakit::Knob::mouseUp (const juce::MouseEvent& e)
{
    if (! contextClick)
        juce::Slider::mouseUp (e);
    contextClick = false;
    repaint();
}

void glimrakit::Knob::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The framework sends the double-click past mouseDown's filter: a right
    // double-click must not reset the value either.
    if (e.mods.isPopupMenu())
        return;
    juce::Slider::mouseDoubleClick (e);
}

bool glimrakit::Knob::hitTest (int x, int y)
{
    // Only the disc and a margin of 4 around it take the mouse; the text areas of the component do
    // not.
    return juce::Point<float> ((float) x, (float) y).getDistanceFrom (centre) <= diameter / 2.0f + 4.0f;
}

void glimrakit::Knob::paint (juce::Graphics& g)
{
    // The disc is drawn before layout() runs, so the texts land on top and insideInk() finds the
    // cache that draw() has just brought up to date.
    painter.draw (g, centre, diameter, (float) valueToProportionOfLength (getValue()), state());
    for (const auto& t : layout().texts)
        t.draw (g);
}

void glimrakit::Knob::focusGained (FocusChangeType)
{
    repaint();
}

void glimrakit::Knob::focusLost (FocusChangeType)
{
    repaint();
}

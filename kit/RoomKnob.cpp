/*
 * Places a knob by its disc and splits the work by size: Small draws its own disc and the texts
 * from kitLayout(), while the other sizes defer to the base class. offset and diameter fix the
 * disc for hit testing at every size. Wheel moves pass on to the base, with the undo history
 * suppressed inside a burst.
 */
#include "kit/RoomKnob.h"

#include "kit/Palette.h"

koltkit::RoomKnob::RoomKnob (const glimrakit::KitFonts& f, glimrakit::Finish finish, glimrakit::KnobSize s, juce::String text, juce::Colour accent, juce::Point<float> c, float d)
    : glimrakit::Knob (f, finish, s, text, accent),
      label (text),
      size (s),
      diameter (d),
      fonts (&f)
{
    if (s == glimrakit::KnobSize::Small)
    {
        // For c (100, 100) and d 40 this is x 60, y 64, 80 by 73, with offset (40, 36).
        // Subtracting the rounded-out position keeps any fraction in offset, so the disc stays
        // centred on c.
        const auto bounds = juce::Rectangle<float> (c.x - (d + 40.0f) / 2.0f, c.y - d / 2.0f - 16.0f, d + 40.0f, d + 33.0f).getSmallestIntegerContainer();
        setBounds (bounds);
        offset = c - bounds.getPosition().toFloat();
    }
    else
    {
        // The base has its own diameter, hidden by this class's member, so both must be set.
        glimrakit::Knob::diameter = d;
        const auto bounds = boundsFor (s, c, d);
        setBounds (bounds);
        glimrakit::Knob::centre = c - bounds.getPosition().toFloat();
        offset = glimrakit::Knob::centre;
    }
}

koltkit::RoomKnob::~RoomKnob() = default;

void koltkit::RoomKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const double now = clock ? clock() : juce::Time::getMillisecondCounterHiRes();
    const bool sameBurst = now - lastWheelMs < wheelBurstMs;
    // Stored on every event, so a burst lasts while gaps stay under 650 ms: events at 0, 600 and
    // 1200 are one.
    lastWheelMs = now;

    // Only the first event of a burst lets the history take a checkpoint.
    if (undoHistory != nullptr && sameBurst)
    {
        kolt::UndoHistory::ScopedSuppress quiet (*undoHistory);
        glimrakit::Knob::mouseWheelMove (e, wheel);
        return;
    }
    glimrakit::Knob::mouseWheelMove (e, wheel);
}

bool koltkit::RoomKnob::hitTest (int x, int y)
{
    // A disc 40 wide answers within 24 of its centre; points beyond that do not count as the knob.
    return juce::Point<float> ((float) x, (float) y).getDistanceFrom (offset) <= diameter / 2.0f + 4.0f;
}

void koltkit::RoomKnob::valueChanged()
{
    repaint();
}

void koltkit::RoomKnob::paint (juce::Graphics& g)
{
    if (size != glimrakit::KnobSize::Small)
    {
        glimrakit::Knob::paint (g);
        return;
    }
    painter.draw (g, offset, diameter, (float) valueToProportionOfLength (getValue()), state());
    for (const auto& t : kitLayout().texts)
        t.draw (g);
}

glimrakit::Layout koltkit::RoomKnob::kitLayout() const
{
    if (size != glimrakit::KnobSize::Small)
        return layout();

    const auto& p = glimra::palette();
    const float ox = offset.x, oy = offset.y, d = diameter;
    const auto halo = juce::Colours::black.withAlpha (0.42f);
    const auto value = formatValue ? formatValue (getValue()).toUpperCase() : juce::String();

    glimrakit::Layout l;
    l.texts.push_back ({ label.toUpperCase(), fonts->get (true, 11.0f, 0.16f), { ox - 40.0f, oy - d / 2.0f - 15.0f, 80.0f, 14.0f }, juce::Justification::centred, isEnabled() ? p.text : p.textDim, false, halo });
    l.texts.push_back ({ value, fonts->get (false, 10.0f, 0.1f), { ox - 40.0f, oy + d / 2.0f + 3.0f, 80.0f, 13.0f }, juce::Justification::centred, p.textDim, false, halo });
    l.shapes.push_back ({ ox - d / 2.0f, oy - d / 2.0f, d, d });
    return l;
}

glimra::Layout koltkit::RoomKnob::checkLayout() const
{
    glimra::Layout l;
    append (l, kitLayout());
    return l;
}

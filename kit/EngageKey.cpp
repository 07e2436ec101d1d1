/*
 * Places, hit-tests and paints a switch with its caption. Everything is measured from the right
 * edge and the vertical middle, so the switch keeps its size when the component grows. The
 * painting only reads the on flag; changing it is left to the owner.
 */
#include "kit/EngageKey.h"

#include "kit/HeaderIcon.h"
#include "kit/Palette.h"

glimra::EngageKey::EngageKey (const Fonts& f)
    : ContextPressFilter ("Engage"),
      fonts (&f)
{
    setTitle ("Engage");
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

glimra::EngageKey::~EngageKey() = default;

juce::Rectangle<float> glimra::EngageKey::switchCircle() const
{
    // At 120 by 40 this gives x 84 to 118 and y 3 to 37; the caption's box ends at x 70, leaving a
    // gap of 14.
    return { (float) getWidth() - 36.0f, (float) getHeight() * 0.5f - 17.0f, 34.0f, 34.0f };
}

glimra::Layout glimra::EngageKey::layout() const
{
    Layout result;
    result.texts.push_back ({ "ENGAGE", fonts->get (true, 11.0f, 0.16f), { 0.0f, 0.0f, (float) getWidth() - 50.0f, (float) getHeight() }, juce::Justification::centredRight, palette().text, false });
    result.shapes.push_back ({ switchCircle(), 1 });
    return result;
}

void glimra::EngageKey::contextPressed()
{
    // The base calls this on the press itself, not on release. The test is needed because calling
    // an empty std::function throws.
    if (onRightClick)
        onRightClick();
}

bool glimra::EngageKey::hitTest (int x, int y)
{
    // The switch's square grown by 4 on every side; the text takes no clicks.
    const float w = (float) getWidth(), midY = (float) getHeight() * 0.5f;
    const float fx = (float) x, fy = (float) y;
    // These numbers repeat the circle's geometry, so a change in switchCircle must be made here
    // too. At width 120 clicks count from x 80 on.
    return w - 40.0f <= fx && fx < w + 2.0f && midY - 21.0f <= fy && fy < midY + 21.0f;
}

void glimra::EngageKey::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& p = palette();
    const auto s = switchCircle();

    juce::Colour iconColour;
    if (on)
    {
        g.setColour (down ? p.text.darker (0.15f) : p.text);
        g.fillEllipse (s);
        iconColour = p.textOnLight;
    }
    else
    {
        g.setColour (highlighted ? p.surfaceHover : p.surface);
        g.fillEllipse (s);
        g.setColour (p.edge.brighter (0.3f));
        // Half a pixel in and 33 across, so the one-pixel stroke stays within the 34-pixel circle.
        g.drawEllipse (s.getX() + 0.5f, s.getY() + 0.5f, 33.0f, 33.0f, 1.0f);
        iconColour = p.textDim;
    }

    drawIcon (g, Icon::Power, { s.getX() + 8.0f, s.getY() + 8.0f, 18.0f, 18.0f }, iconColour);

    for (const auto& t : layout().texts)
    {
        g.setColour (t.colour);
        g.setFont (t.font);
        g.drawText (t.text, t.box, t.justification, false);
    }
}

#pragma once

// Synthetic mouse and wheel events sent straight to a component's handlers,
// as the framework would deliver them, with distinct event times.

#include <juce_gui_basics/juce_gui_basics.h>

namespace testkit
{
class Pointer
{
public:
    explicit Pointer (juce::Component& target) : component (target) {}

    static juce::ModifierKeys left() { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }
    static juce::ModifierKeys right() { return juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier); }
    static juce::ModifierKeys ctrlLeft() { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier); }
    static juce::ModifierKeys altLeft() { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier); }

    void down (juce::Point<float> at, juce::ModifierKeys mods = left(), int clicks = 1)
    {
        downAt = at;
        downTime = tick();
        buttons = mods;
        component.mouseDown (event (at, mods, clicks, false));
    }

    void drag (juce::Point<float> to) { component.mouseDrag (event (to, buttons, 1, true)); }

    // The release reports the modifiers without the buttons, as the framework does.
    void up (juce::Point<float> at)
    {
        component.mouseUp (event (at, buttons.withoutMouseButtons(), 1, at != downAt));
        buttons = {};
    }

    void click (juce::Point<float> at, juce::ModifierKeys mods = left())
    {
        down (at, mods);
        up (at);
    }

    // Press, release, press, release and the double-click the second press makes.
    void doubleClick (juce::Point<float> at, juce::ModifierKeys mods = left())
    {
        click (at, mods);
        down (at, mods, 2);
        up (at);
        component.mouseDoubleClick (event (at, mods, 2, false));
    }

    void move (juce::Point<float> to) { component.mouseMove (event (to, {}, 1, false)); }

    // One wheel notch up (positive) or down, at its own event time.
    void wheel (juce::Point<float> at, float deltaY = 0.1f)
    {
        juce::MouseWheelDetails w {};
        w.deltaX = 0.0f;
        w.deltaY = deltaY;
        w.isReversed = false;
        w.isSmooth = false;
        w.isInertial = false;
        component.mouseWheelMove (event (at, {}, 1, false), w);
    }

private:
    juce::Component& component;
    juce::Point<float> downAt;
    juce::Time downTime;
    juce::ModifierKeys buttons;
    juce::int64 millis = 1'000'000;

    juce::Time tick() { return juce::Time (millis += 10); }

    juce::MouseEvent event (juce::Point<float> at, juce::ModifierKeys mods, int clicks, bool dragged)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, tick(), downAt, downTime, clicks, dragged);
    }
};
}  // namespace testkit

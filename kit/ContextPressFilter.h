#pragma once

// A button that takes a context click (the framework's pop-up-menu test: the
// right button, and control-click where the platform counts it as one) as a
// request for its menu and nothing else: such a press neither presses the
// button, nor arms it when it moves, nor clicks it on release.

#include <juce_gui_basics/juce_gui_basics.h>

namespace glimrakit
{
template <typename ButtonBase>
class ContextPressFilter : public ButtonBase
{
public:
    using ButtonBase::ButtonBase;

    void mouseDown (const juce::MouseEvent& e) override
    {
        contextPress = e.mods.isPopupMenu();
        if (contextPress)
            contextPressed();
        else
            ButtonBase::mouseDown (e);
    }

    // The button would arm itself on a drag and click on release.
    void mouseDrag (const juce::MouseEvent& e) override
    {
        if (! contextPress)
            ButtonBase::mouseDrag (e);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (! contextPress)
        {
            ButtonBase::mouseUp (e);
            return;
        }
        contextPress = false;
        this->setState (this->isMouseOver() ? juce::Button::buttonOver : juce::Button::buttonNormal);
    }

protected:
    // What a context press asks for: nothing, unless the key has a menu.
    virtual void contextPressed() {}

private:
    // The press under way is a context click: the button sees none of it.
    bool contextPress = false;
};
}  // namespace glimrakit

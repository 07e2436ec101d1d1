#pragma once

// A small rounded header key showing an icon or a short text; lit marks the
// active compare slot. The editor routes clicks by the button's name. A context
// click has no menu here and does nothing: only the left button presses it.

#include "kit/ContextPressFilter.h"
#include "kit/Fonts.h"
#include "kit/HeaderIcon.h"
#include "kit/Records.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace glimra
{
class DarkKey : public glimrakit::ContextPressFilter<juce::Button>
{
public:
    DarkKey (const Fonts& fonts, juce::String name, Icon icon, juce::String text);
    ~DarkKey() override;

    // The text (when there is one) over the whole key, and the key's body.
    Layout layout() const;

    bool lit = false;

private:
    const Fonts* fonts;

public:
    Icon icon;
    juce::String text;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DarkKey)
};
}  // namespace glimra

#pragma once

// The round on/off switch labelled ENGAGE. Only the switch takes clicks; a
// context click asks for MIDI learn through onRightClick and never toggles.

#include "kit/ContextPressFilter.h"
#include "kit/Fonts.h"
#include "kit/Records.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace glimra
{
class EngageKey : public glimrakit::ContextPressFilter<juce::Button>
{
public:
    explicit EngageKey (const Fonts& fonts);
    ~EngageKey() override;

    // The text left of the switch, and the switch circle.
    Layout layout() const;

    // The switch circle: 34 across, 2 pixels in from the right edge.
    juce::Rectangle<float> switchCircle() const;

    bool on = true;
    std::function<void()> onRightClick;

    bool hitTest (int x, int y) override;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    // Asks for MIDI learn; the switch never toggles on it.
    void contextPressed() override;

private:
    const Fonts* fonts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EngageKey)
};
}  // namespace glimra

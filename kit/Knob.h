#pragma once

// The kit's rotary control: a slider that paints itself through its painter
// and places its label, value, meaning and end labels around the disc.

#include "kit/Fonts.h"
#include "kit/KnobPainter.h"
#include "kit/Records.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace glimrakit
{
class Knob : public juce::Slider
{
public:
    Knob (const KitFonts& fonts, Finish finish, KnobSize size, juce::String label, juce::Colour accent);
    ~Knob() override;

    State state() const;
    Layout layout() const;

    // The component bounds that hold a disc of this size with all its texts.
    static juce::Rectangle<int> boundsFor (KnobSize size, juce::Point<float> centre, float diameter);

    KnobPainter painter;
    KnobTexts texts;
    std::function<juce::String (double)> formatValue;
    std::function<juce::String (double)> formatMeaning;
    std::function<void()> onRightClick;
    const KitFonts* fonts;
    KnobSize size;
    float diameter = 160.0f;
    juce::Point<float> centre;
    bool contextClick = false;
    bool learning = false;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

protected:
    // The texts with the value and meaning of the current value filled in.
    KnobTexts currentTexts() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
}  // namespace glimrakit

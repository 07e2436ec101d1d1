#pragma once

// The kit's key: a push or toggle button drawn in one of the kit's materials,
// with an optional lamp at its left and an optional icon.

#include "kit/Fonts.h"
#include "kit/Icon.h"
#include "kit/Records.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace glimrakit
{
class Key : public juce::Button
{
public:
    Key (const KitFonts& fonts, Finish finish, juce::String text, juce::Colour accent, Icon icon, bool lamp);
    ~Key() override;

    // The bounds the body is drawn in: half a pixel in at the sides, one at
    // top and bottom, so strokes and shadows stay inside the component.
    static juce::Rectangle<float> bodyBounds (juce::Rectangle<float> local);

    const KitFonts* fonts;
    Finish finish;
    juce::Colour accent;
    Icon icon;
    bool lamp;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Key)
};
}  // namespace glimrakit

#pragma once

// A row of equal segments, one per option, one of them selected: the kit's
// control for a choice. The choice is made on release; arrow keys step it.

#include "kit/Fonts.h"
#include "kit/Icon.h"
#include "kit/Records.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace glimrakit
{
class Segmented : public juce::Component
{
public:
    Segmented (const KitFonts& fonts, Finish finish, juce::StringArray options, juce::Colour accent);
    ~Segmented() override;

    // The segment under a point's x, clamped to the options (-1 without any).
    int segmentAt (float x) const;

    std::function<void (int)> onChoose;
    std::vector<Icon> icons;
    const KitFonts* fonts;
    Finish finish;
    juce::StringArray options;
    juce::Colour accent;
    int selected = 0;
    int hovered = -1;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    void choose (int index);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Segmented)
};
}  // namespace glimrakit

#pragma once

// The product's selector: a segmented selector with a title, a tooltip per
// option, a context-click callback and a placement record for inspection.

#include "kit/Segmented.h"

#include <functional>

namespace koltkit
{
class ChoiceKeys : public glimrakit::Segmented, public juce::SettableTooltipClient
{
public:
    ChoiceKeys (const glimrakit::KitFonts& fonts, glimrakit::Finish finish, juce::String title, juce::StringArray options, juce::Colour accent);
    ~ChoiceKeys() override;

    glimra::Layout checkLayout() const;

    std::function<void()> onRightClick;
    juce::StringArray optionTooltips;
    const glimrakit::KitFonts* fonts;
    juce::StringArray options;
    bool rightPress = false;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    juce::String getTooltip() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceKeys)
};
}  // namespace koltkit

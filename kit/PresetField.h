#pragma once

// The wide header field with the current preset's name and a small badge at
// its right end.

#include "kit/Fonts.h"
#include "kit/Records.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace glimra
{
class PresetField : public juce::Button
{
public:
    explicit PresetField (const Fonts& fonts);
    ~PresetField() override;

    // The name (left) and the badge (right), both upper-cased, and the body.
    Layout layout() const;

private:
    const Fonts* fonts;

public:
    juce::String name;
    juce::String badge;

protected:
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetField)
};
}  // namespace glimra

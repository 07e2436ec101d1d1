#pragma once

// The product's key: a kit key whose context click goes to a callback (the
// editor opens the MIDI-learn menu from it) instead of pressing the key.

#include "kit/Key.h"

#include <functional>

namespace koltkit
{
class FootKey : public glimrakit::Key
{
public:
    FootKey (const glimrakit::KitFonts& fonts, glimrakit::Finish finish, juce::String name, juce::String text, juce::Colour accent, bool lamp, glimrakit::Icon icon);
    ~FootKey() override;

    // The key's text and outline for the inspection surface.
    glimra::Layout checkLayout() const;

    std::function<void()> onRightClick;
    const glimrakit::KitFonts* fonts;
    bool lamp;
    bool hasIcon;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    // The press under way is a context click: the button sees none of it.
    bool contextPress = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FootKey)
};
}  // namespace koltkit

#pragma once

// The product's key: a kit key whose context click goes to a callback (the
// editor opens the MIDI-learn menu from it) instead of pressing the key.

#include "kit/ContextPressFilter.h"
#include "kit/Key.h"

#include <functional>

namespace koltkit
{
class FootKey : public glimrakit::ContextPressFilter<glimrakit::Key>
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

protected:
    // Asks for MIDI learn; the key is never pressed by it.
    void contextPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FootKey)
};
}  // namespace koltkit

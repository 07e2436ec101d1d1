#pragma once

// The product's knob: placed by the centre and diameter of its disc on the
// canvas, with its own compact arrangement for the small size, and a burst of
// wheel moves grouped into one undo step.

#include "core/UndoHistory.h"
#include "kit/Knob.h"

#include <functional>

namespace koltkit
{
class RoomKnob : public glimrakit::Knob
{
public:
    // `centre` is in the parent's coordinates.
    RoomKnob (const glimrakit::KitFonts& fonts, glimrakit::Finish finish, glimrakit::KnobSize size, juce::String label, juce::Colour accent, juce::Point<float> centre, float diameter);
    ~RoomKnob() override;

    glimrakit::Layout kitLayout() const;
    glimra::Layout checkLayout() const;

    // Wheel events closer together than this make one undo step.
    static constexpr double wheelBurstMs = 650.0;

    juce::String label;
    glimrakit::KnobSize size;
    float diameter;
    kolt::UndoHistory* undoHistory = nullptr;
    juce::Point<float> offset;  // disc centre in component coordinates
    const glimrakit::KitFonts* fonts;
    double lastWheelMs = -1e9;

    // Milliseconds for the wheel grouping; empty means the high-resolution
    // millisecond counter. Tests drive it instead of sleeping.
    std::function<double()> clock;

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void valueChanged() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoomKnob)
};
}  // namespace koltkit

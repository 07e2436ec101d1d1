#pragma once

// Records the areas a component asks to repaint, without a window: the
// framework hands every repaint of a component to its cached image first.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace testkit
{
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    // Installs itself on `component` (which owns it from then on) and makes
    // the component visible, since hidden components ask for nothing.
    static RepaintRecorder& attach (juce::Component& component)
    {
        auto* recorder = new RepaintRecorder();
        component.setCachedComponentImage (recorder);
        component.setVisible (true);
        return *recorder;
    }

    static void detach (juce::Component& component) { component.setCachedComponentImage (nullptr); }

    std::vector<juce::Rectangle<int>> areas;

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.push_back ({ -1, -1, 0, 0 });
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return false;
    }
    void releaseResources() override {}
};
}  // namespace testkit

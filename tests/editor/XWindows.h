#pragma once

// The windows the X server shows at the top level, with their places on the
// screen: how a check finds a pop-up menu that another module opened.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace testkit
{
struct ScreenWindow
{
    unsigned long id = 0;
    juce::Rectangle<int> bounds;  // on the screen
};

// Mapped children of the root window, bottom to top.
std::vector<ScreenWindow> shownTopLevelWindows();
}  // namespace testkit

#pragma once

// A second connection to the X server: it moves the pointer, presses buttons
// and keys, resizes windows and reads pixels, as a user and a window manager
// would, so every event reaches the window through the server. The X headers
// stay in the source: their macros clash with the test framework's names.

#include <juce_graphics/juce_graphics.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace testkit
{
class XDriver
{
public:
    // Threads and an error handler for X, which the framework sets up only
    // inside an application object; call first thing in main.
    static void prepareProcess();

    XDriver();
    ~XDriver();

    // Whether a display with the test extension is there.
    bool ok() const;

    void moveTo (juce::Point<int> screen);
    void button (unsigned int which, bool down);
    // Keys by X key symbol name ("Escape", "z", "Control_L").
    void key (const char* name, std::initializer_list<const char*> modifiers = {});
    void resize (unsigned long window, int width, int height);
    // The window's pixels as the screen shows them, child windows included.
    juce::Image grab (unsigned long window);
    void sync();

    // The mapped windows straight under the root, with their screen bounds.
    std::vector<std::pair<unsigned long, juce::Rectangle<int>>> topLevelWindows();

    // The keyboard focus, as a window manager moves it: the window that has it
    // (0 for none, 1 for the window under the pointer), and giving it to one.
    unsigned long focus();
    void giveFocus (unsigned long window);
    // Whether `window` is `ancestor` or lies inside it.
    bool isInside (unsigned long window, unsigned long ancestor);

    // A plain top-level window of no toolkit, standing in for another program's
    // window; it goes when the driver does.
    unsigned long openPlainWindow (juce::Rectangle<int> screen);

private:
    void* display = nullptr;

    JUCE_DECLARE_NON_COPYABLE (XDriver)
};
}  // namespace testkit

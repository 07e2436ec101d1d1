/*
 * Opens a connection of its own to the display, walks the root window's direct children once and
 * closes it again, so no X state is left between calls. Without a display the list comes back
 * empty.
 */
#include "XWindows.h"

#include <X11/Xlib.h>

namespace testkit
{
std::vector<ScreenWindow> shownTopLevelWindows()
{
    std::vector<ScreenWindow> out;
    auto* d = XOpenDisplay (nullptr);
    if (d == nullptr)
        return out;

    const auto root = DefaultRootWindow (d);
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (d, root, &rootReturn, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes a {};
            if (! XGetWindowAttributes (d, children[i], &a) || a.map_state != IsViewable)
                continue;
            int x = 0, y = 0;
            Window child = 0;
            // Asking for the window's own origin gives the corner inside its border, in root
            // coordinates.
            XTranslateCoordinates (d, children[i], root, 0, 0, &x, &y, &child);
            out.push_back ({ (unsigned long) children[i], { x, y, a.width, a.height } });
        }
        if (children != nullptr)
            XFree (children);
    }
    XCloseDisplay (d);
    return out;
}
}  // namespace testkit

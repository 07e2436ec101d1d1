/*
 * Fakes pointer, button and key input through the XTest extension, and queries or changes windows
 * through plain Xlib, over a connection of its own. The constructor opens the connection and the
 * destructor closes it; in between it is kept as an untyped pointer, and ok() must have returned
 * true before the other members use it. Xlib queues requests, so the methods that act end in
 * sync(), which waits until the server has handled them.
 */
#include "XDriver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace testkit
{
namespace
{
Display* dpy (void* d) { return static_cast<Display*> (d); }
}

void XDriver::prepareProcess()
{
    XInitThreads();
    // Xlib's default handler ends the process on a protocol error, such as a request for a window
    // that has just closed. With this one the program goes on, and the queries below report
    // failure by a zero or null result.
    XSetErrorHandler ([] (Display*, XErrorEvent*)
                      { return 0; });
}

XDriver::XDriver() : display (XOpenDisplay (nullptr)) {}

XDriver::~XDriver()
{
    if (display != nullptr)
        XCloseDisplay (dpy (display));
}

bool XDriver::ok() const
{
    int event = 0, error = 0, major = 0, minor = 0;
    return display != nullptr && XTestQueryExtension (dpy (display), &event, &error, &major, &minor);
}

void XDriver::moveTo (juce::Point<int> screen)
{
    XTestFakeMotionEvent (dpy (display), -1, screen.x, screen.y, CurrentTime);
    sync();
}

void XDriver::button (unsigned int which, bool down)
{
    XTestFakeButtonEvent (dpy (display), which, down ? True : False, CurrentTime);
    sync();
}

void XDriver::key (const char* name, std::initializer_list<const char*> modifiers)
{
    auto* d = dpy (display);
    auto code = [d] (const char* n)
    { return XKeysymToKeycode (d, XStringToKeysym (n)); };
    // Modifiers go down before the key and come up after it: "z" with "Control_L" is sent as
    // Control down, z down, z up, Control up.
    for (auto* m : modifiers)
        XTestFakeKeyEvent (d, code (m), True, CurrentTime);
    XTestFakeKeyEvent (d, code (name), True, CurrentTime);
    XTestFakeKeyEvent (d, code (name), False, CurrentTime);
    for (auto* m : modifiers)
        XTestFakeKeyEvent (d, code (m), False, CurrentTime);
    sync();
}

void XDriver::resize (unsigned long window, int width, int height)
{
    XResizeWindow (dpy (display), (Window) window, (unsigned) width, (unsigned) height);
    sync();
}

juce::Image XDriver::grab (unsigned long window)
{
    sync();
    XWindowAttributes a {};
    if (! XGetWindowAttributes (dpy (display), (Window) window, &a))
        return {};
    auto* x = XGetImage (dpy (display), (Window) window, 0, 0, (unsigned) a.width, (unsigned) a.height, AllPlanes, ZPixmap);
    if (x == nullptr)
        return {};
    juce::Image image (juce::Image::RGB, a.width, a.height, false, juce::SoftwareImageType());
    for (int y = 0; y < a.height; ++y)
        for (int i = 0; i < a.width; ++i)
        {
            const auto p = XGetPixel (x, i, y);
            // Takes the pixel as 0xRRGGBB: 0x336699 gives red 0x33, green 0x66 and blue 0x99. This
            // relies on a visual with red in bits 16 to 23.
            image.setPixelAt (i, y, juce::Colour ((juce::uint8) ((p >> 16) & 0xff), (juce::uint8) ((p >> 8) & 0xff), (juce::uint8) (p & 0xff)));
        }
    XDestroyImage (x);
    return image;
}

void XDriver::sync() { XSync (dpy (display), False); }

unsigned long XDriver::focus()
{
    Window w = 0;
    int revert = 0;
    XGetInputFocus (dpy (display), &w, &revert);
    return (unsigned long) w;
}

void XDriver::giveFocus (unsigned long window)
{
    XSetInputFocus (dpy (display), (Window) window, RevertToParent, CurrentTime);
    sync();
}

bool XDriver::isInside (unsigned long window, unsigned long ancestor)
{
    auto* d = dpy (display);
    // Climbs from parent to parent. focus() can return 0 or PointerRoot, which name no real
    // window, so the loop stops on them and the answer is false.
    for (auto w = (Window) window; w != 0 && w != PointerRoot;)
    {
        if (w == (Window) ancestor)
            return true;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (! XQueryTree (d, w, &root, &parent, &children, &count))
            return false;
        if (children != nullptr)
            XFree (children);
        if (w == root)
            return false;
        w = parent;
    }
    return false;
}

unsigned long XDriver::openPlainWindow (juce::Rectangle<int> screen)
{
    auto* d = dpy (display);
    const auto w = XCreateSimpleWindow (d, DefaultRootWindow (d), screen.getX(), screen.getY(), (unsigned) screen.getWidth(), (unsigned) screen.getHeight(), 0, 0, WhitePixel (d, DefaultScreen (d)));
    XSelectInput (d, w, KeyPressMask | KeyReleaseMask | FocusChangeMask);
    XMapRaised (d, w);
    sync();
    return (unsigned long) w;
}

std::vector<std::pair<unsigned long, juce::Rectangle<int>>> XDriver::topLevelWindows()
{
    std::vector<std::pair<unsigned long, juce::Rectangle<int>>> out;
    auto* d = dpy (display);
    sync();
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (! XQueryTree (d, DefaultRootWindow (d), &root, &parent, &children, &count))
        return out;
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes a {};
        // The parent is the root, so a.x and a.y are already screen positions. A window that
        // closes after the tree query fails here and is skipped.
        if (XGetWindowAttributes (d, children[i], &a) && a.map_state == IsViewable)
            out.push_back ({ (unsigned long) children[i], { a.x, a.y, a.width, a.height } });
    }
    if (children != nullptr)
        XFree (children);
    return out;
}
}  // namespace testkit

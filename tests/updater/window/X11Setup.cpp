#include "X11Setup.h"

#include <X11/Xlib.h>

namespace updatertest
{
namespace
{
int ignoreXErrors (Display*, XErrorEvent*)
{
    return 0;
}
}  // namespace

void prepareX11()
{
    // What an application's start-up does for the framework, which a test
    // program has to do itself before it opens a window.
    XInitThreads();
    XSetErrorHandler (ignoreXErrors);
}
}  // namespace updatertest

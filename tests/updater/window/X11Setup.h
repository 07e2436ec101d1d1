#pragma once

namespace updatertest
{
// Makes Xlib safe for the framework's threads and keeps X errors from ending
// the test program. Call once before the first window opens.
void prepareX11();
}  // namespace updatertest

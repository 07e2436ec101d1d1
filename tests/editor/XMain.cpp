// The test program's entry on an X display: the framework sets up X threads
// and its error handler only inside an application object.

#include "XDriver.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    testkit::XDriver::prepareProcess();
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}

#include "app/orviaapplication.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

// The program's own application class, for tests of what it adds, in the program's locale.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // As the program's main sets the locale up.
    orvia::useSwedishLocale();
    orvia::OrviaApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    // The verdict is in; what follows is teardown only. Qt Multimedia's PulseAudio engine can
    // trip libpulse's own assertion when it is torn down at exit (a global static whose main
    // loop is still being scanned), which would turn a passed run into a crash.
    std::fflush(nullptr);
    std::_Exit(result);
}
